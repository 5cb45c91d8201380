// The first server's client against a loopback server: URLs from the
// settings row, no request without an address or identity, the retried
// posts, the book's description and its values encoded into the URL.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "net/HttpMessage.h"
#include "shared/CatalogueDatabase.h"
#include "shared/ServerApiClient.h"
#include "support/LoopbackHttpServer.h"
#include "testkit/Harness.h"

using app::BookDescription;
using app::CatalogueDatabase;
using app::ServerApiClient;
using app::SettingsRow;
using apptest::AwaitTask;
using testsupport::LoopbackHttpServer;
using testsupport::ScriptedReply;

namespace {

// Status 200 unless given, so the body alone decides whether the client sees success in most
// cases.
ScriptedReply ApiReply(std::string body, int status = 200) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// Tests call this again to move the client to another identity or address: the later row takes the
// place of the earlier one. A missing value is stored as such, unlike an empty text.
void StoreApiSettings(plat::test::Harness& h, app::OptText identity, app::OptText address) {
    AwaitTask(h, CatalogueDatabase::Instance()->SaveSettingsAsync(SettingsRow{1, identity, address, std::nullopt}));
}

}  // namespace

TEST(ServerApiClient, WithoutAnAddressNoRequestIsMade) {
    plat::test::Harness h;
    LoopbackHttpServer server;
    // Queued although no request is expected: were one sent, it would succeed, and the false
    // results below would fail along with the count.
    server.reply(ApiReply("{\"success\":true}"));
    ServerApiClient client;
    // No settings row: the built-in address is empty, the identity the
    // default text.
    EXPECT_EQ(AwaitTask(h, client.GetSubmitUrlAsync()), "");
    EXPECT_EQ(AwaitTask(h, client.GetIdentityAsync()), app::DefaultText);
    EXPECT_FALSE(AwaitTask(h, client.SendJsonAsync("{}")));
    EXPECT_FALSE(AwaitTask(h, client.SubmitAsync(app::DataRecord2{})));
    // A row with an identity but an address that may not be used.
    for (const char* address : {"", "http://example.com", "ftp://127.0.0.1"}) {
        StoreApiSettings(h, "reader", std::string(address));
        EXPECT_FALSE(AwaitTask(h, client.SendJsonAsync("{}"))) << address;
        EXPECT_EQ(AwaitTask(h, client.QueryBookAsync("/b/a.epub")), std::nullopt) << address;
        EXPECT_EQ(AwaitTask(h, client.FetchTextAsync(BookDescription{"reader", "a", "epub"})), "") << address;
    }
    // Checked once at the end, so it covers both the time without a row and all three unusable
    // addresses.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST(ServerApiClient, AddressesComeFromTheSettingsRow) {
    plat::test::Harness h;
    LoopbackHttpServer server;
    // The stored address ends in a slash, yet the URLs below have a single one before "submit" and
    // "books".
    StoreApiSettings(h, "reader", server.url("/api/"));
    ServerApiClient client;
    EXPECT_EQ(AwaitTask(h, client.GetSubmitUrlAsync()), server.url("/api/submit"));
    // The name keeps its inner dot, and the extension does not appear in the URL.
    EXPECT_EQ(AwaitTask(h, client.GetQueryUrlAsync(BookDescription{"reader", "my.book", "epub"})),
              server.url("/api/books/my.book?identity=reader"));
    EXPECT_EQ(AwaitTask(h, client.GetIdentityAsync()), "reader");

    // One field of the record is left out of the reply and is expected to be 0 in the result.
    server.reply(ApiReply("{\"Number1\":4,\"Number2\":5,\"Decimal1\":0.5}"));
    auto record = AwaitTask(h, client.QueryBookAsync("/books/my.book.epub"));
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, (app::DataRecord2{4, 5, 0, 0.5f}));
    server.reply(ApiReply("{\"success\":true}"));
    EXPECT_TRUE(AwaitTask(h, client.SubmitAsync(app::DataRecord3("a", std::nullopt, "c"))));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/api/books/my.book?identity=reader");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].target, "/api/submit");
    // The member without a value is sent as null, not left out of the object.
    EXPECT_EQ(requests[1].body, "{\"Member1\":\"a\",\"Member2\":null,\"Member3\":\"c\"}");
}

TEST(ServerApiClient, PostsAtMostFourTimesAndStopsAtTheFirstSuccess) {
    plat::test::Harness h;
    LoopbackHttpServer server;
    StoreApiSettings(h, "reader", server.url(""));
    ServerApiClient client;
    // Six replies for four expected posts: a fifth attempt would find an answer and be counted,
    // rather than fail for lack of one.
    for (int i = 0; i < 6; ++i) server.reply(ApiReply("{\"success\":false}"));
    EXPECT_FALSE(AwaitTask(h, client.SendJsonAsync("{\"a\":1}")));
    EXPECT_EQ(server.requestCount(), 4u);

    LoopbackHttpServer second;
    // The same client now posts to the new server, so it must read the settings row for each
    // request and not keep the first address.
    StoreApiSettings(h, "reader", second.url(""));
    // This body is not JSON; it counts as no success and leads to another try, like
    // "success":false above. The third reply stays unused if the client stops at the first
    // success.
    second.reply(ApiReply("no"));
    second.reply(ApiReply("{\"success\":true}"));
    second.reply(ApiReply("{\"success\":true}"));
    EXPECT_TRUE(AwaitTask(h, client.SendJsonAsync("{\"a\":1}")));
    EXPECT_EQ(second.requestCount(), 2u);

    // A failing status ends the post at once: it is not tried again.
    LoopbackHttpServer failing;
    StoreApiSettings(h, "reader", failing.url(""));
    for (int i = 0; i < 4; ++i) failing.reply(ApiReply("down", 503));
    // Started outside EXPECT_THROW, so the failure has to come from awaiting the task and not from
    // the call that creates it.
    auto task = client.SendJsonAsync("{}");
    EXPECT_THROW(AwaitTask(h, task), std::exception);
    EXPECT_EQ(failing.requestCount(), 1u);
}

TEST(ServerApiClient, AnEmptyIdentityAsksNothing) {
    plat::test::Harness h;
    LoopbackHttpServer server;
    server.reply(ApiReply("{\"Number1\":4}"));
    ServerApiClient client;
    // Empty and missing identity are both tried, with a usable address each time, so only the
    // identity can be what stops the request.
    for (const app::OptText& identity : {app::OptText(""), app::OptText()}) {
        StoreApiSettings(h, identity, server.url(""));
        EXPECT_EQ(AwaitTask(h, client.QueryBookAsync("/b/a.epub")), std::nullopt);
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST(ServerApiClient, DescribesABookByItsNameAndExtension) {
    plat::test::Harness h;
    // No address is stored: describing a book needs the identity alone.
    StoreApiSettings(h, "reader", std::nullopt);
    ServerApiClient client;
    // The last path part is split at its last dot, so "a.b.c.PDF" gives "a.b.c" and "PDF" with the
    // case kept. A dot in first place starts no extension: ".hidden" stays whole.
    struct Case {
        const char* path;
        const char* name;
        const char* extension;
    } cases[] = {{"/books/my.book.epub", "my.book", "epub"},
                 {"my.book.epub", "my.book", "epub"},
                 {"/books/plain", "plain", ""},
                 {"/books/.hidden", ".hidden", ""},
                 {"/books/a.b.c.PDF", "a.b.c", "PDF"}};
    for (const Case& c : cases) {
        EXPECT_EQ(AwaitTask(h, client.DescribeBookAsync(c.path)), (BookDescription{"reader", c.name, c.extension}))
            << c.path;
    }
}

// The book's name and the identity each reach the server as one path
// segment and one query value: separators are encoded, and a name of only
// dots (from "..epub" or "...epub") is not taken for "." or "..", which the
// HTTP client would fold into the path before it.
TEST(ServerApiClient, ValuesWithUrlSeparatorsArriveWhole) {
    plat::test::Harness h;
    LoopbackHttpServer server;
    // Contains a slash, an ampersand, an equals sign, a question mark and a hash, each of which
    // would change the URL's structure if sent raw.
    const std::string identity = "me/you&x=1?#";
    StoreApiSettings(h, identity, server.url("/api"));
    ServerApiClient client;
    // A row sets either path or name. A name holding a slash can only be given by description,
    // since splitting a path would cut it; the paths test the splitting too, as "..epub" splits at
    // its last dot into "." and "epub".
    struct Case {
        const char* path;   // asked by path when set
        const char* name;   // else by a description of this name
        const char* arrives;
    } cases[] = {{"/books/a&b?c#d=e f.epub", nullptr, "a&b?c#d=e f"},
                 {"/books/..epub", nullptr, "."},
                 {"/books/...epub", nullptr, ".."},
                 {nullptr, "a/b&c?d#e", "a/b&c?d#e"},
                 {nullptr, "..", ".."},
                 {nullptr, "../../x", "../../x"},
                 {nullptr, ".", "."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrives);
        // The server keeps its requests across rows, so each row is measured from the count it
        // starts with.
        const size_t before = server.requestCount();
        // A body of null is a valid answer without a record, which QueryBookAsync gives back as no
        // value.
        server.reply(ApiReply("null"));
        if (c.path) {
            EXPECT_EQ(AwaitTask(h, client.QueryBookAsync(c.path)), std::nullopt);
        } else {
            AwaitTask(h, client.FetchTextAsync(BookDescription{identity, std::string(c.name), "epub"}));
        }
        auto requests = server.requests();
        ASSERT_EQ(requests.size(), before + 1);
        const std::string& target = requests.back().target;
        const std::string prefix = "/api/books/";
        // Had the HTTP client folded a name of dots into the path, "books" would be missing from
        // the target and this would fail.
        ASSERT_EQ(target.rfind(prefix, 0), 0u) << target;
        size_t query = target.find("?identity=");
        ASSERT_NE(query, std::string::npos) << target;
        // One path segment and one query value, nothing else.
        EXPECT_EQ(target.find_first_of("/?#&", prefix.size()), query) << target;
        EXPECT_EQ(target.find_first_of("/?#&", query + 1), std::string::npos) << target;
        EXPECT_EQ(plat::net::percentDecode(target.substr(prefix.size(), query - prefix.size())), c.arrives);
        // 10 is the length of "?identity=", so the rest of the target is the encoded identity.
        EXPECT_EQ(plat::net::percentDecode(target.substr(query + 10)), identity);
    }
}

TEST(ServerApiClient, OnlyHttpsOrLoopbackAddressesAreUsable) {
    // Covers the scheme in either case, the whole 127.x.x.x range with parts up to 255, and [::1].
    // Refused are a user part, a loopback look-alike such as 127.0.0.1.books.example, an empty
    // host, a port that is not a number, and line breaks, which could otherwise add a header to
    // the request.
    struct Case {
        const char* address;
        bool usable;
    } cases[] = {{"https://books.example", true},
                 {"HTTPS://books.example:8443/api", true},
                 {"http://127.0.0.1:8080", true},
                 {"http://127.1.2.3/", true},
                 {"http://localhost:99", true},
                 {"http://[::1]:99/x", true},
                 {"http://books.example", false},
                 {"http://127.0.0.1.books.example/", false},
                 {"http://127.0.0.1@books.example/", false},
                 {"https://user@books.example", false},
                 {"http://10.0.0.1", false},
                 {"http://[::2]", false},
                 {"http://127.0.0.256", false},
                 {"https://", false},
                 {"https://:443", false},
                 {"https://books.example:port", false},
                 {"https://books.example\r\nX: y", false},
                 {"ftp://127.0.0.1", false},
                 {"", false}};
    for (const Case& c : cases) EXPECT_EQ(ServerApiClient::IsUsableAddress(c.address), c.usable) << c.address;
    // All trailing slashes go, not just one, so a path starting with a slash can be appended
    // directly.
    EXPECT_EQ(ServerApiClient::UsableAddress("https://a.example//"), "https://a.example");
}
