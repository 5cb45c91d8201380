// The HTTP client against a loopback server: the head before the body, only
// http and https (redirects too), chunked bodies of unknown length, header
// fields that cannot carry a line break, broken transfers and stop requests;
// and the Content-Disposition file name.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "net/HttpClient.h"
#include "support/LoopbackHttpServer.h"

using plat::net::HttpClient;
using plat::net::HttpError;
using plat::net::HttpRequest;
using testsupport::LoopbackHttpServer;
using testsupport::ScriptedReply;

namespace {

HttpRequest ClientGet(const std::string& url) {
    HttpRequest request;
    request.url = url;
    return request;
}

// Exceptions of other types pass through and fail the test themselves. When nothing is thrown the
// failure is recorded first, so the returned Transfer cannot make a test pass that expects that
// very kind.
HttpError::Kind KindOfFailure(const std::function<void()>& action) {
    try {
        action();
    } catch (const HttpError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no HttpError";
    return HttpError::Kind::Transfer;
}

// A body whose length is not known ahead.
class UnsizedContent : public plat::net::HttpContent {
public:
    explicit UnsizedContent(std::string text) : m_text(std::move(text)) {}
    // Having no length is what makes the client send the body in chunks, as the upload test below
    // checks.
    std::optional<uint64_t> length() const override { return std::nullopt; }
    // Each call hands out the smaller of the buffer's capacity and what is left, then moves on; a
    // result of 0 marks the end. The position is not reset, so one object serves a single pass
    // over its text.
    size_t read(char* buffer, size_t capacity) override {
        size_t n = std::min(capacity, m_text.size() - m_at);
        std::memcpy(buffer, m_text.data() + m_at, n);
        m_at += n;
        return n;
    }

private:
    std::string m_text;
    size_t m_at = 0;
};

}  // namespace

TEST(HttpClient, TheHeadArrivesBeforeTheBodyIsRead) {
    LoopbackHttpServer server;
    ScriptedReply reply;
    reply.status = 201;
    reply.body = std::string(300000, 'x');
    reply.headers.emplace_back("Content-Disposition", "attachment; filename=\"r.bin\"");
    reply.holdAfter = 1000;  // the rest only once the head was looked at
    server.reply(reply);
    HttpClient client;
    auto response = client.send(ClientGet(server.url("/r")));
    // The server still holds back everything after the first 1000 bytes, so send has returned
    // without waiting for the body. An implementation that buffers the whole reply would hang
    // here.
    EXPECT_TRUE(server.holding());
    EXPECT_EQ(response->status(), 201);
    EXPECT_TRUE(response->isSuccess());
    EXPECT_EQ(response->contentLength(), 300000u);
    EXPECT_EQ(response->fileName(), "r.bin");
    // The rest must be released before the loop, which otherwise would wait for bytes that are not
    // sent.
    server.release();
    size_t total = 0;
    char buffer[4096];
    while (size_t n = response->read(buffer, sizeof buffer)) {
        EXPECT_LE(n, sizeof buffer);
        total += n;
    }
    EXPECT_EQ(total, 300000u);
    // Reading again after the end keeps giving 0 and does not fail.
    EXPECT_EQ(response->read(buffer, sizeof buffer), 0u);
}

TEST(HttpClient, OnlyHttpAndHttpsAreFetched) {
    LoopbackHttpServer server;
    HttpClient client;
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "/relative", ""})
        EXPECT_EQ(KindOfFailure([&] { client.send(ClientGet(url)); }), HttpError::Kind::Refused) << url;
    ScriptedReply redirect;
    redirect.status = 302;
    redirect.headers.emplace_back("Location", "file:///etc/passwd");
    server.reply(redirect);
    EXPECT_EQ(KindOfFailure([&] { client.send(ClientGet(server.url("/jump"))); }), HttpError::Kind::Refused);
    // Only the request for "/jump" reached the server, so the redirect target was judged by the
    // same rule as the addresses given directly.
    EXPECT_EQ(server.requestCount(), 1u);
}

// The server gives its replies in the order they were queued, so the redirect must come first. The
// caller sees only the final reply: the status, headers and body are those of the second, and
// "moved" appears nowhere.
TEST(HttpClient, RedirectsToHttpAreFollowed) {
    LoopbackHttpServer server;
    ScriptedReply redirect;
    redirect.status = 302;
    redirect.headers.emplace_back("Location", server.url("/there"));
    redirect.body = "moved";
    server.reply(redirect);
    ScriptedReply there;
    there.body = "arrived";
    there.headers.emplace_back("X-Where", "there");
    server.reply(there);
    HttpClient client;
    auto response = client.send(ClientGet(server.url("/here")));
    EXPECT_EQ(response->status(), 200);
    // Header names are looked up without regard to case.
    EXPECT_EQ(response->headers().get("x-where"), "there");
    EXPECT_EQ(response->readAll(100), "arrived");
}

TEST(HttpClient, BodiesOfUnknownLengthGoChunked) {
    LoopbackHttpServer server;
    server.reply(ScriptedReply{});
    server.reply(ScriptedReply{});
    HttpClient client;
    client.defaultHeaders().add("X-Client", "test");
    HttpRequest request;
    request.method = "POST";
    request.url = server.url("/up");
    request.content = std::make_shared<UnsizedContent>(std::string(100000, 'u'));
    // This header belongs to the content, while the one added above belongs to the client and goes
    // out with its requests.
    request.content->headers().add("Content-Type", "text/plain");
    client.send(request)->readAll(0);
    // Replacing the content also replaces its headers, so the second request carries the type that
    // the string content sets for itself.
    request.content = std::make_shared<plat::net::StringContent>("sized");
    client.send(request)->readAll(0);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].chunked);
    EXPECT_EQ(requests[0].header("Content-Length"), std::nullopt);
    EXPECT_EQ(requests[0].body, std::string(100000, 'u'));
    EXPECT_EQ(requests[0].header("X-Client"), "test");
    // The client must not send an Expect field, which would ask the server for an interim answer
    // before the body.
    EXPECT_EQ(requests[0].header("Expect"), std::nullopt);
    EXPECT_FALSE(requests[1].chunked);
    // "sized" has 5 bytes, and as that is known ahead the body goes out with its length and
    // without chunks.
    EXPECT_EQ(requests[1].header("Content-Length"), "5");
    EXPECT_EQ(requests[1].header("Content-Type"), "text/plain; charset=utf-8");
}

TEST(HttpClient, AFieldCannotCarryALineBreak) {
    LoopbackHttpServer server;
    HttpClient client;
    HttpRequest request = ClientGet(server.url("/f"));
    // Sent as written, the value would end its own line and start a second header. Adding it is
    // accepted; the refusal comes at send, before anything reaches the server.
    request.headers.add("X-Name", "a\r\nX-Injected: 1");
    EXPECT_EQ(KindOfFailure([&] { client.send(request); }), HttpError::Kind::BadAddress);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST(HttpClient, BrokenAndStoppedTransfersFail) {
    LoopbackHttpServer server;
    ScriptedReply dropped;
    dropped.body = std::string(10000, 'd');
    dropped.dropAfter = 3000;
    server.reply(dropped);
    HttpClient client;
    auto response = client.send(ClientGet(server.url("/d")));
    // The head arrives intact, so send succeeds and the break shows only while reading. The limit
    // of one megabyte is far above the 10000 bytes promised, which rules out size as the cause.
    EXPECT_EQ(KindOfFailure([&] { response->readAll(1 << 20); }), HttpError::Kind::Transfer);

    ScriptedReply big;
    big.body = std::string(10000, 'b');
    server.reply(big);
    // The whole body is available here, but 10000 bytes exceed the limit of 5000, and that gives
    // its own kind of error instead of a shortened body.
    EXPECT_EQ(KindOfFailure([&] { client.send(ClientGet(server.url("/b")))->readAll(5000); }), HttpError::Kind::TooLarge);

    std::stop_source stop;
    // The stop is requested before sending, so a request that has not begun must notice it too.
    stop.request_stop();
    EXPECT_EQ(KindOfFailure([&] { client.send(ClientGet(server.url("/s")), stop.get_token()); }),
              HttpError::Kind::Cancelled);
}

TEST(HttpClient, ContentDispositionNames) {
    struct Case {
        const char* value;
        std::optional<std::string> name;
    };
    // The extended form wins over the plain one in either order. If its percent codes are broken
    // the plain name is used, and a character set that is not supported gives no name. In
    // ISO-8859-1 the byte E9 becomes the two UTF-8 bytes C3 A9. A path comes back unchanged, so
    // callers must check the name before using it as a file name.
    const Case cases[] = {
        {"attachment; filename=\"x.y.z\"", "x.y.z"},
        {"attachment; filename=plain.txt", "plain.txt"},
        {"inline;filename=\"a\\\"b.txt\" ; size=3", "a\"b.txt"},
        {"attachment; filename*=UTF-8''%E4%B8%AD.epub; filename=\"fallback.epub\"", "\xE4\xB8\xAD.epub"},
        {"attachment; filename=\"fallback.epub\"; filename*=utf-8''%E4%B8%AD.epub", "\xE4\xB8\xAD.epub"},
        {"attachment; filename*=ISO-8859-1'de'caf%E9.txt", "caf\xC3\xA9.txt"},
        {"attachment; filename*=UTF-8''%ZZ.txt; filename=ok.txt", "ok.txt"},
        {"attachment; filename*=KOI8-R''x.txt", std::nullopt},
        {"attachment; filename=\"../../etc/passwd\"", "../../etc/passwd"},
        {"attachment; filename=\"unterminated", std::nullopt},
        {"attachment; filename=\"\"", std::nullopt},
        {"attachment", std::nullopt},
        {"", std::nullopt},
        {"filename=x.txt", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::net::contentDispositionFileName(c.value), c.name) << c.value;
}
