// The web viewer's renderer headless: the bridge script in the top frame
// only, carrying the view's token; script messages turned into commands
// (the default argument, the third text) and dropped without the token, off
// the scheme or malformed; answers run as page-function calls under the
// page object, from any thread, failures logged; web addresses handed to
// the opener and never followed; a detached element loses its bridge.
// Then the library page played through the view: its list, its open
// reaching the home page with the book's path, its delete and its Wi-Fi
// status.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/shared/AppTestSupport.h"
#include "core/Env.h"
#include "core/Files.h"
#include "net/Connectivity.h"
#include "shared/BridgeCommandNames.h"
#include "shared/BridgeNames.h"
#include "shared/BridgeScript.h"
#include "shared/CatalogueDatabase.h"
#include "shared/HomePage.h"
#include "shared/LaunchPage.h"
#include "shared/LibraryService.h"
#include "shared/MainApplication.h"
#include "shared/ScriptBridge.h"
#include "shared/WebViewer.h"
#include "shell/WebViewerRenderer.h"
#include "testkit/Fakes.h"
#include "testkit/Harness.h"
#include "tk/Application.h"
#include "tk/Page.h"
#include "tk/ServiceLocator.h"

namespace {

using app::shell::WebViewerRenderer;
using apptest::AwaitTask;

constexpr char kPage[] = "lectra-app:///Web/library.html";

// The log lines of one test.
std::vector<std::string>& WebLogLines() {
    static std::vector<std::string> lines;
    return lines;
}
void WebLogLine(std::string_view line) { WebLogLines().emplace_back(line); }

struct WebLogCapture {
    WebLogCapture() : previous(plat::SetLogHook(&WebLogLine)) { WebLogLines().clear(); }
    ~WebLogCapture() { plat::SetLogHook(previous); }
    plat::LogHook previous;
};

// A bridge that records what reaches it instead of running it.
class RecordingBridge : public app::ScriptBridge {
public:
    explicit RecordingBridge(std::vector<std::string>* log) : m_log(log) {}
    void Dispatch(const std::string& name, const std::string& argument) override {
        m_log->push_back(name + "(" + argument + ")");
    }
    void Dispatch(const std::string& name, const std::string& argument1, const std::string& argument2) override {
        m_log->push_back(name + "(" + argument1 + "," + argument2 + ")");
    }

private:
    std::vector<std::string>* m_log;
};

// A web viewer shown through the renderer, its page loaded.
struct ShownViewer {
    explicit ShownViewer(std::unique_ptr<app::ScriptBridge> bridge = nullptr) {
        WebViewerRenderer::Register();
        viewer = bridge ? std::make_shared<app::WebViewer>(std::move(bridge)) : std::make_shared<app::WebViewer>();
        viewer->SetPageAddress(std::string(kPage));
        viewer->realize();
        renderer = dynamic_cast<WebViewerRenderer*>(viewer->renderer());
        web = renderer ? std::dynamic_pointer_cast<plat::HeadlessWebView>(renderer->webView()) : nullptr;
    }
    // The page posting `body` (JSON with "@" standing for the view's token).
    bool Post(std::string body, const std::string& pageUrl = kPage) {
        for (size_t at; (at = body.find('@')) != std::string::npos;) body.replace(at, 1, renderer->token());
        return web->deliver(app::bridge::kBridgeHandlerName, body, pageUrl);
    }
    std::shared_ptr<app::WebViewer> viewer;
    WebViewerRenderer* renderer = nullptr;
    std::shared_ptr<plat::HeadlessWebView> web;
};

class FixedConnectivity : public plat::net::Connectivity {
public:
    explicit FixedConnectivity(bool wifi) : m_wifi(wifi) {}
    bool isConnected() override { return true; }
    std::vector<int> connectionKinds() override { return {m_wifi ? plat::net::kConnectionWifi : 0}; }

private:
    bool m_wifi;
};

}  // namespace

TEST(WebViewerRenderer, TheBridgeScriptGoesIntoTheTopFrameOnlyWithTheViewsOwnToken) {
    plat::test::Harness h;
    ShownViewer shown;
    ASSERT_TRUE(shown.renderer);
    ASSERT_TRUE(shown.web);
    EXPECT_EQ(shown.viewer->renderer()->nativeView(), shown.web);
    EXPECT_EQ(shown.web->loads(), std::vector<std::string>{kPage});
    ASSERT_EQ(shown.web->userScripts().size(), 1u);
    const plat::UserScript& script = shown.web->userScripts()[0];
    EXPECT_TRUE(script.atDocumentEnd);
    EXPECT_TRUE(script.topFrameOnly);
    EXPECT_EQ(script.source, app::BridgeScript(shown.renderer->token()));
    EXPECT_EQ(shown.web->scriptsForFrame(true), std::vector<std::string>{script.source});
    EXPECT_TRUE(shown.web->scriptsForFrame(false).empty());
    // 128 bits, another for every view.
    EXPECT_EQ(shown.renderer->token().size(), 32u);
    ShownViewer other;
    EXPECT_NE(other.renderer->token(), shown.renderer->token());
    EXPECT_NE(script.source.find(shown.renderer->token()), std::string::npos);
    // A token that could break out of its string is never spliced in.
    EXPECT_EQ(app::BridgeScript("0123456789abcdef\";alert(1);//"), "");
    EXPECT_EQ(app::BridgeScript("short"), "");
}

TEST(WebViewerRenderer, MessagesBecomeCommandsOnlyWithTheTokenOnTheScheme) {
    plat::test::Harness h;
    std::vector<std::string> reached;
    ShownViewer shown(std::make_unique<RecordingBridge>(&reached));
    const struct {
        const char* body;
        const char* page;
        const char* reaches;  // "" for nothing
    } cases[] = {
        {R"({"command":"queryBookList","token":"@"})", kPage, "queryBookList()"},
        {R"({"command":"openBook","argument":"Tale \"one\"","token":"@"})", kPage, "openBook(Tale \"one\")"},
        {R"({"command":"storeSetting","third":"v","token":"@"})", kPage, "storeSetting(,v)"},
        {R"({"command":"storeSetting","argument":"k","third":"v","token":"@"})", kPage, "storeSetting(k,v)"},
        {R"({"command":"","token":"@"})", kPage, "()"},
        // Not the bridge's: no token, another token, a token of another kind.
        {R"({"command":"openBook","argument":"Tale"})", kPage, ""},
        {R"({"command":"openBook","token":"0123456789abcdef0123456789abcdef"})", kPage, ""},
        {R"({"command":"openBook","token":7})", kPage, ""},
        // Malformed: not a dictionary, no command, values that are not texts.
        {R"(["openBook","Tale"])", kPage, ""},
        {R"("openBook")", kPage, ""},
        {R"({"argument":"Tale","token":"@"})", kPage, ""},
        {R"({"command":5,"token":"@"})", kPage, ""},
        {R"({"command":"openBook","argument":7,"token":"@"})", kPage, ""},
        {R"({"command":"storeSetting","argument":"k","third":null,"token":"@"})", kPage, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        reached.clear();
        shown.Post(c.body, c.page);
        if (*c.reaches) EXPECT_EQ(reached, std::vector<std::string>{c.reaches});
        else EXPECT_TRUE(reached.empty()) << reached.front();
    }
    // A page off the application's scheme: its messages are dropped even
    // with the token.
    ASSERT_TRUE(shown.web->navigateFrame("about:blank", true));
    reached.clear();
    EXPECT_FALSE(shown.Post(R"({"command":"openBook","token":"@"})", "about:blank"));
    EXPECT_TRUE(reached.empty());
}

// Calls made while the page loads wait for its script: they run in order
// once its load ended (or once it spoke), and none is logged as failed.
TEST(WebViewerRenderer, CallsWaitForThePageToLoad) {
    plat::test::Harness h;
    WebLogCapture log;
    auto channel = app::ScriptReplyChannel::Instance();
    for (bool byMessage : {false, true}) {
        SCOPED_TRACE(byMessage ? "the page spoke" : "the load ended");
        ShownViewer shown;
        channel->Raise(app::BridgeCommandNames::BuildCall12(true));
        channel->Raise(app::BridgeCommandNames::BuildCall5());
        h.settle();
        EXPECT_TRUE(shown.web->evaluated().empty());
        if (byMessage) shown.Post(R"({"command":"queryWifiStatus","token":"@"})");
        else shown.web->finishNavigation();
        h.settle();
        ASSERT_LE(2u, shown.web->evaluated().size());
        EXPECT_EQ(shown.web->evaluated()[0], "lectra.onWifiStatus(true)");
        EXPECT_EQ(shown.web->evaluated()[1], "lectra.answer5()");
    }
    EXPECT_TRUE(WebLogLines().empty());
}

TEST(WebViewerRenderer, AnswersRunAsCallsOfThePageObjectFromAnyThread) {
    plat::test::Harness h;
    WebLogCapture log;
    ShownViewer shown;
    shown.web->finishNavigation();
    auto channel = app::ScriptReplyChannel::Instance();
    channel->Raise(app::BridgeCommandNames::BuildCall12(true));
    std::thread([&] { channel->Raise(app::BridgeCommandNames::BuildCall22("download", "</script>")); }).join();
    h.settle();
    EXPECT_EQ(shown.web->evaluated(),
              (std::vector<std::string>{"lectra.onWifiStatus(true)", "lectra.onCommandError(\"download\",\"<\\/script>\")"}));
    // Nothing outside the page object runs, and a failed call is logged.
    channel->Raise(app::ScriptCall{"window.close", {}});
    shown.web->failNextEvaluation();
    channel->Raise(app::BridgeCommandNames::BuildCall5());
    h.settle();
    EXPECT_EQ(shown.web->evaluated().size(), 3u);
    EXPECT_EQ(shown.web->evaluated().back(), "lectra.answer5()");
    ASSERT_EQ(WebLogLines().size(), 2u);
    EXPECT_NE(WebLogLines()[0].find("window.close"), std::string::npos);
    EXPECT_NE(WebLogLines()[1].find("failed"), std::string::npos);
}

TEST(WebViewerRenderer, WebAddressesGoToTheOpenerAndAreNeverFollowed) {
    plat::test::Harness h;
    auto opener = std::make_shared<plat::test::RecordingOpener>();
    plat::Env::current().makeOpener = [opener] { return opener; };
    WebLogCapture log;
    ShownViewer shown;
    const struct {
        const char* url;
        bool mainFrame;
        bool allowed;
        const char* opened;  // "" for nothing
    } cases[] = {
        {"http://example.org/a?b=c", true, false, "http://example.org/a?b=c"},
        {"HTTPS://example.org/", true, false, "HTTPS://example.org/"},
        // A frame's address is refused without a browser popping up.
        {"https://example.org/frame", false, false, ""},
        // Not a web address: the view's policy alone decides.
        {"mailto:someone@example.org", true, false, ""},
        {"file:///etc/passwd", true, false, ""},
        {"lectra-app:///Web/library.html#shelf", true, true, ""},
        // One argument or nothing: the opener refuses what could split.
        {"http://example.org/a b", true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        opener->opened.clear();
        const std::string before = shown.web->url();
        EXPECT_EQ(shown.web->navigateFrame(c.url, c.mainFrame), c.allowed);
        if (*c.opened) EXPECT_EQ(opener->opened, std::vector<std::string>{c.opened});
        else EXPECT_TRUE(opener->opened.empty());
        if (!c.allowed) { EXPECT_EQ(shown.web->url(), before); }
    }
    EXPECT_EQ(WebLogLines().size(), 1u);  // the address the opener refused
}

TEST(WebViewerRenderer, ADetachedElementLosesItsBridgeAndANewOneGetsIt) {
    plat::test::Harness h;
    std::vector<std::string> first, second;
    ShownViewer shown(std::make_unique<RecordingBridge>(&first));
    auto renderer = std::static_pointer_cast<plat::tk::Renderer>(shown.renderer->shared_from_this());
    auto next = std::make_shared<app::WebViewer>(std::make_unique<RecordingBridge>(&second));
    next->SetPageAddress(std::string("lectra-app:///Web/other.html"));
    renderer->SetElement(next);
    // The new page has the bridge; the old element hears nothing more.
    EXPECT_EQ(shown.web->loads().back(), "lectra-app:///Web/other.html");
    ASSERT_EQ(shown.web->userScripts().size(), 1u);
    EXPECT_TRUE(shown.Post(R"({"command":"queryBookList","token":"@"})", "lectra-app:///Web/other.html"));
    EXPECT_EQ(second, std::vector<std::string>{"queryBookList()"});
    EXPECT_TRUE(first.empty());
    app::ScriptReplyChannel::Instance()->Raise(app::BridgeCommandNames::BuildCall13());
    h.settle();
    EXPECT_EQ(shown.web->evaluated().size(), 1u);

    // Taken off: no script, no handler, no answers.
    renderer->SetElement(nullptr);
    EXPECT_TRUE(shown.web->userScripts().empty());
    EXPECT_FALSE(shown.Post(R"({"command":"queryBookList","token":"@"})", "lectra-app:///Web/other.html"));
    app::ScriptReplyChannel::Instance()->Raise(app::BridgeCommandNames::BuildCall13());
    h.settle();
    EXPECT_EQ(shown.web->evaluated().size(), 1u);
    EXPECT_EQ(second.size(), 1u);
}

// The library page as its script plays it: it asks for the list and the
// Wi-Fi status, opens a book, deletes another.
TEST(WebViewerRenderer, TheLibraryPagesOpenReachesTheHomePageWithTheBooksPath) {
    plat::test::Harness h;
    apptest::RegisterFakeServices();
    plat::tk::ServiceLocator::registerService<app::DocumentService>(std::make_shared<apptest::FakeDocumentService>());
    plat::Env::current().makeConnectivity = [] { return std::make_shared<FixedConnectivity>(true); };
    const std::string documents = plat::Sandbox::current().documents();
    for (const char* name : {"tale.epub", "notes.txt"}) plat::fs::writeAtomic(documents + "/" + name, "book");
    auto library = app::LibraryService::Instance();
    AwaitTask(h, library->ImportBook("tale", documents + "/tale.epub"));
    AwaitTask(h, library->ImportBook("notes", documents + "/notes.txt"));

    WebViewerRenderer::Register();
    auto application = std::make_shared<app::MainApplication>("startup");
    plat::tk::ApplicationDelegate delegate;
    delegate.LoadApplication(application);
    auto launch = application->Launch();
    plat::tk::ServiceLocator::registerService<app::PresentingPage>(launch);
    auto* renderer = dynamic_cast<WebViewerRenderer*>(launch->Viewer()->renderer());
    ASSERT_TRUE(renderer);
    auto web = std::dynamic_pointer_cast<plat::HeadlessWebView>(renderer->webView());
    ASSERT_TRUE(web);
    ASSERT_EQ(web->url(), kPage);
    auto post = [&](const std::string& command, const std::string& argument) {
        std::string body = R"({"command":")" + command + R"(","argument":")" + argument + R"(","token":")" +
                           renderer->token() + R"("})";
        EXPECT_TRUE(web->deliver(app::bridge::kBridgeHandlerName, body, kPage));
        h.settle();
    };

    post("queryBookList", "");
    post("queryWifiStatus", "");
    ASSERT_EQ(web->evaluated().size(), 2u);
    EXPECT_EQ(web->evaluated()[0].rfind("lectra.onBookList(2,", 0), 0u) << web->evaluated()[0];
    EXPECT_NE(web->evaluated()[0].find("\"tale\""), std::string::npos);
    EXPECT_EQ(web->evaluated()[1], "lectra.onWifiStatus(true)");

    post("openBook", "tale");
    h.advance(plat::Seconds(plat::tk::Navigation::kTransition + 0.01));
    const auto& stack = launch->navigation()->NavigationStack();
    ASSERT_EQ(stack.size(), 2u);
    auto home = std::dynamic_pointer_cast<app::HomePage>(stack.back());
    ASSERT_TRUE(home);
    EXPECT_EQ(home->openedPath(), std::optional<std::string>(documents + "/tale.epub"));

    post("deleteBook", "notes");
    EXPECT_FALSE(plat::fs::exists(documents + "/notes.txt"));
    EXPECT_FALSE(AwaitTask(h, app::CatalogueDatabase::Instance()->FindFileByTextAAsync("notes")));
    EXPECT_TRUE(plat::fs::exists(documents + "/tale.epub"));
}
