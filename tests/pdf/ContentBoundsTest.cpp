// What hostile page content may cost: saves nest to a bounded depth, empty
// text blocks and clips within one save level record nothing more, paths
// keep a bounded number of segments, a Contents array reads one stream a
// bounded number of times, and a page's budget of operators and item bytes
// stops the content where it runs out, with one warning and what came
// before still drawn.
#include "CapturedDiagnostics.h"
#include "ContentTestSupport.h"

#include "pdf/content/SLClipRecord.h"
#include "pdf/content/SLSpecialOP.h"
#include "pdf/content/SLText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

namespace {

std::string Repeat(const std::string& text, int32_t times)
{
    std::string out;
    out.reserve(text.size() * size_t(times));
    for (int32_t i = 0; i < times; ++i)
        out += text;
    return out;
}

// The fill colour's first component of the page's n-th path.
double FillRed(const contenttest::Page& page, size_t n)
{
    return page.Paths().at(n).second->FillColor()[0];
}

TEST(ContentBounds, SavesBeyondTheDepthAreIgnoredWithTheirRestores)
{
    const int32_t cap = CSLContentStream::kMaxSaveDepth;
    const int32_t extra = 40;
    {
        // Red is set at the deepest save; the restores that match the
        // ignored saves leave it in force, the next one returns to black.
        contenttest::Page page;
        page.Run({Repeat("q ", cap + extra) + "1 0 0 rg " + Repeat("Q ", extra) + "0 0 1 1 re f Q 0 0 2 2 re f"});
        ASSERT_EQ(page.Paths().size(), 2u);
        EXPECT_EQ(FillRed(page, 0), 1);
        EXPECT_EQ(FillRed(page, 1), 0);
        const CSLSpecialOP* recorder = page.interpreter.GetSaveRecorder();
        EXPECT_EQ(recorder->GetSaves(), cap);
        // Every kept save is restored by the end of the content.
        EXPECT_EQ(recorder->GetRestores(), cap);
    }
    {
        // A stream of saves alone keeps the depth and the list bounded.
        contenttest::Page page;
        page.Run({Repeat("q ", 20 * cap)});
        EXPECT_EQ(page.interpreter.GetSaveRecorder()->GetSaves(), cap);
        EXPECT_EQ(page.Items().size(), size_t(2 * cap));
    }
}

TEST(ContentBounds, EmptyTextBlocksRecordNothing)
{
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"BT after BT", Repeat("BT ", 1000)},
        {"BT ET around nothing", Repeat("BT ET ", 1000)},
        {"moves without a show", Repeat("BT 1 2 Td 3 Tc ET ", 100)},
    };
    for (const auto& c : cases) {
        contenttest::Page page;
        page.Run({c.content + " 0 0 1 1 re f"});
        ASSERT_EQ(page.Items().size(), 1u) << c.what;
        EXPECT_EQ(page.Items()[0].object->GetType(), kSLGraphicsPath) << c.what;
    }
}

TEST(ContentBounds, ClipRectanglesInOneLevelIntersect)
{
    const struct {
        const char* content;
        size_t clips;                // clip-only paths recorded
        std::vector<double> first;   // the first clip's rectangle
    } cases[] = {
        {"0 0 50 50 re W n 10 20 60 60 re W* n", 1, {10, 20, 50, 50}},
        // Disjoint rectangles leave an empty clip.
        {"0 0 10 10 re W n 20 20 5 5 re W n", 1, {20, 20, 20, 20}},
        // A changed matrix, a save or a painted path between them keeps both.
        {"0 0 50 50 re W n 2 0 0 2 0 0 cm 10 20 60 60 re W n", 2, {0, 0, 50, 50}},
        {"0 0 50 50 re W n q 10 20 60 60 re W n", 2, {0, 0, 50, 50}},
        {"0 0 50 50 re W n 0 0 1 1 re f 10 20 60 60 re W n", 2, {0, 0, 50, 50}},
        // A path that is not one rectangle keeps its own clip.
        {"0 0 50 50 re W n 0 0 m 50 0 l 0 50 l h W n", 2, {0, 0, 50, 50}},
        {"0 0 50 50 re 5 5 5 5 re W n 0 0 10 10 re W n", 2, {}},
    };
    for (const auto& c : cases) {
        contenttest::Page page;
        page.Run({c.content});
        std::vector<CSLPath*> clips;
        for (const auto& [path, state] : page.Paths())
            if (path->m_paint == CSLPath::kPaintClipOnly)
                clips.push_back(path);
        ASSERT_EQ(clips.size(), c.clips) << c.content;
        double box[4];
        if (c.first.empty()) {
            EXPECT_FALSE(clips[0]->GetRectangle(box)) << c.content;
            continue;
        }
        ASSERT_TRUE(clips[0]->GetRectangle(box)) << c.content;
        EXPECT_EQ(std::vector<double>(box, box + 4), c.first) << c.content;
    }

    // A million clips in one level would be a million items and nodes.
    contenttest::Page page;
    page.Run({Repeat("0 0 100 100 re W n ", 20000) + "0 0 10 10 re f"});
    ASSERT_EQ(page.Paths().size(), 2u);
    const SLClipRecord* record = page.interpreter.GetState()->GetClipRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetHead(), record->GetTail());
    // The clip is drawn once, then the fill inside it.
    contenttest::RecordingOutput output;
    page.Draw(&output);
    size_t clipCalls = 0;
    for (const std::string& line : output.log)
        clipCalls += line.starts_with("clip ");
    EXPECT_EQ(clipCalls, 1u);
}

TEST(ContentBounds, APathKeepsItsBoundOfSegmentsAndIsStillPainted)
{
    testsupport::CapturedDiagnostics diagnostics;
    contenttest::Page page;
    const int32_t segments = CSLPath::kMaxSegments + 100;
    page.Run({"0 0 m " + Repeat("1 1 l ", segments - 1) + "5 5 5 5 re f 0 0 1 1 re S"});
    const auto paths = page.Paths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0].first->GetSegmentCount(), CSLPath::kMaxSegments);
    EXPECT_EQ(paths[0].first->m_paint, CSLPath::kPaintFill);
    // The rectangle that did not fit is left out whole; the next path is
    // whole again.
    EXPECT_EQ(paths[0].first->GetSegments().back().kind, CSLPath::kLineTo);
    EXPECT_EQ(paths[1].first->GetSegmentCount(), 6);
    ASSERT_EQ(diagnostics.Messages().size(), 1u);
    EXPECT_EQ(diagnostics.Messages()[0].module, "pdf");
}

TEST(ContentBounds, AContentsArrayReadsAStreamABoundedNumberOfTimes)
{
    testsupport::CapturedDiagnostics diagnostics;
    contenttest::Page page;
    const CDPKObjectHandle fill = page.Book().Stream("<< >>", "0 0 1 1 re f");
    const CDPKObjectHandle other = page.Book().Stream("<< >>", "0 0 2 2 re S");
    CDPKArrayHandle array(page.Book().Document(), false, 0, 0);
    for (int32_t i = 0; i < 1000; ++i)
        array.GetArray()->Add(fill);
    array.GetArray()->Add(other);
    ASSERT_EQ(page.RunContents(array.GetHandle()), 1);
    const auto paths = page.Paths();
    ASSERT_EQ(paths.size(), size_t(CSLContentStream::kMaxContentRepeats) + 1);
    EXPECT_EQ(paths.back().first->m_paint, CSLPath::kPaintStroke);
    EXPECT_EQ(diagnostics.Messages().size(), 1u);
}

TEST(ContentBounds, ThePageBudgetStopsTheContentWhereItRunsOut)
{
    const struct {
        const char* what;
        uint64_t operators;
        uint64_t itemBytes;
    } cases[] = {
        {"operators", 30, SLContentBudget::kMaxItemBytes},
        {"item bytes", SLContentBudget::kMaxOperators, 8000},
    };
    for (const auto& c : cases) {
        testsupport::CapturedDiagnostics diagnostics;
        contenttest::Page page;
        SLContentBudget& budget = page.interpreter.GetGuard()->GetBudget();
        budget.maxOperators = c.operators;
        budget.maxItemBytes = c.itemBytes;
        // One red fill, then thousands of fills the budget cuts short, and
        // a last stroke that is never reached.
        ASSERT_EQ(page.Run({"1 0 0 rg 0 0 1 1 re f 0 g " + Repeat("0 0 2 2 re f ", 5000) + "0 0 3 3 re S"}), 1)
            << c.what;
        const auto paths = page.Paths();
        ASSERT_GE(paths.size(), 2u) << c.what;
        EXPECT_LT(paths.size(), 30u) << c.what;
        EXPECT_EQ(FillRed(page, 0), 1) << c.what;
        EXPECT_NE(paths.back().first->m_paint, CSLPath::kPaintStroke) << c.what;
        EXPECT_TRUE(budget.spent) << c.what;
        ASSERT_EQ(diagnostics.Messages().size(), 1u) << c.what;
        EXPECT_NE(diagnostics.Messages()[0].text.find("skipped"), std::string::npos) << c.what;

        // Within the bounds in force the same content draws whole.
        diagnostics.Clear();
        contenttest::Page again;
        again.Run({"0 0 1 1 re f " + Repeat("0 0 2 2 re f ", 5000) + "0 0 3 3 re S"});
        EXPECT_EQ(again.Paths().size(), 5002u) << c.what;
        EXPECT_TRUE(diagnostics.Messages().empty()) << c.what;
    }
}

TEST(ContentBounds, TheItemBoundGrowsWithThePageAreaUpToItsCeiling)
{
    // The same content under a lowered item bound: a page of four times
    // the area the bound is made for records four times the paths, and a
    // larger one no more than that.
    const double side = std::sqrt(SLContentBudget::kItemBytesArea);
    const struct {
        double width, height;
        double scale;
    } cases[] = {
        {100, 100, 1},
        {side, side, 1},
        {2 * side, 2 * side, 4},
        {side, 3 * side, 3},
        {20 * side, 20 * side, SLContentBudget::kMaxItemScale},
    };
    size_t unscaled = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        testsupport::CapturedDiagnostics diagnostics;
        contenttest::Page page;
        const double box[4] = {0, c.height, c.width, 0};
        std::copy(box, box + 4, page.box);
        page.interpreter.GetGuard()->GetBudget().maxItemBytes = 20000;
        ASSERT_EQ(page.Run({Repeat("0 0 2 2 re f ", 5000)}), 1);
        const size_t paths = page.Paths().size();
        if (c.scale == 1 && unscaled == 0)
            unscaled = paths;
        ASSERT_GT(unscaled, 5u);
        EXPECT_NEAR(double(paths), c.scale * double(unscaled), c.scale + 1);
        EXPECT_EQ(diagnostics.Messages().size(), 1u);
    }
}

// The process-wide operator bound: the pages interpreted after it is
// lowered stop at the lower bound, and a budget made after it is put back
// has the whole bound again.
TEST(ContentBounds, TheOperatorCapBoundsTheBudgetsMadeAfterIt)
{
    struct Restore {
        ~Restore() { SLSetContentOperatorCap(SLContentBudget::kMaxOperators); }
    } restore;
    EXPECT_EQ(SLGetContentOperatorCap(), SLContentBudget::kMaxOperators);
    const std::string fills = "0 0 1 1 re f " + Repeat("0 0 2 2 re f ", 5000);
    SLSetContentOperatorCap(30);
    testsupport::CapturedDiagnostics diagnostics;
    contenttest::Page page;
    EXPECT_EQ(page.interpreter.GetGuard()->GetBudget().maxOperators, 30u);
    ASSERT_EQ(page.Run({fills}), 1);
    EXPECT_LT(page.Paths().size(), 30u);
    EXPECT_EQ(diagnostics.Messages().size(), 1u);

    SLSetContentOperatorCap(SLContentBudget::kMaxOperators);
    contenttest::Page again;
    again.Run({fills});
    EXPECT_EQ(again.Paths().size(), 5001u);
}

TEST(ContentBounds, ABudgetWarnsOnceAndAResetKeepsItsBounds)
{
    SLContentBudget budget;
    budget.maxOperators = 3;
    EXPECT_TRUE(budget.SpendOperator());
    EXPECT_TRUE(budget.SpendOperator());
    EXPECT_TRUE(budget.SpendOperator());
    EXPECT_FALSE(budget.SpendOperator());
    EXPECT_FALSE(budget.SpendItemBytes(1));
    testsupport::CapturedDiagnostics diagnostics;
    budget.ReportSpent();
    budget.ReportSpent();
    EXPECT_EQ(diagnostics.Messages().size(), 1u);
    budget.Reset();
    EXPECT_FALSE(budget.spent);
    EXPECT_EQ(budget.maxOperators, 3u);
}

}  // namespace
