// Reading requests: head limits, versions and methods, the access code and
// cookie, Host, body limits and the time-outs on the loop's clock.
#include <gtest/gtest.h>

#include <cctype>

#include "FerrylinkClient.h"
#include "core/Env.h"
#include "core/Notify.h"
#include "net/ServiceAnnouncer.h"

namespace ferrylink::test {
namespace {

// An announcer that publishes at once under a host name of the test's.
class NamedAnnouncer final : public plat::net::ServiceAnnouncer {
public:
    bool publish(const std::string&, const std::string&, const std::string&, uint16_t,
                 const plat::net::TxtRecord&) override {
        published = true;
        return true;
    }
    void updateTxtRecord(const plat::net::TxtRecord&) override {}
    void stop() override { published = false; }
    bool isPublished() const override { return published; }
    std::optional<std::string> hostName() const override {
        return published ? std::optional<std::string>("reader-pc.local") : std::nullopt;
    }
    bool published = false;
};

std::string Fields(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "X-Field-" + std::to_string(i) + ": v\r\n";
    return text;
}

TEST(FerrylinkRequest, HeadLineAndLineCountLimits) {
    ServerFixture f;
    f.authorize();
    // Request line, 99 header lines (Host, Cookie and 97 more), empty line: answered.
    {
        auto c = f.client();
        c->send(f.requestText("GET", "/", Fields(97)));
        auto reply = c->readReply();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
    }
    // The 101st line is not the end: 431, and the connection closes.
    {
        auto c = f.client();
        std::string text = f.requestText("GET", "/", Fields(98));
        text.erase(text.size() - 2);  // no empty line yet
        c->send(text + "X-One-Too-Many: v\r\n");
        auto reply = c->readReply();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->statusLine, "HTTP/1.1 431 Request Header Fields Too Large");
        EXPECT_TRUE(c->waitClosed());
    }
    // A line of exactly 8190 bytes with its CR LF is read; one byte more is
    // answered 414 for the request line, 431 for a field line, and the
    // connection closes, though the client goes on sending.
    for (const bool requestLine : {true, false}) {
        for (size_t lineBytes : {size_t(8190), size_t(8191)}) {
            SCOPED_TRACE((requestLine ? "request line of " : "field line of ") + std::to_string(lineBytes));
            auto c = f.client();
            std::string text;
            if (requestLine) {
                const std::string fixed = "GET / HTTP/1.1\r\n";
                text = "GET /" + std::string(lineBytes - fixed.size(), 'a') + " HTTP/1.1\r\n";
                ASSERT_EQ(text.size(), lineBytes);
                text += f.requestText("GET", "/").substr(fixed.size());
            } else {
                std::string name = "X-Long: ";
                std::string line = name + std::string(lineBytes - name.size() - 2, 'a') + "\r\n";
                ASSERT_EQ(line.size(), lineBytes);
                text = f.requestText("GET", "/", line);
            }
            c->send(text);
            auto reply = c->readReply();
            ASSERT_TRUE(reply);
            if (lineBytes == 8190) {
                EXPECT_EQ(reply->status, requestLine ? 404 : 200);
                continue;
            }
            EXPECT_EQ(reply->statusLine, requestLine ? "HTTP/1.1 414 Request-URI Too Large"
                                                     : "HTTP/1.1 431 Request Header Fields Too Large");
            c->send(std::string(20000, 'b'));
            EXPECT_TRUE(c->waitClosed());
        }
    }
}

TEST(FerrylinkRequest, VersionsAndMethods) {
    ServerFixture f;
    f.authorize();
    auto c = f.client();
    // HTTP/1.0 is refused with its own version, and the connection stays.
    c->send(f.requestText("GET", "/", {}, "HTTP/1.0"));
    auto reply = c->readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->statusLine, "HTTP/1.0 505 HTTP Version not supported");
    c->send(f.requestText("GET", "/"));
    reply = c->readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    // No version at all: 505 on an HTTP/1.1 status line.
    c->send(f.requestText("GET", "/", {}, ""));
    reply = c->readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->statusLine, "HTTP/1.1 505 HTTP Version not supported");
    // Methods are compared exactly; 405 has no Allow field and keeps the connection.
    for (const char* method : {"get", "POST", "PUT", "DELETE"}) {
        c->send(f.requestText(method, "/index.html"));
        reply = c->readReply();
        ASSERT_TRUE(reply) << method;
        EXPECT_EQ(reply->status, 405) << method;
        EXPECT_FALSE(reply->header("Allow"));
    }
    // A line the parser refuses: 400, then the connection closes.
    c->send("GET / HTTP/1.1\r\nNo colon here\r\n\r\n");
    reply = c->readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 400);
    EXPECT_TRUE(c->waitClosed());
}

TEST(FerrylinkRequest, AccessCodeAndCookie) {
    ServerFixture f;
    // Without a cookie: the access page for "/", 403 elsewhere, and a closed connection.
    auto page = f.fetch("GET", "/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("name=\"code\""), std::string::npos);
    EXPECT_EQ(page->header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_TRUE(page->header("Content-Security-Policy"));
    for (const char* target : {"/index.html", "/sub/", "/x?code=whatever"}) {
        auto c = f.client();
        c->send(f.requestText("GET", target));
        auto reply = c->readReply();
        ASSERT_TRUE(reply) << target;
        EXPECT_EQ(reply->status, 403) << target;
        EXPECT_TRUE(c->waitClosed()) << target;
    }
    // The right code (in either case) gives the cookie and a redirect to "/", once.
    std::string lower = f.code;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    auto c = f.client();
    c->send("GET /?code=" + lower + " HTTP/1.1\r\nHost: " + f.host() + "\r\n\r\n");
    auto granted = c->readReply();
    ASSERT_TRUE(granted);
    EXPECT_EQ(granted->status, 302);
    EXPECT_EQ(granted->header("Location"), "/");
    std::string setCookie = granted->header("Set-Cookie").value_or("");
    EXPECT_EQ(setCookie.find("FerrylinkAccess="), 0u) << setCookie;
    EXPECT_NE(setCookie.find("; HttpOnly; SameSite=Strict; Path=/"), std::string::npos) << setCookie;
    std::string value = setCookie.substr(16, setCookie.find(';') - 16);
    EXPECT_EQ(value.size(), 32u);
    auto again = f.fetch("GET", "/?code=" + f.code);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 403) << "the code is spent";

    f.cookie = "FerrylinkAccess=" + value;
    auto home = f.fetch("GET", "/");
    ASSERT_TRUE(home);
    EXPECT_EQ(home->body, "<p>home</p>");
    // Among other cookies, too.
    f.cookie = "theme=dark; FerrylinkAccess=" + value + "; x=1";
    EXPECT_EQ(f.fetch("GET", "/")->body, "<p>home</p>");
    // A forged cookie, one character off.
    std::string forged = value;
    forged[5] = forged[5] == 'a' ? 'b' : 'a';
    f.cookie = "FerrylinkAccess=" + forged;
    auto refused = f.fetch("GET", "/index.html");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
}

TEST(FerrylinkRequest, WrongHostIsRefusedEvenWithTheCookie) {
    ServerFixture f;
    f.authorize();
    for (const char* host : {"evil.example:8080", "localhost", "127.0.0.1"}) {
        auto c = f.client();
        c->send("GET / HTTP/1.1\r\nHost: " + std::string(host) + "\r\nCookie: " + f.cookie + "\r\n\r\n");
        auto reply = c->readReply();
        ASSERT_TRUE(reply) << host;
        EXPECT_EQ(reply->status, 403) << host;
    }
    auto c = f.client();
    c->send("GET / HTTP/1.1\r\nCookie: " + f.cookie + "\r\n\r\n");
    EXPECT_EQ(c->readReply()->status, 403) << "no Host";
}

// Announced, the service also answers to the host name a browser finds it
// under, with its port; nothing else, and not once the announcement is
// withdrawn.
TEST(FerrylinkRequest, TheAnnouncedHostNameIsAdmittedWithThePortOnly) {
    ServerFixture f;
    f.server->stop();
    plat::Env::current().announceServices = true;
    plat::Env::current().makeAnnouncer = [] { return std::make_shared<NamedAnnouncer>(); };
    f.server->setType("_http._tcp.");
    f.server->setName("Ferrylink");
    std::string error;
    ASSERT_TRUE(f.server->start(&error)) << error;
    f.authorize();
    const std::string port = std::to_string(f.server->port());
    const auto statusFor = [&](const std::string& host) {
        auto c = f.client();
        c->send("GET / HTTP/1.1\r\nHost: " + host + "\r\nCookie: " + f.cookie + "\r\n\r\n");
        auto reply = c->readReply();
        return reply ? reply->status : -1;
    };
    const std::pair<std::string, int> cases[] = {
        {"reader-pc.local:" + port, 200},
        {"Reader-PC.Local:" + port, 200},
        {f.host(), 200},
        {"other.local:" + port, 403},
        {"reader-pc.local", 403},
        {"reader-pc.local:1" + port, 403},
        {"reader-pc.local.:" + port, 403},
        {"x.reader-pc.local:" + port, 403},
    };
    for (const auto& [host, status] : cases) EXPECT_EQ(statusFor(host), status) << host;

    f.server->stop();
    ASSERT_TRUE(f.server->start(&error)) << error;
    const std::string again = std::to_string(f.server->port());
    EXPECT_EQ(statusFor("reader-pc.local:" + again), 200);
    plat::Env::current().announceServices = false;
    f.server->stop();
    ASSERT_TRUE(f.server->start(&error)) << error;
    EXPECT_EQ(statusFor("reader-pc.local:" + std::to_string(f.server->port())), 403) << "not announced";
    EXPECT_EQ(statusFor(f.host()), 200);
}

TEST(FerrylinkRequest, FiveWrongCodesStopTheServer) {
    ServerFixture f;
    int locked = 0;
    plat::ObserverToken token(plat::NotificationCenter::defaultCenter().addObserver(
        kFerrylinkAccessLocked, f.server.get(), [&](const plat::Notification&) { ++locked; }));
    for (int i = 1; i < HTTPServer::kMaxWrongCodes; ++i) {
        auto reply = f.fetch("GET", "/?code=WRONG" + std::to_string(i));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 403);
        EXPECT_NE(reply->body.find("name=\"code\""), std::string::npos) << "the page again";
    }
    EXPECT_EQ(locked, 0);
    // The fifth gets the page that says the service stopped, then the close.
    auto c = f.client();
    c->send(f.requestText("GET", "/?code=WRONG5"));
    auto stopped = c->readReply();
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->status, 503);
    EXPECT_EQ(stopped->header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(stopped->body.find("The transfer service has stopped"), std::string::npos) << stopped->body;
    EXPECT_TRUE(c->waitClosed());
    EXPECT_EQ(locked, 1);
    EXPECT_TRUE(f.server->isLockedOut());
    // Nothing listens now; not even the right code gets in.
    RawClient late("127.0.0.1", f.server->port());
    EXPECT_FALSE(late.connected());
    EXPECT_FALSE(f.server->redeemAccessCode(f.code));
}

TEST(FerrylinkRequest, TriesAfterTheCodeIsSpentDoNotStopTheServerUnderTheBrowserThatGotIn) {
    ServerFixture f;
    int locked = 0;
    plat::ObserverToken token(plat::NotificationCenter::defaultCenter().addObserver(
        kFerrylinkAccessLocked, f.server.get(), [&](const plat::Notification&) { ++locked; }));
    // Wrong codes before the right one count, and the right one forgets them.
    for (int i = 1; i < HTTPServer::kMaxWrongCodes; ++i) EXPECT_EQ(f.fetch("GET", "/?code=WRONG")->status, 403);
    const std::string granted = f.authorize();
    // Another host on the network, without the cookie, tries codes, the
    // spent one among them.
    f.cookie.clear();
    for (int i = 0; i < 3 * HTTPServer::kMaxWrongCodes; ++i) {
        auto reply = f.fetch("GET", i % 2 ? "/?code=" + f.code : "/?code=WRONG" + std::to_string(i));
        ASSERT_TRUE(reply) << i;
        EXPECT_EQ(reply->status, 403) << i;
    }
    EXPECT_EQ(locked, 0);
    EXPECT_FALSE(f.server->isLockedOut());
    f.cookie = granted;
    auto reply = f.fetch("GET", "/");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200) << "the browser that got in is still served";
}

TEST(FerrylinkRequest, BodyLimitsAreRefusedUnread) {
    ServerFixture f;
    f.authorize();
    f.server->setBodyLimit(1000);
    struct Case {
        const char* fields;
        int status;
    };
    const Case cases[] = {
        {"Content-Length: 12abc\r\n", 400},
        {"Content-Length: -5\r\n", 400},
        {"Content-Length: +5\r\n", 400},
        {"Content-Length: 5\r\nContent-Length: 5\r\n", 400},
        {"Content-Length: 1001\r\n", 413},
        {"Content-Length: 99999999999999999999999\r\n", 400},
        {"Transfer-Encoding: chunked\r\n", 411},
    };
    for (const Case& c : cases) {
        auto client = f.client();
        client->send(f.requestText("POST", "/index.html", c.fields) + "hello");
        auto reply = client->readReply();
        ASSERT_TRUE(reply) << c.fields;
        EXPECT_EQ(reply->status, c.status) << c.fields;
        EXPECT_TRUE(client->waitClosed()) << c.fields;
    }
    // Within the limit the body is read and the request answered.
    int lengths = 0;
    plat::ObserverToken token(plat::NotificationCenter::defaultCenter().addObserver(
        kFileLength, nullptr, [&](const plat::Notification& n) {
            EXPECT_EQ(n.userInfo->get(kNotificationValueKey).toInt(), 5);
            ++lengths;
        }));
    auto client = f.client();
    client->send(f.requestText("POST", "/index.html", "Content-Length: 5\r\n") + "hello");
    auto reply = client->readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 405);
    EXPECT_EQ(lengths, 1);
    client->send(f.requestText("GET", "/"));
    EXPECT_EQ(client->readReply()->status, 200) << "the body was not read as a head";
}

TEST(FerrylinkRequest, SlowAndSilentClientsAreClosedOnTheLoopClock) {
    ServerFixture f;
    f.authorize();
    // Idle: no byte of a request for 60 s.
    auto idle = f.client();
    // An unfinished head: 30 s after its first byte.
    auto slow = f.client();
    slow->send("GET / HTTP/1.1\r\nHost: ");
    // A body that stops coming: below the minimum rate once its grace is over.
    auto body = f.client();
    body->send(f.requestText("POST", "/index.html", "Content-Length: 100\r\n") + "part");
    ASSERT_TRUE(f.h.runUntil([&] { return f.server->numberOfHTTPConnections() == 3; }, plat::Seconds(5)));
    EXPECT_FALSE(slow->receivedWithin(0.1));

    f.h.advance(plat::Seconds(29));
    EXPECT_FALSE(slow->receivedWithin(0.05));
    f.h.advance(plat::Seconds(2));
    EXPECT_TRUE(slow->waitClosed(2));
    EXPECT_FALSE(idle->receivedWithin(0.05));
    f.h.advance(plat::Seconds(30));
    EXPECT_TRUE(idle->waitClosed(2));
    EXPECT_TRUE(body->waitClosed(2));
    EXPECT_TRUE(f.h.runUntil([&] { return f.server->numberOfHTTPConnections() == 0; }, plat::Seconds(5)));
}

TEST(FerrylinkRequest, ABodyBelowTheMinimumRateAfterItsGraceIsRefused) {
    ServerFixture f;
    f.authorize();
    const size_t window = HTTPConnection::kMinBodyRate * static_cast<size_t>(HTTPConnection::kRateWindow);
    const size_t length = 3 * window;
    const std::string head = f.requestText("POST", "/index.html", "Content-Length: " + std::to_string(length) + "\r\n");
    // In its grace a body may come at any rate: these send nothing.
    auto steady = f.client();
    auto slow = f.client();
    ASSERT_TRUE(steady->send(head));
    ASSERT_TRUE(slow->send(head));
    EXPECT_FALSE(slow->receivedWithin(0.05));
    f.h.advance(plat::Seconds(HTTPConnection::kBodyGrace));
    EXPECT_FALSE(slow->receivedWithin(0.05));
    // Then a window's worth each window is read on; a byte less is refused.
    ASSERT_TRUE(steady->send(std::string(window, 's')));
    ASSERT_TRUE(slow->send(std::string(window - 1, 's')));
    EXPECT_FALSE(slow->receivedWithin(0.05));
    f.h.advance(plat::Seconds(HTTPConnection::kRateWindow));
    auto refused = slow->readReply(false, 2);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 408);
    EXPECT_TRUE(slow->waitClosed());
    EXPECT_FALSE(steady->receivedWithin(0.05));
    ASSERT_TRUE(steady->send(std::string(length - window, 's')));
    auto read = steady->readReply();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->status, 405) << "the whole body was read";
}

TEST(FerrylinkRequest, KeptConnectionReadsTheNextRequestAndKeepsTheFirstUserAgent) {
    ServerFixture f;
    f.authorize();
    auto c = f.client();
    c->send(f.requestText("GET", "/missing"));
    EXPECT_EQ(c->readReply()->status, 404);
    ASSERT_EQ(f.server->numberOfHTTPConnections(), 1);
    auto connection = f.server->connections().front();
    EXPECT_FALSE(connection->userAgent());
    c->send(f.requestText("GET", "/", "User-Agent: first\r\n"));
    EXPECT_EQ(c->readReply()->status, 200);
    c->send(f.requestText("HEAD", "/", "User-Agent: second\r\n"));
    EXPECT_EQ(c->readReply(true)->status, 200);
    EXPECT_EQ(connection->userAgent(), "first");
}

}  // namespace
}  // namespace ferrylink::test
