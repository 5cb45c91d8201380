// The desktop shell holds the session's idle off while the application's
// idle timer is disabled, under a virtual X server and on a private session
// bus with a stand-in screensaver or session manager the test owns: held
// when the timer is disabled (also before the window opens), released when
// it is enabled again and when the window closes; through the session
// manager, for the window, when no screensaver answers; and with neither,
// one line says the screen may blank. Skipped (with the reason) without a
// display or a private bus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/GtkShell.h"
#include "platform/desktop/DesktopSupport.h"
#include "platform/desktop/IdleServiceStandIn.h"
#include "testkit/Display.h"
#include "testkit/Harness.h"
#include "ui/Controls.h"
#include "ui/Shell.h"

namespace plat {
namespace {

using test::IdleServiceStandIn;
using test::PumpUntil;

TEST(DesktopIdle, HeldWhileTheIdleTimerIsDisabledAndReleasedWhenItIsEnabledOrTheWindowCloses) {
    if (!test::displaySet()) GTEST_SKIP() << "no display: the desktop tests need an X server (xvfb-run)";
    if (!test::PrivateSessionBus()) GTEST_SKIP() << "no private session bus (private-session.sh)";
    ASSERT_TRUE(shell::available()) << "the display " << std::getenv("DISPLAY") << " does not answer";
    struct Case {
        std::optional<IdleServiceStandIn::Kind> offered;
        std::vector<std::string> calls;  // over: disabled, enabled, disabled, window closed
    };
    using Kind = IdleServiceStandIn::Kind;
    const Case cases[] = {
        {Kind::ScreenSaver, {"Inhibit idle test -> 7", "UnInhibit 7", "Inhibit idle test -> 8", "UnInhibit 8"}},
        {Kind::SessionManager,
         {"Inhibit idle test window flags 8 -> 7", "UnInhibit 7", "Inhibit idle test window flags 8 -> 8",
          "UnInhibit 8"}},
        {std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offered ? (*c.offered == Kind::ScreenSaver ? "screensaver" : "session manager") : "none");
        test::Harness h;
        const size_t connections = test::BusConnections();
        std::optional<IdleServiceStandIn> service;
        if (c.offered) {
            service.emplace(*c.offered);
            ASSERT_TRUE(service->ok()) << "the stand-in could not take its name";
        }
        test::KeptLog log;
        const auto& logged = test::KeptLog::lines();
        Application& application = Application::sharedApplication();
        const auto calls = [&] { return service ? service->calls().size() : logged.size(); };
        {
            // The calls of one connection arrive in order: one made before
            // the timer is disabled would stand first in those checked below.
            shell::Shell shell(h.window(), "idle test", 1.0);
            EXPECT_EQ(0u, calls()) << "nothing is held before the timer is disabled";
            application.setIdleTimerDisabled(true);
            EXPECT_TRUE(PumpUntil([&] { return calls() == 1; }, 10));
            application.setIdleTimerDisabled(false);
            application.setIdleTimerDisabled(false);
            if (service) {
                EXPECT_TRUE(PumpUntil([&] { return calls() == 2; }, 10));
            }
            application.setIdleTimerDisabled(true);
            application.setIdleTimerDisabled(true);
            if (service) {
                EXPECT_TRUE(PumpUntil([&] { return calls() == 3; }, 10));
            }
            // Closed by the user: released while the program goes on.
            shell.close();
            if (service) {
                EXPECT_TRUE(PumpUntil([&] { return calls() == 4; }, 10));
            }
        }
        if (service) {
            EXPECT_EQ(c.calls, service->calls());
            EXPECT_EQ(0, service->held());
            EXPECT_TRUE(logged.empty()) << logged.front();
        } else {
            ASSERT_EQ(1u, logged.size()) << "one line, once";
            EXPECT_EQ(0u, logged[0].find("desktop shell: the screen may blank")) << logged[0];
        }
        application.setIdleTimerDisabled(false);
        // Gone with the window once answered: nothing it asked is left for
        // the next case's service.
        service.reset();
        EXPECT_TRUE(PumpUntil([&] { return test::BusConnections() <= connections; }, 10))
            << "the window's connection stays on the bus";
    }
}

// Disabled before the window opens: held as soon as it shows.
TEST(DesktopIdle, AWindowOpenedWhileTheTimerIsDisabledHoldsTheIdleOff) {
    if (!test::displaySet()) GTEST_SKIP() << "no display: the desktop tests need an X server (xvfb-run)";
    if (!test::PrivateSessionBus()) GTEST_SKIP() << "no private session bus (private-session.sh)";
    ASSERT_TRUE(shell::available()) << "the display " << std::getenv("DISPLAY") << " does not answer";
    test::Harness h;
    IdleServiceStandIn service(IdleServiceStandIn::Kind::ScreenSaver);
    ASSERT_TRUE(service.ok());
    Application::sharedApplication().setIdleTimerDisabled(true);
    {
        shell::Shell shell(h.window(), "idle test", 1.0);
        EXPECT_TRUE(PumpUntil([&] { return service.held() == 1; }, 10));
    }
    EXPECT_TRUE(PumpUntil([&] { return service.held() == 0 && service.calls().size() == 2; }, 10));
    Application::sharedApplication().setIdleTimerDisabled(false);
}

}  // namespace
}  // namespace plat
