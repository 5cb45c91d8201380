// The transfer screens so far: the books screen's configuration, its view,
// the notices passed to the done delegate while the screen is up, and the
// done action (the screen's delegate first, then the done delegate, then
// the dismissal), with or without delegates.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FerrylinkBooksViewController.h"
#include "FerrylinkFontsViewController.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Notify.h"
#include "core/Text.h"
#include "testkit/Harness.h"
#include "testkit/TouchDriver.h"
#include "ui/Controls.h"
#include "ui/View.h"

namespace {

using ferrylink::FerrylinkBooksViewController;

// One object plays both delegate roles and writes to a single list, so a test can compare the
// order of calls across the two interfaces, not just their presence. Entries about files carry the
// name after a space, as in "add a.epub".
struct ScreenLog : ferrylink::FerrylinkDoneDelegate, ferrylink::FerrylinkBooksDoneDelegate {
    void refreshFile() override { calls.push_back("refreshFile"); }
    void handleAddFile(const std::string& name) override { calls.push_back("add " + name); }
    void handleDeleteFile(const std::string& name) override { calls.push_back("delete " + name); }
    void recoverGroupIDWifiClosed() override { calls.push_back("recoverGroupIDWifiClosed"); }
    std::vector<std::string> calls;
};

// Everything a books-screen test needs, built in the constructor: resources and endpoint first,
// then the screen, then a root controller to present it from. The delegates are left unset, so
// each test chooses which ones exist.
struct ScreenFixture {
    ScreenFixture() {
        plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
        // The endpoint is a static setting, made before the screen is created. The loopback
        // address keeps traffic on the machine, and port 0 is the socket convention for letting
        // the system pick a free port.
        ferrylink::FerrylinkViewController::setServiceEndpoint("127.0.0.1", 0);
        auto bundle = plat::Bundle::named("FerrylinkResources");
        // An ASSERT macro returns from the function it is in, which a constructor does not allow.
        // The check is therefore an EXPECT, and the next statement falls back to an empty bundle
        // path instead of dereferencing an empty result.
        EXPECT_TRUE(bundle);
        screen = FerrylinkBooksViewController::initWithNibNameBundle("FerrylinkBooksViewController",
                                                                    bundle ? *bundle : plat::Bundle(""));
        root = std::make_shared<plat::ViewController>();
        h.window()->setRootViewController(root);
    }
    void Present() { root->presentViewControllerAnimatedCompletion(screen, true, {}); }
    // Static because the notice goes through the default centre with no sender. It reaches the
    // screen only if the screen is observing at that moment, which is what the tests vary. The
    // file name travels in the info dictionary under the transfer key.
    static void Post(const char* notice, const std::string& name) {
        auto info = std::make_shared<plat::Dict>();
        info->set(ferrylink::kTransferFileNameKey, plat::Value::fromUtf8(name));
        plat::NotificationCenter::defaultCenter().post(notice, nullptr, info);
    }
    // The close label, as the reader taps it.
    void TapClose() {
        // The screen is presented with animation, so the harness settles first and the label is
        // looked up and measured afterwards.
        h.settle();
        auto* close = screen->view()->viewWithTag(FerrylinkBooksViewController::kCloseLabelTag);
        // This return leaves only TapClose, not the calling test. Without the label no tap
        // happens, and the caller's own check that the screen was dismissed then fails as well.
        ASSERT_NE(close, nullptr);
        plat::Rect bounds = close->bounds();
        // The centre in the label's own coordinates: bounds at (0, 0) sized 60 by 30 give (30,
        // 15). It has to be converted before the driver, which works on the window, can tap it.
        plat::Point centre{bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2};
        plat::test::TouchDriver(h, *h.window()).tap(close->convertPointToView(centre, nullptr));
        // Lets the tap and the animated dismissal finish, so callers can check the presented
        // controller straight away.
        h.settle();
    }

    // Declared first, so the harness exists before the constructor body uses its window, and is
    // destroyed last, after the fixture has let go of both controllers.
    plat::test::Harness h;
    std::shared_ptr<FerrylinkBooksViewController> screen;
    std::shared_ptr<plat::ViewController> root;
};

}  // namespace

TEST(FerrylinkScreen, TheBooksScreenTakesBooksIntoDocumentsAndShowsItsTitleAndCloseButton) {
    ScreenFixture f;
    std::string home = plat::Sandbox::current().root();
    EXPECT_EQ(f.screen->arrayExtension(), (std::vector<std::string>{"drux", "pdf", "txt", "epub"}));
    EXPECT_EQ(f.screen->strDocDir(), plat::Sandbox::current().documents());
    EXPECT_EQ(f.screen->strBookcoverDir(), std::optional<std::string>(home + "/Library/Caches/OnlineShop/Image"));
    EXPECT_EQ(f.screen->strServerfile(), "addbook.html");
    EXPECT_EQ(f.screen->nibName(), "FerrylinkBooksViewController");

    // The cast gives null both when no view has the tag and when the view is not a label, so the
    // one check below covers both before the text is read.
    auto* title = dynamic_cast<plat::Label*>(f.screen->view()->viewWithTag(FerrylinkBooksViewController::kTitleLabelTag));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(plat::str::toUtf8(title->text()), "Wi-Fi Transfer");
    EXPECT_NE(f.screen->view()->viewWithTag(FerrylinkBooksViewController::kCloseLabelTag), nullptr);
}

TEST(FerrylinkScreen, NoticesReachTheDoneDelegateUntilTheDoneActionWhichTellsBothDelegatesAndDismisses) {
    ScreenFixture f;
    auto log = std::make_shared<ScreenLog>();
    f.screen->setDoneDelegate(log);
    f.screen->setDelegate(log);
    f.Present();
    // Compared by address: the root must be presenting this very screen, or the notices and the
    // tap below would prove nothing.
    ASSERT_EQ(f.root->presentedViewController(), f.screen.get());
    ScreenFixture::Post(ferrylink::kUploadingFinished, "a.epub");
    ScreenFixture::Post(ferrylink::kFileDeleted, "b.pdf");
    f.TapClose();
    EXPECT_EQ(f.root->presentedViewController(), nullptr);
    // The fixture still owns the screen here, so the screen is dismissed but not destroyed. That
    // "late.epub" is missing from the log shows the done action itself ends the forwarding, not
    // the screen's destruction.
    ScreenFixture::Post(ferrylink::kUploadingFinished, "late.epub");
    // Comparing the whole list checks order, number and absence at once.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"add a.epub", "delete b.pdf", "recoverGroupIDWifiClosed",
                                                    "refreshFile"}));
}

TEST(FerrylinkScreen, WithoutDelegatesOrWithGoneOnesTheScreenWorksTheSame) {
    {
        // Each case has its own block, so one fixture and its harness are gone before the next is
        // built.
        ScreenFixture f;
        f.Present();
        ScreenFixture::Post(ferrylink::kUploadingFinished, "a.epub");
        f.TapClose();
        EXPECT_EQ(f.root->presentedViewController(), nullptr);
    }
    {
        // A books screen without its own delegate still tells the done
        // delegate; then a done delegate nobody keeps is gone, not called.
        ScreenFixture f;
        auto log = std::make_shared<ScreenLog>();
        f.screen->setDoneDelegate(log);
        f.Present();
        f.TapClose();
        // With only the done delegate set, recoverGroupIDWifiClosed is absent, which shows that
        // this call goes to the screen's own delegate.
        EXPECT_EQ(log->calls, std::vector<std::string>{"refreshFile"});
    }
    {
        ScreenFixture g;
        // The temporary is the log's only owner and dies at the end of this statement, so the
        // getter below comes back empty only if the screen does not share ownership.
        g.screen->setDoneDelegate(std::make_shared<ScreenLog>());
        EXPECT_FALSE(g.screen->doneDelegate());
        g.Present();
        // The notice and the tap exercise both paths that would call the vanished delegate. No log
        // is left to read, so the check is that the screen still gets through them and is
        // dismissed.
        ScreenFixture::Post(ferrylink::kFileDeleted, "b.pdf");
        g.TapClose();
        EXPECT_EQ(g.root->presentedViewController(), nullptr);
    }
}

namespace {

// The fonts screen's two delegates in one log.
struct FontsLog : ferrylink::FerrylinkDoneDelegate, ferrylink::FerrylinkFontsDelegate {
    void refreshFile() override { calls.push_back("refreshFile"); }
    void refreshFontList() override { calls.push_back("refreshFontList"); }
    void recoverGroupIDWifiClosed() override { calls.push_back("recoverGroupIDWifiClosed"); }
    std::vector<std::string> calls;
};

}  // namespace

TEST(FerrylinkScreen, TheFontsScreenTakesFontsAndTellsItsDelegateAroundTheClose) {
    plat::test::Harness h;
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    ferrylink::FerrylinkViewController::setServiceEndpoint("127.0.0.1", 0);
    auto bundle = plat::Bundle::named("FerrylinkResources");
    // In a test body ASSERT may return, so the bundle can be dereferenced below without a
    // fallback.
    ASSERT_TRUE(bundle);
    auto root = std::make_shared<plat::ViewController>();
    h.window()->setRootViewController(root);

    auto fonts = ferrylink::FerrylinkFontsViewController::initWithNibNameBundle("FerrylinkFontsViewController", *bundle);
    EXPECT_EQ(fonts->arrayExtension(), (std::vector<std::string>{"ttf", "ttc"}));
    EXPECT_EQ(fonts->strDocDir(), plat::Sandbox::current().documents() + "/Resources/Fonts");
    EXPECT_FALSE(fonts->strBookcoverDir());
    EXPECT_EQ(fonts->strServerfile(), "addfont.html");
    plat::Color background = fonts->view()->backgroundColor();
    // Components run from 0 to 1, so they are scaled back to 255ths. The tolerance absorbs
    // floating-point rounding in the division and multiplication.
    EXPECT_NEAR(background.red * 255, 235, 1e-9);
    EXPECT_NEAR(background.green * 255, 230, 1e-9);
    EXPECT_NEAR(background.blue * 255, 226, 1e-9);

    // The done action: the screen's delegate, the done delegate, then the
    // font list as the view goes.
    auto log = std::make_shared<FontsLog>();
    fonts->setDoneDelegate(log);
    fonts->setDelegate(log);
    root->presentViewControllerAnimatedCompletion(fonts, true, {});
    // Called directly instead of through a tap, with no settling before the log is read, so all
    // three calls must have been made by the time it returns.
    fonts->doingDone();
    EXPECT_EQ(log->calls, (std::vector<std::string>{"recoverGroupIDWifiClosed", "refreshFile", "refreshFontList"}));

    // Covered or dismissed without the done action, it still tells the
    // delegate the list may have changed.
    log->calls.clear();
    // The same controller is presented again with its delegates still set.
    root->presentViewControllerAnimatedCompletion(fonts, true, {});
    root->dismissViewControllerAnimatedCompletion(true, {});
    // Only the font list call appears, so it is tied to the view going away, while the other two
    // belong to the done action.
    EXPECT_EQ(log->calls, std::vector<std::string>{"refreshFontList"});
}
