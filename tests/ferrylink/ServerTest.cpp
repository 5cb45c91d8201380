// The server: where it listens, starting and stopping, the service address,
// the connection cap and the bounds on uploads, the built-in document root,
// and serving without an announcement.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "FerrylinkClient.h"
#include "FerrylinkVersion.h"
#include "core/Env.h"
#include "core/Notify.h"
#include "net/Interfaces.h"
#include "net/ServiceAnnouncer.h"

namespace ferrylink::test {
namespace {

using plat::net::InterfaceAddress;

InterfaceAddress V4(std::string name, std::string address, bool wireless = false, bool up = true,
                    bool loopback = false) {
    return InterfaceAddress{std::move(name), AF_INET, std::move(address), up, loopback, wireless};
}

TEST(FerrylinkServer, ListensOnlyOnTheBoundAddressAndReportsThePort) {
    ServerFixture f;
    uint16_t port = f.server->port();
    ASSERT_NE(port, 0);
    auto ss = RunProgram({"ss", "-ltnH", "sport = :" + std::to_string(port)});
    ASSERT_EQ(ss.status, 0) << "ss could not run";
    std::vector<std::string> locals;
    size_t start = 0;
    while (start < ss.out.size()) {
        size_t end = ss.out.find('\n', start);
        std::string line = ss.out.substr(start, end - start);
        start = end == std::string::npos ? ss.out.size() : end + 1;
        if (line.empty()) continue;
        // State, Recv-Q, Send-Q, Local Address:Port, Peer Address:Port.
        std::vector<std::string> words;
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && line[i] == ' ') ++i;
            size_t j = line.find(' ', i);
            if (i < line.size()) words.push_back(line.substr(i, j - i));
            i = j == std::string::npos ? line.size() : j;
        }
        if (words.size() >= 4) locals.push_back(words[3]);
    }
    EXPECT_EQ(locals, std::vector<std::string>{"127.0.0.1:" + std::to_string(port)});
}

TEST(FerrylinkServer, StartFailsWithoutAnAddressOrPortAndStartsAgainAfterStop) {
    plat::test::Harness h;
    auto server = HTTPServer::init();
    server->setPort(4321);
    // No usable interface: loopback, IPv6 and a down interface only.
    plat::net::setInterfaceSource([] {
        return std::vector<InterfaceAddress>{V4("lo", "127.0.0.1", false, true, true),
                                             {"eth0", AF_INET6, "fe80::1", true, false, false},
                                             V4("wlan0", "192.168.7.9", true, false)};
    });
    std::string error;
    EXPECT_FALSE(server->start(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(server->port(), 4321);

    // A port someone else holds.
    int holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    socklen_t size = sizeof address;
    getsockname(holder, reinterpret_cast<sockaddr*>(&address), &size);
    uint16_t taken = ntohs(address.sin_port);
    server->setBindAddress("127.0.0.1");
    server->setPort(taken);
    EXPECT_FALSE(server->start(&error));
    EXPECT_EQ(server->port(), taken);
    close(holder);

    server->setPort(0);
    ASSERT_TRUE(server->start(&error)) << error;
    uint16_t first = server->port();
    EXPECT_TRUE(server->stop());
    ASSERT_TRUE(server->start(&error)) << error;
    EXPECT_EQ(server->port(), first);  // the port last bound
    RawClient client("127.0.0.1", first);
    EXPECT_TRUE(client.connected());
    server->teardown();
}

TEST(FerrylinkServer, HostNameTakesTheFirstUpIPv4InterfaceWirelessFirst) {
    plat::test::Harness h;
    auto server = HTTPServer::init();
    struct Case {
        const char* what;
        std::vector<InterfaceAddress> list;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"nothing", {}, std::nullopt},
        {"loopback only", {V4("lo", "127.0.0.1", false, true, true)}, std::nullopt},
        {"wired in list order", {V4("eth0", "10.0.0.2"), V4("eth1", "10.0.0.3")}, "10.0.0.2"},
        {"wireless before wired", {V4("eth0", "10.0.0.2"), V4("wlan0", "192.168.1.5", true)}, "192.168.1.5"},
        {"down ones skipped", {V4("wlan0", "192.168.1.5", true, false), V4("eth0", "10.0.0.2")}, "10.0.0.2"},
        {"IPv6 never counts", {{"wlan0", AF_INET6, "fe80::2", true, false, true}, V4("eth0", "10.0.0.2")}, "10.0.0.2"},
        {"an entry without an address", {{"wlan0", 0, "", true, false, true}}, std::nullopt},
    };
    for (const Case& c : cases) {
        auto list = c.list;
        plat::net::setInterfaceSource([list] { return list; });
        EXPECT_EQ(server->hostName(), c.expected) << c.what;
    }
    plat::net::setInterfaceSource([] { return std::nullopt; });
    EXPECT_EQ(server->hostName(), std::nullopt) << "no list";
}

TEST(FerrylinkServer, AtTheCapANewClientTakesTheLongestWaitingPlaceOrWaitsWhileAllAreBusy) {
    // Sixteen sockets that send nothing, or a head that never ends, would
    // otherwise keep the owner's browser out for as long as they reconnect.
    enum Kind { kIdle, kSlowHead, kBusy, kRefused };
    struct Case {
        const char* what;
        std::vector<Kind> kinds;  // the sixteen connections, oldest first
        int evicted;              // the one closed for the newcomer; -1 none
        bool waits = false;       // the newcomer waits in the backlog first
    };
    std::vector<Kind> idle(HTTPServer::kMaxConnections, kIdle);
    std::vector<Kind> slow(HTTPServer::kMaxConnections, kSlowHead);
    std::vector<Kind> busy(HTTPServer::kMaxConnections, kBusy);
    std::vector<Kind> mixed = busy;
    mixed[5] = kSlowHead;
    mixed[9] = kIdle;
    // The newest refused: answered, it only reads out the body its client
    // still sends, and holds no place.
    std::vector<Kind> refused = busy;
    refused.back() = kRefused;
    const Case cases[] = {
        {"idle", idle, 0},
        {"slow heads", slow, 0},
        {"busy bodies: the newcomer waits", busy, -1, true},  // and then takes the first one's place
        {"busy but for two: the older waiter goes", mixed, 5},
        {"busy but for one refused: the newcomer comes in beside it", refused, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerFixture f;
        f.authorize();
        std::vector<std::unique_ptr<RawClient>> clients;
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            clients.push_back(f.client());
            if (c.kinds[i] == kSlowHead) clients.back()->send("GET / HTTP/1.1\r\nHost: ");
            if (c.kinds[i] == kBusy) clients.back()->send(f.requestText("POST", "/", "Content-Length: 10\r\n") + "abc");
            if (c.kinds[i] == kRefused) clients.back()->send(f.requestText("POST", "/", "Content-Length: 9x\r\n") + "abc");
            ASSERT_TRUE(f.h.runUntil([&] { return f.server->numberOfHTTPConnections() == int32_t(i + 1); },
                                     plat::Seconds(5)));
            // What it sent is read (and a refused one answered).
            EXPECT_EQ(clients.back()->receivedWithin(0.02), c.kinds[i] == kRefused);
            f.h.advance(plat::Seconds(1));                        // each waits longer than the next
        }
        auto extra = f.client();
        ASSERT_TRUE(extra->send(f.requestText("GET", "/")));
        if (c.waits) {
            EXPECT_FALSE(extra->receivedWithin(0.3)) << "waits in the backlog";
            EXPECT_EQ(f.server->numberOfHTTPConnections(), 16);
            // A body that ends and its reply free a place, once the kept
            // connection has waited a while for a next request.
            clients.front()->send("defghij");
            ASSERT_TRUE(clients.front()->readReply());
            EXPECT_FALSE(extra->receivedWithin(0.2)) << "not at once";
            f.h.advance(plat::Seconds(HTTPConnection::kGiveWayAfter));
        }
        auto reply = extra->readReply();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->body, "<p>home</p>");
        EXPECT_LE(f.server->liveConnections(), HTTPServer::kMaxConnections);
        for (size_t i = 0; i < clients.size(); ++i) {
            if (c.kinds[i] == kBusy && int(i) != c.evicted && !c.waits) {
                // The busy ones were never touched: their bodies still go through.
                ASSERT_TRUE(clients[i]->send("defghij"));
                auto busyReply = clients[i]->readReply();
                ASSERT_TRUE(busyReply) << i;
                EXPECT_EQ(busyReply->status, 405) << i;
            }
        }
        if (c.waits) { EXPECT_TRUE(clients.front()->waitClosed(5)); }
        if (c.evicted >= 0) {
            EXPECT_TRUE(clients[static_cast<size_t>(c.evicted)]->waitClosed(5));
        }
        if (!c.waits) {
            for (size_t i = 0; i < clients.size(); ++i)
                if (int(i) != c.evicted && c.kinds[i] != kBusy && c.kinds[i] != kRefused) {
                    EXPECT_FALSE(clients[i]->closedByServer()) << i;
                }
        }
    }
}

TEST(FerrylinkServer, ConnectionsOnlyClosingHoldNoPlaceAndAreBoundThemselves) {
    // Clients that are answered and go on sending cannot keep sockets
    // without end: past the bound the oldest of them is closed.
    ServerFixture f;
    f.authorize();
    const size_t count = HTTPServer::kMaxClosingConnections + 6;
    std::vector<std::unique_ptr<RawClient>> clients;
    for (size_t i = 0; i < count; ++i) {
        clients.push_back(f.client());
        clients.back()->send(f.requestText("POST", "/", "Content-Length: 9x\r\n") + "more to come");
        auto reply = clients.back()->readReply();
        ASSERT_TRUE(reply) << i;
        EXPECT_EQ(reply->status, 400);
        ASSERT_TRUE(f.h.runUntil([&] { return f.server->liveConnections() == 0; }, plat::Seconds(5))) << i;
    }
    EXPECT_EQ(static_cast<size_t>(f.server->numberOfHTTPConnections()), HTTPServer::kMaxClosingConnections);
    // The newest are read out still, and every place is free.
    auto page = f.fetch("GET", "/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // Their time over, the rest close too.
    f.h.advance(plat::Seconds(10));
    EXPECT_TRUE(f.h.runUntil([&] { return f.server->numberOfHTTPConnections() == 0; }, plat::Seconds(5)));
}

TEST(FerrylinkServer, UploadBodiesAreBoundPerClientAndInAllWhileOtherRequestsAreServed) {
    ServerFixture f;
    std::vector<std::string> failures;
    plat::ObserverToken token(plat::NotificationCenter::defaultCenter().addObserver(
        kUploadingFailed, nullptr, [&](const plat::Notification& n) {
            failures.push_back(n.userInfo->get(kNotificationValueKey).toUtf8() + " " +
                               n.userInfo->get(kUploadFailureReasonKey).toUtf8());
        }));
    // Each grant is another client.
    auto grant = [&] {
        f.code = HTTPServer::makeAccessCode();
        f.server->setAccessCode(f.code);
        return f.authorize();
    };
    // An upload's head and the start of its body, the rest to come.
    auto upload = [&](const std::string& cookie) {
        f.cookie = cookie;
        auto c = f.client();
        c->send(f.requestText("POST", "/files",
                              "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: 100000\r\n") +
                "--b\r\n");
        return c;
    };
    auto reading = [&] {
        const auto& all = f.server->connections();
        return std::count_if(all.begin(), all.end(), [](const auto& c) { return c->isReadingUpload(); });
    };
    auto expectBusy = [&](std::unique_ptr<RawClient> client) {
        auto reply = client->readReply();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 429);
        EXPECT_EQ(reply->header("Retry-After"), "5");
        EXPECT_EQ(reply->body, UploadFailureText(UploadFailure::Busy, ""));
        EXPECT_TRUE(client->waitClosed());
    };

    const std::string mine = grant();
    std::vector<std::unique_ptr<RawClient>> running;
    for (size_t i = 0; i < HTTPServer::kMaxUploadsPerClient; ++i) {
        running.push_back(upload(mine));
        ASSERT_TRUE(f.h.runUntil([&] { return reading() == static_cast<long>(i + 1); }, plat::Seconds(5)));
    }
    expectBusy(upload(mine));
    // Other clients take the uploads' other places, and no more.
    for (size_t i = HTTPServer::kMaxUploadsPerClient; i < HTTPServer::kMaxUploads; ++i) {
        running.push_back(upload(grant()));
        ASSERT_TRUE(f.h.runUntil([&] { return reading() == static_cast<long>(i + 1); }, plat::Seconds(5)));
    }
    expectBusy(upload(grant()));
    // Every other request is served meanwhile.
    f.cookie = mine;
    auto page = f.fetch("GET", "/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // An upload that ends gives its client its place back.
    running.front()->close();
    ASSERT_TRUE(f.h.runUntil([&] { return reading() == static_cast<long>(HTTPServer::kMaxUploads - 1); },
                             plat::Seconds(5)));
    auto again = upload(mine);
    EXPECT_FALSE(again->receivedWithin(0.1));
    EXPECT_EQ(reading(), static_cast<long>(HTTPServer::kMaxUploads));
    // Told to come again, the refused ones are no failures; the one left is.
    EXPECT_EQ(failures, std::vector<std::string>{" STRING_FERRYLINK_REASON_CUTOFF"});
}

TEST(FerrylinkServer, ServesWithoutAnAnnouncementAndWhenTheAnnouncerFails) {
    for (bool announce : {false, true}) {
        ServerFixture f;
        f.server->stop();
        int made = 0;
        plat::Env::current().announceServices = announce;
        plat::Env::current().makeAnnouncer = [&made] {
            ++made;
            return std::make_shared<plat::net::NullServiceAnnouncer>();  // no daemon: publish fails
        };
        f.server->setType("_http._tcp.");
        f.server->setName("Ferrylink");
        std::string error;
        ASSERT_TRUE(f.server->start(&error)) << error;
        EXPECT_EQ(made, announce ? 1 : 0) << "announcing is off unless the reader turned it on";
        f.authorize();
        auto reply = f.fetch("GET", "/");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
    }
}

TEST(FerrylinkServer, ConnectionThatEndsIsDroppedOnALaterPass) {
    ServerFixture f;
    auto client = f.client();
    ASSERT_TRUE(f.h.runUntil([&] { return f.server->numberOfHTTPConnections() == 1; }, plat::Seconds(5)));
    std::weak_ptr<HTTPConnection> weak = f.server->connections().front();
    int died = 0;
    plat::ObserverToken token(plat::NotificationCenter::defaultCenter().addObserver(
        kHTTPConnectionDidDie, nullptr, [&](const plat::Notification&) {
            ++died;
            // Still alive while its own callback runs.
            EXPECT_FALSE(weak.expired());
        }));
    client->close();
    ASSERT_TRUE(f.h.runUntil([&] { return weak.expired(); }, plat::Seconds(5)));
    EXPECT_EQ(died, 1);
    EXPECT_EQ(f.server->numberOfHTTPConnections(), 0);
}

TEST(FerrylinkServer, StopDropsConnectionsWithoutTheirNotice) {
    ServerFixture f;
    auto client = f.client();
    ASSERT_TRUE(f.h.runUntil([&] { return f.server->numberOfHTTPConnections() == 1; }, plat::Seconds(5)));
    int died = 0;
    plat::ObserverToken token(plat::NotificationCenter::defaultCenter().addObserver(
        kHTTPConnectionDidDie, nullptr, [&](const plat::Notification&) { ++died; }));
    EXPECT_TRUE(f.server->stop());
    EXPECT_EQ(f.server->numberOfHTTPConnections(), 0);
    EXPECT_TRUE(client->waitClosed());
    f.h.settle();
    EXPECT_EQ(died, 0);
}

TEST(FerrylinkServer, BuiltInDocrootLinksTheBundleAndKeepsWhatItMustNotRemove) {
    plat::test::Harness h;
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    auto server = HTTPServer::init();
    std::string web = plat::fs::join(h.sandbox().tmp(), "Web");
    std::string bundleWeb = HTTPServer::builtInWebFolder();
    ASSERT_TRUE(plat::fs::isDirectory(bundleWeb)) << bundleWeb;

    // Nothing there, a link, an empty folder: replaced by the link, twice over.
    for (int round = 0; round < 3; ++round) {
        if (round == 1) {
            plat::fs::remove(web);
            ASSERT_TRUE(plat::fs::symlink("/", web));
        }
        if (round == 2) {
            plat::fs::remove(web);
            ASSERT_TRUE(plat::fs::createDirectories(web, 0700));
        }
        server->setupBuiltInDocroot();
        EXPECT_TRUE(plat::fs::isSymlink(web)) << round;
        EXPECT_EQ(server->documentRoot(), web);
        EXPECT_TRUE(plat::fs::isRegularFile(plat::fs::join(web, "access.html")));
    }
    // A folder with a file in it stays, and nothing is served from it.
    plat::fs::remove(web);
    ASSERT_TRUE(plat::fs::createDirectories(web, 0700));
    ASSERT_TRUE(plat::fs::writeAtomic(plat::fs::join(web, "mine.txt"), "keep me"));
    auto fresh = HTTPServer::init();
    fresh->setupBuiltInDocroot();
    EXPECT_EQ(plat::fs::readFile(plat::fs::join(web, "mine.txt")), "keep me");
    EXPECT_FALSE(fresh->documentRoot());
}

TEST(FerrylinkServer, VersionSymbols) {
    EXPECT_EQ(FerrylinkVersionNumber, 1.0);
    EXPECT_STREQ(reinterpret_cast<const char*>(FerrylinkVersionString),
                 "@(#)PROGRAM:Ferrylink  PROJECT:Ferrylink-1\n");
}

}  // namespace
}  // namespace ferrylink::test
