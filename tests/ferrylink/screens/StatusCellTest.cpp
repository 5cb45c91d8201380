// The status table's row: its two labels' frames, font and alignment on each
// device and language, and what a fresh cell shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StatusCell.h"
#include "core/Device.h"
#include "core/Env.h"
#include "testkit/Harness.h"
#include "ui/Draw.h"

namespace {

using ferrylink::StatusCell;

// The profile is taken by value, so the caller's copy stays as it was. The wanted language goes
// first, with English behind it. Landscape swaps the sides: a screen 320 wide and 568 high becomes
// 568 wide and 320 high.
plat::DeviceProfile StatusCellProfile(plat::DeviceProfile profile, std::string language, bool landscape = false) {
    profile.languages = {std::move(language), "en"};
    if (landscape) std::swap(profile.screen.width, profile.screen.height);
    return profile;
}

// The harness lives only inside this function, while the returned cell outlives it. Callers can
// therefore check what the cell fixed when it was made, but should not expect the case's device or
// languages to be in force any more.
std::shared_ptr<StatusCell> MakeStatusCell(const plat::DeviceProfile& profile) {
    plat::test::HarnessOptions options;
    options.profile = profile;
    plat::test::Harness h(options);
    // The harness pins English; the case's languages go in after it.
    plat::Env::current().profile.languages = profile.languages;
    return StatusCell::initWithStyleReuseIdentifier(plat::TableViewCellStyle::Default, "");
}

TEST(StatusCell, FramesFontAndAlignmentFollowTheDeviceAndTheFirstLanguage) {
    // The rows below are aggregate initialisers, so their values must follow the order of these
    // fields.
    struct Case {
        const char* what;
        plat::DeviceProfile profile;
        plat::Rect info, status;
        double fontSize;
        plat::TextAlignment statusAlignment;
    };
    const auto right = plat::TextAlignment::Right;
    // Taken from a fresh label, so "left" here means whatever alignment a label has when nobody
    // sets one.
    const auto left = plat::Label().textAlignment();
    // The status label starts where the information label ends: 10 + 220 = 230. On phones the pair
    // stops 30 short of the shorter side, as in 10 + 275 + 60 = 345 on a 375 screen, so landscape
    // changes nothing. Japanese moves 50 from the first label to the second there, and Chinese
    // keeps the English frames. On tablets the pair ends at 510 in each row, and Chinese shares
    // the Japanese frames instead.
    const Case cases[] = {
        {"phone 320, en", StatusCellProfile(plat::DeviceProfile::phone568(), "en"), {10, 0, 220, 22}, {230, 0, 60, 22}, 12, right},
        {"phone 320, ja-JP", StatusCellProfile(plat::DeviceProfile::phone568(), "ja-JP"), {10, 0, 170, 22}, {180, 0, 110, 22}, 12, right},
        {"phone 320 in landscape, en", StatusCellProfile(plat::DeviceProfile::phone568(), "en", true),
         {10, 0, 220, 22}, {230, 0, 60, 22}, 12, right},
        {"phone 320 in landscape, ja", StatusCellProfile(plat::DeviceProfile::phone568(), "ja", true),
         {10, 0, 170, 22}, {180, 0, 110, 22}, 12, right},
        {"phone 375, zh-Hans-CN", StatusCellProfile(plat::DeviceProfile::phone667(), "zh-Hans-CN"), {10, 0, 275, 22}, {285, 0, 60, 22}, 12, right},
        {"phone 414, ja", StatusCellProfile(plat::DeviceProfile::phone736(), "ja"), {10, 0, 264, 22}, {274, 0, 110, 22}, 12, right},
        {"phone 375 tall, zh-HK", StatusCellProfile(plat::DeviceProfile::phone812(), "zh-HK"), {10, 0, 275, 22}, {285, 0, 60, 22}, 12, right},
        // Only the first language counts: Japanese second is not Japanese.
        {"phone 320, en then ja", [] { auto p = plat::DeviceProfile::phone568(); p.languages = {"en", "ja"}; return p; }(),
         {10, 0, 220, 22}, {230, 0, 60, 22}, 12, right},
        {"tablet, en", StatusCellProfile(plat::DeviceProfile::tablet(), "en"), {10, 0, 380, 44}, {390, 0, 120, 44}, 17, left},
        {"tablet, en-GB", StatusCellProfile(plat::DeviceProfile::tablet(), "en-GB"), {10, 0, 380, 44}, {390, 0, 120, 44}, 17, left},
        {"tablet, ja-JP", StatusCellProfile(plat::DeviceProfile::tablet(), "ja-JP"), {10, 0, 400, 44}, {410, 0, 100, 44}, 17, left},
        {"tablet 1366, zh-Hans", StatusCellProfile(plat::DeviceProfile::tablet1366(), "zh-Hans"), {10, 0, 400, 44}, {410, 0, 100, 44}, 17, left},
        {"tablet in landscape, en", StatusCellProfile(plat::DeviceProfile::tablet(), "en", true), {10, 0, 380, 44}, {390, 0, 120, 44}, 17, left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto cell = MakeStatusCell(c.profile);
        // A null cell ends the whole test, not just this row, and the trace above names the row
        // that failed.
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->_infoText()->frame(), c.info);
        EXPECT_EQ(cell->_statusText()->frame(), c.status);
        for (const auto& label : {cell->_infoText(), cell->_statusText()}) {
            EXPECT_EQ(label->font().pointSize, c.fontSize);
            EXPECT_TRUE(label->font().bold);
        }
        EXPECT_EQ(cell->_statusText()->textAlignment(), c.statusAlignment);
        // The information label keeps the default alignment in every row, so the table has no
        // column for it.
        EXPECT_EQ(cell->_infoText()->textAlignment(), left);
    }
}

TEST(StatusCell, AFreshCellShowsTwoEmptyLabelsOnTheCellItself) {
    plat::test::HarnessOptions options;
    options.profile = StatusCellProfile(plat::DeviceProfile::tablet(), "en");
    // Kept alive for the whole test, unlike in MakeStatusCell, because the cell is also resized
    // and laid out here.
    plat::test::Harness h(options);
    auto cell = StatusCell::initWithStyleReuseIdentifier(plat::TableViewCellStyle::Default, "");
    EXPECT_EQ(cell->contentView()->backgroundColor(), plat::Color::clear());
    const std::vector<std::shared_ptr<plat::View>>& subviews = cell->subviews();
    // Guards the index below: the size is unsigned, so with a single subview size() - 2 would wrap
    // to a huge number instead of going negative.
    ASSERT_GE(subviews.size(), 2u);
    // Added after the content view, information first.
    EXPECT_EQ(subviews[subviews.size() - 2], cell->_infoText());
    EXPECT_EQ(subviews.back(), cell->_statusText());
    for (const auto& label : {cell->_infoText(), cell->_statusText()}) {
        EXPECT_TRUE(label->text().empty());
        EXPECT_EQ(label->textColor(), plat::Color::blackColor());
        EXPECT_EQ(label->backgroundColor(), plat::Color::clear());
        EXPECT_EQ(label->numberOfLines(), 1);
        EXPECT_EQ(label->lineBreakMode(), plat::LineBreakMode::TruncateTail);
        // No resizing flags, in line with the fixed frames checked after the resize below.
        EXPECT_EQ(label->autoresizingMask(), 0u);
    }

    // The frames stay as made when the cell is resized.
    cell->setFrame(plat::Rect(0, 0, 1024, 88));
    // Runs the layout directly instead of waiting for a pass. The cell is now 88 high, so a label
    // that followed its height would no longer be 44.
    cell->layoutSubviews();
    EXPECT_EQ(cell->_statusText()->frame(), plat::Rect(390, 0, 120, 44));

    // Setting a label keeps it without touching the view tree.
    auto other = std::make_shared<plat::Label>();
    // Holds the original label, because the getter returns the new one once the setter has run.
    auto first = cell->_infoText();
    cell->set_infoText(other);
    EXPECT_EQ(cell->_infoText(), other);
    // The old label is still the cell's child and the new one has no parent, so the setter changes
    // only what the getter returns. Showing the replacement would take a separate step.
    EXPECT_EQ(first->superview(), cell.get());
    EXPECT_EQ(other->superview(), nullptr);
}

}  // namespace
