// The search screen's resource bundle, the settings-style row backgrounds and
// cell, and the interface factory, over the bundle the build assembles.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Device.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Text.h"
#include "search/PublicSettingsCell.h"
#include "search/SearchResources.h"
#include "search/SettingUtilities.h"
#include "search/UACellBackgroundView.h"
#include "testkit/Harness.h"
#include "testkit/Probe.h"
#include "ui/View.h"

namespace settingscells_test {
namespace {

using app::search::LocalizedSearchString;
using app::search::MainBundleImage;
using app::search::PublicSettingsCell;
using app::search::SearchResourceImage;
using app::search::SettingUtilities;
using app::search::UACellBackgroundView;

// The first test compares each strings table's entry count with this array's size, so a key added
// to or dropped from the bundle has to change here and in both languages at once.
const char* const kSearchKeys[] = {
    "STRING_BOOKMANAGER_SEARCH_PLACEHOLDER", "STRING_SEARCH_PLACEHOLDER", "STRING_NO_CATALOG",
    "STRING_PAGE_PRE", "STRING_PAGE_END", "STRING_SEARCHING", "STRING_SEARCH_COUNT",
    "STRING_SEARCH_COUNT_END", "STRING_SEARCH_FOR_MORE", "STRING_SEARCH_FINISH", "STRING_BACK", "STRING_DONE"};

// Ties the test harness to the resources the build assembled. The harness member is built first
// and the constructor body then adjusts the environment it set up, so resources and languages hold
// for as long as the object lives.
struct BundleHarness {
    explicit BundleHarness(plat::DeviceProfile profile = plat::DeviceProfile::tablet(),
                           std::vector<std::string> languages = {"en"})
        : h(Options(std::move(profile))) {
        // This has to follow the harness's construction, since it is the harness that prepares the
        // environment being changed here.
        plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
        // The harness pins English; a test may ask for other languages.
        plat::Env::current().profile.languages = std::move(languages);
    }
    // Static because it runs in the initializer list, before any member exists; the profile has to
    // be in the options when the harness is built.
    static plat::test::HarnessOptions Options(plat::DeviceProfile profile) {
        plat::test::HarnessOptions options;
        options.profile = std::move(profile);
        return options;
    }
    plat::test::Harness h;
};

// Every key has a text of its own in both languages, read from the tables
// as shipped; and each table holds no key the screens do not use.
TEST(SearchResourcesTest, EveryKeyHasItsTextInEnglishAndSimplifiedChinese) {
    // This part reads the shipped files straight from disk, without a harness, so it checks the
    // tables themselves and not the lookup that the second half exercises.
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        auto text = plat::fs::readFile(std::string(LECTRA_BUILD_RESOURCES) + "/SearchResources.bundle/" + language +
                                       ".lproj/Localizable.strings");
        // The text is dereferenced next, so an unreadable table ends the test here.
        ASSERT_TRUE(text);
        auto entries = plat::ParseStringsTable(*text);
        // Equal counts together with every key being found mean the table holds exactly these
        // keys: twelve distinct keys among twelve entries leave no room for a stranger or a
        // duplicate.
        EXPECT_EQ(entries.size(), std::size(kSearchKeys));
        for (const char* key : kSearchKeys) {
            bool found = false;
            for (const auto& [k, v] : entries) found = found || k == key;
            EXPECT_TRUE(found) << key;
        }
    }
    // Kept outside the two blocks below so that the texts outlive the harness that produced them
    // and can be compared afterwards.
    std::vector<plat::Str> english, chinese;
    {
        // Each language gets its own block, so the English harness is gone before the Chinese one
        // sets up its environment.
        BundleHarness bundle(plat::DeviceProfile::tablet(), {"en"});
        for (const char* key : kSearchKeys) english.push_back(LocalizedSearchString(key));
        EXPECT_EQ(plat::str::toUtf8(LocalizedSearchString("STRING_DONE")), "Done");
        // An unknown key comes back as itself. The closing loop relies on this: a text equal to
        // its key would mean that the lookup found nothing.
        EXPECT_EQ(plat::str::toUtf8(LocalizedSearchString("STRING_NOT_A_KEY")), "STRING_NOT_A_KEY");
    }
    {
        // Simplified Chinese is preferred and English comes second, so an English text returned
        // here would show up in the comparison of the two lists.
        BundleHarness bundle(plat::DeviceProfile::tablet(), {"zh-Hans", "en"});
        for (const char* key : kSearchKeys) chinese.push_back(LocalizedSearchString(key));
        EXPECT_EQ(plat::str::toUtf8(LocalizedSearchString("STRING_DONE")), "完成");
    }
    // Both lists were filled in the order of kSearchKeys, so one index names the same key in all
    // three.
    for (size_t i = 0; i < std::size(kSearchKeys); ++i) {
        EXPECT_NE(plat::str::toUtf8(english[i]), kSearchKeys[i]);
        EXPECT_NE(plat::str::toUtf8(chinese[i]), kSearchKeys[i]);
        EXPECT_NE(english[i], chinese[i]) << kSearchKeys[i];
    }
}

// The accessory and check mark sizes listed here are the same 9 x 13 and 13 x 13 that the cell
// test expects as accessory frames, so a redrawn picture of another size affects both tests.
TEST(SearchResourcesTest, ThePicturesAreDrawnWithTheSizesTheScreensLayOut) {
    BundleHarness bundle;
    struct Picture {
        const char* name;
        // Chooses the loader: main bundle names are given with their .png extension, search bundle
        // names without one.
        bool mainBundle;
        double width, height;
    };
    const Picture pictures[] = {
        {"BookView_NaviagtionView", false, 32, 44},      {"BookView_AccessoryView", false, 9, 13},
        {"BookView_CheckMark", false, 13, 13},            {"BookView_TableViewBackground", false, 32, 32},
        {"BookView_SettingTop", false, 32, 45},           {"BookView_SettingMiddle", false, 32, 32},
        {"BookView_SettingsBottom", false, 32, 45},       {"BookView_ColorWheelBackground", false, 32, 32},
        {"BookView_NavigationButton", false, 53, 31},     {"CloseBtn.png", true, 50, 30},
        {"BigNavigationBar.png", true, 320, 46},          {"BookshelfTableViewBackground.png", true, 32, 32},
    };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        auto image = picture.mainBundle ? MainBundleImage(picture.name) : SearchResourceImage(picture.name);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size().width, picture.width);
        EXPECT_EQ(image->size().height, picture.height);
    }
    EXPECT_FALSE(SearchResourceImage("BookView_NoSuchPicture"));
    // A name that climbs out of the search bundle with ".." yields no image, although the main
    // bundle loader finds CloseBtn.png above.
    EXPECT_FALSE(SearchResourceImage("../Lectra.bundle/Images/CloseBtn"));
}

// Uses the bare harness and points the resources at its output folder, where neither bundle
// exists. Lookups must then degrade quietly: texts to their keys, pictures to null, views to their
// usual frames.
TEST(SearchResourcesTest, AMissingBundleShowsKeysAndLeavesImageViewsEmptyInTheirFrames) {
    plat::test::Harness h;
    plat::Env::current().resources = h.outputFolder();
    EXPECT_EQ(plat::str::toUtf8(LocalizedSearchString("STRING_BACK")), "STRING_BACK");
    EXPECT_FALSE(SearchResourceImage("BookView_CheckMark"));
    EXPECT_FALSE(MainBundleImage("CloseBtn.png"));
    auto back = SettingUtilities::sharedInstance().getBackgroundImageView();
    // The count is asserted first because the next line indexes the second subview directly.
    ASSERT_EQ(back->subviews().size(), 2u);
    auto* list = dynamic_cast<plat::ImageView*>(back->subviews()[1].get());
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->image());
    // The same frame as in the tablet test below, where the picture is present, so the layout does
    // not depend on a loaded image.
    EXPECT_EQ(list->frame(), (plat::Rect{0, 45, 290, 345}));
    PublicSettingsCell cell(plat::TableViewCellStyle::Subtitle, "row");
    // Type 3 is the check mark. Its picture is missing here, so the 13 x 13 frame expected below
    // cannot have been taken from the image.
    cell.setAccssoryView(3);
    ASSERT_TRUE(cell.accessoryView());
    EXPECT_EQ(cell.accessoryView()->frame(), (plat::Rect{0, 0, 13, 13}));
}

// Row backgrounds, 100 x 44 points drawn at two pixels a point, so the
// inner half of the one-point border is one whole pixel.
std::shared_ptr<const plat::Image> DrawRow(int32_t position, bool selected) {
    // Draws one row background off screen and returns the bitmap. The tests sample it in pixels,
    // not points: 100 x 44 points at scale 2 give columns 0 to 199 and rows 0 to 87.
    auto view = std::make_shared<UACellBackgroundView>(plat::Rect{0, 0, 100, 44});
    view->setIsSelectBackgroundView(selected);
    view->setPosition(position);
    return plat::Compositor::snapshot(*view, 2);
}

// These colours carry alpha in the top byte, then red, green and blue. All zero is a pixel nothing
// was drawn on, which is how the tests recognise a cut corner or an empty row.
constexpr uint32_t kClear = 0x00000000;
// Opaque 249, 245, 240.
constexpr uint32_t kFill = 0xFFF9F5F0;
// Opaque 176, 148, 125.
constexpr uint32_t kBorder = 0xFFB0947D;
// 236, 227, 215 at alpha 0.6, premultiplied.
constexpr uint32_t kSelectedFill = 0x998D8881;

// Samples single pixels at the centre, at each edge and just inside it, so both the place and the
// thickness of the border are checked, not only its colour.
TEST(SettingsRowBackgroundTest, EachPositionRoundsItsCornersAndBordersOnlyItsInnerHalf) {
    plat::test::Harness h;
    struct Case {
        int32_t position;
        bool topRounded, bottomRounded, topBorder;
    };
    // Position 0 is a row alone in its group, rounded at both ends; 1 is the first of several, 2
    // the last and 3 one in between. Only 0 and 1 draw a top border.
    const Case cases[] = {{0, true, true, true}, {1, true, false, true}, {2, false, true, false}, {3, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        auto image = DrawRow(c.position, false);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->pixelWidth(), 200);
        ASSERT_EQ(image->pixelHeight(), 88);
        // The corners leave pixels transparent, so the view must not claim to be opaque.
        EXPECT_FALSE(UACellBackgroundView().isOpaque());
        plat::test::ExpectColor(*image, 100, 44, kFill, 2);
        // Left, right and bottom borders, one pixel inside the bounds only.
        plat::test::ExpectColor(*image, 0, 44, kBorder, 2);
        // Column 0 is border and column 1 already fill: the one-point line spans two pixels at
        // this scale and its outer one falls outside the bounds. The bottom pair, rows 87 and 86,
        // follows the same pattern.
        plat::test::ExpectColor(*image, 1, 44, kFill, 2);
        plat::test::ExpectColor(*image, 199, 44, kBorder, 2);
        plat::test::ExpectColor(*image, 100, 87, kBorder, 2);
        plat::test::ExpectColor(*image, 100, 86, kFill, 2);
        // The top edge: a border for a group's first row, none for the rows
        // below, which start one point higher and show the fill at once.
        plat::test::ExpectColor(*image, 100, 0, c.topBorder ? kBorder : kFill, 2);
        plat::test::ExpectColor(*image, 100, 1, kFill, 2);
        // Rounded corners leave their outer pixels transparent.
        for (int x : {0, 199}) {
            // Comparing two booleans checks both directions: a rounded corner must be clear, and a
            // square one must have been painted.
            EXPECT_EQ(image->pixel(x, 0) == kClear, c.topRounded) << x;
            EXPECT_EQ(image->pixel(x, 87) == kClear, c.bottomRounded) << x;
        }
    }
}

// Samples the left, right and bottom edge pixels that carry the border in the normal variant;
// finding the plain fill there shows that no border was drawn, at any of the four positions.
TEST(SettingsRowBackgroundTest, TheSelectedVariantFillsAtAlphaSixTenthsWithoutBorder) {
    plat::test::Harness h;
    for (int32_t position : {0, 1, 2, 3}) {
        SCOPED_TRACE(position);
        auto image = DrawRow(position, true);
        ASSERT_TRUE(image);
        // Only the first element spells out std::pair; the list takes its element type from it,
        // and the remaining braces convert to that type.
        for (auto [x, y] : {std::pair{100, 44}, {0, 44}, {199, 44}, {100, 87}, {100, 2}})
            plat::test::ExpectColor(*image, x, y, kSelectedFill, 2);
    }
}

TEST(SettingsRowBackgroundTest, PositionsOutsideTheGroupDrawNothing) {
    plat::test::Harness h;
    // Takes values on both sides of the valid range 0 to 3, including its direct neighbours -1 and
    // 4.
    for (int32_t position : {-1, 4, 7, -2}) {
        for (bool selected : {false, true}) {
            SCOPED_TRACE(testing::Message() << position << (selected ? " selected" : " normal"));
            auto image = DrawRow(position, selected);
            ASSERT_TRUE(image);
            // The snapshot itself still succeeds; a null ink box means that no pixel differs from
            // clear.
            EXPECT_TRUE(plat::test::InkBox(*image, kClear, 0).isNull());
        }
    }
}

TEST(PublicSettingsCellTest, TheCellHasBothBackgroundsBrownTextsAndOnlyCustomAccessories) {
    BundleHarness bundle;
    PublicSettingsCell cell(plat::TableViewCellStyle::Subtitle, "row");
    ASSERT_TRUE(cell.backgroundCellView());
    ASSERT_TRUE(cell.selectedBackgroundCellView());
    // Nothing has called setPosition yet, so a fresh cell starts as a single row, rounded at both
    // ends.
    EXPECT_EQ(cell.backgroundCellView()->position(), 0);
    EXPECT_FALSE(cell.backgroundCellView()->isSelectBackgroundView());
    EXPECT_EQ(cell.backgroundCellView()->superview(), &cell);
    EXPECT_EQ(cell.textLabel()->textColor(), PublicSettingsCell::brownTextColor());
    // The highlighted colour equals the normal one, so the title does not change colour when the
    // row is selected.
    EXPECT_EQ(cell.textLabel()->highlightedTextColor(), PublicSettingsCell::brownTextColor());
    EXPECT_EQ(cell.textLabel()->font().pointSize, 15);
    EXPECT_TRUE(cell.textLabel()->font().bold);
    ASSERT_TRUE(cell.detailTextLabel());
    EXPECT_EQ(cell.detailTextLabel()->textColor(),
              plat::Color::rgba(174 / 255.0, 133 / 255.0, 108 / 255.0, 1));
    EXPECT_EQ(cell.detailTextLabel()->font().pointSize, 14);
    EXPECT_TRUE(cell.detailTextLabel()->font().bold);

    struct Case {
        int64_t type;
        bool picture;
        plat::Rect frame;
    };
    // One cell goes through all the types in turn, so leftovers would show: type 2 after 1 must
    // drop the picture and its frame, and the final 1 must bring both back after the empty type 4.
    const Case cases[] = {{0, false, {}}, {1, true, {0, 0, 9, 13}}, {2, false, {}}, {3, true, {0, 0, 13, 13}},
                          {4, false, {}}, {1, true, {0, 0, 9, 13}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        cell.setAccssoryView(c.type);
        auto* accessory = dynamic_cast<plat::ImageView*>(cell.accessoryView().get());
        // Types without a picture still get an image view, with an empty frame, and not a null
        // accessory.
        ASSERT_TRUE(accessory);
        EXPECT_EQ(accessory->image() != nullptr, c.picture);
        EXPECT_EQ(accessory->frame(), c.frame);
        // The built-in accessory stays off for every type, so it cannot appear beside the custom
        // view.
        EXPECT_EQ(cell.accessoryType(), plat::TableViewCellAccessoryType::None);
    }
}

// Returns null when the index is past the end. The pointer is borrowed from the parent's subview
// list, so callers keep the parent's shared_ptr alive while they use it.
plat::View* Child(const std::shared_ptr<plat::View>& view, size_t index) {
    return index < view->subviews().size() ? view->subviews()[index].get() : nullptr;
}

// Builds one harness per device, each in its own block, so every expected frame belongs to a
// single profile. The numbers follow from the screen's width and height, as traced below.
TEST(SettingUtilitiesTest, PhoneFramesFollowTheScreensPortraitMeasures) {
    {
        BundleHarness bundle(plat::DeviceProfile::phone667());
        auto& factory = SettingUtilities::sharedInstance();
        // The right edge keeps 10 points of margin: 375 - 53 - 10 = 312. The tablet test gets 257
        // by the same sum from a width of 320.
        EXPECT_EQ(factory.getSettingDoneButton()->frame(), (plat::Rect{312, 28, 53, 31}));
        EXPECT_EQ(factory.getSettingDoneButton()->autoresizingMask(), 5u);
        EXPECT_EQ(factory.getSettingButton()->frame(), (plat::Rect{10, 28, 53, 31}));
        // The title keeps 80 points free on each side: 375 - 2 x 80 = 215.
        EXPECT_EQ(factory.getSettingTitleLabel()->frame(), (plat::Rect{80, 20, 215, 45}));
        EXPECT_EQ(factory.getSettingTitleLabel()->autoresizingMask(), 37u);
        auto wheel = factory.getColorWheelBackgroundImageViewForiPhone(500);
        // The list takes what the 65-point strip leaves of the height passed in: 500 - 65 = 435.
        EXPECT_EQ(Child(wheel, 0)->frame(), (plat::Rect{0, 65, 375, 435}));
        // Unlike the colour wheel, this background stays 320 wide on the same device, and its list
        // ends at 65 + 415 = 480.
        EXPECT_EQ(factory.getGeneralSettingBackgroundImageView()->subviews()[1]->frame(),
                  (plat::Rect{0, 65, 320, 415}));
    }
    {
        BundleHarness bundle(plat::DeviceProfile::phone812());
        auto& factory = SettingUtilities::sharedInstance();
        auto wheel = factory.getColorWheelBackgroundImageViewForiPhone(600);
        // On this profile the wheel is 320 wide, not the 375 of phone667; the height still follows
        // the argument, 600 - 65 = 535.
        EXPECT_EQ(Child(wheel, 0)->frame(), (plat::Rect{0, 65, 320, 535}));
        EXPECT_EQ(Child(wheel, 1)->frame(), (plat::Rect{0, 0, 320, 65}));
        auto general = factory.getGeneralSettingBackgroundImageView();
        EXPECT_EQ(Child(general, 0)->frame(), (plat::Rect{0, 20, 320, 46}));
        EXPECT_EQ(Child(general, 1)->frame(), (plat::Rect{0, 65, 320, 415}));
    }
    {
        BundleHarness bundle(plat::DeviceProfile::phone736());
        auto wheel = SettingUtilities::sharedInstance().getColorWheelBackgroundImageViewForiPhone(600);
        EXPECT_EQ(Child(wheel, 0)->frame().size.width, 414);
    }
    {
        BundleHarness bundle(plat::DeviceProfile::phone568());
        auto general = SettingUtilities::sharedInstance().getGeneralSettingBackgroundImageView();
        // Here the list runs to the bottom of the taller screen, 568 - 65 = 503, where the two
        // profiles checked above stop at 415.
        EXPECT_EQ(Child(general, 1)->frame(), (plat::Rect{0, 65, 320, 503}));
    }
}

// The smallest useful height: the list starts at 45, so 45 - 45 leaves it a height of exactly zero
// and not a negative one, while the strip keeps its full 65 points.
TEST(SettingUtilitiesTest, APhoneSettingsBackgroundOfHeight45HasAnEmptyListUnderItsStrip) {
    BundleHarness bundle(plat::DeviceProfile::phone667());
    auto background = SettingUtilities::sharedInstance().getBackgroundImageViewForiPhone(45);
    EXPECT_EQ(background->autoresizingMask(), 18u);
    ASSERT_EQ(background->subviews().size(), 2u);
    auto* list = dynamic_cast<plat::ImageView*>(Child(background, 0));
    auto* strip = dynamic_cast<plat::ImageView*>(Child(background, 1));
    ASSERT_TRUE(list && strip);
    EXPECT_EQ(list->frame(), (plat::Rect{0, 45, 375, 0}));
    EXPECT_EQ(strip->frame(), (plat::Rect{0, 0, 375, 65}));
    EXPECT_EQ(strip->tag(), SettingUtilities::kTitleStripTag);
    // Together with the line above this pins the tag's value at 200 and shows that the strip can
    // be found from its parent by that number.
    EXPECT_EQ(background->viewWithTag(200), strip);
    ASSERT_TRUE(strip->image());
    // The caps keep ten points at the left and top unstretched when the small picture is widened
    // to the screen.
    EXPECT_EQ(strip->image()->leftCapWidth(), 10);
    EXPECT_EQ(strip->image()->topCapHeight(), 10);
}

TEST(SettingUtilitiesTest, TabletFramesButtonsAndTheSharedLockFlag) {
    BundleHarness bundle;
    auto& factory = SettingUtilities::sharedInstance();
    EXPECT_EQ(&factory, &SettingUtilities::sharedInstance());
    EXPECT_FALSE(factory.isSettingViewLocked());
    factory.setSettingViewStatus(true);
    EXPECT_TRUE(SettingUtilities::sharedInstance().isSettingViewLocked());
    // The instance is shared, so the flag is put back before anything else uses it.
    factory.setSettingViewStatus(false);

    auto done = factory.getSettingDoneButton();
    EXPECT_EQ(done->frame(), (plat::Rect{257, 8, 53, 31}));
    EXPECT_EQ(plat::str::toUtf8(done->titleForState(plat::kControlStateNormal)), "Done");
    EXPECT_TRUE(done->backgroundImageForState(plat::kControlStateNormal));
    EXPECT_EQ(done->titleFont().pointSize, 12);
    EXPECT_EQ(factory.getSettingButton()->frame(), (plat::Rect{10, 8, 53, 31}));
    EXPECT_EQ(factory.getSettingButton()->autoresizingMask(), 0u);
    auto titled = factory.getButtonWithTitle(u"Fonts");
    // A titled button comes without a frame; whoever asks for it has to place it.
    EXPECT_EQ(titled->frame(), plat::Rect());
    EXPECT_EQ(titled->titleForState(plat::kControlStateNormal), u"Fonts");
    auto back = factory.getBackButton();
    EXPECT_EQ(back->frame(), (plat::Rect{10, 8, 50, 30}));
    EXPECT_EQ(plat::str::toUtf8(back->titleForState(plat::kControlStateNormal)), "Back");
    ASSERT_TRUE(back->backgroundImageForState(plat::kControlStateNormal));
    EXPECT_EQ(back->backgroundImageForState(plat::kControlStateNormal)->leftCapWidth(), 6);

    // Holds each view by shared_ptr so that its pieces stay valid while the loop below inspects
    // them.
    struct Frames {
        std::shared_ptr<plat::View> view;
        std::vector<plat::Rect> pieces;
    };
    // The pieces stack without gaps. For the catalogue of 300 x 400, the middle is 400 - 45 - 45 =
    // 310 high and the bottom strip starts at 45 + 310 = 355. The general background differs: its
    // bar covers 20 to 66 and its list starts at 44, so the two overlap.
    const Frames backgrounds[] = {
        {factory.getBackgroundImageView(), {{0, 0, 290, 45}, {0, 45, 290, 345}}},
        {factory.getColorWheelBackgroundImageView(), {{0, 0, 434, 45}, {0, 45, 434, 475}}},
        {factory.getCatalogBackgroundImageView(), {{0, 0, 290, 45}, {0, 45, 290, 299}, {0, 344, 290, 45}}},
        {factory.getCatalogBackgroundImageViewForiPhone(plat::Size{300, 400}),
         {{0, 0, 300, 45}, {0, 45, 300, 310}, {0, 355, 300, 45}}},
        {factory.getGeneralSettingBackgroundImageView(), {{0, 20, 320, 46}, {0, 44, 320, 343}}},
    };
    for (size_t i = 0; i < std::size(backgrounds); ++i) {
        SCOPED_TRACE(i);
        const auto& b = backgrounds[i];
        // Catches an extra piece as well as a missing one, before the loop indexes by the expected
        // list.
        ASSERT_EQ(b.view->subviews().size(), b.pieces.size());
        for (size_t j = 0; j < b.pieces.size(); ++j) {
            auto* piece = dynamic_cast<plat::ImageView*>(Child(b.view, j));
            ASSERT_TRUE(piece);
            EXPECT_EQ(piece->frame(), b.pieces[j]) << j;
            EXPECT_TRUE(piece->image()) << j;
        }
    }
}

}  // namespace
}  // namespace settingscells_test
