// The home page: its elements on a tablet and a phone, the title's cut, the
// information labels by mode, the mode and bookmark buttons' pictures by
// book kind, mode and platform, the messages its controls send, and its
// close, after which none of the reading screen's messages reaches it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Env.h"
#include "core/Text.h"
#include "shared/HomePage.h"
#include "shared/ReadingMessages.h"
#include "shared/ReadingView.h"
#include "testkit/Harness.h"
#include "tk/MessageCentre.h"
#include "ui/Controls.h"
#include "ui/View.h"

namespace homepage_test {

using app::HomePage;
using plat::tk::MessageCentre;

plat::test::HarnessOptions ProfileWithPlatform(plat::DeviceProfile profile, std::string platform) {
    profile.platformName = std::move(platform);
    plat::test::HarnessOptions options;
    options.profile = std::move(profile);
    return options;
}

// The reading screen's side of the messages.
struct FakeScreen {
    plat::ViewController controller;
    template <class T>
    void send(const char* message, const T& argument) {
        MessageCentre::Send<app::ReadingScreenSender, T>(controller, message, argument);
    }
};

std::string LabelText(const HomePage& page, const std::string& name) {
    return plat::str::toUtf8(page.FindByName<plat::Label>(name)->text());
}

bool LabelHidden(const HomePage& page, const std::string& name) {
    return page.FindByName<plat::Label>(name)->isHidden();
}

std::optional<std::string> ButtonFile(const HomePage& page, const std::string& name) {
    const auto& source = page.FindByName<plat::tk::ImageButton>(name)->Source();
    if (!source) return std::string("<no source>");
    return source->File();
}

TEST(HomePage, BuildsItsElementsInOrderWithinTheScreenOfEachDevice) {
    const std::vector<std::string> expected{
        "readingView", "bar1",       "backButton", "titleLabel", "topTools",       "searchButton", "toggleButton",
        "bar2",        "infoRule",   "infoLabel1", "infoLabel3", "infoLabel2",     "bar3",         "toolRule",
        "sliderGroup", "positionSlider", "contentsButton", "modeButton", "nightButton"};
    for (auto profile : {plat::DeviceProfile::tablet(), plat::DeviceProfile::phone568(),
                         plat::DeviceProfile::phone812()}) {
        SCOPED_TRACE(profile.name);
        plat::test::HarnessOptions options;
        options.profile = profile;
        plat::test::Harness h(options);
        auto page = std::make_shared<HomePage>();
        EXPECT_EQ(page->names(), expected);
        EXPECT_EQ(page->childCount(), 19u);
        EXPECT_TRUE(page->FindByName<app::ReadingView>("readingView"));
        EXPECT_TRUE(page->FindByName<plat::Slider>("positionSlider"));

        EXPECT_EQ(page->view()->bounds().size.width, profile.screen.width);
        // Upright, then turned on its side (the page takes the window's
        // new size), then upright again.
        const plat::Size upright = page->view()->bounds().size;
        for (plat::Size size : {upright, plat::Size{upright.height, upright.width}, upright}) {
            SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
            page->view()->setFrame(plat::Rect(0, 0, size.width, size.height));
            const plat::Rect screen = page->view()->bounds();
            EXPECT_EQ(page->FindByName<app::ReadingView>("readingView")->realize()->frame(), screen);
            // The bars span the width: the top one at the top, the tool bar
            // at the bottom with the information bar right above it.
            auto bar1 = page->FindByName<plat::View>("bar1")->frame();
            auto bar2 = page->FindByName<plat::View>("bar2")->frame();
            auto bar3 = page->FindByName<plat::View>("bar3")->frame();
            EXPECT_EQ(bar1.origin.y, 0);
            EXPECT_EQ(bar3.origin.y + bar3.size.height, screen.size.height);
            EXPECT_EQ(bar2.origin.y + bar2.size.height, bar3.origin.y);
            for (auto bar : {bar1, bar2, bar3}) EXPECT_EQ(bar.size.width, screen.size.width);
            // The controls lie inside their bars, the tools at the right
            // edge.
            for (const char* name : {"backButton", "titleLabel", "topTools", "searchButton", "toggleButton",
                                     "infoLabel1", "infoLabel2", "infoLabel3", "positionSlider", "contentsButton",
                                     "modeButton", "nightButton"}) {
                SCOPED_TRACE(name);
                auto control = page->FindByName<plat::View>(name);
                plat::Rect inWindow = control->convertRectToView(control->bounds(), page->view().get());
                EXPECT_GE(inWindow.origin.x, 0);
                EXPECT_LE(inWindow.origin.x + inWindow.size.width, screen.size.width);
                EXPECT_GT(inWindow.size.width, 0);
            }
            auto night = page->FindByName<plat::View>("nightButton");
            EXPECT_GT(night->convertRectToView(night->bounds(), page->view().get()).maxX(), screen.size.width - 20);
        }
    }
}

TEST(HomePage, TitlesOfTwelveCharactersOrMoreAreCutToTenAndTheEllipsis) {
    plat::test::Harness h;
    auto page = std::make_shared<HomePage>();
    const std::string ellipsis = app::TitleEllipsis;
    const struct {
        std::string title, shown;
    } cases[] = {
        {"", ""},
        {"Short", "Short"},
        {"Eleven char", "Eleven char"},
        {"Twelve chars", "Twelve cha" + ellipsis},
        {"A much longer title of a book", "A much lon" + ellipsis},
        // Characters, not bytes: eleven Han characters stay, twelve are cut.
        {"一二三四五六七八九十壹", "一二三四五六七八九十壹"},
        {"一二三四五六七八九十壹贰", "一二三四五六七八九十" + ellipsis},
        // A character outside the basic plane is never split.
        {"123456789\U0001F4DA\U0001F4DAx", "123456789\U0001F4DA" + ellipsis},
    };
    FakeScreen screen;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        page->SetTitle(c.title);
        EXPECT_EQ(LabelText(*page, "titleLabel"), c.shown);
        // The reading screen's title message does the same.
        page->SetTitle("reset");
        screen.send(app::BookTitleMessage, c.title);
        EXPECT_EQ(LabelText(*page, "titleLabel"), c.shown);
    }
}

TEST(HomePage, BookInformationNeedsFourTextsAndThePageLabelFollowsTheMode) {
    plat::test::Harness h;
    auto page = std::make_shared<HomePage>();
    FakeScreen screen;
    EXPECT_EQ(page->mode(), 1);

    // Three texts change no label, but the page label still follows mode 1.
    page->FindByName<plat::Label>("infoLabel3")->setHidden(false);
    screen.send(app::ReadingPositionMessage, std::vector<std::string>{"Chapter 1", "10%", "12"});
    for (const char* name : {"infoLabel1", "infoLabel2", "infoLabel3"}) EXPECT_EQ(LabelText(*page, name), "");
    EXPECT_TRUE(LabelHidden(*page, "infoLabel3"));

    // Mode 2, then four texts: all three labels, the page label shown.
    screen.send(app::StrategyMessage, int32_t{2});
    EXPECT_EQ(page->mode(), 2);
    screen.send(app::ReadingPositionMessage, std::vector<std::string>{"Chapter 1", "10%", "12", "300"});
    EXPECT_EQ(LabelText(*page, "infoLabel1"), "Chapter 1");
    EXPECT_EQ(LabelText(*page, "infoLabel2"), "10%");
    EXPECT_EQ(LabelText(*page, "infoLabel3"), std::string("12") + app::InfoSeparator + "300");
    EXPECT_FALSE(LabelHidden(*page, "infoLabel3"));

    // Three texts outside mode 1 keep the labels and the page label shown.
    page->ShowBookInfo({"a", "b", "c"});
    EXPECT_EQ(LabelText(*page, "infoLabel1"), "Chapter 1");
    EXPECT_FALSE(LabelHidden(*page, "infoLabel3"));
    // Five texts are ignored as well.
    page->ShowBookInfo({"a", "b", "c", "d", "e"});
    EXPECT_EQ(LabelText(*page, "infoLabel2"), "10%");

    // Back to mode 1: four texts fill the labels, the page label hides.
    screen.send(app::StrategyMessage, int32_t{1});
    page->ShowBookInfo({"Preface", "0%", "1", "2"});
    EXPECT_EQ(LabelText(*page, "infoLabel1"), "Preface");
    EXPECT_EQ(LabelText(*page, "infoLabel3"), std::string("1") + app::InfoSeparator + "2");
    EXPECT_TRUE(LabelHidden(*page, "infoLabel3"));
}

TEST(HomePage, TheModeButtonByBookKindModeAndPlatform) {
    const std::string reflow1(app::ReflowModeImages.firstPlatform), reflow2(app::ReflowModeImages.secondPlatform);
    const std::string fixed1(app::FixedModeImages.firstPlatform), fixed2(app::FixedModeImages.secondPlatform);
    const std::string first(app::FirstPlatformName()), second(app::SecondPlatformName);
    const struct {
        std::string platform, book;
        int32_t mode;
        bool switchable;
        std::optional<std::string> file;  // none: a source without a file
        bool enabled;                     // the button's flag afterwards (it starts true)
    } cases[] = {
        // DRUX follows the switchable flag; its pair follows the mode.
        {first, "/b/a.drux", 1, true, reflow1, true},
        {first, "/b/a.drux", 1, false, reflow1, false},
        {first, "/b/a.drux", 0, true, fixed1, true},
        {first, "/b/a.drux", 2, false, fixed1, false},
        {first, "/b/A.DRUX", 1, true, reflow1, true},
        {second, "/b/a.drux", 1, true, reflow2, true},
        {second, "/b/a.drux", 0, true, fixed2, true},
        // Plain text and EPUB: disabled, reflow pair, whatever the mode.
        {first, "/b/a.txt", 1, true, reflow1, false},
        {first, "/b/a.txt", 0, true, reflow1, false},
        {first, "/b/a.EPUB", 0, true, reflow1, false},
        {second, "/b/a.epub", 1, true, reflow2, false},
        // PDF: disabled, fixed pair, whatever the mode.
        {first, "/b/a.pdf", 1, true, fixed1, false},
        {first, "/b/a.Pdf", 0, true, fixed1, false},
        {second, "/b/a.pdf", 1, true, fixed2, false},
        // Another kind: an empty source, the flag untouched.
        {first, "/b/a.doc", 1, false, std::nullopt, true},
        {first, "/b/noextension", 0, false, std::nullopt, true},
        // Another platform: a source without a file, the flag still set.
        {"other", "/b/a.drux", 1, false, std::nullopt, false},
        {"other", "/b/a.pdf", 1, true, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform + " " + c.book + " mode " + std::to_string(c.mode) +
                     (c.switchable ? " switchable" : ""));
        plat::test::Harness h(ProfileWithPlatform(plat::DeviceProfile::phone667(), c.platform));
        auto page = std::make_shared<HomePage>();
        FakeScreen screen;
        auto mode = page->FindByName<plat::tk::ImageButton>("modeButton");

        // Nothing before a book was opened.
        screen.send(app::StrategySwitchableMessage, c.switchable);
        EXPECT_FALSE(mode->Source());
        EXPECT_TRUE(mode->isEnabled());

        EXPECT_EQ(page->OpenBook(c.book, ""), app::ReadingView::kNoOpenHandler);
        EXPECT_EQ(page->openedPath(), c.book);
        screen.send(app::StrategyMessage, c.mode);
        screen.send(app::StrategySwitchableMessage, c.switchable);
        ASSERT_TRUE(mode->Source());
        EXPECT_EQ(mode->Source()->File(), c.file);
        EXPECT_EQ(mode->isEnabled(), c.enabled);
    }
}

TEST(HomePage, TheBookmarkPictureChangesOnTheFirstPlatformOnly) {
    for (const std::string& platform : {std::string(app::FirstPlatformName()), std::string(app::SecondPlatformName),
                                       std::string("other")}) {
        SCOPED_TRACE(platform);
        plat::test::Harness h(ProfileWithPlatform(plat::DeviceProfile::tablet(), platform));
        auto page = std::make_shared<HomePage>();
        FakeScreen screen;
        // The button starts with the picture of a page without a bookmark.
        auto toggle = page->FindByName<plat::tk::ImageButton>("toggleButton");
        auto first = toggle->Source();
        EXPECT_EQ(ButtonFile(*page, "toggleButton"), std::string(app::ToggleOffImage));
        screen.send(app::BookmarkStateMessage, true);
        if (platform == app::FirstPlatformName()) {
            EXPECT_EQ(ButtonFile(*page, "toggleButton"), std::string(app::ToggleOnImage));
            screen.send(app::BookmarkStateMessage, false);
            EXPECT_EQ(ButtonFile(*page, "toggleButton"), std::string(app::ToggleOffImage));
            EXPECT_NE(toggle->Source(), first);
        } else {
            EXPECT_EQ(toggle->Source(), first);
        }
    }
}

TEST(HomePage, ItsButtonsShowTheApplicationBundlesPictures) {
    for (const std::string& platform : {std::string(app::FirstPlatformName()), std::string(app::SecondPlatformName)}) {
        SCOPED_TRACE(platform);
        plat::test::Harness h(ProfileWithPlatform(plat::DeviceProfile::tablet(), platform));
        plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
        auto page = std::make_shared<HomePage>();
        auto picture = [&](const char* name) {
            return page->FindByName<plat::tk::ImageButton>(name)->imageForState(plat::kControlStateNormal);
        };
        for (const char* name : {"backButton", "searchButton", "toggleButton", "contentsButton", "nightButton"}) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(picture(name));
            EXPECT_EQ(picture(name)->pixelWidth(), 44);
        }
        EXPECT_FALSE(picture("modeButton"));
        // Each book kind's pair of mode pictures is in the bundle.
        for (const char* book : {"/b/a.drux", "/b/a.pdf"}) {
            SCOPED_TRACE(book);
            page->OpenBook(book, "");
            page->UpdateModeButton(true);
            EXPECT_TRUE(picture("modeButton"));
        }
        page->UpdateToggleImage(true);
        EXPECT_TRUE(picture("toggleButton"));
    }
}

// What the page sends, as "<message> <argument>".
struct SentLog {
    std::vector<std::string> lines;
    const HomePage* sender = nullptr;
    void listen() {
        for (const char* name : {app::NightModeMessage, app::ContentsMessage, app::ToggleBookmarkMessage,
                                 app::SwitchStrategyMessage, app::HomeClosedMessage}) {
            MessageCentre::Subscribe<HomePage>(this, name, [this, name](HomePage& from) {
                EXPECT_EQ(&from, sender);
                lines.push_back(name);
            });
        }
        MessageCentre::Subscribe<HomePage, std::string>(this, app::SearchMessage,
                                                        [this](HomePage& from, const std::string& text) {
                                                            EXPECT_EQ(&from, sender);
                                                            lines.push_back(std::string(app::SearchMessage) + " [" +
                                                                            text + "]");
                                                        });
        MessageCentre::Subscribe<HomePage, double>(this, app::GotoPercentMessage,
                                                   [this](HomePage& from, const double& percent) {
                                                       EXPECT_EQ(&from, sender);
                                                       lines.push_back(std::string(app::GotoPercentMessage) + " " +
                                                                       plat::str::shortest(percent));
                                                   });
    }
};

TEST(HomePage, ItsControlsSendTheirMessagesWithThePageAsSender) {
    plat::test::Harness h;
    auto page = std::make_shared<HomePage>();
    SentLog log;
    log.sender = page.get();
    log.listen();
    FakeScreen screen;
    screen.send(app::ReadingProgressMessage, 0.25);
    EXPECT_FLOAT_EQ(page->FindByName<plat::Slider>("positionSlider")->value(), 0.25f);
    // The slider gives the value it was given back, as it does the reader's:
    // the reading screen knows that first percent for its own report's.
    EXPECT_EQ(log.lines, std::vector<std::string>{std::string(app::GotoPercentMessage) + " 0.25"});

    const struct {
        const char* control;
        unsigned event;
        std::string sent;
    } cases[] = {
        {"searchButton", plat::kControlEventTouchUpInside, std::string(app::SearchMessage) + " []"},
        {"nightButton", plat::kControlEventTouchUpInside, app::NightModeMessage},
        {"contentsButton", plat::kControlEventTouchUpInside, app::ContentsMessage},
        {"toggleButton", plat::kControlEventTouchUpInside, app::ToggleBookmarkMessage},
        {"modeButton", plat::kControlEventTouchUpInside, app::SwitchStrategyMessage},
        {"positionSlider", plat::kControlEventTouchUpInside, std::string(app::GotoPercentMessage) + " 0.25"},
        {"positionSlider", plat::kControlEventTouchUpOutside, std::string(app::GotoPercentMessage) + " 0.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        log.lines.clear();
        page->FindByName<plat::Control>(c.control)->sendActionsForControlEvents(c.event);
        EXPECT_EQ(log.lines, std::vector<std::string>{c.sent});
    }
    // Moving the slider sends nothing until the reader lets go.
    log.lines.clear();
    page->FindByName<plat::Control>("positionSlider")->sendActionsForControlEvents(plat::kControlEventValueChanged);
    EXPECT_TRUE(log.lines.empty());
}

TEST(HomePage, AfterItsCloseNoneOfTheSevenMessagesReachesThePage) {
    plat::test::Harness h;
    const size_t before = MessageCentre::subscriptionCount();
    auto root = std::make_shared<plat::tk::Page>();
    auto navigation = plat::tk::Navigation::create(root);
    auto page = std::make_shared<HomePage>();
    EXPECT_EQ(MessageCentre::subscriptionCount(), before + 7);
    auto push = navigation->PushAsync(page, false);
    ASSERT_TRUE(push.isReady());
    page->OpenBook("/books/a.drux", "");

    FakeScreen screen;
    SentLog log;
    log.sender = page.get();
    log.listen();
    auto sendAll = [&](bool flag, const std::string& title, int32_t mode, double progress,
                       const std::vector<std::string>& info) {
        screen.send(app::BarsVisibleMessage, flag);
        screen.send(app::BookTitleMessage, title);
        screen.send(app::StrategyMessage, mode);
        screen.send(app::StrategySwitchableMessage, flag);
        screen.send(app::ReadingProgressMessage, progress);
        screen.send(app::BookmarkStateMessage, flag);
        screen.send(app::ReadingPositionMessage, info);
    };
    auto state = [&] {
        return std::to_string(page->FindByName<plat::View>("bar1")->isHidden()) + "|" +
               LabelText(*page, "titleLabel") + "|" + std::to_string(page->mode()) + "|" +
               std::to_string(page->FindByName<plat::Control>("modeButton")->isEnabled()) + "|" +
               plat::str::shortest(page->FindByName<plat::Slider>("positionSlider")->value()) + "|" +
               ButtonFile(*page, "toggleButton").value_or("-") + "|" + LabelText(*page, "infoLabel1");
    };
    // Before the close, each of the seven arrives.
    sendAll(false, "Before", 2, 0.5, {"Chapter 2", "50%", "5", "10"});
    const std::string open = "1|Before|2|0|0.5|" + std::string(app::ToggleOffImage) + "|Chapter 2";
    EXPECT_EQ(state(), open);
    log.lines.clear();

    auto close = page->OnClose(nullptr);
    // The message is sent at once; the pop ends with its animation.
    EXPECT_EQ(log.lines, std::vector<std::string>{app::HomeClosedMessage});
    EXPECT_EQ(navigation->NavigationStack().size(), 1u);
    EXPECT_FALSE(close.isReady());
    h.advance(plat::Seconds(plat::tk::Navigation::kTransition + 0.01));
    ASSERT_TRUE(close.isReady());
    close.result();
    EXPECT_EQ(MessageCentre::subscriptionCount(), before + 7);  // only the log's own

    sendAll(true, "After", 1, 0.75, {"Chapter 3", "75%", "7", "10"});
    EXPECT_EQ(state(), open);
    EXPECT_EQ(log.lines, std::vector<std::string>{app::HomeClosedMessage});
}

TEST(HomePage, AClosedOrDroppedPageLeavesNoHandlerBehind) {
    plat::test::Harness h;
    const size_t before = MessageCentre::subscriptionCount();
    FakeScreen screen;
    {
        auto page = std::make_shared<HomePage>();
        EXPECT_EQ(MessageCentre::subscriptionCount(), before + 7);
    }
    // Dropped without its close: a message must not reach freed memory.
    EXPECT_EQ(MessageCentre::subscriptionCount(), before);
    screen.send(app::BookTitleMessage, std::string("nobody"));

    // A close of a page that is not on top sends its message but pops
    // nothing: the page above stays.
    auto root = std::make_shared<plat::tk::Page>();
    auto navigation = plat::tk::Navigation::create(root);
    auto lower = std::make_shared<HomePage>();
    auto upper = std::make_shared<HomePage>();
    auto pushLower = navigation->PushAsync(lower, false);
    auto pushUpper = navigation->PushAsync(upper, false);
    auto close = lower->OnClose(nullptr);
    ASSERT_TRUE(close.isReady());
    EXPECT_EQ(navigation->NavigationStack().back(), upper);
    EXPECT_EQ(navigation->NavigationStack().size(), 3u);
    EXPECT_EQ(MessageCentre::subscriptionCount(), before + 7);

    // A second close of the same page neither fails nor pops.
    auto again = lower->OnClose(nullptr);
    ASSERT_TRUE(again.isReady());
    again.result();
    EXPECT_EQ(navigation->NavigationStack().size(), 3u);
}

}  // namespace homepage_test
