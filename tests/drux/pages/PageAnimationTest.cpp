// Pages that animate: drawing with a time-line state updates the time nodes
// of the references at the state's step and time and puts the model back,
// validation builds the nodes at load (with their warnings), a run Set
// changes every drawing, and a unit that leaves the page leaves no node
// acting on it.
#include <gtest/gtest.h>

#include "PageTestSupport.h"
#include "drux/core/XPLResourceEditor.h"
#include "drux/interactive/XEKActions.h"
#include "drux/interactive/XPLActions.h"
#include "drux/interactive/XPLFormRecords.h"
#include "drux/pages/XPLDrawState.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPath.h"
#include "drux/schema/ParseLog.h"
#include "drux/text/XPLTimeLine.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace pagetest;

// Two filled squares: 2 at (0, 0), 3 at (20, 0), with the time line's
// animations.
std::unique_ptr<CXPLPage> PageAnimOpen(FakeDocument& doc, const std::string& animations)
{
    doc.PutResources(PathsRes({{100, "R 0 0 10 10"}, {101, "R 20 0 10 10"}}));
    std::string xml = PageXml(Layer(Block(1, Ref(2, 100) + Ref(3, 101))));
    xml.insert(xml.rfind("</Page>"), "<TimeLine ID=\"50\">" + animations + "</TimeLine>");
    auto page = doc.Open(xml);
    EXPECT_EQ(page->Load(2), 0);
    return page;
}

std::string PageAnimDrawAt(CXPLPage& page, uint8_t play, int32_t step, double time)
{
    XPLTimeLineRecord record;
    record.Step = step;
    record.Time = {time, false};
    uint8_t bytes[sizeof record] = {};
    std::memcpy(bytes, &record, sizeof record);
    XPLTimeLineState state;
    state.Record = bytes;
    state.PlayFlag = play;
    drawingtest::Output output;
    EXPECT_EQ(page.Draw(&output, kDKIdentityMatrix, &state, nullptr), 0);
    return FillOrder(output);
}

std::vector<int64_t> PageAnimLoggedCodes(CXPLDocContext& context)
{
    std::vector<int64_t> codes;
    for (uint32_t i = 0; i < context.ParseLog.GetCount(); ++i)
        codes.push_back(context.ParseLog.GetLogEntry(i)->Code);
    return codes;
}

const char kPageAnimMoveAndJump[] =
    "<Animation RefIDList=\"[2]\" Trigger=\"Click\">"
    "<SimpleAnimation From=\"0 0\" To=\"100 0\" End=\"1\" AttributeName=\"_Offset\"/></Animation>"
    "<Animation RefIDList=\"[3]\" Trigger=\"Parallel\">"
    "<SetAnimation To=\"0 50\" Begin=\"0.5\" End=\"1\" AttributeName=\"_Offset\"/></Animation>";

TEST(PageAnimation, DrawingAtAStepAndTimeShowsEachAnimationAndPutsTheModelBack)
{
    FakeDocument doc;
    auto page = PageAnimOpen(doc, kPageAnimMoveAndJump);
    CXPLGraphicRef* moved = page->FindGraphicRef(2);
    ASSERT_NE(moved, nullptr);

    const struct {
        uint8_t Play;
        int32_t Step;
        double Time;
        const char* Fills;
    } cases[] = {
        {0, 0, 0, "0,0 20,0"},
        {0, 0, 250, "25,0 20,0"},
        {0, 0, 500, "50,0 20,50"},
        {0, 0, 1000, "100,0 20,50"},
        {0, 0, 1001, "0,0 20,0"},  // past the end, removed
        {0, 1, 0, "0,0 20,0"},     // a later step: every node is past
        // Playing: the animated references are left to the animated pass.
        {1, 0, 500, ""},
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.Time) + " play " + std::to_string(c.Play));
            EXPECT_EQ(PageAnimDrawAt(*page, c.Play, c.Step, c.Time), c.Fills);
            double x = -1;
            double y = -1;
            moved->GetAnimationOffset(&x, &y);
            EXPECT_EQ(x, 0);
            EXPECT_EQ(y, 0);
        }
    }
    ASSERT_NE(page->TimeLine, nullptr);
    EXPECT_EQ(page->TimeLine->Nodes().size(), 2u);
    // The step lasts as long as its longest animation.
    __XEK_TIMESTEP step;
    ASSERT_EQ(page->TimeLine->GetStep(0, &step), 0);
    EXPECT_EQ(step.Duration, 1000);

    // The reference leaves the page: no node moves it any more.
    page->ForgetUnit(2);
    EXPECT_EQ(PageAnimDrawAt(*page, 0, 0, 500), "0,0 20,50");
    EXPECT_EQ(page->TimeLine->Targets().size(), 1u);
}

TEST(PageAnimation, ValidatingALoadBuildsTheNodesWithTheirWarnings)
{
    for (const bool validating : {false, true}) {
        SCOPED_TRACE(validating);
        FakeDocument doc;
        doc.Context->Validating = validating;
        auto page = PageAnimOpen(doc,
                                 "<Animation RefIDList=\"[99]\" Trigger=\"Click\">"
                                 "<SimpleAnimation To=\"1\" End=\"1\" AttributeName=\"Alpha\"/></Animation>"
                                 "<Animation RefIDList=\"[2]\" Trigger=\"Click\">"
                                 "<SimpleAnimation To=\"1\" Duration=\"1\" AttributeName=\"Alpha\"/></Animation>");
        const std::vector<int64_t> codes = PageAnimLoggedCodes(*doc.Context);
        const bool noTarget = std::count(codes.begin(), codes.end(), kXPLTimeLineNoGraphicRef) == 1;
        const bool noNode = std::count(codes.begin(), codes.end(), kXPLTimeLineBadOperation) == 1;
        EXPECT_EQ(noTarget, validating);
        EXPECT_EQ(noNode, validating);
        EXPECT_EQ(page->TimeLine->NodesOutOfDate, !validating);
    }
}

XPLSETATTRIBUTEOP* PageAnimSetRecord(const wchar_t* name, const wchar_t* value, std::vector<int64_t> ids)
{
    auto* record = new XPLSETATTRIBUTEOP();
    record->Name = CUnicodeString(name);
    record->Value = CUnicodeString(value);
    record->RefIDs = new std::vector<int64_t>(std::move(ids));
    return record;
}

TEST(PageAnimation, ARunSetChangesEveryDrawingKeepsEditsAndForgetsLeavingUnits)
{
    FakeDocument doc;
    auto page = PageAnimOpen(doc, "");
    auto* square = dynamic_cast<CXPLPath*>(page->FindGraphicRef(2)->GetUnit());
    auto* other = dynamic_cast<CXPLPath*>(page->FindGraphicRef(3)->GetUnit());
    ASSERT_NE(square, nullptr);
    ASSERT_NE(other, nullptr);

    auto set = std::make_unique<CXPLSetActionOp>();
    set->Attributes = new std::vector<XPLSETATTRIBUTEOP*>{
        PageAnimSetRecord(L"Fill", L"false", {2, 3, 77}),  // 77 is on no reference
    };
    XEK_SETPARAMS block;
    ASSERT_EQ(set->GetParameters(&block), 0);
    EXPECT_EQ(page->RunSetAction(nullptr), kXPLPageNoSetOperations);
    XEK_SETPARAMS none;
    EXPECT_EQ(page->RunSetAction(&none), kXPLPageNoSetOperations);
    ASSERT_EQ(page->RunSetAction(&block), 0);
    EXPECT_EQ(page->Flags & kXPLPageFlagSetBound, kXPLPageFlagSetBound);
    EXPECT_EQ(page->FindGraphicRef(2)->GetAnimationState()->SetNodes.size(), 1u);
    EXPECT_EQ(page->FindGraphicRef(3)->GetAnimationState()->SetNodes.size(), 1u);
    set.reset();  // the nodes outlive the operation

    drawingtest::Output output;
    ASSERT_EQ(page->Draw(&output, kDKIdentityMatrix, nullptr, nullptr), 0);
    EXPECT_EQ(FillOrder(output), "");
    EXPECT_TRUE(square->Fill);
    EXPECT_TRUE(other->Fill);

    // An edit between two drawings is what the next drawing puts back.
    other->Fill = false;
    drawingtest::Output again;
    ASSERT_EQ(page->Draw(&again, kDKIdentityMatrix, nullptr, nullptr), 0);
    EXPECT_FALSE(other->Fill);
    EXPECT_TRUE(square->Fill);

    // The square's unit leaves the page: its node is inert, the other one
    // still works.
    other->Fill = true;
    page->ForgetUnit(100);
    drawingtest::Output after;
    ASSERT_EQ(page->Draw(&after, kDKIdentityMatrix, nullptr, nullptr), 0);
    EXPECT_EQ(FillOrder(after), "0,0");
    EXPECT_TRUE(other->Fill);
}

TEST(PageAnimation, AUnitTheResourceEditorRemovesIsLeftAloneByTheNodes)
{
    FakeDocument doc;
    auto page = PageAnimOpen(doc, "");
    auto* square = dynamic_cast<CXPLPath*>(page->FindGraphicRef(2)->GetUnit());
    ASSERT_NE(square, nullptr);
    auto set = std::make_unique<CXPLSetActionOp>();
    set->Attributes = new std::vector<XPLSETATTRIBUTEOP*>{PageAnimSetRecord(L"Fill", L"false", {2, 3})};
    XEK_SETPARAMS block;
    ASSERT_EQ(set->GetParameters(&block), 0);
    ASSERT_EQ(page->RunSetAction(&block), 0);

    // The square's path leaves the page's resources but is kept alive, so a
    // node still acting on it would show in the drawing.
    ASSERT_NE(page->Resources, nullptr);
    auto* editor = dynamic_cast<CXPLResourceCollectionEditor*>(page->Resources->GetEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->RemoveUnit(kXPLUnitPath, 100, true, false), 1);
    std::unique_ptr<CXPLPath> removed(square);
    drawingtest::Output output;
    ASSERT_EQ(page->Draw(&output, kDKIdentityMatrix, nullptr, nullptr), 0);
    EXPECT_EQ(FillOrder(output), "0,0");
    EXPECT_TRUE(square->Fill);
}

}  // namespace
