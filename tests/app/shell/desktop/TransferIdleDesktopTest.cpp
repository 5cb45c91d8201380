// The books transfer screen keeps the desktop awake: opened over the
// application's window in the desktop shell (as the library page's transfer
// button opens it), the session's idle is held off through the screensaver
// while the screen is up, and released once the reader closes it by its
// close label. Under a virtual X server, on a private session bus with a
// stand-in screensaver the test owns; skipped (with the reason) without a
// display or such a bus.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FerrylinkViewController.h"
#include "desktop/GtkShell.h"
#include "platform/desktop/DesktopSupport.h"
#include "platform/desktop/IdleServiceStandIn.h"
#include "shell/FileWifiTransmitter.h"
#include "testkit/Display.h"
#include "testkit/Harness.h"
#include "ui/Controls.h"
#include "ui/Shell.h"

namespace {

using plat::test::PumpUntil;

TEST(TransferIdleDesktop, TheDesktopIsKeptAwakeWhileTheTransferScreenIsUpAndNotAfterItCloses) {
    if (!plat::test::displaySet()) GTEST_SKIP() << "no display: the desktop tests need an X server (xvfb-run)";
    if (!plat::test::PrivateSessionBus()) GTEST_SKIP() << "no private session bus (private-session.sh)";
    ASSERT_TRUE(plat::shell::available()) << "the display " << std::getenv("DISPLAY") << " does not answer";
    plat::test::Harness h;
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    plat::test::IdleServiceStandIn screensaver(plat::test::IdleServiceStandIn::Kind::ScreenSaver);
    ASSERT_TRUE(screensaver.ok()) << "the stand-in could not take its name";
    ferrylink::FerrylinkViewController::setServiceEndpoint(std::string("127.0.0.1"), 0);
    auto window = h.window();
    auto root = std::make_shared<plat::ViewController>();
    window->setRootViewController(root);
    plat::Application::sharedApplication().setKeyWindow(window);
    plat::shell::Shell shell(window, "Lectra", 1.0);
    ASSERT_TRUE(PumpUntil([&] { return shell.framesDrawn() > 0; }, 10)) << "the window never drew";
    // The calls of one connection arrive in order: one made before the
    // screen opened would stand first in the calls checked below.
    EXPECT_TRUE(screensaver.calls().empty()) << "kept awake before the screen opened";

    auto transmitter = std::make_shared<app::shell::FileWifiTransmitter>();
    transmitter->ShowTransferScreen();
    h.advance(plat::Seconds(0.5));
    auto* screen = dynamic_cast<ferrylink::FerrylinkViewController*>(root->presentedViewController());
    ASSERT_NE(nullptr, screen) << "the transfer screen did not open";
    EXPECT_TRUE(screen->initSuccess());
    EXPECT_TRUE(PumpUntil([&] { return screensaver.held() == 1; }, 10)) << "the desktop may sleep under the screen";
    EXPECT_EQ(screensaver.calls(), std::vector<std::string>{"Inhibit Lectra -> 7"});

    // The reader closes the screen by its close label.
    plat::View* close = screen->view()->viewWithTag(ferrylink::FerrylinkViewController::kCloseLabelTag);
    ASSERT_NE(nullptr, close);
    const plat::Rect label = close->convertRectToView(close->bounds(), nullptr);
    plat::test::ClickInShell(h, shell, plat::Point{label.midX(), label.midY()});
    h.advance(plat::Seconds(0.5));
    EXPECT_TRUE(PumpUntil([&] { return screensaver.held() == 0; }, 10)) << "still kept awake after the screen closed";
    EXPECT_EQ(screensaver.calls(), (std::vector<std::string>{"Inhibit Lectra -> 7", "UnInhibit 7"}));
    EXPECT_EQ(nullptr, root->presentedViewController());
}

}  // namespace
