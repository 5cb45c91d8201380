// Uploads over loopback: the notices of a body in the order a screen hears
// them, the chunks a body is read in, what a route is handed at the end of
// an upload, and the upload folder left empty by uploads nobody stored, cut
// off, idle, stopped with the service or by a full disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "FerrylinkClient.h"
#include "core/Text.h"

namespace ferrylink::test {
namespace {

// What the end of each request showed the routes.
struct UploadSeen {
    FormParams params;
    std::string stored;  // the upload's file when it was handed on
};

// A connection whose routes take the requests to /files...: they note the
// form and the uploaded file, and redirect.
class NotingConnection : public HTTPConnection {
public:
    NotingConnection(std::shared_ptr<plat::net::AsyncSocket> socket, std::shared_ptr<HTTPServer> server,
                     std::vector<UploadSeen>* seen)
        : HTTPConnection(std::move(socket), std::move(server)), m_seen(seen) {}
    static void Install(HTTPServer& server, std::vector<UploadSeen>* seen) {
        server.setConnectionClass([seen](std::shared_ptr<plat::net::AsyncSocket> socket,
                                         std::shared_ptr<HTTPServer> owner) -> std::shared_ptr<HTTPConnection> {
            auto connection = std::make_shared<NotingConnection>(std::move(socket), std::move(owner), seen);
            connection->start();
            return connection;
        });
    }

protected:
    bool routeToFileResource() override {
        if (!request().path().starts_with("/files")) return false;
        UploadSeen entry{params(), {}};
        auto path = params().find("tmpfilename");
        if (path != params().end()) entry.stored = plat::fs::readFile(path->second).value_or("<unreadable>");
        m_seen->push_back(std::move(entry));
        redirectoTo("/");
        return true;
    }

private:
    std::vector<UploadSeen>* m_seen;
};

// The notices of the transfer service, as "Name value" lines.
struct NoticeLog {
    std::vector<std::string> lines;
    std::vector<float> progress;
    std::vector<plat::ObserverToken> tokens;
    NoticeLog() {
        for (const char* name : {kFileLength, kUploadingStarted, kUploadingProgress}) {
            tokens.emplace_back(plat::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this, name](const plat::Notification& n) {
                    plat::Value value = n.userInfo->get(kNotificationValueKey);
                    if (std::string_view(name) == kUploadingProgress) {
                        progress.push_back(static_cast<float>(value.toDouble()));
                        lines.push_back(name);
                    } else if (std::string_view(name) == kUploadingStarted) {
                        lines.push_back(std::string(name) + " " + plat::str::toUtf8(value.toStr()));
                    } else {
                        lines.push_back(std::string(name) + " " + std::to_string(value.toInt()));
                    }
                }));
        }
    }
};

// The uploads reported as not stored, as "name reason-key" lines.
struct FailureLog {
    std::vector<std::string> lines;
    plat::ObserverToken token;
    FailureLog()
        : token(plat::NotificationCenter::defaultCenter().addObserver(
              kUploadingFailed, nullptr, [this](const plat::Notification& n) {
                  lines.push_back(n.userInfo->get(kNotificationValueKey).toUtf8() + " " +
                                  n.userInfo->get(kUploadFailureReasonKey).toUtf8());
              })) {}
};

std::string MultipartPost(const ServerFixture& f, std::string_view boundary, std::string_view body) {
    return f.requestText("POST", "/files",
                         "Content-Type: multipart/form-data; boundary=" + std::string(boundary) +
                             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n") +
           std::string(body);
}

std::string FilePart(std::string_view boundary, std::string_view name, std::string_view data) {
    return "--" + std::string(boundary) + "\r\nContent-Disposition: form-data; name=\"newfile\"; filename=\"" +
           std::string(name) + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + std::string(data) +
           "\r\n--" + std::string(boundary) + "--\r\n";
}

// A server whose routes note what they see, with the access granted.
struct UploadWorld {
    ServerFixture f;
    std::vector<UploadSeen> seen;
    UploadWorld() {
        NotingConnection::Install(*f.server, &seen);
        f.authorize();
    }
};

TEST(FerrylinkUpload, CurlUploadIsHandedOnWholeAfterItsNoticesAndItsFileGoesWhenNotStored) {
    UploadWorld world;
    ServerFixture& f = world.f;
    std::vector<UploadSeen>& seen = world.seen;
    std::string book = PatternBytes(0, 20000) + "\r\n--\r\n";
    std::string local = plat::fs::join(f.folder->path(), "a.epub");
    ASSERT_TRUE(plat::fs::writeAtomic(local, book));

    NoticeLog log;
    std::string url = "http://" + f.host() + "/files";
    auto result = RunProgram({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "-H", "Cookie: " + f.cookie,
                              "-F", "newfile=@" + local, url});
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "302");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].params.at("newfile"), "a.epub");
    EXPECT_EQ(seen[0].stored, book);
    ASSERT_GE(log.lines.size(), 4u);
    EXPECT_EQ(log.lines[0].rfind("FileLength ", 0), 0u);
    EXPECT_EQ(log.lines[1], "UploadingProgress");
    EXPECT_EQ(log.lines[2], "UploadingStarted a.epub");
    EXPECT_EQ(log.lines.back(), "UploadingProgress");
    EXPECT_EQ(log.progress.front(), 0.0f);
    EXPECT_EQ(log.progress.back(), 1.0f);
    for (size_t i = 1; i < log.progress.size(); ++i) EXPECT_GT(log.progress[i], log.progress[i - 1]);
    EXPECT_EQ(UploadFilesLeft(), 0u) << "nobody moved the file, so it went";
}

TEST(FerrylinkUpload, BodiesAreReadInChunksOf8190WithTheirProgress) {
    UploadWorld world;
    ServerFixture& f = world.f;
    std::vector<UploadSeen>& seen = world.seen;
    const std::string boundary = "b0";
    const std::string framing = FilePart(boundary, "x.epub", "");
    struct Case {
        size_t bodySize;
        std::vector<float> progress;
    };
    const Case cases[] = {
        {1000, {0.0f, 1.0f}},
        {8190, {0.0f, 1.0f}},
        {8191, {0.0f, static_cast<float>(8190.0 / 8191.0), 1.0f}},
    };
    for (const Case& c : cases) {
        std::string data = PatternBytes(0, c.bodySize - framing.size());
        std::string body = FilePart(boundary, "x.epub", data);
        ASSERT_EQ(body.size(), c.bodySize);
        NoticeLog log;
        seen.clear();
        auto client = f.client();
        client->send(MultipartPost(f, boundary, body));
        auto reply = client->readReply();
        ASSERT_TRUE(reply) << c.bodySize;
        EXPECT_EQ(reply->status, 302);
        EXPECT_EQ(log.progress, c.progress) << c.bodySize;
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].stored, data) << c.bodySize;
    }
    EXPECT_EQ(UploadFilesLeft(), 0u);
}

TEST(FerrylinkUpload, UploadsCutOffIdleOrWithoutTheirDelimiterLeaveNothing) {
    UploadWorld world;
    ServerFixture& f = world.f;
    std::vector<UploadSeen>& seen = world.seen;
    const std::string part = FilePart("cut", "c.epub", PatternBytes(0, 30000));

    // Two thirds of the body, its file begun.
    auto begin = [&] {
        auto client = f.client();
        client->send(MultipartPost(f, "cut", part).substr(0, 20000));
        EXPECT_TRUE(f.h.runUntil([] { return UploadFilesLeft() == 1; }, plat::Seconds(5)));
        return client;
    };
    auto ended = [&] {
        return f.h.runUntil([&] { return f.server->numberOfHTTPConnections() == 0; }, plat::Seconds(5));
    };
    // Each upload not stored is reported once, with why.
    FailureLog failures;
    // The browser goes mid-body.
    begin()->close();
    EXPECT_TRUE(ended());
    EXPECT_EQ(UploadFilesLeft(), 0u);
    EXPECT_EQ(failures.lines, std::vector<std::string>{"c.epub STRING_FERRYLINK_REASON_CUTOFF"});
    // The browser stops sending: once its grace and a window have passed
    // below the minimum rate, it is told so, and the connection closes.
    auto idle = begin();
    f.h.advance(plat::Seconds(HTTPConnection::kBodyGrace + HTTPConnection::kRateWindow + 1));
    auto slowReply = idle->readReply(false, 2);
    ASSERT_TRUE(slowReply);
    EXPECT_EQ(slowReply->status, 408);
    EXPECT_EQ(slowReply->body, UploadFailureText(UploadFailure::TooSlow, "c.epub"));
    idle->close();
    EXPECT_TRUE(ended());
    EXPECT_EQ(UploadFilesLeft(), 0u);
    EXPECT_EQ(failures.lines.back(), "c.epub STRING_FERRYLINK_REASON_SLOW");
    failures.lines.clear();

    // The service stops (its screen closed) while uploads run.
    {
        auto one = begin();
        auto two = f.client();
        two->send(MultipartPost(f, "cut", part).substr(0, 9000));
        ASSERT_TRUE(f.h.runUntil([] { return UploadFilesLeft() == 2; }, plat::Seconds(5)));
        f.server->stop();
        EXPECT_EQ(UploadFilesLeft(), 0u) << "gone with the connections";
        EXPECT_TRUE(one->waitClosed(5));
        EXPECT_TRUE(two->waitClosed(5));
        std::string error;
        ASSERT_TRUE(f.server->start(&error)) << error;
    }
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(failures.lines.empty()) << "a service that stops tells nobody";

    // The whole body came, but the part's delimiter never did.
    std::string open = part.substr(0, part.size() - 12);
    auto cut = f.client();
    cut->send(MultipartPost(f, "cut", open));
    auto reply = cut->readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 302);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].params.count("tmpfilename"), 0u) << "not handed on";
    EXPECT_EQ(seen[0].params.count("newfile"), 0u);
    EXPECT_EQ(UploadFilesLeft(), 0u);
    EXPECT_EQ(failures.lines, std::vector<std::string>{"c.epub STRING_FERRYLINK_REASON_INCOMPLETE"});
}

TEST(FerrylinkUpload, FormsOfOneConnectionDoNotCarryOverAndStaleFilesAreSwept) {
    UploadWorld world;
    ServerFixture& f = world.f;
    std::vector<UploadSeen>& seen = world.seen;
    auto client = f.client();
    std::string form = "_METHOD=DELETE&x=1=2&y=&tmpfilename=/etc/passwd";
    client->send(f.requestText("POST", "/files/a.epub",
                               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                   std::to_string(form.size()) + "\r\n") +
                 form);
    ASSERT_TRUE(client->readReply());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].params, (FormParams{{"_method", "DELETE"}, {"y", ""}}));
    // The next request of a kept connection starts with an empty form.
    client = f.client();
    client->send(f.requestText("POST", "/index.html", "Content-Length: 9\r\n") + "a=b&c=old");
    auto refused = client->readReply();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 405) << "kept";
    client->send(f.requestText("POST", "/files", "Content-Length: 3\r\n") + "a=c");
    ASSERT_TRUE(client->readReply());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].params, (FormParams{{"a", "c"}}));

    // A multipart Content-Type without a boundary is read as a form.
    client = f.client();
    std::string body = FilePart("q", "z.epub", "zz");
    client->send(f.requestText("POST", "/files",
                               "Content-Type: multipart/form-data\r\nContent-Length: " +
                                   std::to_string(body.size()) + "\r\n") +
                 body);
    ASSERT_TRUE(client->readReply());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].params.count("tmpfilename"), 0u);
    EXPECT_EQ(UploadFilesLeft(), 0u);

    // A file an earlier run left behind goes when the server starts again.
    ASSERT_TRUE(plat::fs::writeAtomic(plat::fs::join(HTTPServer::uploadFolder(), "stale"), "old"));
    f.server->stop();
    std::string error;
    ASSERT_TRUE(f.server->start(&error)) << error;
    EXPECT_EQ(UploadFilesLeft(), 0u);
}

TEST(FerrylinkUpload, AFormBodyAboveItsBoundIsRefusedUnreadWhileAnUploadOfThatSizeIsRead) {
    // A form's pairs are all kept: a hostile client posting megabytes of
    // distinct keys would otherwise grow the service's memory without end.
    UploadWorld world;
    ServerFixture& f = world.f;
    auto pairs = [](size_t size) {
        std::string form = "_method=delete";
        for (int i = 0; form.size() < size; ++i) form += "&k" + std::to_string(i) + "=";
        return form.substr(0, size);
    };
    struct Case {
        const char* type;  // nullptr: no Content-Type
        size_t size;
        int status;
    };
    const Case cases[] = {
        {"application/x-www-form-urlencoded", HTTPConnection::kMaxFormBody, 302},
        {"application/x-www-form-urlencoded", HTTPConnection::kMaxFormBody + 1, 413},
        {nullptr, HTTPConnection::kMaxFormBody + 1, 413},
        {"multipart/form-data", 4 * HTTPConnection::kMaxFormBody, 413},  // no boundary: read as a form
        {"text/plain", 1u << 20, 413},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " " + (c.type ? c.type : "none"));
        world.seen.clear();
        auto client = f.client();
        std::string extra = "Content-Length: " + std::to_string(c.size) + "\r\n";
        if (c.type) extra = "Content-Type: " + std::string(c.type) + "\r\n" + extra;
        client->send(f.requestText("POST", "/files/a.epub", extra));
        if (c.status == 413) {
            auto reply = client->readReply(false, 3);
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->status, 413);
            EXPECT_TRUE(client->waitClosed(5));
            EXPECT_TRUE(world.seen.empty());
            continue;
        }
        EXPECT_FALSE(client->receivedWithin(0.2)) << "the body is awaited";
        client->send(pairs(c.size));
        auto reply = client->readReply();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        ASSERT_EQ(world.seen.size(), 1u);
        EXPECT_EQ(world.seen[0].params.at("_method"), "delete");
    }

    // An upload far larger than any form is still read and handed on.
    const std::string data = PatternBytes(0, 4 * HTTPConnection::kMaxFormBody);
    world.seen.clear();
    auto client = f.client();
    client->send(MultipartPost(f, "big", FilePart("big", "big.epub", data)));
    auto reply = client->readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 302);
    ASSERT_EQ(world.seen.size(), 1u);
    EXPECT_EQ(world.seen[0].stored, data);
    EXPECT_EQ(UploadFilesLeft(), 0u);
}

// The environment variable that makes the full-disk test run its body: set
// only for the copy of this program started in a private mount namespace.
constexpr const char* kInsideNamespace = "LECTRA_FERRYLINK_FULL_DISK_INSIDE";

uint64_t FreeBytes(const std::string& folder) {
    struct statvfs space {};
    if (::statvfs(folder.c_str(), &space) != 0) return 0;
    return static_cast<uint64_t>(space.f_bavail) * space.f_frsize;
}

// The body of the full-disk test, on a 72 MiB file system of its own laid
// over the sandbox's tmp: the free-space bound at its exact edge, then a
// disk that fills while an upload is written.
void FullDiskInsideItsNamespace() {
    UploadWorld world;
    ServerFixture& f = world.f;
    const std::string tmp = plat::Sandbox::current().tmp();
    if (::mount("tmpfs", tmp.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=72m,mode=0700") != 0)
        GTEST_SKIP() << "a tmpfs cannot be mounted even in a private namespace here (errno " << errno << ")";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{tmp};
    ASSERT_TRUE(plat::fs::createDirectories(HTTPServer::uploadFolder(), 0700));
    const uint64_t free = FreeBytes(HTTPServer::uploadFolder());
    ASSERT_GT(free, HTTPServer::kUploadReserve + 2 * 1048576);
    const uint64_t room = free - HTTPServer::kUploadReserve;

    // A body that would leave the reserve or less is refused before a byte
    // of it is read; one byte less is taken.
    const std::string head = "--edge\r\nContent-Disposition: form-data; name=\"newfile\"; filename=\"big.epub\"\r\n\r\n";
    for (uint64_t length : {room + 1, room, room - 1}) {
        SCOPED_TRACE(length);
        auto client = f.client();
        client->send(f.requestText("POST", "/files",
                                   "Content-Type: multipart/form-data; boundary=edge\r\nContent-Length: " +
                                       std::to_string(length) + "\r\n") +
                     head + PatternBytes(0, 9000));  // more than the first read of 8190
        if (length >= room) {
            auto reply = client->readReply();
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->status, 507);
            EXPECT_TRUE(client->waitClosed(5));
        } else {
            EXPECT_TRUE(f.h.runUntil([] { return UploadFilesLeft() == 1; }, plat::Seconds(5)));
            EXPECT_FALSE(client->receivedWithin(0.2));
            client->close();
            EXPECT_TRUE(f.h.runUntil([&] { return f.server->numberOfHTTPConnections() == 0; }, plat::Seconds(5)));
        }
        EXPECT_EQ(UploadFilesLeft(), 0u);
    }
    EXPECT_TRUE(world.seen.empty());
    {
        // Two uploads that each fit alone but not together: what the first
        // is still to write counts against the second, which is refused.
        const uint64_t half = room / 2 + 4096;
        auto first = f.client();
        first->send(f.requestText("POST", "/files",
                                  "Content-Type: multipart/form-data; boundary=edge\r\nContent-Length: " +
                                      std::to_string(half) + "\r\n") +
                    head + PatternBytes(0, 9000));
        EXPECT_TRUE(f.h.runUntil([] { return UploadFilesLeft() == 1; }, plat::Seconds(5)));
        auto second = f.client();
        second->send(f.requestText("POST", "/files",
                                   "Content-Type: multipart/form-data; boundary=edge\r\nContent-Length: " +
                                       std::to_string(half) + "\r\n") +
                     head + PatternBytes(0, 9000));
        auto refused = second->readReply(false, 3);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 507);
        EXPECT_TRUE(second->waitClosed(5));
        EXPECT_EQ(UploadFilesLeft(), 1u) << "the first goes on";
        second->close();
        first->close();
        EXPECT_TRUE(f.h.runUntil([&] { return f.server->numberOfHTTPConnections() == 0; }, plat::Seconds(5)));
        EXPECT_EQ(UploadFilesLeft(), 0u);
    }
    {
        // A browser sends its body at once, without waiting for a go-ahead.
        std::string local = plat::fs::join(f.folder->path(), "big.epub");
        ASSERT_TRUE(plat::fs::writeAtomic(local, PatternBytes(0, room + 4096)));
        auto result = RunProgram({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "-H", "Expect:", "-H",
                                  "Cookie: " + f.cookie, "-F", "newfile=@" + local, "http://" + f.host() + "/files"});
        EXPECT_EQ(result.out, "507");
        EXPECT_EQ(UploadFilesLeft(), 0u);
    }

    // The disk fills after the upload began: its write fails, the body is
    // still read to its end and answered, and nothing is handed on or left.
    const std::string data = PatternBytes(3, 1048576);
    const std::string request = MultipartPost(f, "fill", FilePart("fill", "full.epub", data));
    const std::string filler = plat::fs::join(tmp, "filler");
    auto client = f.client();
    client->send(request.substr(0, request.size() / 8));
    ASSERT_TRUE(f.h.runUntil(
        [] {
            auto files = plat::fs::listDirectory(HTTPServer::uploadFolder());
            return files.size() == 1 &&
                   plat::fs::fileSize(plat::fs::join(HTTPServer::uploadFolder(), files[0])).value_or(0) > 0;
        },
        plat::Seconds(5)));
    {
        int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(0, ::posix_fallocate(fd, 0, static_cast<off_t>(FreeBytes(tmp) - 65536)));
        ::close(fd);
    }
    ASSERT_LT(FreeBytes(tmp), data.size() / 2);
    client->send(request.substr(request.size() / 8));
    auto reply = client->readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 302);
    ASSERT_EQ(world.seen.size(), 1u);
    EXPECT_EQ(world.seen[0].params.count("tmpfilename"), 0u) << "a file whose write failed is not an upload";
    EXPECT_EQ(world.seen[0].params.count("newfile"), 0u);
    EXPECT_EQ(UploadFilesLeft(), 0u);

    // With the space back the same upload is stored whole.
    ASSERT_TRUE(plat::fs::remove(filler));
    auto again = f.client();
    again->send(request);
    ASSERT_TRUE(again->readReply());
    ASSERT_EQ(world.seen.size(), 2u);
    EXPECT_EQ(world.seen[1].stored, data);
    EXPECT_EQ(UploadFilesLeft(), 0u);
}

TEST(FerrylinkUpload, AFullDiskRefusesTheBodyOrEndsItsUploadAndLeavesNoFile) {
    if (getenv(kInsideNamespace)) {
        FullDiskInsideItsNamespace();
        return;
    }
    plat::test::Harness h;
    if (RunProgram({"unshare", "-rm", "true"}).status != 0)
        GTEST_SKIP() << "no private user and mount namespace here (unshare -rm), so no small file system can be "
                        "mounted to fill";
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    ::setenv(kInsideNamespace, "1", 1);
    auto result = RunProgram({"unshare", "-rm", "--", self,
                              "--gtest_filter=FerrylinkUpload.AFullDiskRefusesTheBodyOrEndsItsUploadAndLeavesNoFile"},
                             120);
    ::unsetenv(kInsideNamespace);
    if (result.status == 0 && result.out.find("[  SKIPPED ] 1 test") != std::string::npos)
        GTEST_SKIP() << "a tmpfs cannot be mounted here: "
                     << result.out.substr(std::min(result.out.find("Skipped"), result.out.size()), 160);
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_NE(result.out.find("[  PASSED  ] 1 test"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace ferrylink::test
