// The transfer screen's start-up: the service it starts, the state it
// settles, and its view against the layout's tables on every phone height
// and the tablet, in each language class, running and failed, books and
// fonts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FerrylinkBooksViewController.h"
#include "FerrylinkFontsViewController.h"
#include "HTTPServer.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Text.h"
#include "testkit/Harness.h"
#include "ui/Controls.h"
#include "ui/Draw.h"
#include "ui/View.h"

namespace {

using ferrylink::FerrylinkViewController;

// An address no interface of the machine has (TEST-NET-1): the service
// cannot listen there, so the screen shows its failed state.
constexpr const char* kUnboundAddress = "192.0.2.1";

// Builds one live transfer screen for a test case. The constructor goes in a fixed order: device
// profile, languages, resource root, service endpoint, bundle, controller, view. The environment
// and the endpoint are process-wide settings, so they have to be in place before the controller
// exists.
struct LayoutScreen {
    // The address argument counts only when running is true. With running false, kUnboundAddress
    // replaces it, whatever the caller passed.
    LayoutScreen(plat::DeviceProfile profile, std::string language, bool books, bool running,
                 const char* address = "127.0.0.1")
        : h(plat::test::HarnessOptions{std::move(profile)}) {
        plat::Env::current().profile.languages = {std::move(language)};
        plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
        // Port 0 leaves the choice of a free port to the system, so screens built one after
        // another don't compete for a fixed one. Tests that need the real number read it from the
        // server.
        FerrylinkViewController::setServiceEndpoint(running ? address : kUnboundAddress, 0);
        auto bundle = plat::Bundle::named("FerrylinkResources");
        EXPECT_TRUE(bundle);
        // EXPECT_TRUE records a missing bundle but doesn't stop the constructor, so a fallback is
        // needed to avoid dereferencing an empty result. The const reference keeps the temporary
        // alive until the constructor ends.
        const plat::Bundle& b = bundle ? *bundle : plat::Bundle("");
        if (books)
            screen = ferrylink::FerrylinkBooksViewController::initWithNibNameBundle("FerrylinkBooksViewController", b);
        else
            screen = ferrylink::FerrylinkFontsViewController::initWithNibNameBundle("FerrylinkFontsViewController", b);
        // Asking for the view here, with the result dropped, means that whatever loading it sets
        // off is over before a test reads initSuccess, the labels or the pictures.
        screen->view();
    }
    // Gives null both when no view has the tag and when the view found isn't a label. Callers that
    // loop over tags assert on null before they use the result.
    plat::Label* LabelWithTag(int64_t tag) const { return dynamic_cast<plat::Label*>(screen->view()->viewWithTag(tag)); }
    plat::View* ViewWithTag(int64_t tag) const { return screen->view()->viewWithTag(tag); }
    // Looks the key up in the screen's own bundle, under the languages set by the constructor.
    // Tests therefore check which key a label uses, and a reworded translation doesn't break them.
    std::string Localized(const char* key) const {
        return plat::str::toUtf8(plat::Bundle(screen->nibBundlePath()).localizedStringForKeyValueTable(key, u"", ""));
    }

    // Declared before screen on purpose: members are built in order and destroyed in reverse, so
    // the harness is up before the controller is created and goes away after this pointer to it is
    // released.
    plat::test::Harness h;
    std::shared_ptr<FerrylinkViewController> screen;
};

TEST(FerrylinkScreenLayout, TheThreeLinesFollowStateDeviceLanguageAndScreen) {
    // Holds only what varies between rows. Left edge 0, height 50, bold type and centring are the
    // same for every line and are asserted directly in the loop.
    struct Line {
        double y;
        double fontSize;
        int64_t lines;
    };
    struct Case {
        const char* what;
        plat::DeviceProfile profile;
        const char* language;
        bool books, running;
        Line first, second, state;
        const char *firstKey, *secondKey, *stateKey;
    };
    const auto phone = plat::DeviceProfile::phone667();
    const auto pad = plat::DeviceProfile::tablet();
    const char* const urlPhone = "STRING_FERRYLINK_TIP_URL_IPHONE";
    const char* const urlPad = "STRING_FERRYLINK_TIP_URL_IPAD";
    const char* const book = "STRING_FERRYLINK_TIP_UPLOADBOOK";
    const char* const font = "STRING_FERRYLINK_TIP_UPLOADFONT";
    const char* const on = "STRING_FERRYLINK_ENABLED";
    const char* const wifi = "STRING_FERRYLINK_TIP_CHECKWIFI";
    const char* const later = "STRING_FERRYLINK_TIP_TRYLATER";
    const char* const failed = "STRING_FERRYLINK_CREATEFAILED";
    // Running phones have three language rows: the two Chinese tags shown at 220/240/260 with one
    // line each, Japanese at 210/240/280, and the rest at 215/240/265. Running tablets take font
    // size and line count from the language but the first two heights from the screen: 220/250 for
    // books, 210/240 for fonts. Failed phones separate only Japanese from the rest, and the failed
    // tablet rows are all alike.
    const Case cases[] = {
        {"running phone zh-Hans-CN", phone, "zh-Hans-CN", true, true, {220, 14, 1}, {240, 14, 1}, {260, 14, 1}, urlPhone, book, on},
        {"running phone zh-Hant-TW", phone, "zh-Hant-TW", true, true, {220, 14, 1}, {240, 14, 1}, {260, 14, 1}, urlPhone, book, on},
        {"running phone ja-JP", phone, "ja-JP", true, true, {210, 14, 0}, {240, 14, 0}, {280, 14, 0}, urlPhone, book, on},
        {"running phone zh-HK counts as other", phone, "zh-HK", true, true, {215, 14, 0}, {240, 14, 0}, {265, 14, 0}, urlPhone, book, on},
        {"running phone en, fonts", phone, "en", false, true, {215, 14, 0}, {240, 14, 0}, {265, 14, 0}, urlPhone, font, on},
        {"running tablet ja, books", pad, "ja", true, true, {220, 17, 1}, {250, 17, 0}, {280, 17, 0}, urlPad, book, on},
        {"running tablet ja, fonts", pad, "ja", false, true, {210, 17, 1}, {240, 17, 0}, {280, 17, 0}, urlPad, font, on},
        {"running tablet en, books", pad, "en", true, true, {220, 20, 1}, {250, 19, 1}, {280, 20, 1}, urlPad, book, on},
        {"running tablet zh-Hans, fonts", pad, "zh-Hans", false, true, {210, 20, 1}, {240, 19, 1}, {280, 20, 1}, urlPad, font, on},
        {"failed phone ja", phone, "ja", true, false, {220, 20, 1}, {250, 14, 0}, {280, 14, 0}, wifi, later, failed},
        {"failed phone zh-Hans takes the other row", phone, "zh-Hans", true, false, {220, 20, 1}, {244, 14, 0}, {265, 14, 0}, wifi, later, failed},
        {"failed phone en, fonts", phone, "en", false, false, {220, 20, 1}, {244, 14, 0}, {265, 14, 0}, wifi, later, failed},
        {"failed tablet en, books", pad, "en", true, false, {220, 17, 1}, {250, 17, 0}, {280, 17, 0}, wifi, later, failed},
        {"failed tablet ja, fonts", pad, "ja", false, false, {220, 17, 1}, {250, 17, 0}, {280, 17, 0}, wifi, later, failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutScreen s(c.profile, c.language, c.books, c.running);
        EXPECT_EQ(s.screen->initSuccess(), c.running);
        // On the tablet the screen is a panel 540 wide, not the full display; on a phone the lines
        // span the whole screen width, 375 for this profile.
        const double width = c.profile.idiom == plat::Idiom::Pad ? 540 : c.profile.screen.width;
        // Joins each tag to its expected row and text key. In the loop below, expected.first is
        // the Line and expected.second is the key, not the first and second tips of the case.
        const std::pair<int64_t, std::pair<Line, const char*>> lines[] = {
            {FerrylinkViewController::kFirstTipTag, {c.first, c.firstKey}},
            {FerrylinkViewController::kSecondTipTag, {c.second, c.secondKey}},
            {FerrylinkViewController::kStateLabelTag, {c.state, c.stateKey}},
        };
        for (const auto& [tag, expected] : lines) {
            plat::Label* label = s.LabelWithTag(tag);
            // A fatal assertion, because the next lines dereference the label. It leaves the whole
            // test, so later cases don't run after a missing label.
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->frame(), plat::Rect(0, expected.first.y, width, 50)) << tag;
            EXPECT_EQ(label->font().pointSize, expected.first.fontSize) << tag;
            EXPECT_TRUE(label->font().bold) << tag;
            EXPECT_EQ(label->numberOfLines(), expected.first.lines) << tag;
            EXPECT_EQ(label->textAlignment(), plat::TextAlignment::Center) << tag;
            EXPECT_EQ(plat::str::toUtf8(label->text()), s.Localized(expected.second)) << tag;
        }
        // The pictures of the state: a failed screen shows the failed ones.
        ASSERT_EQ(s.screen->pictures().size(), 3u);
        for (const auto& picture : s.screen->pictures()) EXPECT_TRUE(picture->image());
        // The code and the address are present exactly when the service started; a failed screen
        // must leave both empty.
        EXPECT_EQ(s.screen->accessCode().empty(), !c.running);
        EXPECT_EQ(s.screen->urlLabel()->text().empty(), !c.running);
    }
}

TEST(FerrylinkScreenLayout, PhonesAndTheTabletPlaceTheBarPanelTableAndProgressBar) {
    // For phones url stays empty, since the address label is checked by calculation there. Of
    // computer only x is compared.
    struct Case {
        const char* what;
        plat::DeviceProfile profile;
        const char* language;
        plat::Rect titleBar, close, panel, url, divider, table, bar;
        plat::Point computer;
    };
    // The numbers hang together, which helps when adding a row. Title bar and panel together end
    // at 225 everywhere: 65 + 160 on phones, 45 + 180 on the tablet. On phones the divider and
    // progress bar are 40 narrower than the screen, the table 20 narrower, and the picture's x is
    // (width - 240) / 2, so 375 gives 67.5. The bar starts 10 below the table's end (334 + 180 +
    // 10 = 524), except on phone 812, where the gap is 20.
    const Case cases[] = {
        {"phone 568", plat::DeviceProfile::phone568(), "en", {0, 0, 320, 65}, {15, 28, 50, 30}, {0, 65, 320, 160},
         {}, {20, 304, 280, 1}, {10, 334, 300, 180}, {20, 524, 280, 11}, {40, 30}},
        {"phone 667", plat::DeviceProfile::phone667(), "ja", {0, 0, 375, 65}, {15, 28, 50, 30}, {0, 65, 375, 160},
         {}, {20, 324, 335, 1}, {10, 334, 355, 270}, {20, 614, 335, 11}, {67.5, 30}},
        {"phone 736", plat::DeviceProfile::phone736(), "en", {0, 0, 414, 65}, {15, 28, 50, 30}, {0, 65, 414, 160},
         {}, {20, 304, 374, 1}, {10, 334, 394, 360}, {20, 704, 374, 11}, {87, 30}},
        {"phone 812 takes the last row", plat::DeviceProfile::phone812(), "en", {0, 0, 375, 65}, {15, 28, 50, 30},
         {0, 65, 375, 160}, {}, {20, 304, 335, 1}, {10, 334, 355, 80}, {20, 434, 335, 11}, {67.5, 30}},
        {"tablet", plat::DeviceProfile::tablet(), "en", {0, 0, 540, 45}, {15, 8, 50, 30}, {0, 45, 540, 180},
         {130, 125, 280, 30}, {20, 325, 500, 1}, {30, 355, 480, 220}, {50, 585, 440, 11}, {120, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutScreen s(c.profile, c.language, true, true);
        EXPECT_EQ(s.ViewWithTag(FerrylinkViewController::kTitleBarTag)->frame(), c.titleBar);
        plat::View* close = s.ViewWithTag(FerrylinkViewController::kCloseLabelTag);
        EXPECT_EQ(close->frame(), c.close);
        // The close label sits inside the title bar, so the frame compared above is in the bar's
        // coordinates.
        EXPECT_EQ(close->superview(), s.ViewWithTag(FerrylinkViewController::kTitleBarTag));
        EXPECT_TRUE(close->isUserInteractionEnabled());
        EXPECT_EQ(close->gestureRecognizers().size(), 1u);
        EXPECT_EQ(s.ViewWithTag(FerrylinkViewController::kPanelTag)->frame(), c.panel);
        EXPECT_EQ(s.ViewWithTag(FerrylinkViewController::kDividerTag)->frame(), c.divider);
        EXPECT_EQ(s.screen->bottomTableView()->frame(), c.table);
        EXPECT_EQ(s.screen->progressView()->frame(), c.bar);
        // The bar already has its place at start-up but stays hidden.
        EXPECT_TRUE(s.screen->progressView()->isHidden());
        EXPECT_EQ(s.screen->pictures()[0]->frame().origin.x, c.computer.x);
        plat::Label* title = s.LabelWithTag(FerrylinkViewController::kTitleLabelTag);
        const bool pad = c.profile.idiom == plat::Idiom::Pad;
        // The title's parent depends on the device: the title bar on the tablet, the screen's root
        // view on a phone. Its frame is therefore not always in the same coordinates as the close
        // label's.
        EXPECT_EQ(title->superview(), pad ? s.ViewWithTag(FerrylinkViewController::kTitleBarTag) : s.screen->view().get());
        EXPECT_EQ(s.screen->view()->layer().cornerRadius(), pad ? 6 : 0);
        if (pad) {
            EXPECT_EQ(s.screen->urlLabel()->frame(), c.url);
        } else {
            // The panel's 180 → 160 keeps the ratio of the label's margins:
            // 125 above and 25 below become 108.33 and 21.67.
            plat::Rect url = s.screen->urlLabel()->frame();
            // At height 180 the margins total 150. At 160, the 30 high label leaves 130 to share,
            // and 130 × 125 / 150 = 108.33. The result is a repeating fraction, hence the
            // tolerance.
            EXPECT_NEAR(url.origin.y, 108.33, 0.005);
            EXPECT_EQ(url.size.height, 30);
            EXPECT_EQ(url.size.width, c.profile.screen.width - 40);
        }
        EXPECT_EQ(s.screen->shouldAutorotate(), pad);
        // Phones refuse autorotation even to portrait. The tablet's mask below, 30 = 2 + 4 + 8 +
        // 16, includes the phone's single bit 2.
        EXPECT_EQ(s.screen->shouldAutorotateToInterfaceOrientation(plat::InterfaceOrientation::Portrait), pad);
        EXPECT_EQ(s.screen->supportedInterfaceOrientations(), pad ? 30u : 2u);
    }
}

TEST(FerrylinkScreenLayout, TheAddressAndCodeFitTheirLabelWhole) {
    // As long an address as the label will show (a loopback one), in both
    // languages, on the tablet and the narrowest phone.
    for (const auto& profile : {plat::DeviceProfile::tablet(), plat::DeviceProfile::phone568()}) {
        for (const char* language : {"en", "zh-Hans-CN"}) {
            LayoutScreen s(profile, language, true, true, "127.255.255.254");
            // Fatal because a failed screen has an empty address label, which would pass the width
            // check without proving anything.
            ASSERT_TRUE(s.screen->initSuccess());
            auto label = s.screen->urlLabel();
            // The huge width offered makes the label report the natural width of its text, which
            // is then compared with the room it has.
            EXPECT_LE(label->sizeThatFits({1e9, 30}).width, label->frame().size.width) << profile.name << " " << language;
            // Sets a floor of 9 points, so the text can't meet the width check through ever
            // smaller type.
            EXPECT_GE(label->font().pointSize, 9);
        }
    }
}

TEST(FerrylinkScreenLayout, TheTitleCloseLabelAndThreeLinesShowTheirTextsWhole) {
    // Every text in one line of its label, on the tablet and the narrowest
    // phone, in both languages of the bundle, running and failed.
    for (const auto& profile : {plat::DeviceProfile::tablet(), plat::DeviceProfile::phone568()}) {
        for (const char* language : {"en", "zh-Hans"}) {
            for (const bool books : {true, false}) {
                for (const bool running : {true, false}) {
                    LayoutScreen s(profile, language, books, running);
                    for (const int64_t tag :
                         {FerrylinkViewController::kTitleLabelTag, FerrylinkViewController::kCloseLabelTag,
                          FerrylinkViewController::kFirstTipTag, FerrylinkViewController::kSecondTipTag,
                          FerrylinkViewController::kStateLabelTag}) {
                        plat::Label* label = s.LabelWithTag(tag);
                        ASSERT_NE(label, nullptr);
                        // The text is measured in the label's own font with no width limit, so a
                        // text that would need wrapping shows up as too wide.
                        const double width = plat::TextLayout(label->text(), label->font()).size().width;
                        EXPECT_LE(width, label->frame().size.width)
                            << profile.name << " " << language << (books ? " books " : " fonts ")
                            << (running ? "running " : "failed ") << tag << ": "
                            << plat::str::toUtf8(label->text());
                    }
                    // The centred title's text starts clear of the close
                    // label's, which share the bar.
                    plat::Label* title = s.LabelWithTag(FerrylinkViewController::kTitleLabelTag);
                    plat::Label* close = s.LabelWithTag(FerrylinkViewController::kCloseLabelTag);
                    const double titleText = plat::TextLayout(title->text(), title->font()).size().width;
                    const double closeText = plat::TextLayout(close->text(), close->font()).size().width;
                    // A centred text starts at half the spare width: 200 of text in a label 320
                    // wide starts at 60. Both edges are converted to one shared space (null
                    // target), because title and close label can have different parents.
                    const double titleLeft = title->convertPointToView(
                        {(title->frame().size.width - titleText) / 2, 0}, nullptr).x;
                    // Takes the close text as starting at its label's left edge, so its right end
                    // is simply the text's width. The label's frame may be wider than that.
                    const double closeRight = close->convertPointToView({closeText, 0}, nullptr).x;
                    EXPECT_GE(titleLeft, closeRight + 4) << profile.name << " " << language;
                }
            }
        }
    }
}

TEST(FerrylinkScreenLayout, TheRunningScreenShowsTheAddressAndACodeTheServiceTakesUntilItCloses) {
    LayoutScreen s(plat::DeviceProfile::tablet(), "en", true, true);
    ASSERT_TRUE(s.screen->initSuccess());
    // This extra owner keeps the server object alive past doingDone. The later check on httpServer
    // therefore shows that the screen let go of its pointer, not that the server was destroyed.
    std::shared_ptr<ferrylink::HTTPServer> server = s.screen->httpServer();
    ASSERT_TRUE(server);
    // The endpoint was set with port 0, so a nonzero value shows that the server reports the port
    // it really got.
    EXPECT_NE(server->port(), 0);
    EXPECT_EQ(server->name(), "Ferrylink");
    EXPECT_EQ(server->type(), std::optional<std::string>("_http._tcp."));
    EXPECT_EQ(server->serverfile(), std::optional<std::string>("addbook.html"));
    EXPECT_TRUE(plat::Application::sharedApplication().isIdleTimerDisabled());

    const std::string code = s.screen->accessCode();
    EXPECT_EQ(code.size(), 8u);
    EXPECT_EQ(plat::str::toUtf8(s.screen->urlLabel()->text()),
              "http://127.0.0.1:" + std::to_string(server->port()) + "  " + s.Localized("STRING_FERRYLINK_CODE") + " " + code);
    // The code is read from the screen and handed to the server, which proves that both hold the
    // same one.
    EXPECT_TRUE(server->redeemAccessCode(code));

    // Closing has to undo what starting did: the screen drops its server, and the idle timer,
    // disabled while the service ran, is allowed again.
    s.screen->doingDone();
    EXPECT_FALSE(s.screen->httpServer());
    EXPECT_FALSE(plat::Application::sharedApplication().isIdleTimerDisabled());
}

}  // namespace
