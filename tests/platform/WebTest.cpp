// The web-view seam: the policy in every frame, messages only from the
// application's pages, script calls built from escaped literals, and the
// opener's allow-list.
#include <gtest/gtest.h>

#include <cmath>

#include "testkit/Fakes.h"
#include "testkit/Harness.h"

namespace plat {
namespace {

// Drives a fake web view and the script helpers with good and hostile input and compares what gets
// through. Navigations is the recording delegate: it logs the addresses it is asked about and
// leaves the verdict to the view. A test loads a page first, then delivers messages or navigates
// frames, since whether a message is accepted depends on the page shown. The script and JSON tests
// call free functions, and the last test swaps in an opener that records what it is given.
struct Navigations : WebViewDelegate {
    std::vector<std::string> asked, started;
    int finished = 0;
    std::vector<std::string> handOut;  // addresses the application opens outside
    std::optional<bool> webViewDecidePolicyForNavigation(WebView*, const std::string& url, bool) override {
        asked.push_back(url);
        // A prefix test: rfind from position 0 can only match at the start, so plain http
        // addresses are not collected.
        if (url.rfind("https://", 0) == 0) handOut.push_back(url);
        // No opinion, so the view's own rule decides.
        return std::nullopt;
    }
    void webViewDidStartProvisionalNavigation(WebView*, const std::string& url) override { started.push_back(url); }
    void webViewDidFinishNavigation(WebView*) override { ++finished; }
};

TEST(Web, MessagesReachHandlersOnlyFromTheApplicationsPages) {
    test::Harness h;
    auto web = std::make_shared<test::FakeWebView>(Rect(0, 0, 768, 1024));
    std::vector<std::string> received;
    web->addScriptMessageHandler("bridge", [&](const ScriptMessage& m) {
        // A body that is no dictionary is recorded as "?" instead of being dereferenced as null.
        received.push_back(m.body.dict() ? m.body.dict()->get("command").toUtf8() : "?");
    });
    web->loadRequest("lectra-app:///Web/home.html");
    const std::string home = "lectra-app:///Web/home.html";
    EXPECT_TRUE(web->deliver("bridge", R"({"command":"OpenBook","arg":"a.epub"})", home));
    EXPECT_FALSE(web->deliver("other", R"({"command":"x"})", home));  // no such handler
    EXPECT_FALSE(web->deliver("bridge", R"({"command":"Delete"})", "https://example.invalid/"));  // not the shown page
    EXPECT_FALSE(web->deliver("bridge", R"({"command":)", home));  // malformed body
    // A page that is not on the scheme (here an empty frame document) is not
    // believed, even if it posts to a real handler.
    web->navigateFrame("about:blank", true);
    EXPECT_FALSE(web->deliver("bridge", R"({"command":"Delete"})", "about:blank"));
    // Of the five deliveries just the first reached the handler.
    EXPECT_EQ(received, std::vector<std::string>{"OpenBook"});
}

TEST(Web, EveryNavigationOffTheSchemeIsCancelledInAnyFrame) {
    test::Harness h;
    auto web = std::make_shared<test::FakeWebView>(Rect(0, 0, 768, 1024));
    auto delegate = std::make_shared<Navigations>();
    web->setNavigationDelegate(delegate);
    web->loadRequest("lectra-app:///Web/home.html");
    web->finishNavigation();
    struct Case {
        const char* url;
        bool mainFrame;
        bool allowed;
    };
    // The scheme is matched whole and without regard to case: LECTRA-APP passes, while
    // lectra-application, which merely begins alike, is refused.
    const Case cases[] = {
        {"lectra-app:///Web/list.html", false, true},
        {"LECTRA-APP:///Web/list.html", true, true},
        {"about:blank", false, true},
        {"http://127.0.0.1:8080/", false, false},   // a foreign sub-frame
        {"http://127.0.0.1:8080/", true, false},
        {"https://example.invalid/", true, false},
        {"file:///etc/passwd", false, false},
        {"javascript:alert(1)", true, false},
        {"lectra-application:x", true, false},
        {"data:text/html,<script>", false, false},
    };
    for (const auto& c : cases) EXPECT_EQ(web->navigateFrame(c.url, c.mainFrame), c.allowed) << c.url;
    // The last main-frame address let in, with its case kept. Neither refused addresses nor the
    // sub-frame's about:blank replaced it.
    EXPECT_EQ(web->url(), "LECTRA-APP:///Web/list.html");
    EXPECT_EQ(delegate->finished, 1);
    // The delegate hears refused addresses (to hand some to the opener) but
    // cannot let them in.
    EXPECT_EQ(delegate->handOut, std::vector<std::string>{"https://example.invalid/"});
    struct Allowing : WebViewDelegate {
        std::optional<bool> webViewDecidePolicyForNavigation(WebView*, const std::string&, bool) override { return true; }
    };
    auto allowing = std::make_shared<Allowing>();
    web->setNavigationDelegate(allowing);
    // Even an explicit true from the delegate does not open an address off the scheme.
    EXPECT_FALSE(web->navigateFrame("http://127.0.0.1:8080/", false));
}

TEST(Web, ScriptCallsEscapeEveryArgument) {
    struct Case {
        Value arg;
        const char* expected;
    };
    // Arguments become double-quoted literals, so single quotes can stay as they are. "</" is
    // written "<\/" so that the text cannot close a script element, and U+2028 and U+2029 are
    // escaped because older JavaScript treats them as line ends inside a string. NaN has no JSON
    // form and becomes null.
    const Case cases[] = {
        {Value(u"it's \"quoted\""), R"(f("it's \"quoted\""))"},
        {Value(u"back\\slash"), R"(f("back\\slash"))"},
        {Value(u"line\u2028para\u2029end"), R"(f("line\u2028para\u2029end"))"},
        {Value(u"</script><script>alert(1)</script>"), R"(f("<\/script><script>alert(1)<\/script>"))"},
        {Value(u"tab\tnul\u0001"), R"(f("tab\tnul\u0001"))"},
        {Value(u"');alert(1);('"), R"(f("');alert(1);('"))"},
        {Value(int64_t(-3)), "f(-3)"},
        {Value(0.5), "f(0.5)"},
        {Value(std::nan("")), "f(null)"},
        {Value(true), "f(true)"},
        {Value(), "f(null)"},
    };
    for (const auto& c : cases) EXPECT_EQ(web::scriptCall("f", {c.arg}), c.expected);
    auto dict = Dict::make();
    dict->set("name", Value(u"书"));
    dict->set("pages", Value(std::make_shared<Array>(Array{1, 2})));
    // Arguments are joined by commas, containers are written as JSON, and text beyond ASCII stays
    // as UTF-8.
    EXPECT_EQ(web::scriptCall("app.show", {Value(dict), 7}), R"(app.show({"name":"书","pages":[1,2]},7))");
    // Only plain dotted names are called.
    for (const char* bad : {"", "alert(1);f", "a..b", "1abc", "a.", "f()", "a b"})
        EXPECT_EQ(web::scriptCall(bad, {1}), "") << bad;
}

TEST(Web, CallScriptEvaluatesAndReportsFailures) {
    test::Harness h;
    auto web = std::make_shared<test::FakeWebView>(Rect(0, 0, 10, 10));
    std::vector<std::optional<std::string>> results;
    auto record = [&](std::optional<std::string> r) { results.push_back(std::move(r)); };
    web->setEvaluationResult("42");
    web->callScript("answer", {Value(u"x")}, record);
    // Affects one evaluation only, so it must come right before the call that is meant to fail.
    web->failNextEvaluation();
    web->callScript("answer", {}, record);
    web->callScript("not a name", {}, record);
    // Lets pending completions run before the results are counted.
    h.advance(Seconds(0));
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0], "42");
    EXPECT_EQ(results[1], std::nullopt);
    EXPECT_EQ(results[2], std::nullopt);
    // The failed call was still evaluated, but the invalid name never reached the page, though its
    // callback did get an empty result.
    EXPECT_EQ(web->evaluated(), (std::vector<std::string>{R"(answer("x"))", "answer()"}));
}

TEST(Web, MessageBodiesBecomeValues) {
    auto v = web::fromJson(R"({"a":[1,2.5,"x",true,null],"big":18446744073709551615,"n":{"k":-7}})");
    // The lines below dereference both the result and its dictionary, so the test stops here if
    // either is missing.
    ASSERT_TRUE(v && v->dict());
    auto d = v->dict();
    EXPECT_EQ(d->get("a").array()->at(0).kind(), Value::Kind::Int);
    EXPECT_EQ(d->get("a").array()->at(1).toDouble(), 2.5);
    EXPECT_TRUE(d->get("a").array()->at(4).isNull());
    // 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit integer, so it is kept as a
    // double. The nearest double is 2^64, which is why toJson writes a final 6 instead of 5.
    EXPECT_EQ(d->get("big").kind(), Value::Kind::Double);
    EXPECT_EQ(d->get("n").dict()->get("k").toInt(), -7);
    EXPECT_EQ(web::toJson(*v), R"({"a":[1,2.5,"x",true,null],"big":18446744073709551616,"n":{"k":-7}})");
    // A hundred nested arrays, properly closed, are still refused: nesting depth is limited, not
    // just syntax.
    std::string deep(100, '[');
    EXPECT_FALSE(web::fromJson(deep + std::string(100, ']')));
    EXPECT_FALSE(web::fromJson("{\"a\":1,}"));
    EXPECT_FALSE(web::fromJson(""));
}

TEST(Web, OpenerTakesOnlyWebAndMailAddresses) {
    test::Harness h;
    auto opener = std::make_shared<test::RecordingOpener>();
    // Must be set before the first openURL below. The factory hands out the same recorder each
    // time, so the test can count what arrived.
    Env::current().makeOpener = [opener] { return opener; };
    struct Case {
        const char* url;
        bool allowed;
    };
    // A web scheme alone is not enough: a blank, a line break or a leading dash also gets an
    // address refused.
    const Case cases[] = {{"https://example.invalid/help", true}, {"http://example.invalid/", true},
                          {"mailto:reader@example.invalid", true}, {"file:///etc/passwd", false},
                          {"lectra-app:///Web/home.html", false},  {"javascript:alert(1)", false},
                          {"https://x/ --arg", false},             {"https://x/\n", false},
                          {"-https://x/", false}};
    for (const auto& c : cases) EXPECT_EQ(Application::sharedApplication().openURL(c.url), c.allowed) << c.url;
    // Three of the nine addresses are allowed, so the count shows that refused ones never reached
    // the opener.
    EXPECT_EQ(opener->opened.size(), 3u);
}

}  // namespace
}  // namespace plat
