// The web viewer's renderer over the desktop's web view, under a virtual X
// server: the library page itself, its bridge in the top frame only, so
// that a frame of the page posting to the handler directly gets no answer,
// and a web link it follows goes to the system opener while the view stays
// on the page and no request reaches the address. Skipped (with the reason)
// when no display is set; a display that is set and does not answer fails
// them. Then the launch page's web view in the shell's window, and last the
// page's own controls over the application's bridge and services: a book
// downloaded from a loopback server into the library, and settings that
// are there after a restart.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shared/AppTestSupport.h"
#include "core/Env.h"
#include "core/Files.h"
#include "desktop/GtkShell.h"
#include "desktop/GtkWebView.h"
#include "shared/AppSettings.h"
#include "shared/BridgeNames.h"
#include "shared/CatalogueDatabase.h"
#include "shared/LaunchPage.h"
#include "shared/MainApplication.h"
#include "shared/ScriptBridge.h"
#include "shared/StorageRoots.h"
#include "shared/WebViewer.h"
#include "shell/AppDelegate.h"
#include "shell/LocalFileService.h"
#include "shell/WebViewerRenderer.h"
#include "support/LoopbackHttpServer.h"
#include "testkit/Display.h"
#include "testkit/Fakes.h"
#include "testkit/Harness.h"
#include "testkit/LoopbackListener.h"
#include "tk/Application.h"
#include "tk/FilePicker.h"
#include "tk/Page.h"
#include "tk/ServiceLocator.h"
#include "ui/Web.h"
#include "ui/Shell.h"

namespace {

using app::shell::WebViewerRenderer;

// Pumps GTK (and through it the platform loop) until `done` or `seconds`.
bool WebPumpUntil(const std::function<bool()>& done, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        plat::MainLoop::main().runPending();
        if (done()) return true;
        g_usleep(5000);
    }
    return done();
}

// A bridge that records the commands that reach it.
class WebRecordingBridge : public app::ScriptBridge {
public:
    explicit WebRecordingBridge(std::vector<std::string>* log) : m_log(log) {}
    void Dispatch(const std::string& name, const std::string& argument) override {
        m_log->push_back(name + "(" + argument + ")");
    }
    void Dispatch(const std::string& name, const std::string& a, const std::string& b) override {
        m_log->push_back(name + "(" + a + "," + b + ")");
    }

private:
    std::vector<std::string>* m_log;
};

// The library page from the application bundle, with a frame page of the
// test beside it, shown through the renderer in a desktop web view. With
// `services`, which registers the application's services once the harness
// runs, the page talks to the application's own bridge; else to one that
// records the commands.
struct LibraryOnDesktop {
    explicit LibraryOnDesktop(const std::function<void()>& services = {}) : web(plat::fs::join(h.outputFolder(), "Web")) {
        // The web process's sandbox cannot start in every container; this
        // test (and only this process) runs it without one.
        setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
        plat::fs::createDirectories(web, 0755);
        for (const char* name : {"library.html", "library.js", "library.css"}) {
            auto bytes = plat::fs::readFile(plat::fs::join(LECTRA_APP_WEB_DIR, name));
            EXPECT_TRUE(bytes) << name;
            plat::fs::writeAtomic(plat::fs::join(web, name), bytes.value_or(""));
        }
        // The frame posts to the handler itself, then, once it has loaded,
        // tells its page whether it has a bridge.
        plat::fs::writeAtomic(plat::fs::join(web, "frame.html"),
                              "<!doctype html><html><head><script src=\"frame.js\"></script></head><body>frame</body></html>");
        plat::fs::writeAtomic(plat::fs::join(web, "frame.js"),
                              "var handlers = window.webkit && window.webkit.messageHandlers;\n"
                              "var posted = 'no handler';\n"
                              "try { handlers.lectra.postMessage({command: 'probe', argument: 'frame'});\n"
                              "      handlers.lectra.postMessage({command: 'queryWifiStatus'}); posted = 'posted'; }\n"
                              "catch (e) { posted = 'refused'; }\n"
                              "window.addEventListener('load', function () { setTimeout(function () {\n"
                              "  parent.document.body.setAttribute('data-frame', posted + ' ' +\n"
                              "      typeof (window.lectra && window.lectra.send)); }, 0); });\n");
        plat::Env::current().webFolder = web;
        plat::Env::current().makeWebView = plat::MakeGtkWebView;
        plat::Env::current().makeOpener = [this] { return opener; };
        WebViewerRenderer::Register();
        if (services) {
            services();
            viewer = std::make_shared<app::WebViewer>();
        } else {
            viewer = std::make_shared<app::WebViewer>(std::make_unique<WebRecordingBridge>(&reached));
        }
        viewer->SetPageAddress(std::string("lectra-app:///Web/library.html"));
        viewer->realize();
        renderer = dynamic_cast<WebViewerRenderer*>(viewer->renderer());
        view = renderer ? std::dynamic_pointer_cast<plat::GtkWebView>(renderer->webView()) : nullptr;
    }
    bool Reached(const std::string& command) const {
        for (const auto& r : reached)
            if (r == command) return true;
        return false;
    }
    // A column of the book list's answer.
    static plat::Value Column(std::initializer_list<plat::Value> values) {
        auto array = plat::Array::make();
        for (const auto& v : values) array->push(v);
        return plat::Value(array);
    }
    // Runs page function `function` and waits for its answer.
    std::optional<std::string> Call(const std::string& function, std::initializer_list<plat::Value> args) {
        std::optional<std::string> answer;
        bool done = false;
        view->callScript(function, args, [&](std::optional<std::string> r) {
            answer = r;
            done = true;
        });
        WebPumpUntil([&] { return done; }, 10);
        return answer;
    }
    // The text of the page's element at `path` ("downloadState": an element
    // by its id), "" when there is none.
    std::string Text(const std::string& path) {
        auto answer = Call(path + ".textContent.toString", {});
        auto value = answer ? plat::web::fromJson(*answer) : std::nullopt;
        return value && value->kind() == plat::Value::Kind::String ? value->toUtf8() : std::string();
    }
    // Waits until that text holds `part`.
    bool WaitForText(const std::string& path, const std::string& part, double seconds = 30) {
        return WebPumpUntil([&] { return Text(path).find(part) != std::string::npos; }, seconds);
    }
    // Types `text` into the field with id `field` as the reader would, over
    // what it holds.
    void Type(const std::string& field, const std::string& text) {
        Call(field + ".select", {});
        Call("document.execCommand", {plat::Value(u"insertText"), plat::Value(false), plat::Value::fromUtf8(text)});
    }
    void Click(const std::string& path) { Call(path + ".click", {}); }
    // Chooses the main menu's item with id `item`, the menu opened first by
    // its button at the bar's end.
    void ChooseFromMenu(const std::string& item) {
        const std::string holder = "document.body.firstElementChild.lastElementChild";
        Click(holder + ".firstElementChild");
        WebPumpUntil([&] { return Call(holder + ".lastElementChild.hidden.valueOf", {}) == std::optional<std::string>("false"); },
                     10);
        Click(item);
    }

    plat::test::Harness h;
    std::string web;
    std::shared_ptr<plat::test::RecordingOpener> opener = std::make_shared<plat::test::RecordingOpener>();
    std::vector<std::string> reached;
    std::shared_ptr<app::WebViewer> viewer;
    WebViewerRenderer* renderer = nullptr;
    std::shared_ptr<plat::GtkWebView> view;
};

}  // namespace

TEST(WebViewerDesktop, AFrameOfTheLibraryPagePostingDirectlyGetsNoAnswer) {
    if (!plat::test::displaySet()) GTEST_SKIP() << "no display: the desktop tests need an X server (xvfb-run)";
    ASSERT_TRUE(plat::shell::available()) << "the display " << std::getenv("DISPLAY") << " does not answer";
    LibraryOnDesktop page;
    ASSERT_TRUE(page.view);
    // The page's own script asks for the list and the Wi-Fi state through
    // the bridge.
    ASSERT_TRUE(WebPumpUntil([&] { return page.Reached("queryBookList()") && page.Reached("queryWifiStatus()"); }, 30))
        << "the library page never reached the bridge (url " << page.view->url() << ")";
    page.reached.clear();

    page.Call("document.body.insertAdjacentHTML", {plat::Value(u"beforeend"), plat::Value(u"<iframe src=\"frame.html\"></iframe>")});
    std::optional<std::string> seen;
    ASSERT_TRUE(WebPumpUntil([&] {
        seen = page.Call("document.body.getAttribute", {plat::Value(u"data-frame")});
        return seen && *seen != "null";
    }, 20)) << "the frame never ran";
    WebPumpUntil([] { return false; }, 1.0);
    // The frame has no bridge, and what it posted reached nothing.
    EXPECT_NE(seen->find("undefined"), std::string::npos) << *seen;
    EXPECT_TRUE(page.reached.empty()) << page.reached.front();

    // The top frame still talks.
    page.Call("lectra.send", {plat::Value(u"probe"), plat::Value(u"top")});
    EXPECT_TRUE(WebPumpUntil([&] { return page.Reached("probe(top)"); }, 10));
}

TEST(WebViewerDesktop, AWebLinkGoesToTheOpenerAndIsNotFollowed) {
    if (!plat::test::displaySet()) GTEST_SKIP() << "no display: the desktop tests need an X server (xvfb-run)";
    ASSERT_TRUE(plat::shell::available()) << "the display " << std::getenv("DISPLAY") << " does not answer";
    LibraryOnDesktop page;
    ASSERT_TRUE(page.view);
    ASSERT_TRUE(WebPumpUntil([&] { return page.Reached("queryBookList()"); }, 30)) << "the library page never loaded";
    plat::test::LoopbackListener outside;
    const std::string link = "http://127.0.0.1:" + std::to_string(outside.port()) + "/book";
    const std::string anchor = "<a href=\"" + link + "\">a web page</a>";
    page.Call("document.body.insertAdjacentHTML", {plat::Value(u"beforeend"), plat::Value::fromUtf8(anchor)});
    page.Call("document.body.lastElementChild.click", {});
    EXPECT_TRUE(WebPumpUntil([&] { return !page.opener->opened.empty(); }, 10)) << "the link never reached the opener";
    WebPumpUntil([] { return false; }, 1.0);
    EXPECT_EQ(page.opener->opened, std::vector<std::string>{link});
    EXPECT_EQ(page.view->url(), "lectra-app:///Web/library.html");
    EXPECT_EQ(outside.requestBytes(), 0u);
}

// A PNG of one pixel, in Base64 as the library sends covers.
constexpr char16_t kOnePixelPng[] =
    u"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

// The library page's own script: the list it is sent shows as text (a
// title that looks like markup stays text) with its covers, a tap on a book opens it by its
// name, a second tap on its delete button deletes it, the transfer button
// opens the books transfer screen and the main menu's item the fonts one.
TEST(WebViewerDesktop, TheLibraryPageShowsTheListAsTextAndSendsItsCommands) {
    if (!plat::test::displaySet()) GTEST_SKIP() << "no display: the desktop tests need an X server (xvfb-run)";
    ASSERT_TRUE(plat::shell::available()) << "the display " << std::getenv("DISPLAY") << " does not answer";
    LibraryOnDesktop page;
    ASSERT_TRUE(page.view);
    ASSERT_TRUE(WebPumpUntil([&] { return page.Reached("queryBookList()"); }, 30)) << "the library page never loaded";
    using plat::Value;
    const auto column = LibraryOnDesktop::Column;
    page.Call("lectra.onBookList", {Value(int64_t{2}), column({Value(u"tale"), Value(u"notes")}),
                                    column({Value(u"<b>Bold</b> Tale"), Value()}), column({Value(u"An Author"), Value()}),
                                    column({Value(), Value()}), column({Value(), Value()}), column({Value(), Value()}),
                                    column({Value(kOnePixelPng), Value()})});
    page.Call("lectra.onWifiStatus", {Value(true)});
    // The first book's cover, a data address the page's policy lets in.
    EXPECT_TRUE(WebPumpUntil([&] {
        auto width = page.Call("document.body.lastElementChild.firstElementChild.firstElementChild.firstElementChild"
                               ".naturalWidth.valueOf", {});
        return width && *width == "1";
    }, 10)) << "the cover did not load";
    auto text = page.Call("document.body.innerText.toString", {});
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("<b>Bold</b> Tale"), std::string::npos) << *text;
    EXPECT_NE(text->find("An Author"), std::string::npos);
    EXPECT_NE(text->find("notes"), std::string::npos);  // no title: the name
    EXPECT_NE(text->find("Wi-Fi: connected"), std::string::npos);
    auto markup = page.Call("document.body.innerHTML.toString", {});
    ASSERT_TRUE(markup);
    EXPECT_NE(markup->find("&lt;b&gt;Bold&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(markup->find("<b>"), std::string::npos);

    page.reached.clear();
    // The list is the body's last element: its first book's button opens it.
    page.Call("document.body.lastElementChild.firstElementChild.firstElementChild.click", {});
    EXPECT_TRUE(WebPumpUntil([&] { return page.Reached("openBook(tale)"); }, 10));
    // The delete button asks first: one tap deletes nothing.
    page.Call("document.body.lastElementChild.lastElementChild.lastElementChild.click", {});
    WebPumpUntil([] { return false; }, 0.3);
    EXPECT_FALSE(page.Reached("deleteBook(notes)"));
    page.Call("document.body.lastElementChild.lastElementChild.lastElementChild.click", {});
    EXPECT_TRUE(WebPumpUntil([&] { return page.Reached("deleteBook(notes)"); }, 10));
    text = page.Call("document.body.innerText.toString", {});
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("notes"), std::string::npos) << "a deleted book stays listed";
    // The bar's transfer button opens the books transfer screen, and the
    // main menu at its end the fonts screen.
    // The bar ends with the transfer button and the menu (its button, then
    // its list of items).
    const std::string menu = "document.body.firstElementChild.lastElementChild";
    page.Call(menu + ".previousElementSibling.click", {});
    EXPECT_TRUE(WebPumpUntil([&] { return page.Reached("runServiceA()"); }, 10));
    // Answers come as JSON text.
    auto menuHidden = [&] { return page.Call(menu + ".lastElementChild.hidden.toString", {}); };
    EXPECT_EQ(menuHidden(), "\"true\"");
    page.Call(menu + ".firstElementChild.click", {});
    EXPECT_TRUE(WebPumpUntil([&] { return menuHidden() == std::optional<std::string>("\"false\""); }, 10));
    auto focused = page.Call("document.activeElement.id.toString", {});
    EXPECT_EQ(focused, "\"font-transfer\"") << "the menu's first item takes the focus";
    page.Call("document.activeElement.click", {});
    EXPECT_TRUE(WebPumpUntil([&] { return page.Reached("runServiceB()"); }, 10));
    EXPECT_EQ(menuHidden(), "\"true\"") << "a choice closes the menu";
}

// The launch page's web view, made before any window, takes its place in
// the shell's window when the window opens, shows the library page there,
// and leaves the window's picture while a page is pushed above it.
TEST(WebViewerDesktop, TheLaunchPagesWebViewShowsInTheShellWindowWhileItsPageIsOnTop) {
    if (!plat::test::displaySet()) GTEST_SKIP() << "no display: the desktop tests need an X server (xvfb-run)";
    ASSERT_TRUE(plat::shell::available()) << "the display " << std::getenv("DISPLAY") << " does not answer";
    LibraryOnDesktop page;
    auto application = std::make_shared<app::MainApplication>("startup");
    plat::tk::ApplicationDelegate delegate;
    delegate.LoadApplication(application);
    ASSERT_TRUE(delegate.applicationDidFinishLaunchingWithOptions(plat::Dict()));
    auto launch = application->Launch();
    auto view = std::dynamic_pointer_cast<plat::GtkWebView>(
        dynamic_cast<WebViewerRenderer*>(launch->Viewer()->renderer())->webView());
    ASSERT_TRUE(view);

    plat::shell::Shell shell(delegate.window(), "web viewer test", 1.0);
    EXPECT_EQ(gtk_widget_get_parent(view->widget()), shell.overlay());
    EXPECT_TRUE(gtk_widget_get_visible(view->widget()));
    // The page's bar, drawn by the web view over the window's picture.
    const auto barShown = [&] {
        GdkWindow* window = gtk_widget_get_window(shell.gtkWindow());
        GdkPixbuf* pixels = window ? gdk_pixbuf_get_from_window(window, 0, 0, 40, 40) : nullptr;
        if (!pixels) return false;
        const guchar* p = gdk_pixbuf_get_pixels(pixels) + 20 * gdk_pixbuf_get_rowstride(pixels) +
                          20 * gdk_pixbuf_get_n_channels(pixels);
        bool brown = std::abs(p[0] - 122) < 8 && std::abs(p[1] - 83) < 8 && std::abs(p[2] - 45) < 8;
        g_object_unref(pixels);
        return brown;
    };
    EXPECT_TRUE(WebPumpUntil(barShown, 30)) << "the library page never showed in the window";

    auto above = launch->OnOpenHome(nullptr);
    page.h.advance(plat::Seconds(plat::tk::Navigation::kTransition + 0.01));
    WebPumpUntil([] { return false; }, 0.3);
    EXPECT_FALSE(gtk_widget_get_visible(view->widget()));
    auto back = launch->navigation()->PopAsync(false);
    WebPumpUntil([] { return false; }, 0.3);
    EXPECT_TRUE(gtk_widget_get_visible(view->widget()));
    EXPECT_EQ(gtk_widget_get_parent(view->widget()), shell.overlay());
}

// A book's progress, as its reading screen's close tells it (the page's
// answer 16), shows under the book from then on; a call that is not a
// name and a finite number changes nothing.
TEST(WebViewerDesktop, TheLibraryPageShowsTheProgressAReadingScreenTold) {
    if (!plat::test::displaySet()) GTEST_SKIP() << "no display: the desktop tests need an X server (xvfb-run)";
    ASSERT_TRUE(plat::shell::available()) << "the display " << std::getenv("DISPLAY") << " does not answer";
    LibraryOnDesktop page;
    ASSERT_TRUE(page.view);
    ASSERT_TRUE(WebPumpUntil([&] { return page.Reached("queryBookList()"); }, 30)) << "the library page never loaded";
    using plat::Value;
    const auto column = LibraryOnDesktop::Column;
    page.Call("lectra.onBookList", {Value(int64_t{2}), column({Value(u"tale"), Value(u"notes")}),
                                    column({Value(u"A Tale"), Value(u"Notes")}), column({Value(), Value()}),
                                    column({Value(), Value()}), column({Value(), Value()}), column({Value(), Value()}),
                                    column({Value(), Value()})});
    page.Call(app::bridge::kAnswer16, {Value(u"tale"), Value(0.4375)});
    page.Call(app::bridge::kAnswer16, {Value(u"notes"), Value(u"half")});
    page.Call(app::bridge::kAnswer16, {Value(), Value(0.5)});
    auto text = page.Call("document.body.innerText.toString", {});
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("44% read"), std::string::npos) << *text;
    EXPECT_EQ(text->find("50% read"), std::string::npos) << *text;
    EXPECT_EQ(text->find("NaN"), std::string::npos) << *text;
    // A later list keeps what was told.
    page.Call("lectra.onBookList", {Value(int64_t{1}), column({Value(u"tale")}), column({Value(u"A Tale")}),
                                    column({Value()}), column({Value()}), column({Value()}), column({Value()}),
                                    column({Value()})});
    text = page.Call("document.body.innerText.toString", {});
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("44% read"), std::string::npos) << *text;
}

namespace {

// The services the library page reaches through the application's own
// bridge, as the application registers them: the local files and the
// storage roots, and a document service that reads every file as the book
// "The Title" (the reading SDK is not started here).
struct LibraryServices {
    void operator()() const {
        plat::tk::ServiceLocator::registerService<app::FileService>(std::make_shared<app::shell::LocalFileService>());
        plat::tk::ServiceLocator::registerService<app::FolderService>(std::make_shared<app::StorageRoots>());
        plat::tk::ServiceLocator::registerService<app::DocumentService>(documents);
    }
    std::shared_ptr<apptest::FakeDocumentService> documents = std::make_shared<apptest::FakeDocumentService>();
};

// The library page over the application's bridge and services, once it
// has its answer to its first list (it then says the library is empty).
class LibraryPageOnDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (!plat::test::displaySet()) GTEST_SKIP() << "no display: the desktop tests need an X server (xvfb-run)";
        ASSERT_TRUE(plat::shell::available()) << "the display " << std::getenv("DISPLAY") << " does not answer";
        made = std::make_unique<LibraryOnDesktop>(services);
        ASSERT_TRUE(made->view);
        ASSERT_TRUE(WebPumpUntil(
            [&] { return made->Call("empty.hidden.valueOf", {}) == std::optional<std::string>("false"); }, 30))
            << "the library page never listed the library";
    }
    LibraryServices services;
    std::unique_ptr<LibraryOnDesktop> made;
};

}  // namespace

// A reader enters an address in the library page and downloads the book
// there from a loopback server: it lands in the library, as a cached book
// (an EPUB), with its details to be had and the page listing it; the
// downloaded books can be removed from the page's settings. An address that
// is not a web one never leaves the page, and a download the server refuses
// says so on the page.
TEST_F(LibraryPageOnDesktop, ABookDownloadedThroughItLandsInTheLibrary) {
    LibraryOnDesktop& page = *made;
    testsupport::LoopbackHttpServer server;

    page.ChooseFromMenu("downloadOpen");
    page.Type("downloadAddress", "file:///etc/passwd");
    page.Click("downloadStart");
    EXPECT_TRUE(page.WaitForText("downloadState", "http://"));
    EXPECT_EQ(server.requestCount(), 0u);

    testsupport::ScriptedReply book;
    book.body = "the bytes of a book";
    book.headers.emplace_back("Content-Disposition", "attachment; filename=\"Night Train.epub\"");
    server.reply(book);
    page.Type("downloadAddress", server.url("/books/night-train"));
    page.Click("downloadStart");
    ASSERT_TRUE(page.WaitForText("books", "The Title")) << page.Text("downloadState");
    EXPECT_TRUE(page.WaitForText("downloadState", "Downloaded \u201cNight Train\u201d."));
    const std::string stored = plat::Sandbox::current().caches() + "/Downloads/Night Train.epub";
    EXPECT_EQ(plat::fs::readFile(stored), book.body);
    std::optional<app::FileInfo> row;
    ASSERT_TRUE(WebPumpUntil([&] {
        auto find = app::CatalogueDatabase::Instance()->FindFileByTextAAsync("Night Train");
        WebPumpUntil([&] { return find.isReady(); }, 10);
        row = find.result();
        return row.has_value();
    }, 10));
    EXPECT_EQ(row->StorageKind, app::BookRecord::kCachedStorageKind);
    EXPECT_EQ(row->FilePath, "Downloads/Night Train.epub");
    EXPECT_EQ(row->State, app::kFilePresent);

    // Its details: the library's record of it, and its file there.
    page.Click("books.firstElementChild.firstElementChild.nextElementSibling");
    EXPECT_TRUE(page.WaitForText("detailsState", "Its file is in the library."));
    EXPECT_EQ(page.Text("detailsAuthor"), "An Author");
    EXPECT_EQ(page.Text("detailsPublisher"), "A Publisher");
    EXPECT_TRUE(page.WaitForText("detailsRead", "Not read yet."));

    testsupport::ScriptedReply refused;
    refused.status = 404;
    server.reply(refused);
    page.Type("downloadAddress", server.url("/books/gone"));
    page.Click("downloadStart");
    EXPECT_TRUE(page.WaitForText("downloadState", "404")) << page.Text("downloadState");

    // The downloaded books go, from the settings, after a second tap.
    page.ChooseFromMenu("settingsOpen");
    EXPECT_TRUE(page.WaitForText("cacheSize", "MB"));
    page.Click("clearCache");
    page.Click("clearCache");
    EXPECT_TRUE(WebPumpUntil([&] { return page.Text("books").find("The Title") == std::string::npos; }, 30));
    EXPECT_FALSE(plat::fs::exists(stored));
}

// The reader's name and server address, stored through the page's settings,
// are there when the application starts again over the same data folder;
// a picture chosen from a file shows on the page.
TEST_F(LibraryPageOnDesktop, ASettingStoredThroughItIsThereAfterARestart) {
    LibraryOnDesktop& page = *made;

    const std::string picture = plat::fs::join(page.h.outputFolder(), "picture.png");
    ASSERT_TRUE(plat::fs::writeAtomic(picture, plat::codec::base64Decode(plat::Value(kOnePixelPng).toUtf8())
                                                   .value_or("")));
    plat::Env::current().makeFilePicker = [picture] {
        struct Picker : plat::tk::FilePicker {
            explicit Picker(std::string path) : path(std::move(path)) {}
            bool IsSupported() override { return true; }
            plat::Task<std::optional<std::string>> Pick() override { co_return path; }
            std::string path;
        };
        return std::make_shared<Picker>(picture);
    };

    page.ChooseFromMenu("settingsOpen");
    page.Type("identity", "Ann Reader");
    page.Type("serverAddress", "https://books.example");
    page.Click("settingsSave");
    EXPECT_TRUE(page.WaitForText("settingsState", "Saved."));
    // The page shows it as the file service makes a picture small for it.
    page.Click("choosePicture");
    EXPECT_TRUE(WebPumpUntil([&] {
        return page.Call("picture.naturalWidth.valueOf", {}) ==
               std::optional<std::string>(std::to_string(app::shell::LocalFileService::kSmallImageWidth));
    }, 10)) << "the chosen picture does not show: " << page.Call("picture.naturalWidth.valueOf", {}).value_or("?")
            << " " << page.Text("notice");
    const app::SettingsRow stored{1, "Ann Reader", "https://books.example", std::nullopt};
    EXPECT_TRUE(WebPumpUntil([&] {
        auto get = app::CatalogueDatabase::Instance()->GetSettingsAsync();
        WebPumpUntil([&] { return get.isReady(); }, 10);
        return get.result() == stored;
    }, 10));

    // The next start: nothing held but what the data folder keeps.
    page.viewer.reset();
    plat::SingletonRegistry::resetAll();
    services();
    EXPECT_FALSE(app::AppSettings::Identity());
    auto application = std::make_shared<plat::tk::Application>();
    app::shell::AppDelegate delegate([&] { return application; });
    ASSERT_TRUE(delegate.applicationDidFinishLaunchingWithOptions(plat::Dict()));
    ASSERT_TRUE(WebPumpUntil([&] { return delegate.StoresStart()->isReady(); }, 10));
    delegate.StoresStart()->result();
    EXPECT_EQ(app::AppSettings::Identity(), "Ann Reader");
    EXPECT_EQ(app::AppSettings::ServerAddress(), "https://books.example");
    delegate.applicationWillTerminate();
}
