// The desktop shell under a virtual X server: the window shows what the
// headless compositor draws, a click reaches the recognisers, and a page on
// "lectra-app:" talks to the application while foreign addresses stay out.
// Skipped (with the reason) when no display is set; a display that is set
// and does not answer fails them.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>

#include "core/Files.h"
#include "desktop/GtkShell.h"
#include "desktop/GtkWebView.h"
#include "platform/desktop/DesktopSupport.h"
#include "testkit/Display.h"
#include "testkit/Harness.h"
#include "testkit/LoopbackListener.h"
#include "testkit/Probe.h"
#include "ui/Controls.h"
#include "ui/Shell.h"

namespace plat {
namespace {

using test::PumpUntil;

TEST(Desktop, WindowShowsTheHeadlessPictureAndClicksTap) {
    if (!plat::test::displaySet()) GTEST_SKIP() << "no display: the desktop tests need an X server (xvfb-run)";
    ASSERT_TRUE(shell::available()) << "the display " << std::getenv("DISPLAY") << " does not answer";
    test::Harness h;
    auto window = h.window();
    auto panel = std::make_shared<View>(Rect(100, 100, 300, 200));
    panel->setBackgroundColor(Color::rgba(0.1, 0.5, 0.9, 1));
    panel->layer().setCornerRadius(20);
    window->addSubview(panel);
    auto label = std::make_shared<Label>(Rect(100, 400, 400, 40));
    label->setText(u"Lectra 阅读");
    window->addSubview(label);
    int taps = 0;
    panel->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer*) { ++taps; }));

    shell::Shell shell(window, "desktop test", 1.0);
    ASSERT_TRUE(PumpUntil([&] { return shell.framesDrawn() > 0; }, 10)) << "the window never drew";
    PumpUntil([] { return false; }, 0.3);
    GdkWindow* gdkWindow = gtk_widget_get_window(shell.drawingArea());
    GdkPixbuf* pixels = gdk_pixbuf_get_from_window(gdkWindow, 0, 0, 768, 1024);
    ASSERT_NE(pixels, nullptr);
    auto headless = Compositor::snapshot(*window, 1);
    int channels = gdk_pixbuf_get_n_channels(pixels), stride = gdk_pixbuf_get_rowstride(pixels);
    const guchar* data = gdk_pixbuf_get_pixels(pixels);
    double total = 0;
    int worst = 0;
    for (int y = 0; y < 1024; y += 3)
        for (int x = 0; x < 768; x += 3) {
            const guchar* p = data + y * stride + x * channels;
            uint32_t q = headless->pixel(x, y);
            int d = std::abs(p[0] - int((q >> 16) & 255)) + std::abs(p[1] - int((q >> 8) & 255)) +
                    std::abs(p[2] - int(q & 255));
            total += d;
            worst = std::max(worst, d);
        }
    double mean = total / ((1024 / 3 + 1) * (768 / 3 + 1));
    EXPECT_LT(mean, 2.0) << "mean difference per pixel";
    const guchar* inside = data + 200 * stride + 250 * channels;
    EXPECT_NEAR(inside[2], 230, 3);  // the panel's blue
    g_object_unref(pixels);

    // A click as the window system delivers it.
    test::ClickInShell(h, shell, Point{250, 200});
    EXPECT_EQ(taps, 1);
}

TEST(Desktop, AppPagesTalkBackAndForeignAddressesStayOut) {
    if (!plat::test::displaySet()) GTEST_SKIP() << "no display: the desktop tests need an X server (xvfb-run)";
    ASSERT_TRUE(shell::available()) << "the display " << std::getenv("DISPLAY") << " does not answer";
    // The web process's sandbox cannot start in every container; this test
    // (and only this process) runs it without one.
    setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    test::Harness h;
    fs::TempFolder resources("lectra-web");
    test::LoopbackListener outside;
    std::string foreign = "http://127.0.0.1:" + std::to_string(outside.port());
    std::string web = fs::join(resources.path(), "Web");
    ASSERT_TRUE(fs::createDirectories(web));
    fs::writeAtomic(fs::join(web, "page.html"),
                    "<!doctype html><html><head><meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                    "lectra-app:; frame-src lectra-app:; connect-src 'none'\"><script src=\"page.js\"></script></head>"
                    "<body><iframe src=\"" + foreign + "/frame\"></iframe></body></html>");
    fs::writeAtomic(fs::join(web, "page.js"),
                    "function answer(v) { window.webkit.messageHandlers.bridge.postMessage({echo: v}); return v; }\n"
                    "window.webkit.messageHandlers.bridge.postMessage({hello: 1});\n"
                    "setTimeout(function () { location.href = '" + foreign + "/navigate'; }, 300);\n");
    Env::current().resources = resources.path();

    auto view = std::make_shared<GtkWebView>(Rect(0, 0, 400, 300));
    std::optional<std::string> answered;
    std::string echo;
    view->addScriptMessageHandler("bridge", [&](const ScriptMessage& m) {
        auto body = m.body.dict();
        if (!body) return;
        if (body->has("hello")) view->callScript("answer", {Value(u"pong \"</script>\u2028")}, [&](auto r) { answered = r; });
        if (body->has("echo")) echo = body->get("echo").toUtf8();
    });
    view->loadRequest("lectra-app:///Web/page.html");
    ASSERT_TRUE(PumpUntil([&] { return !echo.empty() && answered.has_value(); }, 30))
        << "the page never answered (url " << view->url() << ")";
    EXPECT_EQ(echo, "pong \"</script>\u2028");
    auto result = web::fromJson(*answered);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->toStr(), u"pong \"</script>\u2028");
    // The page's navigation away is refused; nothing reaches the outside.
    PumpUntil([&] { return !view->refused().empty(); }, 5);
    PumpUntil([] { return false; }, 0.5);
    bool navigationRefused = false;
    for (const auto& url : view->refused())
        if (url.find("/navigate") != std::string::npos) navigationRefused = true;
    EXPECT_TRUE(navigationRefused);
    EXPECT_EQ(view->url(), "lectra-app:///Web/page.html");
    EXPECT_EQ(outside.accepted(), 0);
    // Pages outside the Web folder are not served.
    fs::writeAtomic(fs::join(resources.path(), "secret.html"), "<p>secret</p>");
    view->loadRequest("lectra-app:///secret.html");
    PumpUntil([] { return false; }, 1.0);
    std::optional<std::string> text;
    view->callScript("document.body.innerText.toString", {}, [&](auto r) { text = r; });
    PumpUntil([&] { return text.has_value(); }, 5);
    EXPECT_TRUE(!text || text->find("secret") == std::string::npos);
}

// The same refusal without a content security policy in the way: a page
// given as text carries no policy header or element, so only the view's
// navigation policy keeps its frame from loading a foreign address.
TEST(Desktop, TheNavigationPolicyAloneKeepsAForeignFrameOut) {
    if (!plat::test::displaySet()) GTEST_SKIP() << "no display: the desktop tests need an X server (xvfb-run)";
    ASSERT_TRUE(shell::available()) << "the display " << std::getenv("DISPLAY") << " does not answer";
    setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    test::Harness h;
    test::LoopbackListener outside;
    const std::string frame = "http://127.0.0.1:" + std::to_string(outside.port()) + "/frame";
    auto view = std::make_shared<GtkWebView>(Rect(0, 0, 400, 300));
    const std::string page = "<!doctype html><html><body><p>inline</p><iframe src=\"" + frame +
                             "\"></iframe></body></html>";
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view->widget()), page.c_str(), "lectra-app:///Web/inline.html");
    const auto frameRefused = [&] {
        for (const auto& url : view->refused())
            if (url == frame) return true;
        return false;
    };
    EXPECT_TRUE(PumpUntil(frameRefused, 15)) << "the frame's navigation never reached the policy";
    PumpUntil([] { return false; }, 0.5);
    EXPECT_EQ(outside.accepted(), 0);
}

}  // namespace
}  // namespace plat
