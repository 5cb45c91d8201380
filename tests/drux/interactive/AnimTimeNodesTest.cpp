// Time nodes: the timing rule over a fake attribute, the colour arithmetic,
// the Set values that must read, the factory's choice of node for each
// operation kind, attribute and placed unit, and the motion node's path.
#include <gtest/gtest.h>

#include "drux/interactive/XPLActionSetNode.h"
#include "drux/interactive/XPLAnimTimeNode.h"
#include "drux/interactive/XPLFormRecords.h"
#include "drux/interactive/XPLAnimations.h"
#include "drux/pages/XPLAxialShd.h"
#include "drux/pages/XPLColorRecords.h"
#include "drux/pages/XPLCompositeGraphicUnit.h"
#include "drux/pages/XPLDrawParam.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLPath.h"
#include "drux/pages/XPLPattern.h"
#include "drux/pages/XPLRadialShd.h"
#include "drux/pages/XPLTriShd.h"
#include "drux/pages/images/XPLImage.h"
#include "drux/text/XPLText.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace {

// An attribute holder of the tests' own: a number, a colour and a join.
struct FakeAnimTarget {
    // ForgetTarget is checked against this number in the restore test, so it only has to be a
    // known value.
    int64_t ID = 5;
    // 100 differs from the values the timing cases expect after an update, so an attribute left
    // alone can't be mistaken for one that was set to its start of 0.
    double Value = 100;
    __DK_COLOR Colour;
    DK_LINEJOIN_TYPE Join = DK_LINEJOIN_TYPE(0);
};

// The accessors ignore their uint32_t argument because the fake holds a single value of each sort.
// Nodes keep a pointer to the access object, so these live at namespace scope and outlast every
// node in the tests.
constexpr XPLAttrAccess<FakeAnimTarget, double, double> kFakeValue{
    .Get = [](FakeAnimTarget& t, uint32_t) { return t.Value; },
    .Set = [](FakeAnimTarget& t, uint32_t, double v) { t.Value = v; },
};
constexpr XPLAttrAccess<FakeAnimTarget, __DK_COLOR, const __DK_COLOR&> kFakeColour{
    .Get = [](FakeAnimTarget& t, uint32_t) { return t.Colour; },
    .Set = [](FakeAnimTarget& t, uint32_t, const __DK_COLOR& v) { t.Colour = v; },
};
constexpr XPLAttrAccess<FakeAnimTarget, DK_LINEJOIN_TYPE, DK_LINEJOIN_TYPE> kFakeJoin{
    .Get = [](FakeAnimTarget& t, uint32_t) { return t.Join; },
    .Set = [](FakeAnimTarget& t, uint32_t, DK_LINEJOIN_TYPE v) { t.Join = v; },
};

// Zero and not indefinite. As a Begin it means the animation starts at once; as an End or a
// Duration it counts as absent, which is why the operation defaults below use it.
constexpr DK_CLOCKTIME kNodeNoTime{0, false};
// The value of 0 carries no meaning once the flag is set: used as the current time, this lies
// after every end rather than at the beginning.
constexpr DK_CLOCKTIME kNodeForever{0, true};

DK_CLOCKTIME NodeMs(double value)
{
    return {value, false};
}

// The operation's timing and texts, as an animation holds them.
struct NodeOpTiming {
    // A case that leaves one of these three texts alone tests the rule for an absent From, To or
    // By.
    const wchar_t* From = L"";
    const wchar_t* To = L"";
    const wchar_t* By = L"";
    DK_CLOCKTIME Begin = kNodeNoTime;
    DK_CLOCKTIME End = kNodeNoTime;
    DK_CLOCKTIME Duration = kNodeNoTime;
    // With 0 an operation that has an End still runs once, but one that has only a Duration
    // proposes no end and is refused. Cases relying on Duration alone must therefore set a count.
    double RepeatCount = 0;
    bool Freeze = false;
    bool Additive = false;
    bool Accumulate = false;
};

// Copies one case into an operation of any kind. The target attribute and the motion path are not
// set here, so callers add them afterwards.
void FillNodeOperation(CXPLBaseAnimationOp& op, const NodeOpTiming& t)
{
    op.From = CUnicodeString(t.From);
    op.To = CUnicodeString(t.To);
    op.By = CUnicodeString(t.By);
    op.Begin = t.Begin;
    op.End = t.End;
    op.Duration = t.Duration;
    // The count written here is always definite; a test that needs an indefinite one overwrites
    // RepeatCount after this call.
    op.RepeatCount = {t.RepeatCount, false};
    // The three flags become the enumerations' numbers directly. For Fill, 0 is the Remove of the
    // case names: the attribute gets nothing once the end is past.
    op.Fill = DK_ANIMFILL_TYPE(t.Freeze ? 1 : 0);
    op.Additive = DK_ANIMADDITIVE_TYPE(t.Additive ? 1 : 0);
    op.Accumulate = DK_ANIMACCUM_TYPE(t.Accumulate ? 1 : 0);
}

// A node made as the factory makes it: timing, binding, saved value, Init.
template <typename Node, typename Access>
std::unique_ptr<Node> MakeFakeNode(CXPLBaseAnimationOp& op, FakeAnimTarget& target, const Access& access,
                               uint32_t step = 0, DK_CLOCKTIME start = kNodeNoTime)
{
    // Returns null when either the timing or the values are refused, so a test can check for
    // refusal without knowing which step failed. The node points to op, target and access, and all
    // three must outlive it.
    auto node = std::make_unique<Node>();
    if (CXPLAnimTimeNode::InitTiming(node.get(), &op, &start) != 0)
        return nullptr;
    // The binding has to be in place before ReadCurrent, which reads the attribute through it. The
    // saved value is then ready before Init, because a start can come from the attribute itself,
    // as for a colour without From or an additive number.
    node->Bound.Target = &target;
    node->Bound.Access = &access;
    node->Step = step;
    node->ReadCurrent(&node->SavedValue);
    if (!node->Init(&op))
        return nullptr;
    return node;
}

using FakeSimpleNode = CXPLSimpleAnimTimeNode<FakeAnimTarget, double, double>;
using FakeSetNode = CXPLSetAnimTimeNode<FakeAnimTarget, double, double>;
using FakeColourNode = CXPLColorAnimTimeNode<FakeAnimTarget, __DK_COLOR, const __DK_COLOR&>;

// Each row runs a fresh operation, target and node through one Update and one Restore, so no row
// depends on an earlier one.
TEST(AnimTimeNodes, TimingAndProgressOverOneAttribute)
{
    // The difference of 30 is shared among the 3 iterations, 10 for each. At 500 ms the progress
    // is 0.5 and the value 5; without accumulation each iteration begins again at 0, so 10 is also
    // the value at 1000, 2000 and 3000 ms.
    const NodeOpTiming threeRepeats{.From = L"0", .To = L"30", .Duration = NodeMs(1000), .RepeatCount = 3};
    NodeOpTiming frozen = threeRepeats;
    frozen.Freeze = true;
    // Accumulation adds the finished iterations: at 2500 ms there are two whole ones and a half, 2
    // * 10 + 5 = 25, and at 3000 ms the full To of 30 is reached.
    NodeOpTiming accumulated = threeRepeats;
    accumulated.Accumulate = true;
    // 30 over 2.5 iterations is 12 each. The end falls at 2500 ms, in the middle of the third
    // iteration, so the frozen value is 12 * 0.5 = 6 and not the To.
    const NodeOpTiming halfRepeat{.From = L"0", .To = L"30", .Duration = NodeMs(1000), .RepeatCount = 2.5, .Freeze = true};
    const NodeOpTiming late{.From = L"0", .To = L"10", .Begin = NodeMs(1000), .Duration = NodeMs(1000), .RepeatCount = 1};
    // A missing From starts a plain number at 0, whatever the attribute holds: half of 30 gives
    // 15, although the target is at 100.
    const NodeOpTiming noFrom{.To = L"30", .End = NodeMs(1000)};
    // When additive, the start is the attribute's value at making, 100, and the difference is 30 -
    // 100 = -70. Halfway gives 100 + (-70 * 0.5) = 65, added to the 100 the attribute holds: 165.
    NodeOpTiming noFromAdditive = noFrom;
    noFromAdditive.Additive = true;
    // End counts from the same origin as Begin, so the simple duration is 5000 - 1000 = 4000 ms.
    // At 3500 ms, 2500 of those have passed: 0.625 * 10 = 6.25.
    const NodeOpTiming zeroDuration{.From = L"0", .To = L"10", .Begin = NodeMs(1000), .End = NodeMs(5000), .Duration = NodeMs(0)};
    // By is the change of one iteration and is not divided by the count. At 1500 ms the second
    // iteration is half done, so the value is 8 * 0.5 = 4; sharing it out would give 2.
    const NodeOpTiming byOnly{.By = L"8", .Duration = NodeMs(1000), .RepeatCount = 2};
    // The By of 99 is far from the To, so using it in any way would move the result away from 5.
    const NodeOpTiming toWinsOverBy{.From = L"0", .To = L"10", .By = L"99", .End = NodeMs(1000)};
    // Progress can't be measured against a duration without end, so it stays at 0 and the
    // attribute shows From for as long as the node is active.
    const NodeOpTiming openEnd{.From = L"0", .To = L"10", .End = kNodeForever};

    // NodeStep is the step the node belongs to and Step the one being drawn. When they differ,
    // Time has no influence: a node of a later step applies nothing, and one of an earlier step
    // gives its end value if frozen and nothing if removed.
    const struct {
        const char* Name;
        NodeOpTiming Timing;
        uint32_t NodeStep;
        uint32_t Step;
        DK_CLOCKTIME Time;
        bool Applied;
        double Value;  // the attribute after Update (100 when nothing applied)
    } cases[] = {
        {"at begin: the start value", late, 0, 0, NodeMs(1000), true, 0},
        {"before begin: nothing", late, 0, 0, NodeMs(999), false, 100},
        {"inside the first iteration", threeRepeats, 0, 0, NodeMs(500), true, 5},
        {"end of the first iteration: p = 1", threeRepeats, 0, 0, NodeMs(1000), true, 10},
        {"end of the second iteration: p = 1", threeRepeats, 0, 0, NodeMs(2000), true, 10},
        {"the end itself is still active", threeRepeats, 0, 0, NodeMs(3000), true, 10},
        {"past the end with Remove: nothing", threeRepeats, 0, 0, NodeMs(3001), false, 100},
        {"past the end with Freeze: the end value", frozen, 0, 0, NodeMs(9000), true, 10},
        {"an indefinite time is past every end", frozen, 0, 0, kNodeForever, true, 10},
        {"RepeatCount 2.5 frozen holds p = 0.5", halfRepeat, 0, 0, NodeMs(5000), true, 6},
        {"accumulate: 25 at 2.5 iterations", accumulated, 0, 0, NodeMs(2500), true, 25},
        {"accumulate: 30 at the end", accumulated, 0, 0, NodeMs(3000), true, 30},
        {"From absent: starts at 0", noFrom, 0, 0, NodeMs(500), true, 15},
        {"From absent, additive: own value plus the start", noFromAdditive, 0, 0, NodeMs(500), true, 165},
        {"Duration 0 is absent: End is the duration", zeroDuration, 0, 0, NodeMs(3500), true, 6.25},
        {"By alone: not scaled", byOnly, 0, 0, NodeMs(1500), true, 4},
        {"To wins over By", toWinsOverBy, 0, 0, NodeMs(500), true, 5},
        {"an indefinite simple duration shows the start", openEnd, 0, 0, NodeMs(400), true, 0},
        {"a later step: nothing", frozen, 1, 0, NodeMs(9000), false, 100},
        {"an earlier step, frozen: the end value", frozen, 0, 1, NodeMs(0), true, 10},
        {"an earlier step, removed: nothing", threeRepeats, 0, 1, NodeMs(0), false, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CXPLSimpleAnimationOp op;
        FillNodeOperation(op, c.Timing);
        FakeAnimTarget target;
        auto node = MakeFakeNode<FakeSimpleNode>(op, target, kFakeValue, c.NodeStep);
        ASSERT_NE(node, nullptr);
        // The result tells whether the attribute was written, which is checked apart from the
        // value because a node can apply a value equal to the old one.
        EXPECT_EQ(node->Update(c.Step, &c.Time), c.Applied);
        EXPECT_DOUBLE_EQ(target.Value, c.Value);
        node->Restore();
        // Compared exactly, since the saved value is put back rather than computed by subtracting
        // the progress. This also holds for rows that applied nothing.
        EXPECT_EQ(target.Value, 100);
    }

    // A Set node holds its To from begin on, whatever From and By say.
    CXPLSetAnimationOp set;
    // Begin 1000 and one iteration of 1000 ms put the end at 2000. Fill is Remove, so at 2001 the
    // node must apply nothing.
    FillNodeOperation(set, {.From = L"1", .To = L"7", .By = L"3", .Begin = NodeMs(1000), .Duration = NodeMs(1000),
                        .RepeatCount = 1});
    FakeAnimTarget target;
    auto node = MakeFakeNode<FakeSetNode>(set, target, kFakeValue);
    ASSERT_NE(node, nullptr);
    const DK_CLOCKTIME atBegin = NodeMs(1000);
    const DK_CLOCKTIME past = NodeMs(2001);
    EXPECT_TRUE(node->Update(0, &atBegin));
    EXPECT_EQ(target.Value, 7);
    // Restoring first brings the attribute back to 100, so the check after the refused update
    // shows that nothing new was written.
    node->Restore();
    EXPECT_FALSE(node->Update(0, &past));
    EXPECT_EQ(target.Value, 100);
}

TEST(AnimTimeNodes, TimingThatStartsNoAnimationMakesNoNode)
{
    // Begin and End are the expected times on the clock, both moved by the start of 500: an End of
    // 5000 becomes 5500 and is not added to the begin of 1500. Where several ends are proposed the
    // earliest wins: 500 + 2500 = 3000 comes before 500 + 3 * 1000 = 3500. In refused rows the two
    // numbers are not looked at.
    const struct {
        const char* Name;
        NodeOpTiming Timing;
        bool Made;
        double Begin;
        double End;
    } cases[] = {
        {"Begin and Duration only", {.Begin = NodeMs(1000), .Duration = NodeMs(1000)}, false, 0, 0},
        {"no Duration and no End", {.Begin = NodeMs(1000)}, false, 0, 0},
        {"an indefinite begin", {.Begin = kNodeForever, .End = NodeMs(5000)}, false, 0, 0},
        {"an end not after begin", {.Begin = NodeMs(5000), .End = NodeMs(5000)}, false, 0, 0},
        {"End alone is the duration", {.Begin = NodeMs(1000), .End = NodeMs(5000)}, true, 1500, 5500},
        {"the smallest of the proposed ends",
         {.Begin = NodeMs(0), .End = NodeMs(2500), .Duration = NodeMs(1000), .RepeatCount = 3}, true, 500, 3000},
        {"a duration below 1e-4 is absent", {.End = NodeMs(800), .Duration = NodeMs(0.00001)}, true, 500, 1300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CXPLSimpleAnimationOp op;
        FillNodeOperation(op, c.Timing);
        FakeSimpleNode node;
        const DK_CLOCKTIME start = NodeMs(500);
        // InitTiming returns 0 for success. It works on a node without a target here, as timing
        // depends only on the operation and the start.
        EXPECT_EQ(CXPLAnimTimeNode::InitTiming(&node, &op, &start) == 0, c.Made);
        if (c.Made) {
            EXPECT_EQ(node.Begin.value, c.Begin);
            EXPECT_EQ(node.End.value, c.End);
        }
    }
    // An indefinite repeat count leaves the end open.
    CXPLSimpleAnimationOp open;
    // The same Duration without a count is refused in the table above; only the indefinite count
    // set next makes it valid.
    FillNodeOperation(open, {.Duration = NodeMs(1000)});
    open.RepeatCount = {0, true};
    FakeSimpleNode node;
    // A null start is accepted.
    ASSERT_EQ(CXPLAnimTimeNode::InitTiming(&node, &open, nullptr), 0);
    EXPECT_TRUE(node.End.indefinite);
}

TEST(AnimTimeNodes, AdditiveNodesRestoreInReverseToTheValueBeforeThePass)
{
    CXPLSimpleAnimationOp op;
    // With By 10 and no From, each node starts at the attribute's value at making. Both are made
    // while it holds 100, so each contributes 100 + 10 * 0.5 = 105 halfway.
    FillNodeOperation(op, {.By = L"10", .End = NodeMs(1000), .Additive = true});
    FakeAnimTarget target;
    auto first = MakeFakeNode<FakeSimpleNode>(op, target, kFakeValue);
    auto second = MakeFakeNode<FakeSimpleNode>(op, target, kFakeValue);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const DK_CLOCKTIME time = NodeMs(500);
    // The second pass must repeat the first one's numbers exactly. It would not if a restore left
    // something behind, or if a node took its start anew from the running value.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // Each adds its start (the value when it was made) and its progress
        // to what the attribute holds when it updates.
        ASSERT_TRUE(first->Update(0, &time));
        // 100 + 105; the second node then finds 205 and makes it 310.
        EXPECT_EQ(target.Value, 205);
        ASSERT_TRUE(second->Update(0, &time));
        EXPECT_EQ(target.Value, 310);
        // The order matters: the second node saved 205 and the first 100. Restoring the first one
        // first would leave the attribute at 205.
        second->Restore();
        first->Restore();
        EXPECT_EQ(target.Value, 100);
    }
    // A value edited between two drawings is the one put back.
    target.Value = 40;
    // The saved value is read again at each update that applies. If the one from making were kept,
    // this restore would bring back 100 and lose the edit.
    ASSERT_TRUE(first->Update(0, &time));
    first->Restore();
    EXPECT_EQ(target.Value, 40);
    // A node that applied nothing restores nothing.
    const DK_CLOCKTIME late = NodeMs(5000);
    // Past the end at 1000 ms with Remove, so nothing is applied and there is nothing to put back.
    // The 41 written next would turn into 40 if Restore still used the value from the earlier
    // update.
    EXPECT_FALSE(first->Update(0, &late));
    target.Value = 41;
    EXPECT_FALSE(first->Restore());
    EXPECT_EQ(target.Value, 41);
    // A forgotten target leaves the node inert.
    first->ForgetTarget(target.ID);
    EXPECT_FALSE(first->Update(0, &time));
    EXPECT_EQ(target.Value, 41);
}

TEST(AnimTimeNodes, ColourChannelsStepByTruncatedOffsets)
{
    CXPLColorAnimationOp op;
    // Red goes from 0x10 to 0x74, a difference of 100; green and blue stay the same, which shows
    // that channels move independently.
    FillNodeOperation(op, {.From = L"[R #10 #20 #30]", .To = L"[R #74 #20 #30]", .Duration = NodeMs(1000),
                       .RepeatCount = 3});
    FakeAnimTarget target;
    DKColorSetARGB(255, 1, 2, 3, target.Colour, 8);
    auto node = MakeFakeNode<FakeColourNode>(op, target, kFakeColour);
    ASSERT_NE(node, nullptr);
    // A red difference of 100 over three iterations: 33 per iteration.
    EXPECT_EQ(node->ChannelStep.red, 33);
    // 1000 ms ends the first of three iterations with progress 1, so the full step of 33 is added
    // to the start.
    const DK_CLOCKTIME end = NodeMs(1000);
    ASSERT_TRUE(node->Update(0, &end));
    EXPECT_EQ(target.Colour.Red(), 0x10 + 33);
    EXPECT_EQ(target.Colour.Green(), 0x20);
    node->Restore();
    // The whole packed value is compared, so alpha and the cached form of the colour must come
    // back as well as the channels.
    EXPECT_EQ(target.Colour.argb, 0xFF010203u);

    // Sums beyond a channel's range are clamped.
    node->StartValue = [] {
        __DK_COLOR c;
        DKColorSetARGB(255, 200, 10, 0, c, 8);
        return c;
    }();
    // Writing the node's fields directly bypasses Init. At progress 1 red would be 200 + 100 = 300
    // and green 10 - 50 = -40; without the clamp they would wrap into wrong colours.
    node->ChannelStep = {0, 100, -50, 0};
    ASSERT_TRUE(node->Update(0, &end));
    EXPECT_EQ(target.Colour.Red(), 255);
    EXPECT_EQ(target.Colour.Green(), 0);
    // The nodes of the following table share this target, and the row without From expects its
    // start to be the original colour.
    node->Restore();

    // A colour has no fallback as a number has: To is required and must read, By does not replace
    // it, and additive is refused altogether.
    const struct {
        const char* Name;
        NodeOpTiming Timing;
        bool Made;
        uint32_t Start;  // the start colour's cache when made
    } cases[] = {
        {"From absent: the attribute's colour", {.To = L"[R #FF #0 #0]", .End = NodeMs(1000)}, true, 0xFF010203u},
        {"additive refused", {.To = L"[R #FF #0 #0]", .End = NodeMs(1000), .Additive = true}, false, 0},
        {"no To", {.From = L"[R #FF #0 #0]", .By = L"[R #1 #1 #1]", .End = NodeMs(1000)}, false, 0},
        {"a To that is no colour", {.To = L"#1", .End = NodeMs(1000)}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CXPLColorAnimationOp colour;
        FillNodeOperation(colour, c.Timing);
        auto made = MakeFakeNode<FakeColourNode>(colour, target, kFakeColour);
        EXPECT_EQ(made != nullptr, c.Made);
        if (made != nullptr) {
            EXPECT_EQ(made->StartValue.argb, c.Start);
        }
    }
}

TEST(AnimTimeNodes, SetValuesThatMustReadAndTheJoinNumbering)
{
    using FakeJoinSet = CXPLSetAnimTimeNode<FakeAnimTarget, DK_LINEJOIN_TYPE, DK_LINEJOIN_TYPE>;
    // The texts 1 and 2 come out as 2 and 1: the numbering of the file's values is not that of the
    // enumeration, and a plain cast would swap the two joins. For refused rows Join is a filler.
    const struct {
        const wchar_t* To;
        bool Made;
        int32_t Join;
    } cases[] = {
        {L"0", true, 0}, {L"1", true, 2}, {L"2", true, 1}, {L"3", false, 0}, {L"", false, 0}, {L"round", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Join) + (c.Made ? " made" : " refused"));
        CXPLSetAnimationOp op;
        FillNodeOperation(op, {.To = c.To, .End = NodeMs(1000)});
        FakeAnimTarget target;
        auto node = MakeFakeNode<FakeJoinSet>(op, target, kFakeJoin);
        // An assertion rather than an expectation, but the null check is still needed because
        // refused rows pass it with no node.
        ASSERT_EQ(node != nullptr, c.Made);
        if (node != nullptr) {
            EXPECT_EQ(node->ToValue, c.Join);
        }
    }
    // Numbers, integers and booleans always give a value.
    double number = 1;
    EXPECT_TRUE(XPLParseSetValue(L"abc", number));
    EXPECT_EQ(number, 0);
    bool flag = false;
    // Blanks before the word are skipped.
    EXPECT_TRUE(XPLParseSetValue(L"  true", flag));
    EXPECT_TRUE(flag);
    DK_REFLECTMETHOD_TYPE reflect{};
    // The word is given in small letters, so the match may not depend on case. Unlike numbers, an
    // unknown word is refused, as the Diagonal check shows.
    EXPECT_TRUE(XPLParseSetValue(L"rowandcolumn", reflect));
    EXPECT_EQ(reflect, 3);
    EXPECT_FALSE(XPLParseSetValue(L"Diagonal", reflect));
    DK_FILLRULE_TYPE rule{};
    EXPECT_TRUE(XPLParseSetValue(L"Even-Odd", rule));
    EXPECT_EQ(rule, 2);
    __DK_POS point{};
    EXPECT_FALSE(XPLParseSetValue(L"x", point));
}

// ---- The factory ----------------------------------------------------------------------------

// The units a reference can place, with the elements the indexed
// attributes reach.
struct NodePlacedUnits {
    // The element counts are part of the tests: one sample point on each of the axial and radial
    // units, two ellipses and three triangle points. Adding elements would make the rows that
    // expect no node for an index past the end fail.
    NodePlacedUnits()
    {
        axial.SamplePoints = new std::vector<__XPL_SAMPLEPOINT*>{new __XPL_SAMPLEPOINT()};
        radial.SamplePoints = new std::vector<__XPL_SAMPLEPOINT*>{new __XPL_SAMPLEPOINT()};
        // The second ellipse gets a Radius of its own so that a test can tell whether it was
        // reached and later restored.
        radial.Ellipses = new std::vector<__XPL_SHDELLIPSE*>{new __XPL_SHDELLIPSE(), new __XPL_SHDELLIPSE()};
        (*radial.Ellipses)[1]->Radius = 9;
        triangle.Points = new std::vector<__XPL_SHDPOINT*>{new __XPL_SHDPOINT(), new __XPL_SHDPOINT(),
                                                           new __XPL_SHDPOINT()};
    }
    CXPLGraphicUnit* Of(const std::string& name)
    {
        if (name == "text")
            return &text;
        if (name == "path")
            return &path;
        if (name == "image")
            return &image;
        if (name == "composite")
            return &composite;
        if (name == "pattern")
            return &pattern;
        if (name == "axial")
            return &axial;
        if (name == "radial")
            return &radial;
        if (name == "triangle")
            return &triangle;
        // An unknown name gives null, which the factory treats as a reference without a unit; a
        // misspelt row that expects "none" would then pass for the wrong reason.
        return nullptr;
    }

    CXPLText text;
    CXPLPath path;
    CXPLImage image;
    CXPLCompositeGraphicUnit composite;
    CXPLPattern pattern;
    CXPLAxialShd axial;
    CXPLRadialShd radial;
    CXPLTriShd triangle;
};

// What the factory made, as "Kind<target, value>".
std::string NodeKindOf(const CXPLAnimTimeNode* node)
{
    // Needed before the casts: a null pointer fails every one of them and would otherwise be
    // reported as "other".
    if (node == nullptr)
        return "none";
// Each instantiation of a node template is a class of its own, so the cast identifies kind, target
// and value type together. Value and argument type must match the factory's exactly, for instance
// const __DK_COLOR& for colours. A node not listed gives "other", so a new combination in the
// tables needs a line here.
#define LECTRA_ANIM_KIND_CASE(Kind, Unit, Value, Arg, Name)                                  \
    if (dynamic_cast<const Kind<Unit, Value, Arg>*>(node) != nullptr)                       \
        return Name;
    LECTRA_ANIM_KIND_CASE(CXPLSimpleAnimTimeNode, CXPLDrawParam, double, double, "Simple<DrawParam,double>")
    LECTRA_ANIM_KIND_CASE(CXPLSimpleAnimTimeNode, CXPLCompositeGraphicUnit, double, double,
                          "Simple<Composite,double>")
    LECTRA_ANIM_KIND_CASE(CXPLSimpleAnimTimeNode, CXPLGraphicUnit, float, float, "Simple<Unit,float>")
    LECTRA_ANIM_KIND_CASE(CXPLSimpleAnimTimeNode, CXPLGraphicRef, __DK_POS, __DK_POS, "Simple<Ref,pos>")
    LECTRA_ANIM_KIND_CASE(CXPLSetAnimTimeNode, CXPLGraphicRef, __DK_POS, __DK_POS, "Set<Ref,pos>")
    LECTRA_ANIM_KIND_CASE(CXPLSetAnimTimeNode, CXPLGraphicUnit, bool, bool, "Set<Unit,bool>")
    LECTRA_ANIM_KIND_CASE(CXPLColorAnimTimeNode, CXPLDrawParam, __DK_COLOR, const __DK_COLOR&,
                          "Color<DrawParam,color>")
    LECTRA_ANIM_KIND_CASE(CXPLSimpleAnimTimeNode, CXPLAxialShd, double, double, "Simple<Axial,double>")
    LECTRA_ANIM_KIND_CASE(CXPLSetAnimTimeNode, CXPLRadialShd, double, double, "Set<Radial,double>")
    LECTRA_ANIM_KIND_CASE(CXPLSimpleAnimTimeNode, CXPLRadialShd, double, double, "Simple<Radial,double>")
    LECTRA_ANIM_KIND_CASE(CXPLSimpleAnimTimeNode, CXPLTriShd, __DK_POS, __DK_POS, "Simple<Tri,pos>")
    LECTRA_ANIM_KIND_CASE(CXPLColorAnimTimeNode, CXPLTriShd, __DK_COLOR, const __DK_COLOR&, "Color<Tri,color>")
    LECTRA_ANIM_KIND_CASE(CXPLSimpleAnimTimeNode, CXPLPattern, double, double, "Simple<Pattern,double>")
    LECTRA_ANIM_KIND_CASE(CXPLSetAnimTimeNode, CXPLText, int32_t, int32_t, "Set<Text,int>")
#undef LECTRA_ANIM_KIND_CASE
    return "other";
}

// Makes the operation the factory is given. Any kind other than Simple and Set becomes a colour
// operation.
std::unique_ptr<CXPLBaseAnimationOp> NodeAttributeOperation(int32_t kind, const wchar_t* name, const wchar_t* to)
{
    std::unique_ptr<CXPLAttributeAnimationOp> op;
    if (kind == kXPLAnimOpSimple)
        op = std::make_unique<CXPLSimpleAnimationOp>();
    else if (kind == kXPLAnimOpSet)
        op = std::make_unique<CXPLSetAnimationOp>();
    else
        op = std::make_unique<CXPLColorAnimationOp>();
    // End alone gives a single iteration of 1000 ms, so 500 ms is halfway in the tests that go on
    // to update the node.
    FillNodeOperation(*op, {.To = to, .End = NodeMs(1000)});
    op->AttributeName = CUnicodeString(name);
    // Called once the name is in place, since names such as Ellipse[1].Radius carry an index
    // besides the attribute.
    op->CompleteLoad();
    return op;
}

TEST(AnimTimeNodeFactory, TheNodeOfEachKindAttributeAndUnit)
{
    // The same name can lead to different targets: Width is the line width in the drawing
    // parameter for a text, but the unit's own field for a composite. The kind matters too: a
    // radial sample position can be set but not animated, and a colour or a boolean has no Simple
    // node.
    const struct {
        const char* Unit;
        int32_t Kind;
        const wchar_t* Attribute;
        const wchar_t* To;
        const char* Made;
    } cases[] = {
        {"text", kXPLAnimOpSimple, L"Width", L"3", "Simple<DrawParam,double>"},
        {"composite", kXPLAnimOpSimple, L"Width", L"3", "Simple<Composite,double>"},
        {"image", kXPLAnimOpSimple, L"Width", L"3", "none"},
        {"pattern", kXPLAnimOpSimple, L"XStep", L"3", "Simple<Pattern,double>"},
        {"path", kXPLAnimOpColor, L"FillColor", L"[R #0 #FF #0]", "Color<DrawParam,color>"},
        {"path", kXPLAnimOpSimple, L"FillColor", L"[R #0 #FF #0]", "none"},
        {"axial", kXPLAnimOpSimple, L"SamplePoint[0].Position", L"0.5", "Simple<Axial,double>"},
        {"radial", kXPLAnimOpSimple, L"SamplePoint[0].Position", L"0.5", "none"},
        {"radial", kXPLAnimOpSet, L"SamplePoint[0].Position", L"0.5", "Set<Radial,double>"},
        {"radial", kXPLAnimOpSimple, L"Ellipse[1].Radius", L"4", "Simple<Radial,double>"},
        {"radial", kXPLAnimOpSimple, L"Ellipse[5].Radius", L"4", "none"},  // two ellipses only
        {"axial", kXPLAnimOpSet, L"SamplePoint[1].Position", L"0.5", "none"},  // one sample point
        {"triangle", kXPLAnimOpSimple, L"Point[2].Pos", L"1 2", "Simple<Tri,pos>"},
        {"triangle", kXPLAnimOpColor, L"Point[0].Color", L"[R #0 #0 #FF]", "Color<Tri,color>"},
        {"triangle", kXPLAnimOpSimple, L"MapUnit", L"1", "none"},
        {"text", kXPLAnimOpSet, L"Weight", L"700", "Set<Text,int>"},
        {"path", kXPLAnimOpSet, L"Weight", L"700", "none"},
        {"path", kXPLAnimOpSet, L"Join", L"3", "none"},
        {"path", kXPLAnimOpSet, L"NoSuchAttribute", L"1", "none"},
        {"image", kXPLAnimOpSimple, L"_Offset", L"3 4", "Simple<Ref,pos>"},
        {"image", kXPLAnimOpSet, L"Invisible", L"true", "Set<Unit,bool>"},
        {"image", kXPLAnimOpSimple, L"Invisible", L"true", "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Unit) + " " + std::to_string(c.Kind));
        // Declared before the reference that points into it, so it is destroyed after it. In the
        // same way op comes before node, which keeps a pointer to it.
        NodePlacedUnits units;
        CXPLGraphicRef reference;
        reference.Unit = units.Of(c.Unit);
        auto op = NodeAttributeOperation(c.Kind, c.Attribute, c.To);
        const DK_CLOCKTIME start = kNodeNoTime;
        // Create hands over a plain pointer, and the caller owns the node.
        std::unique_ptr<CXPLAnimTimeNode> node(CXPLMotionAnimTimeNode::Create(3, &reference, op.get(), &start));
        EXPECT_EQ(NodeKindOf(node.get()), c.Made);
        if (node != nullptr) {
            // Target is the reference even when the animated attribute belongs to the unit or to
            // the drawing parameter.
            EXPECT_EQ(node->Target, &reference);
            EXPECT_EQ(node->Operation, op.get());
            EXPECT_EQ(node->Step, 3u);
        }
    }

    // "Alpha" and "_Offset" serve every placed unit; nothing without one.
    for (const char* name : {"text", "path", "image", "composite", "pattern", "axial", "radial", "triangle"}) {
        SCOPED_TRACE(name);
        NodePlacedUnits units;
        CXPLGraphicRef reference;
        reference.Unit = units.Of(name);
        for (const wchar_t* attribute : {L"Alpha", L"_Offset"}) {
            // The text "1 1" reads both as a number for Alpha and as a position for _Offset, so
            // one operation text serves both.
            auto op = NodeAttributeOperation(kXPLAnimOpSimple, attribute, L"1 1");
            std::unique_ptr<CXPLAnimTimeNode> node(CXPLMotionAnimTimeNode::Create(0, &reference, op.get(), nullptr));
            EXPECT_NE(node, nullptr);
        }
    }
    // A reference without a unit is refused even for _Offset, which belongs to the reference
    // itself.
    CXPLGraphicRef empty;
    auto offset = NodeAttributeOperation(kXPLAnimOpSimple, L"_Offset", L"1 1");
    EXPECT_EQ(CXPLMotionAnimTimeNode::Create(0, &empty, offset.get(), nullptr), nullptr);
    EXPECT_EQ(CXPLMotionAnimTimeNode::Create(0, nullptr, offset.get(), nullptr), nullptr);
}

TEST(AnimTimeNodeFactory, DrawParamNodesLeaveInheritedValuesInherited)
{
    // The reference draws with a parameter that inherits its fill and width.
    CXPLDrawParam relative;
    relative.SetWidth(2);
    __DK_COLOR blue;
    DKColorSetARGB(255, 0, 0, 255, blue, 8);
    relative.SetFillColor(blue);
    CXPLDrawParam own;
    own.SetRelative(&relative);
    CXPLPath path;
    CXPLGraphicRef reference;
    reference.Unit = &path;
    reference.DrawParamUnit = &own;

    auto width = NodeAttributeOperation(kXPLAnimOpSimple, L"Width", L"12");
    auto fill = NodeAttributeOperation(kXPLAnimOpColor, L"FillColor", L"[R #0 #FF #0]");
    std::unique_ptr<CXPLAnimTimeNode> widthNode(CXPLMotionAnimTimeNode::Create(0, &reference, width.get(), nullptr));
    std::unique_ptr<CXPLAnimTimeNode> fillNode(CXPLMotionAnimTimeNode::Create(0, &reference, fill.get(), nullptr));
    ASSERT_NE(widthNode, nullptr);
    ASSERT_NE(fillNode, nullptr);
    const DK_CLOCKTIME half = NodeMs(500);
    ASSERT_TRUE(widthNode->Update(0, &half));
    ASSERT_TRUE(fillNode->Update(0, &half));
    // From absent: the width runs from 0; the colour from the inherited blue.
    EXPECT_EQ(own.GetWidth(false), 6);
    // Green rises by 255 * 0.5 = 127.5, cut to 127 (0x7F), and blue falls by the same 127 to 128
    // (0x80).
    EXPECT_EQ(own.FindFillColor()->argb, 0xFF007F80u);
    fillNode->Restore();
    widthNode->Restore();
    // Restore must take the value away again, not write the inherited 2 or blue into own. The
    // drawn result would look the same, but own would stop following later changes of relative.
    EXPECT_FALSE(own.Width.has_value());
    EXPECT_FALSE(own.HasFillColor);
    EXPECT_EQ(own.GetWidth(false), 2);
}

// ---- Set action nodes -----------------------------------------------------------------------

std::unique_ptr<IXPLActionSetNode> NodeSetFor(CXPLGraphicRef& reference, const wchar_t* name, const wchar_t* value)
{
    // The record dies when this function returns, while the node is applied later, so the node has
    // to take what it needs from it during creation. The caller owns the result, which is null
    // when the name or the value is not accepted.
    XPLSETATTRIBUTEOP record;
    record.Name = CUnicodeString(name);
    record.Value = CUnicodeString(value);
    return std::unique_ptr<IXPLActionSetNode>(CreateActionSetNode(&reference, &record));
}

TEST(ActionSetNodes, WhatEachRecordChangesOnEachUnit)
{
    NodePlacedUnits units;
    CXPLGraphicRef onText;
    onText.Unit = &units.text;
    CXPLGraphicRef onPath;
    onPath.Unit = &units.path;
    CXPLGraphicRef onImage;
    onImage.Unit = &units.image;
    CXPLGraphicRef onComposite;
    onComposite.Unit = &units.composite;
    CXPLGraphicRef onRadial;
    onRadial.Unit = &units.radial;
    // Set to true so that applying "f" makes a visible change.
    units.text.Fill = true;
    units.composite.Width = 50;

    // "Fill": the text's flag, the path's flag, nothing on an image.
    EXPECT_EQ(NodeSetFor(onImage, L"Fill", L"false"), nullptr);
    for (auto [reference, flag] : {std::pair{&onText, &units.text.Fill}, std::pair{&onPath, &units.path.Fill}}) {
        auto node = NodeSetFor(*reference, L"Fill", L"f");
        ASSERT_NE(node, nullptr);
        // Read after the node is made and before it is applied; it is the value Restore must bring
        // back.
        const bool before = *flag;
        EXPECT_EQ(node->ApplyNew(), 1);
        EXPECT_FALSE(*flag);
        EXPECT_EQ(node->Restore(), 1);
        EXPECT_EQ(*flag, before);
    }

    // "Width": the text's drawing parameter, the composite unit's box.
    auto lineWidth = NodeSetFor(onText, L"Width", L"4");
    ASSERT_NE(lineWidth, nullptr);
    lineWidth->ApplyNew();
    // The width is checked through the reference, not the text: the node writes to the parameter
    // the reference draws with. After Restore the field is empty again instead of holding a
    // number.
    EXPECT_EQ(onText.GetDrawParam()->GetWidth(true), 4);
    lineWidth->Restore();
    EXPECT_FALSE(onText.GetDrawParam()->Width.has_value());
    auto boxWidth = NodeSetFor(onComposite, L"Width", L"12");
    ASSERT_NE(boxWidth, nullptr);
    boxWidth->ApplyNew();
    EXPECT_EQ(units.composite.Width, 12);
    boxWidth->Restore();
    EXPECT_EQ(units.composite.Width, 50);

    // A colour that does not read makes no node; a size that does not read
    // sets 0.
    EXPECT_EQ(NodeSetFor(onPath, L"FillColor", L"#1"), nullptr);
    EXPECT_EQ(NodeSetFor(onPath, L"FillColor", L""), nullptr);
    // Not 0, so that the fallback for unreadable text shows up as a change and can be undone.
    units.text.Size = 9;
    auto size = NodeSetFor(onText, L"Size", L"big");
    ASSERT_NE(size, nullptr);
    size->ApplyNew();
    EXPECT_EQ(units.text.Size, 0);
    size->Restore();
    EXPECT_EQ(units.text.Size, 9);

    // Radial ellipses: index 0 and 1 reach the two; an index past them makes
    // no node.
    EXPECT_NE(NodeSetFor(onRadial, L"Ellipse[0].Color", L"[R #FF #0 #0]"), nullptr);
    auto second = NodeSetFor(onRadial, L"Ellipse[1].Radius", L"3");
    ASSERT_NE(second, nullptr);
    second->ApplyNew();
    // Checked on the unit's own ellipse, which proves that the node writes to the element itself
    // and that the index counts from 0.
    EXPECT_EQ((*units.radial.Ellipses)[1]->Radius, 3);
    second->Restore();
    EXPECT_EQ((*units.radial.Ellipses)[1]->Radius, 9);
    EXPECT_EQ(NodeSetFor(onRadial, L"Ellipse[5].Radius", L"3"), nullptr);
    EXPECT_EQ(NodeSetFor(onRadial, L"SamplePoint[1].Color", L"[R #FF #0 #0]"), nullptr);
    EXPECT_EQ(NodeSetFor(onRadial, L"NoSuchAttribute", L"1"), nullptr);

    // An edit between two drawings is kept: the value put back is read
    // anew at every application.
    units.composite.Width = 70;
    boxWidth->ApplyNew();
    EXPECT_EQ(units.composite.Width, 12);
    boxWidth->Restore();
    EXPECT_EQ(units.composite.Width, 70);

    // A forgotten target leaves the node inert.
    units.composite.ID = 44;
    // A different ID changes nothing, so the node still applies.
    boxWidth->ForgetTarget(43);
    EXPECT_EQ(boxWidth->ApplyNew(), 1);
    boxWidth->Restore();
    boxWidth->ForgetTarget(44);
    // From here 0 reports that nothing was done. Width stays at 70, and Apply with an explicit
    // value is ignored as well.
    EXPECT_EQ(boxWidth->ApplyNew(), 0);
    EXPECT_EQ(boxWidth->Restore(), 0);
    EXPECT_EQ(units.composite.Width, 70);
    const double value = 5;
    EXPECT_EQ(boxWidth->Apply(&value), 0);
}

// ---- The motion node ------------------------------------------------------------------------

std::unique_ptr<CXPLMotionAnimationOp> NodeMotionOperation(const wchar_t* path, int32_t rotate, double angle,
                                                       NodeOpTiming timing = {.End = NodeMs(1000)})
{
    auto op = std::make_unique<CXPLMotionAnimationOp>();
    FillNodeOperation(*op, timing);
    op->Path = CUnicodeString(path);
    op->RotateType = DK_MOTIONANIMROTATE_TYPE(rotate);
    op->RotateAngle = angle;
    return op;
}

std::unique_ptr<CXPLMotionAnimTimeNode> NodeMotionNode(CXPLGraphicRef& reference, CXPLMotionAnimationOp& op)
{
    // For a motion operation the factory gives a motion node or null, and the static_cast keeps
    // null as null. The node refers to op, so callers keep the operation in a variable for as long
    // as they use the node.
    CXPLAnimTimeNode* node = CXPLMotionAnimTimeNode::Create(0, &reference, &op, nullptr);
    return std::unique_ptr<CXPLMotionAnimTimeNode>(static_cast<CXPLMotionAnimTimeNode*>(node));
}

TEST(MotionAnimTimeNode, PositionsAndAnglesAlongThePath)
{
    CXPLPath unit;
    CXPLGraphicRef reference;
    reference.Unit = &unit;
    // A scale of 2 with a translation of 50, 60: the scale must show in the results and the
    // translation must not.
    reference.CTM = {2, 0, 0, 2, 50, 60};

    // Angle is in degrees and Turn in radians. Halfway along the path of 20 is 10, which the scale
    // of 2 turns into X = 20; adding the translation would give 70. The path runs along the x
    // axis, so its own angle is 0 and Turn is purely what the rotation type adds.
    const struct {
        const char* Name;
        int32_t Rotate;
        double Angle;
        double Time;
        double X, Y, Turn;  // the position the unit's origin goes to, and its angle
    } cases[] = {
        {"p = 0: the first point, the first segment's angle", 1, 0, 0, 0, 0, 0},
        {"halfway", 1, 0, 500, 20, 0, 0},
        {"p = 1: the last point", 1, 0, 1000, 40, 0, 0},
        {"AutoReverse turns by pi", 2, 0, 500, 20, 0, std::numbers::pi},
        {"Fixed 90 turns by pi/2", 3, 90, 500, 20, 0, std::numbers::pi / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto op = NodeMotionOperation(L"S 0 0 L 20 0", c.Rotate, c.Angle);
        auto node = NodeMotionNode(reference, *op);
        ASSERT_NE(node, nullptr);
        const DK_CLOCKTIME time = NodeMs(c.Time);
        ASSERT_TRUE(node->Update(0, &time));
        // The path position goes through the CTM's scale; its translation
        // is dropped.
        const __DK_MATRIX& m = *reference.GetCTM();
        EXPECT_NEAR(m.e, c.X, 1e-4);
        EXPECT_NEAR(m.f, c.Y, 1e-4);
        EXPECT_NEAR(std::atan2(m.b, m.a), c.Turn, 1e-5);
        // The length of the first matrix row stays 2, so turning the unit doesn't change its size.
        EXPECT_NEAR(std::hypot(m.a, m.b), 2, 1e-5);
        node->Restore();
        // All rows share one reference, and each needs the original matrix back before the next
        // node is made.
        EXPECT_EQ(reference.GetCTM()->e, 50);
        EXPECT_EQ(reference.GetCTM()->a, 2);
    }
}

TEST(MotionAnimTimeNode, PathsAccumulationAndAdditiveRestore)
{
    CXPLPath unit;
    CXPLGraphicRef reference;
    reference.Unit = &unit;

    // An empty path makes no node; nor does a reference without a unit.
    EXPECT_EQ(NodeMotionNode(reference, *NodeMotionOperation(L"", 1, 0)), nullptr);
    CXPLGraphicRef empty;
    EXPECT_EQ(NodeMotionNode(empty, *NodeMotionOperation(L"S 0 0 L 20 0", 1, 0)), nullptr);

    // Two subpaths: the jump between them adds no length.
    auto twoOp = NodeMotionOperation(L"S 0 0 L 30 0 S 0 10 L 0 50", 1, 0);
    auto two = NodeMotionNode(reference, *twoOp);
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(two->PathPoints.size(), 4u);
    EXPECT_EQ(two->PathPoints[2].SegmentLength, 0);
    EXPECT_EQ(two->PathPoints[2].CumulativeLength, 30);
    EXPECT_EQ(two->TotalLength, 70);
    // s at the end of the first contour: its last point.
    const DK_CLOCKTIME atJoin = NodeMs(1000 * 30.0 / 70);
    ASSERT_TRUE(two->Update(0, &atJoin));
    EXPECT_NEAR(reference.GetCTM()->e, 30, 1e-3);
    two->Restore();

    // A closed figure ends where it began.
    auto squareOp = NodeMotionOperation(L"R 0 0 10 10", 1, 0);
    auto square = NodeMotionNode(reference, *squareOp);
    ASSERT_NE(square, nullptr);
    // Four sides of 10, the closing one included.
    EXPECT_EQ(square->TotalLength, 40);
    EXPECT_EQ(square->PathPoints.back().x, square->PathPoints.front().x);
    EXPECT_EQ(square->PathPoints.back().y, square->PathPoints.front().y);

    // Accumulation past the path's end leaves the reference where it is.
    auto accumulatedOp = NodeMotionOperation(L"S 0 0 L 20 0", 1, 0,
                                         {.Duration = NodeMs(1000), .RepeatCount = 2, .Accumulate = true});
    auto accumulated = NodeMotionNode(reference, *accumulatedOp);
    ASSERT_NE(accumulated, nullptr);
    // Halfway through the second iteration the accumulated progress is 1.5, that is 30 on a path
    // of 20. The distance is not held at the end; the update applies nothing.
    const DK_CLOCKTIME second = NodeMs(1500);
    EXPECT_FALSE(accumulated->Update(0, &second));
    EXPECT_EQ(reference.GetCTM()->e, 0);

    // A path of one point never moves the reference.
    std::vector<__DK_POS> points{{3, 3}, {3, 3}};
    // Replaces the path of the node made above. Two equal points are accepted but have a total
    // length of 0, so there is no distance to travel.
    ASSERT_TRUE(CXPLMotionAnimTimeNode::BuildPathPoints(accumulated.get(), points, {0}));
    // In the first iteration, where accumulation has added nothing yet, so the refused update is
    // due to the path alone.
    const DK_CLOCKTIME first = NodeMs(500);
    EXPECT_FALSE(accumulated->Update(0, &first));
    // The same points are refused when the index list starts at 1 instead of 0, and an empty point
    // list is refused even with a valid index.
    EXPECT_FALSE(CXPLMotionAnimTimeNode::BuildPathPoints(accumulated.get(), points, {1}));
    EXPECT_FALSE(CXPLMotionAnimTimeNode::BuildPathPoints(accumulated.get(), {}, {0}));

    // Additive: the CTM of the moment is the one put back.
    auto additiveOp = NodeMotionOperation(L"S 0 0 L 20 0", 1, 0, {.End = NodeMs(1000), .Additive = true});
    auto additive = NodeMotionNode(reference, *additiveOp);
    ASSERT_NE(additive, nullptr);
    // Changed after the node was made, so a matrix saved at making would fail the restore checks.
    reference.SetCTM({1, 0, 0, 1, 7, 8});
    ASSERT_TRUE(additive->Update(0, &first));
    // Additive does not add the matrix's translation: halfway along 20 gives 10, not 17.
    EXPECT_NEAR(reference.GetCTM()->e, 10, 1e-4);
    additive->Restore();
    EXPECT_EQ(reference.GetCTM()->e, 7);
    EXPECT_EQ(reference.GetCTM()->f, 8);

    // The flattening scale follows the document's unit size.
    EXPECT_EQ(CXPLMotionAnimTimeNode::FlattenScale(nullptr), 10);
}

}  // namespace
