// How pages of look.epub come out, probed by pixel and by the layout's
// items: the root's and the body's backgrounds, the faces generic and
// system family names find, verse in blocks without margins, and a bordered
// box without padding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <map>
#include <string>

#include "EpubPageRender.h"
#include "EpubTestSupport.h"
#include "epub/book/EKPageSlot.h"
#include "epub/book/EPKBook.h"
#include "epub/book/EPKChapter.h"
#include "epub/layout/EKPageItem.h"

using epubtest::FixturePath;
using lectraepub::PageBitmap;

namespace {

// Spine positions of look.epub.
enum LookChapter : int32_t {
    kLookRooted = 1,
    kLookBodyOnly,
    kLookFamilies,
    kLookVerse,
    kLookBordered,
};

constexpr uint32_t kYellow = 0xFFFF00;
constexpr uint32_t kCyan = 0x00FFFF;

class PageLookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_session.Started()) << m_session.Error();
        // A 400 by 300 pixel page with 20-pixel margins.
        EKReaderSettings settings;
        settings.pageWidth = 400;
        settings.pageHeight = 300;
        std::string error;
        ASSERT_TRUE(m_document.Open(FixturePath("look.epub"), settings, &error)) << error;
    }
    PageBitmap Draw(int32_t chapter, int32_t page = 1)
    {
        PageBitmap bitmap;
        EXPECT_EQ(0, m_document.RenderPage(chapter, page, &bitmap));
        return bitmap;
    }
    CEPKChapter& Chapter(int32_t n) { return *static_cast<CEPKChapter*>(m_document.Book()->GetChapter(n)); }
    // The laid-out page's text runs, in layout order.
    std::vector<const EKTextItem*> Runs(int32_t chapter, int32_t page = 1)
    {
        Draw(chapter, page);
        std::vector<const EKTextItem*> runs;
        const EKPageSlot* slot = Chapter(chapter).GetSlot(page);
        EXPECT_TRUE(slot);
        if (!slot)
            return runs;
        for (const EKPageEntry& entry : slot->entries)
            if (entry.item && entry.item->kind == kEKPageItemText && entry.item->data)
                runs.push_back(static_cast<const EKTextItem*>(entry.item->data));
        return runs;
    }

    lectraepub::EpubKitSession m_session;
    lectraepub::EpubDocument m_document;
};

// The root's background paints the whole page and the body's only the
// body's box: inside the page's margins, down to the end of its content.
// Without a background on the root the body's paints the whole page. The
// root's and the body's rules come from a sheet whose @charset and
// @namespace statements stand on lines of their own.
TEST_F(PageLookTest, RootAndBodyBackgrounds)
{
    const PageBitmap rooted = Draw(kLookRooted);
    ASSERT_EQ(400, rooted.width);
    struct Probe {
        int32_t x, y;
        uint32_t rgb;
    } probes[] = {
        {2, 2, kYellow},      // page corner, in the margin
        {397, 150, kYellow},  // right margin
        {10, 30, kYellow},    // left margin beside the text
        {370, 25, kCyan},     // the body's box, right of the text
        {200, 280, kYellow},  // below the body's content
    };
    for (const Probe& p : probes)
        EXPECT_EQ(p.rgb, rooted.RGB(p.x, p.y)) << p.x << "," << p.y;

    const PageBitmap alone = Draw(kLookBodyOnly);
    for (const Probe& p : probes)
        EXPECT_EQ(kCyan, alone.RGB(p.x, p.y)) << p.x << "," << p.y;
}

// Generic serif and monospace find the bundle's faces of their kind, a
// system family name its metric-compatible face, and sans-serif the
// default font.
TEST_F(PageLookTest, GenericAndSystemFamiliesFindTheirFaces)
{
    std::map<std::wstring, std::string> families;
    for (const EKTextItem* run : Runs(kLookFamilies)) {
        ASSERT_TRUE(run->text);
        const auto found = m_document.Book()->m_fontsById.find(run->fontId);
        ASSERT_NE(m_document.Book()->m_fontsById.end(), found);
        families[std::wstring(run->text, size_t(run->count))] = epubtest::Utf8(found->second->familyName);
    }
    EXPECT_EQ("DejaVu Serif", families[L"serif"]);
    EXPECT_EQ("DejaVu Sans Mono", families[L"monospace"]);
    EXPECT_EQ("dejavusans", families[L"sans-serif"]);  // the default font, as the font manager keys it
    EXPECT_EQ("Times New Roman", families[L"times"]);
}

// Verse set as one block per line inside a group with a top margin: each
// line's block has no margin of its own and takes none from the group, so
// the lines run at the pitch of paragraphs whose margins are zero; only the
// group's own margin stands above its first line.
TEST_F(PageLookTest, BlocksWithoutMarginsTakeNoneFromTheirParent)
{
    // The baseline of each line, in layout order over the chapter's pages
    // (millimetres, each page 1000 below the one before).
    std::vector<double> baselines;
    for (int32_t page = 1; page <= 2; ++page)
        for (const EKTextItem* run : Runs(kLookVerse, page))
            if (run->count > 0)
                baselines.push_back(run->origins[1] + 1000.0 * (page - 1));
    // Four lines in blocks, four broken in one paragraph, four paragraphs.
    ASSERT_EQ(12u, baselines.size());
    const double blockPitch = baselines[1] - baselines[0];
    const double paragraphPitch = baselines[10] - baselines[9];
    EXPECT_GT(paragraphPitch, 0);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_NEAR(paragraphPitch, baselines[i] - baselines[i - 1], 0.01) << i;
    for (size_t i = 9; i < 12; ++i)
        EXPECT_NEAR(paragraphPitch, baselines[i] - baselines[i - 1], 0.01) << i;
    EXPECT_NEAR(paragraphPitch, blockPitch, 0.01);
}

// A 4-pixel border with padding 0: the border lies inside the box, from
// its edge (the page's 20-pixel margin) 4 pixels in, and the text starts
// at the border's inner edge, next to it but not under it.
TEST_F(PageLookTest, BorderedBoxWithoutPaddingHoldsItsTextInside)
{
    const PageBitmap page = Draw(kLookBordered);
    const auto isBlue = [](uint32_t rgb) { return (rgb & 0xFF) > 200 && (rgb >> 16) < 80 && (rgb >> 8 & 0xFF) < 80; };
    const auto isInk = [](uint32_t rgb) { return (rgb >> 16) < 128 && (rgb >> 8 & 0xFF) < 128 && (rgb & 0xFF) < 128; };
    // The left side on a row through the text, and the top side on a
    // column through it.
    int32_t inkLeft = page.width, inkTop = page.height, inkBottom = -1;
    for (int32_t y = 0; y < page.height; ++y)
        for (int32_t x = 0; x < page.width; ++x)
            if (isInk(page.RGB(x, y))) {
                inkLeft = std::min(inkLeft, x);
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
    ASSERT_GE(inkBottom, 0);
    const int32_t row = (inkTop + inkBottom) / 2;
    std::vector<int32_t> blueInRow, blueInColumn;
    for (int32_t x = 0; x < inkLeft; ++x)
        if (isBlue(page.RGB(x, row)))
            blueInRow.push_back(x);
    for (int32_t y = 0; y < inkTop; ++y)
        if (isBlue(page.RGB(inkLeft + 2, y)))
            blueInColumn.push_back(y);
    EXPECT_EQ((std::vector<int32_t>{20, 21, 22, 23}), blueInRow);
    EXPECT_EQ((std::vector<int32_t>{20, 21, 22, 23}), blueInColumn);
    EXPECT_GE(inkLeft, 24);
    EXPECT_LE(inkLeft, 26);  // the glyph's own side bearing at most
    EXPECT_GE(inkTop, 24);
}

}  // namespace
