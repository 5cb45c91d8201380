// The server transport against a loopback server; posted files are checked
// by zlib's own inflate (the loopback server's Gunzip).
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "net/HttpClient.h"
#include "shared/CompressedContent.h"
#include "shared/HttpStatusError.h"
#include "shared/ServerTransport.h"
#include "support/LoopbackHttpServer.h"
#include "testkit/Harness.h"

using app::ServerTransport;
using apptest::AwaitTask;
using apptest::FailureOf;
using testsupport::LoopbackHttpServer;
using testsupport::ScriptedReply;

namespace {

ScriptedReply TransportReply(int status, std::string body) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

}  // namespace

TEST(ServerTransport, AServerErrorFailsAllThreeWithItsStatus) {
    plat::test::Harness h;
    auto files = apptest::RegisterFakeServices();
    files->texts["/log"] = "entries";
    LoopbackHttpServer server;
    for (int i = 0; i < 3; ++i) server.reply(TransportReply(500, "broken"));
    std::string get = FailureOf(h, ServerTransport::GetTextAsync(server.url("/q")));
    std::string file = FailureOf(h, ServerTransport::PostFileAsync(server.url("/u"), "/log"));
    std::string json = FailureOf(h, ServerTransport::PostJsonAsync(server.url("/s"), "{}"));
    for (const std::string& failure : {get, file, json}) EXPECT_NE(failure.find("500"), std::string::npos) << failure;
    EXPECT_EQ(server.requestCount(), 3u);
}

TEST(ServerTransport, AMissingFileIsNoRequest) {
    plat::test::Harness h;
    apptest::RegisterFakeServices();
    LoopbackHttpServer server;
    EXPECT_FALSE(AwaitTask(h, ServerTransport::PostFileAsync(server.url("/u"), "/no/such/file")));
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST(ServerTransport, APostedFileGoesGzippedAndChunked) {
    plat::test::Harness h;
    auto files = apptest::RegisterFakeServices();
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "entry " + std::to_string(i) + " \xC3\xBC\n";
    files->texts["/log"] = text;
    LoopbackHttpServer server;
    server.reply(TransportReply(200, "{\"success\":true}"));
    EXPECT_TRUE(AwaitTask(h, ServerTransport::PostFileAsync(server.url("/u"), "/log")));
    auto request = server.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_TRUE(request.chunked);
    EXPECT_EQ(request.header("Content-Length"), std::nullopt);
    EXPECT_EQ(request.header("Content-Encoding"), "gzip");
    EXPECT_EQ(request.header("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_LT(request.body.size(), text.size());
    EXPECT_EQ(request.gunzippedBody(), text);
}

TEST(ServerTransport, JsonGoesPlainAndASuccessWithoutTheReplyIsFalse) {
    plat::test::Harness h;
    LoopbackHttpServer server;
    server.reply(TransportReply(200, "{\"success\":false}"));
    server.reply(TransportReply(200, "ok: {\"success\":true}"));
    server.reply(TransportReply(200, "values"));
    const std::string json = "{\"Number1\":3}";
    EXPECT_FALSE(AwaitTask(h, ServerTransport::PostJsonAsync(server.url("/s"), json)));
    EXPECT_TRUE(AwaitTask(h, ServerTransport::PostJsonAsync(server.url("/s"), json)));
    EXPECT_EQ(AwaitTask(h, ServerTransport::GetTextAsync(server.url("/q?id=1"))), "values");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].body, json);
    EXPECT_EQ(requests[0].header("Content-Encoding"), "identity");
    EXPECT_EQ(requests[0].header("Content-Length"), std::to_string(json.size()));
    EXPECT_EQ(requests[0].header("X-Client"), "Lectra");
    EXPECT_EQ(requests[2].method, "GET");
    EXPECT_EQ(requests[2].target, "/q?id=1");
}

TEST(CompressedContent, KeepsTheWrappedFieldsAndRefusesNothingToWrap) {
    auto inner = std::make_shared<plat::net::StringContent>("abc", "application/json");
    inner->headers().add("X-Extra", "1");
    app::CompressedContent content(inner);
    EXPECT_EQ(content.headers().get("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(content.headers().get("X-Extra"), "1");
    EXPECT_EQ(content.headers().values("Content-Encoding"), std::vector<std::string>{"gzip"});
    EXPECT_EQ(content.length(), std::nullopt);
    std::string body;
    char piece[7];  // small pieces: the compressor carries its state across reads
    while (size_t n = content.read(piece, sizeof piece)) body.append(piece, n);
    EXPECT_EQ(testsupport::Gunzip(body), "abc");
    try {
        app::CompressedContent none(nullptr);
        ADD_FAILURE() << "no body was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "wrapped");
    }
}
