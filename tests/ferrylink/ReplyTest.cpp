// Replies: paths below the document root, content types and header order,
// whole files and byte ranges (by the raw client, by curl and through a
// recording socket), the error replies, the redirect and text replies, the
// Date text, and files that change while they are sent.
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "FerrylinkClient.h"

namespace ferrylink::test {
namespace {

using Names = std::vector<std::string>;

// Checks the server's replies, often down to the exact bytes and field order. Each test builds its
// own ServerFixture, so no server, folder or cookie is shared, and tests that request files call
// authorize() first because a request without the cookie is refused with 403. Plain requests go
// through fetch() on a fresh connection; ConnectPair() serves where a test needs the connection
// object itself or must act at a chosen write. Timeouts are reached by advancing the harness
// clock. FileStamp pairs a file's content with its modification time, to show that requests left
// the file alone.
struct FileStamp {
    std::string bytes;
    struct timespec mtime;
};

// The "<missing>" text tells an unreadable file from an empty one, and the time stays zero when
// stat fails. A file that vanished between two stamps therefore shows up as a difference.
FileStamp Stamp(const std::string& path) {
    FileStamp stamp{plat::fs::readFile(path).value_or("<missing>"), {}};
    struct stat info;
    if (stat(path.c_str(), &info) == 0) stamp.mtime = info.st_mtim;
    return stamp;
}

TEST(FerrylinkReply, PathsOutsideTheRootFoldersAndEmptyFilesAreNotFound) {
    ServerFixture f;
    std::string outside = plat::fs::join(f.folder->path(), "outside.txt");
    FileStamp before = Stamp(outside);
    f.authorize();
    f.plant("empty.txt", "");
    f.plant("a", "the a file");
    // This link has an absolute target outside the root, while the next one is relative and
    // resolves in its own folder, to the planted "a". Together they show that links are judged by
    // where they lead, not refused as such.
    ASSERT_EQ(symlink(outside.c_str(), f.rootPath("link-out").c_str()), 0);
    ASSERT_EQ(symlink("a", f.rootPath("link-in").c_str()), 0);

    struct Case {
        const char* target;
        int status;
        const char* body;
    };
    // The climbing paths would reach the real outside.txt if they were simply joined to the root,
    // so a 404 here means refused and not merely absent. The folder and the empty file do exist as
    // well, yet are expected to answer like a missing name.
    const Case cases[] = {
        {"/", 200, "<p>home</p>"},
        {"/sub/", 200, "<p>sub</p>"},
        {"//a", 200, "the a file"},          // leading slashes count as one
        {"/link-in", 200, "the a file"},     // a link that stays inside
        {"/../outside.txt", 404, ""},
        {"/sub/../../outside.txt", 404, ""},
        {"//outside.txt", 404, ""},
        {"/%2e%2e/outside.txt", 404, ""},    // never decoded
        {"/link-out", 404, ""},
        {"/sub", 404, ""},                   // a folder
        {"/empty.txt", 404, ""},
        {"/a?x=1", 404, ""},                 // the query is part of the name
    };
    for (const Case& c : cases) {
        auto reply = f.fetch("GET", c.target);
        ASSERT_TRUE(reply) << c.target;
        EXPECT_EQ(reply->status, c.status) << c.target;
        EXPECT_EQ(reply->body, c.body) << c.target;
    }
    // HEAD must agree with GET on the empty file, which the table covers for GET only.
    auto head = f.fetch("HEAD", "/empty.txt");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 404);

    // Content and time, down to the nanosecond, must match the stamp taken before the requests.
    FileStamp after = Stamp(outside);
    EXPECT_EQ(after.bytes, before.bytes);
    EXPECT_EQ(after.mtime.tv_sec, before.mtime.tv_sec);
    EXPECT_EQ(after.mtime.tv_nsec, before.mtime.tv_nsec);
}

TEST(FerrylinkReply, ContentTypesAndHeaderOrder) {
    ServerFixture f;
    f.authorize();
    // The upper-case extension checks that the type is found whatever the letter case.
    f.plant("book.EPUB", "epub");
    f.plant("notes.txt", "text");
    f.plant("x.drux", "drux");
    f.plant("style.css", "css");
    f.plant("novel.pdf", "pdf");
    struct Case {
        const char* target;
        const char* type;
    };
    const Case cases[] = {{"/book.EPUB", "application/epub+zip"},
                          {"/notes.txt", "text/plain"},
                          {"/x.drux", "application/x-drux"},
                          {"/style.css", "text/css"},
                          {"/novel.pdf", "application/octet-stream"},
                          {"/index.html", "application/octet-stream"}};  // HTML outside the bundle
    for (const Case& c : cases) {
        auto reply = f.fetch("GET", c.target);
        ASSERT_TRUE(reply) << c.target;
        EXPECT_EQ(reply->header("Content-Type"), c.type) << c.target;
        // Comparing whole lists fixes the order and also fails on any additional field.
        EXPECT_EQ(reply->headerNames(),
                  (Names{"Content-Type", "Content-Length", "Date", "Accept-Ranges", "X-Content-Type-Options"}))
            << c.target;
        EXPECT_EQ(reply->header("X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(reply->header("Accept-Ranges"), "bytes");
    }
    f.plant("k1000", PatternBytes(0, 1000));
    // The smallest range, one byte. A single range carries Content-Range in the head and no
    // Content-Type.
    auto single = f.fetch("GET", "/k1000", "Range: bytes=0-0\r\n");
    ASSERT_TRUE(single);
    EXPECT_EQ(single->status, 206);
    EXPECT_EQ(single->headerNames(),
              (Names{"Content-Length", "Content-Range", "Date", "Accept-Ranges", "X-Content-Type-Options"}));
    EXPECT_EQ(single->header("Content-Range"), "bytes 0-0/1000");
    EXPECT_EQ(single->body, PatternBytes(0, 1));
    // With two ranges it is the other way round: the head has the multipart Content-Type, and each
    // Content-Range moves into the body.
    auto multi = f.fetch("GET", "/k1000", "Range: bytes=0-9,20-29\r\n");
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi->headerNames(),
              (Names{"Content-Length", "Content-Type", "Date", "Accept-Ranges", "X-Content-Type-Options"}));
    auto missing = f.fetch("GET", "/nothing");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->statusLine, "HTTP/1.1 404 Not Found");
    EXPECT_EQ(missing->headerNames(), (Names{"Content-Length", "Date", "Accept-Ranges", "X-Content-Type-Options"}));
    EXPECT_EQ(missing->header("Content-Length"), "0");
    // The Date of the loop's (virtual) clock, in English.
    EXPECT_EQ(missing->header("Date"), "Thu, 01 Jan 2026 00:00:00 GMT");
}

// Calls the parser directly on a connection that has received no request, so neither cookie nor
// file is needed; the length of 1000 is just an argument.
TEST(FerrylinkReply, RangeParseTable) {
    ServerFixture f;
    std::unique_ptr<RawClient> peer;
    ConnectPair(*f.server, peer);
    ASSERT_EQ(f.server->numberOfHTTPConnections(), 1);
    auto connection = f.server->connections().front();
    struct Case {
        const char* value;
        // Each range is a first position and a length, not a last position: "0-99" becomes {0,
        // 100}.
        std::vector<HTTPRange> ranges;  // empty: unusable
    };
    // An end past the file is cut, so 950-2000 leaves 1000 - 950 = 50 bytes, but a suffix longer
    // than the file (-1001) makes the header unusable. Ranges may touch (0-9,10-19) but not share
    // a byte (0-9,9-19 both hold byte 9). Text that is no number counts as missing, which turns
    // "abc-100" into the suffix "-100". One bad item, such as the empty one after a trailing
    // comma, spoils the whole header.
    const Case cases[] = {
        {"bytes=0-99", {{0, 100}}},
        {"bytes=-100", {{900, 100}}},
        {"bytes=900-", {{900, 100}}},
        {"bytes=950-2000", {{950, 50}}},
        {"bytes=5", {{5, 1}}},
        {"BYTES = 0-9, 20-29", {{0, 10}, {20, 10}}},
        {"bytes=0-9,10-19", {{0, 10}, {10, 10}}},
        {"bytes=abc-100", {{900, 100}}},
        {"bytes=20-29,0-9", {{20, 10}, {0, 10}}},  // header order kept
        {"bytes=0-9,9-19", {}},
        {"bytes=1000-", {}},
        {"bytes=1000-1010", {}},
        {"bytes=-0", {}},
        {"bytes=-1001", {}},
        {"bytes=10-5", {}},
        {"bytes=0-9,", {}},
        {"items=0-9", {}},
        {"bytes 0-9", {}},
        {"bytes=-", {}},
        {"bytes=99999999999999999999-", {}},  // too large for 64 bits: missing, so "-" alone
    };
    for (const Case& c : cases) {
        bool usable = connection->parseRangeRequestWithContentLength(c.value, 1000);
        EXPECT_EQ(usable, !c.ranges.empty()) << c.value;
        // The ranges are compared only after a successful parse; nothing is expected of them after
        // a refusal.
        if (usable) {
            EXPECT_EQ(connection->ranges(), c.ranges) << c.value;
        }
    }
}

TEST(FerrylinkReply, RangesOnAThousandBytes) {
    ServerFixture f;
    f.authorize();
    const std::string file = PatternBytes(0, 1000);
    f.plant("k1000", file);
    struct Case {
        const char* range;
        int status;
        uint64_t from, length;
    };
    // An unusable Range is ignored rather than answered with an error: those rows expect status
    // 200 and all 1000 bytes.
    const Case cases[] = {{"bytes=0-99", 206, 0, 100},   {"bytes=-100", 206, 900, 100},
                          {"bytes=900-", 206, 900, 100}, {"bytes=950-2000", 206, 950, 50},
                          {"bytes=5", 206, 5, 1},        {"bytes=1000-", 200, 0, 1000},
                          {"bytes=0-9,9-19", 200, 0, 1000}, {"items=0-9", 200, 0, 1000}};
    for (const Case& c : cases) {
        auto reply = f.fetch("GET", "/k1000", std::string("Range: ") + c.range + "\r\n");
        ASSERT_TRUE(reply) << c.range;
        EXPECT_EQ(reply->status, c.status) << c.range;
        EXPECT_EQ(reply->body, file.substr(c.from, c.length)) << c.range;
    }
    // Two ranges: each part headed by its Content-Range alone, then the closing line.
    auto reply = f.fetch("GET", "/k1000", "Range: bytes=0-99,200-299\r\n");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 206);
    // The parts add up as follows: 76 bytes of heading for 0-99, 79 for 200-299 whose numbers are
    // three characters longer, 44 for the closing line and 200 of file data, 399 in all.
    EXPECT_EQ(reply->header("Content-Length"), "399");
    std::string type = reply->header("Content-Type").value_or("");
    const std::string prefix = "multipart/byteranges; boundary=";
    ASSERT_EQ(type.find(prefix), 0u) << type;
    std::string boundary = type.substr(prefix.size());
    ASSERT_EQ(boundary.size(), 36u);
    for (char c : boundary) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '-') << boundary;
    // Every delimiter starts with its own CRLF, the first one too, so the body opens with an empty
    // line. Content-Length counts those two bytes.
    std::string expected = "\r\n--" + boundary + "\r\nContent-Range: bytes 0-99/1000\r\n\r\n" + file.substr(0, 100) +
                           "\r\n--" + boundary + "\r\nContent-Range: bytes 200-299/1000\r\n\r\n" +
                           file.substr(200, 100) + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(reply->body, expected);
    auto another = f.fetch("GET", "/k1000", "Range: bytes=0-99,200-299\r\n");
    EXPECT_NE(another->header("Content-Type"), reply->header("Content-Type")) << "a boundary per reply";
}

TEST(FerrylinkReply, HeadMatchesGetAndKeepsTheConnection) {
    ServerFixture f;
    f.authorize();
    f.plant("k1000", PatternBytes(0, 1000));
    // One connection carries all six requests, so a stray body byte after a HEAD would end up in
    // front of the next reply and break its parsing.
    auto c = f.client();
    for (const char* range : {"", "Range: bytes=100-199\r\n", "Range: bytes=0-1,5-6\r\n"}) {
        c->send(f.requestText("GET", "/k1000", range));
        auto get = c->readReply();
        c->send(f.requestText("HEAD", "/k1000", range));
        // Parsed as head only, because the announced length belongs to a body that does not come.
        auto head = c->readReply(true);
        ASSERT_TRUE(get && head) << range;
        EXPECT_EQ(head->statusLine, get->statusLine);
        // Names are compared but not the Content-Type value, which differs between two multipart
        // replies through the boundary.
        EXPECT_EQ(head->headerNames(), get->headerNames());
        EXPECT_EQ(head->header("Content-Length"), get->header("Content-Length"));
        EXPECT_EQ(head->header("Content-Range"), get->header("Content-Range"));
    }
    EXPECT_FALSE(c->receivedWithin(0.1)) << "HEAD sends no body";
    // Still the same connection after the HEADs; the one authorize() used is gone by now.
    EXPECT_EQ(f.server->numberOfHTTPConnections(), 1);
}

TEST(FerrylinkReply, CurlAgreesWithTheRawClient) {
    ServerFixture f;
    f.authorize();
    const std::string file = PatternBytes(0, 1000);
    f.plant("k1000", file);
    std::string url = "http://" + f.host() + "/k1000";
    std::string cookie = "Cookie: " + f.cookie;
    // With -f curl exits non-zero on an HTTP error, so status 0 already means the cookie was
    // accepted.
    auto whole = RunProgram({"curl", "-s", "-f", "-H", cookie, url});
    ASSERT_EQ(whole.status, 0) << "curl could not fetch";
    EXPECT_EQ(whole.out, file);
    auto part = RunProgram({"curl", "-s", "-f", "-r", "100-199", "-H", cookie, url});
    EXPECT_EQ(part.out, file.substr(100, 100));
    // -I sends HEAD and prints the received head, which ends in a blank line and can go straight
    // through ParseReply().
    auto head = RunProgram({"curl", "-s", "-I", "-H", cookie, url});
    auto parsed = ParseReply(head.out, true);
    auto get = f.fetch("GET", "/k1000");
    ASSERT_TRUE(parsed && get);
    EXPECT_EQ(parsed->statusLine, get->statusLine);
    EXPECT_EQ(parsed->headerNames(), get->headerNames());
    EXPECT_EQ(parsed->header("Content-Length"), "1000");
    // Without the cookie curl sees the refusal.
    auto refused = RunProgram({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", url});
    EXPECT_EQ(refused.out, "403");
}

TEST(FerrylinkReply, BodiesGoOutInChunksOneAtATime) {
    ServerFixture f;
    f.authorize();
    f.plant("f524288", PatternBytes(0, 524288));
    f.plant("f524289", PatternBytes(0, 524289));
    f.plant("f1000000", PatternBytes(0, 1000000));
    struct Case {
        const char* target;
        const char* range;
        // Length and tag of each expected body write, in order.
        std::vector<std::pair<size_t, long>> chunks;
    };
    // The first two files lie on either side of the limit: 524288 bytes fit in one chunk, and one
    // byte more needs a second chunk of length 1. The last row splits 1000000 into 524288 + 475712
    // and takes the range path, visible in its tag.
    const Case cases[] = {
        {"/f524288", "", {{524288, kTagWholeChunk}}},
        {"/f524289", "", {{524288, kTagWholeChunk}, {1, kTagWholeChunk}}},
        {"/f1000000", "Range: bytes=0-999999\r\n", {{524288, kTagRangeChunk}, {475712, kTagRangeChunk}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<RawClient> peer;
        auto socket = ConnectPair(*f.server, peer);
        size_t queuedChunks = 0;
        // Captures by reference: a copy of the shared pointer held by the socket's own hook would
        // keep the socket alive forever.
        socket->onWrite = [&](size_t, long tag) {
            if (tag == kTagWholeChunk || tag == kTagRangeChunk) {
                // One chunk queued at a time: the one before is out (only
                // the head may still wait before the first).
                if (queuedChunks > 0) {
                    // The hook runs before the new chunk is queued, so anything counted here would
                    // be left over from the chunk before.
                    EXPECT_EQ(socket->pendingWriteBytes(), 0u) << c.target;
                }
                ++queuedChunks;
            }
        };
        peer->send(f.requestText("GET", c.target, c.range));
        auto reply = peer->readReply();
        ASSERT_TRUE(reply) << c.target;
        std::vector<std::pair<size_t, long>> chunks;
        for (const auto& w : socket->writes)
            if (w.second != kTagHead) chunks.push_back(w);
        EXPECT_EQ(chunks, c.chunks) << c.target;
        EXPECT_EQ(socket->writes.front().second, kTagHead);
        // Shows that the hook really saw every chunk, so the check inside it cannot have passed by
        // never running.
        EXPECT_EQ(queuedChunks, c.chunks.size());
    }
}

TEST(FerrylinkReply, FileThatShrinksClosesAndOneThatGrowsSendsTheAnnouncedLength) {
    ServerFixture f;
    f.authorize();
    f.plant("shrinks", PatternBytes(0, 1000000));
    f.plant("grows", PatternBytes(0, 524289));
    {
        std::unique_ptr<RawClient> peer;
        auto socket = ConnectPair(*f.server, peer);
        std::string path = f.rootPath("shrinks");
        socket->onWrite = [&](size_t, long tag) {
            if (tag == kTagWholeChunk) {
                // Runs when the first 524288 bytes have been read but not yet sent. The file then
                // ends at 600000, so the announced 1000000 can no longer be reached. Repeating the
                // call at a later chunk changes nothing.
                EXPECT_EQ(truncate(path.c_str(), 600000), 0);
            }
        };
        peer->send(f.requestText("GET", "/shrinks"));
        EXPECT_TRUE(peer->waitClosed()) << "the reply cannot be completed: the connection closes";
        // Head only, since a parse with the body would stay incomplete: fewer bytes arrive than
        // Content-Length says.
        auto reply = ParseReply(peer->pending(), true);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->header("Content-Length"), "1000000");
    }
    {
        std::unique_ptr<RawClient> peer;
        auto socket = ConnectPair(*f.server, peer);
        std::string path = f.rootPath("grows");
        bool grown = false;
        socket->onWrite = [&](size_t, long tag) {
            // Appends once, at the first of the two chunks, so the file is already longer when the
            // last byte at position 524288 is read.
            if (tag != kTagWholeChunk || grown) return;
            grown = true;
            int fd = open(path.c_str(), O_WRONLY | O_APPEND);
            ASSERT_GE(fd, 0);
            std::string more(1000, 'X');
            EXPECT_EQ(write(fd, more.data(), more.size()), 1000);
            close(fd);
        };
        peer->send(f.requestText("GET", "/grows"));
        auto reply = peer->readReply();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->body, PatternBytes(0, 524289));
        socket->onWrite = nullptr;
        // A second request on the same connection proves the length was kept: any appended 'X'
        // sent by mistake would stand before this status line.
        peer->send(f.requestText("GET", "/sub/"));
        auto next = peer->readReply();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->statusLine, "HTTP/1.1 200 OK");
        EXPECT_EQ(next->body, "<p>sub</p>");
    }
}

TEST(FerrylinkReply, ClientThatStopsReadingLosesItsConnectionAndASlowOneKeepsIt) {
    ServerFixture f;
    f.authorize();
    // Chosen larger than the socket buffers hold, so the reply must stall while nobody reads.
    f.plant("big", PatternBytes(0, 4000000));
    std::unique_ptr<RawClient> peer;
    auto socket = ConnectPair(*f.server, peer);
    peer->send(f.requestText("GET", "/big"));
    // The socket pair's buffers fill; the reply waits with bytes queued.
    ASSERT_TRUE(f.h.runUntil([&] { return socket->pendingWriteBytes() > 0 && peer->pending().empty(); },
                             plat::Seconds(5)));
    // A condition that never holds keeps the loop turning for the full limit, which lets the
    // server write until the buffers are full again before the clock jumps.
    f.h.runUntil([] { return false; }, plat::Seconds(0.05));
    f.h.advance(plat::Seconds(50));
    // A slow reader: some bytes now and then keep the reply going.
    ASSERT_TRUE(peer->receivedWithin(2));
    f.h.runUntil([] { return false; }, plat::Seconds(0.05));
    // The two jumps of 50 s exceed 60 s together, so the connection survives only if the reading
    // in between restarted the wait.
    f.h.advance(plat::Seconds(50));
    EXPECT_FALSE(socket->isClosed());
    ASSERT_TRUE(peer->receivedWithin(2));
    f.h.runUntil([] { return false; }, plat::Seconds(0.05));
    // Then it stops reading: 60 s later the connection is gone.
    f.h.advance(plat::Seconds(59));
    EXPECT_FALSE(socket->isClosed());
    // 59 + 2 = 61 s without progress, just past the limit, while the check before it stood just
    // short.
    f.h.advance(plat::Seconds(2));
    EXPECT_TRUE(socket->isClosed());
    EXPECT_TRUE(f.h.runUntil([&] { return f.server->numberOfHTTPConnections() == 0; }, plat::Seconds(5)));
}

TEST(FerrylinkReply, LastBytesOfAFileBeyondFourGigabytes) {
    ServerFixture f;
    f.authorize();
    // 5368709120 bytes, more than 32 bits can count. The suffix matters: 5 << 30 would overflow an
    // int.
    const uint64_t size = 5ull << 30;
    std::string path = f.rootPath("sparse.bin");
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    std::string tail = PatternBytes(size - 10, 10);
    // Writing only the last ten bytes leaves a hole before them, so on a file system with sparse
    // files the test needs hardly any disk space.
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(size - 10)), 10);
    close(fd);
    auto reply = f.fetch("GET", "/sparse.bin", "Range: bytes=-10\r\n");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 206);
    EXPECT_EQ(reply->header("Content-Range"), "bytes 5368709110-5368709119/5368709120");
    EXPECT_EQ(reply->body, tail);
    // The length of the whole file is checked by HEAD, without moving five gigabytes.
    auto head = f.fetch("HEAD", "/sparse.bin");
    EXPECT_EQ(head->header("Content-Length"), "5368709120");
}

TEST(FerrylinkReply, RedirectTextAndErrorReplies) {
    ServerFixture f;
    std::unique_ptr<RawClient> peer;
    ConnectPair(*f.server, peer);
    auto connection = f.server->connections().back();
    // Replies are called on the connection directly, without a request, so no authorize() is
    // needed.
    connection->redirectoTo("/");
    auto redirect = peer->readReply();
    ASSERT_TRUE(redirect);
    EXPECT_EQ(redirect->statusLine, "HTTP/1.1 302 Found");
    EXPECT_EQ(redirect->headerNames(),
              (Names{"Content-Length", "Content-Type", "Location", "X-Content-Type-Options"}));
    EXPECT_EQ(redirect->header("Content-Length"), "67");
    EXPECT_EQ(redirect->body, "<html><body>You are being <a href=\"/\">redirected</a>.</body></html>");
    EXPECT_EQ(redirect->body.size(), 67u);
    EXPECT_TRUE(peer->waitClosed());

    // Replaces `peer`, which closes the previous client end. The new connection is taken from the
    // back of the list.
    ConnectPair(*f.server, peer);
    f.server->connections().back()->sendStringMimeType("[]", std::nullopt);
    auto text = peer->readReply();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->headerNames(), (Names{"Content-Length", "Content-Type", "Cache-Control", "Date", "Accept-Ranges",
                                          "X-Content-Type-Options"}));
    EXPECT_EQ(text->header("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(text->header("Cache-Control"), "private, max-age=0, must-revalidate");
    EXPECT_EQ(text->body, "[]");
    EXPECT_TRUE(peer->waitClosed());

    ConnectPair(*f.server, peer);
    auto kept = f.server->connections().back();
    // Unlike the redirect and the text reply, this one must leave the connection open: the 401
    // below goes out on the same connection.
    kept->handleServiceUnavailable();
    auto busy = peer->readReply();
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->statusLine, "HTTP/1.1 503 Service Unavailable");
    kept->handleAuthenticationFailed();
    auto denied = peer->readReply();
    ASSERT_TRUE(denied);
    EXPECT_EQ(denied->status, 401);
    EXPECT_EQ(denied->headerNames(), (Names{"Content-Length", "WWW-Authenticate", "Date", "Accept-Ranges",
                                            "X-Content-Type-Options"}));
    // rfind with position 0 tests for a prefix; the rest of the challenge is not compared.
    EXPECT_EQ(denied->header("WWW-Authenticate").value_or("").rfind("Digest realm=\"", 0), 0u);
}

TEST(FerrylinkReply, DateTextIsEnglishUnderAGermanLocale) {
    ServerFixture f;
    std::unique_ptr<RawClient> peer;
    ConnectPair(*f.server, peer);
    auto connection = f.server->connections().back();
    // Copied into a string because a later setlocale call may overwrite the text returned here.
    std::string previous = setlocale(LC_ALL, nullptr);
    // A failed setlocale changes nothing, so skipping needs no restore.
    if (!setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "the de_DE.UTF-8 locale is missing (localedef)";
    // 2026-01-01T17:05:09Z, a Thursday.
    std::string text = connection->dateAsString(plat::Date{1767225600.0 + 17 * 3600 + 5 * 60 + 9});
    std::string july = connection->dateAsString(plat::Date{1782916509.0});  // 2026-07-01T14:35:09Z
    // Restored before the checks, so that their output and later tests run under the old locale. A
    // text following the German locale would start with "Do" and "Mi" instead of "Thu" and "Wed".
    setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(text, "Thu, 01 Jan 2026 17:05:09 GMT");
    EXPECT_EQ(july, "Wed, 01 Jul 2026 14:35:09 GMT");
}

}  // namespace
}  // namespace ferrylink::test
