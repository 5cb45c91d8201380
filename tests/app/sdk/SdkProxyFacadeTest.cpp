// The proxies bound to the SDK's own facade, headless: what they send
// reaches the facade's classes (settings read back from the shared
// settings, the empty answers of a facade that opened nothing), and the
// delegate handed through the scene proxy is the one the facade holds.
#include <gtest/gtest.h>

#include <memory>

#include "shared/CMKSettingData.h"
#include "shell/sdk/OrvelKitProxies.h"
#include "testkit/Harness.h"

namespace {

// Drives the proxies against the SDK's real classes and checks the effects on the other side. The
// first test sends settings through static proxy calls and reads them back from the shared
// settings object; the second asks a scene and a document that failed to open for their answers,
// and follows a delegate's lifetime through a weak_ptr. This listener is that delegate.
class PageListener : public app::sdk::OrvelKitSceneDelegate {
public:
    PageListener() : OrvelKitSceneDelegate(overridesOf<PageListener>()) {}
    void donePageDrawing() override { ++drawings; }
    int drawings = 0;
};

TEST(SdkProxiesOnTheFacade, SettingsReachTheSharedSettings) {
    plat::test::Harness harness;
    using app::sdk::OrvelKitSetting;
    OrvelKitSetting::setViewDegree(0.4);
    OrvelKitSetting::setViewLayout(2);
    OrvelKitSetting::setViewBoundryRect(plat::Rect(0, 0, 300, 400));
    // The UTF-8 bytes E7 9B AE E5 BD 95 are U+76EE U+5F55, the UTF-16 text expected from the
    // settings further down.
    OrvelKitSetting::setCatalogFilePath("/tmp/\xE7\x9B\xAE\xE5\xBD\x95");
    auto style = app::sdk::OrvelKitAnnObjectStyle::initStyleWithRedGreenBlueAphlaStyle(1, 0, 0, 0.5, 3);
    style.setLineWidth(4);
    OrvelKitSetting::setHighlightStyle(&style);
    app::sdk::OrvelKitViewBackground background;
    background.setIsNightMode(true);
    background.setTextColor(plat::Color::rgba(1, 1, 1, 1));
    OrvelKitSetting::setBackground(&background);

    auto settings = CMKSettingData::sharedSetting();
    EXPECT_EQ(settings->viewDegree(), 0.4);
    EXPECT_EQ(settings->viewLayoutType(), 2);
    // The page width comes from the boundary rectangle set above, 300 wide and 400 high.
    EXPECT_EQ(settings->pageSize().width, 300);
    EXPECT_EQ(settings->directoryOfCatalog(), u"/tmp/\u76ee\u5f55");
    // Compares handles, so the settings must hold the very record the proxy wraps and not an equal
    // copy.
    EXPECT_EQ(settings->highlightStyle(), style.handle());
    EXPECT_EQ(settings->highlightStyle()->lineWidth(), 4);
    EXPECT_TRUE(settings->bNightMode());
    EXPECT_TRUE(settings->textColor().has_value());
    CMKSettingData::releaseSharedSetting();
}

TEST(SdkProxiesOnTheFacade, AFacadeThatOpenedNothingAnswersEmptyAndHoldsTheDelegateWeakly) {
    plat::test::Harness harness;
    auto scene = app::sdk::OrvelKitScene::create();
    EXPECT_EQ(scene.openWithType("/nowhere/book.xyz", 7), ::OrvelKitScene::kOpenError);
    EXPECT_FALSE(scene.getOrvelKitView());
    EXPECT_FALSE(scene.getSelectText());
    EXPECT_FALSE(scene.addBookMark());
    EXPECT_EQ(scene.getPageRectFromCropsType(-1, 0).size.width, 0);

    std::weak_ptr<PageListener> watched;
    {
        // The listener is local to this block, so after the brace only the proxy can be keeping it
        // alive.
        auto listener = std::make_shared<PageListener>();
        watched = listener;
        scene.setDelegate(listener);
    }
    EXPECT_FALSE(watched.expired()) << "the proxy keeps the delegate";
    // Disposing the proxy has to drop the last reference, so the weak pointer expires at once.
    app::sdk::OrvelKitScene::destroy(&scene);
    EXPECT_TRUE(watched.expired());

    auto doc = app::sdk::OrvelKitDoc::create();
    EXPECT_EQ(doc.openWithType("/nowhere/book.xyz", 7), ::OrvelKitDoc::kOpenError);
    EXPECT_FALSE(doc.getDocInfo());
    EXPECT_FALSE(doc.getCoverWithSize(true, plat::Size(20, 30)));
    app::sdk::OrvelKitDoc::destroy(&doc);
}

}  // namespace
