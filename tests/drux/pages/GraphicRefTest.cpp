// Graphic references: binding their unit and drawing parameter, their
// bounds from the unit or from the clips, drawing with visibility, the
// animation's move and its Set and motion nodes under the play flag, the
// hit test, and drawing a reference alone into a bitmap.
#include <gtest/gtest.h>

#include "DrawingTestSupport.h"
#include "PagesTestSupport.h"
#include "drux/core/XPLDocContext.h"
#include "drux/interactive/XPLActionSetNode.h"
#include "drux/interactive/XPLAnimTimeNode.h"
#include "drux/pages/XPLClip.h"
#include "drux/pages/XPLDrawContext.h"
#include "drux/pages/XPLDrawState.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/pages/XPLPath.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace drawingtest;
using namespace pagestest;

// A unit without a box of its own: references take theirs from the clips.
class BoxlessUnit : public TestGraphicUnit {
public:
    using TestGraphicUnit::TestGraphicUnit;
    bool GetBoundary(const CXPLDrawParam*, __DK_BOX*) override { return false; }
};

// Filled paths (not stroked) and other units to bind to.
struct RefFixture : ResourceFixture {
    CXPLPath* Path(int64_t id, const wchar_t* text) { return ResourceFixture::Path(id, text, true, false); }
};

// A clip of one filled path placed by the matrix.
CXPLClip* ClipOf(CXPLPath* path, __DK_MATRIX ctm = kIdentity)
{
    auto* clip = new CXPLClip();
    __XPL_CLIPAREA area;
    area.Unit = path;
    area.PageObject = path->ID;
    area.CTM = ctm;
    clip->Areas = new std::vector<__XPL_CLIPAREA>{area};
    return clip;
}

TEST(GraphicRef, BindingAcceptsGraphicUnitsOnly)
{
    RefFixture f;
    f.Path(1, L"R 0 0 10 10");
    auto* param = new CXPLDrawParam();
    param->ID = 2;
    f.Add(param);
    auto* block = new CXPLPageBlock();
    block->ID = 3;
    f.Add(block);
    auto* other = new CXPLGraphicRef();
    other->ID = 4;
    f.Add(other);
    auto* layerParam = new CXPLDrawParam();
    layerParam->ID = 7;
    f.Add(layerParam);

    const struct {
        const char* Name;
        int64_t BaseRef;
        int64_t DrawParam;
        int64_t Inherited;
        bool Bound;
        int64_t BoundParam;  // 0 for none
        std::vector<int64_t> Codes;
    } cases[] = {
        {"a path", 1, 0, 0, true, 0, {}},
        {"a drawing parameter", 2, 0, 0, false, 0, {1130}},
        {"a page block", 3, 0, 0, false, 0, {1130}},
        {"another reference", 4, 0, 0, false, 0, {1130}},
        {"nothing", 99, 0, 0, false, 0, {1130}},
        {"the layer's drawing parameter", 1, 0, 7, true, 7, {}},
        {"its own drawing parameter wins", 1, 2, 7, true, 2, {}},
        {"a missing inherited parameter", 1, 0, 9, true, 0, {1131}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CXPLGraphicRef ref;
        ref.BaseRef = c.BaseRef;
        ref.DrawParam = c.DrawParam;
        EXPECT_EQ(ref.BindReference(&f.Lookup, c.Inherited), 0);
        EXPECT_EQ(f.TakeCodes(), c.Codes);
        EXPECT_EQ(ref.GetUnit() != nullptr, c.Bound);
        EXPECT_EQ(ref.GetDrawParamUnit() != nullptr ? ref.GetDrawParamUnit()->ID : 0, c.BoundParam);
        if (c.Inherited != 0 && c.DrawParam == 0) {
            EXPECT_EQ(ref.DrawParam, c.Inherited);  // kept as its own
        }
        // An unbound reference draws nothing and is never hit. (The bound
        // parameters have no colours: the path then paints nothing.)
        Output output;
        output.Clear();
        ref.Draw(&output, kIdentity, nullptr, nullptr, nullptr);
        EXPECT_EQ(output.Count("FillPath"), c.Bound && c.BoundParam == 0 ? 1u : 0u);
        EXPECT_EQ(ref.HitTest(5, 5), c.Bound);
    }
    CXPLGraphicRef ref;
    EXPECT_EQ(ref.BindReference(nullptr, 0), 5);
}

TEST(GraphicRef, VisibilityOnScreenAndInPrint)
{
    for (uint16_t mode = 0; mode < 4; ++mode) {
        for (bool printing : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (printing ? " print" : " screen"));
            TestGraphicUnit unit(1);
            CXPLGraphicRef ref;
            ref.Unit = &unit;
            ref.SetVisibility((mode & 1) != 0, (mode & 2) != 0);
            EXPECT_EQ(ref.Visibility, mode);
            Output output(printing);
            ref.Draw(&output, kIdentity, nullptr, nullptr, nullptr);
            const bool hidden = (mode & (printing ? 2 : 1)) != 0;
            EXPECT_EQ(unit.Drawn.size(), hidden ? 0u : 1u);
            // Without an output only the bounds are computed, whatever the mode.
            CXPLGraphicRef quiet;
            quiet.Unit = &unit;
            quiet.Visibility = mode;
            quiet.Draw(nullptr, kIdentity, nullptr, nullptr, nullptr);
            EXPECT_TRUE(quiet.AreBoundsValid());
        }
    }
}

TEST(GraphicRef, AnimationTurnsAboutTheBoundaryCorner)
{
    TestGraphicUnit unit(1);
    unit.Box = {0, 0, 10, 10};
    CXPLGraphicRef ref;
    ref.Unit = &unit;
    ref.CTM = {1, 0, 0, 1, 10, 20};
    ExpectBox(*ref.GetRefBoundary(), 10, 20, 20, 30);
    ref.CreateAnimationState();
    Output output;

    // Rotation 90 keeps (10, 20) where it is and turns the unit's x axis
    // down the page.
    ref.SetAnimationRotation(90);
    ref.Draw(&output, kIdentity, nullptr, nullptr, nullptr);
    ASSERT_EQ(unit.Drawn.size(), 1u);
    __DK_MATRIX m = unit.Drawn.back();
    EXPECT_NEAR(m.a, 0, 1e-6);
    EXPECT_NEAR(m.b, 1, 1e-6);
    EXPECT_NEAR(m.c, -1, 1e-6);
    EXPECT_NEAR(m.d, 0, 1e-6);
    EXPECT_NEAR(m.e, 10, 1e-4);
    EXPECT_NEAR(m.f, 20, 1e-4);
    EXPECT_FALSE(ref.GetAnimationState()->Changed);

    // The move applies only while the changed flag is set.
    ref.Draw(&output, kIdentity, nullptr, nullptr, nullptr);
    EXPECT_EQ(unit.Drawn.back().a, 1);
    EXPECT_EQ(unit.Drawn.back().e, 10);

    // Rotation 0 and scale 1: only the offset, then the page matrix.
    ref.SetAnimationRotation(0);
    ref.SetAnimationOffset(5, 7);
    ref.Draw(&output, {2, 0, 0, 2, 0, 0}, nullptr, nullptr, nullptr);
    m = unit.Drawn.back();
    EXPECT_EQ(m.a, 2);
    EXPECT_EQ(m.e, 30);
    EXPECT_EQ(m.f, 54);

    // Scale 2 about the same corner.
    ref.SetAnimationOffset(0, 0);
    ref.SetAnimationScale(2);
    ref.Draw(&output, kIdentity, nullptr, nullptr, nullptr);
    m = unit.Drawn.back();
    EXPECT_EQ(m.a, 2);
    EXPECT_EQ(m.e, 10);
    EXPECT_EQ(m.f, 20);
}

// Nodes that log what they do.
struct NodeLog {
    std::vector<std::string> Lines;
};

class LoggingSetNode : public IXPLActionSetNode {
public:
    LoggingSetNode(NodeLog* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    ~LoggingSetNode() override { m_log->Lines.push_back("free " + m_name); }
    int ApplyNew() override
    {
        m_log->Lines.push_back("apply " + m_name);
        return 1;
    }
    int Restore() override
    {
        m_log->Lines.push_back("restore " + m_name);
        return 1;
    }
    void ForgetTarget(int64_t) override {}
    int Apply(const void*) override { return 0; }

private:
    NodeLog* m_log;
    std::string m_name;
};

class LoggingMotionNode : public CXPLAnimTimeNode {
public:
    LoggingMotionNode(NodeLog* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    bool Update(uint32_t step, const DK_CLOCKTIME* time) override
    {
        m_log->Lines.push_back("move " + m_name + " " + std::to_string(step) + " " +
                               std::to_string(static_cast<int>(time->value)) + (time->indefinite ? "+" : ""));
        return true;
    }
    bool Restore() override
    {
        m_log->Lines.push_back("back " + m_name);
        return true;
    }
    void ForgetTarget(int64_t) override {}

private:
    NodeLog* m_log;
    std::string m_name;
};

TEST(GraphicRef, PlayFlagDecidesBetweenSetAndMotionNodes)
{
    // A time-line state record: the step, then the time in its clock.
    XPLTimeLineRecord timeRecord;
    timeRecord.Step = 42;
    timeRecord.Time = {9, false};
    uint8_t record[sizeof timeRecord] = {};
    std::memcpy(record, &timeRecord, sizeof timeRecord);

    const struct {
        const char* Name;
        bool WithState;
        uint8_t Play;
        bool InMap;
        bool Drawn;
        std::vector<std::string> Lines;
    } cases[] = {
        {"no draw state: Set nodes in key order, restored in reverse", false, 1, false, true,
         {"apply a1", "apply b3", "restore b3", "restore a1"}},
        {"playing, the time line absent: Set nodes", true, 1, false, true,
         {"apply a1", "apply b3", "restore b3", "restore a1"}},
        {"playing, the time line present: not drawn", true, 1, true, false, {}},
        {"paused, the time line present: motion nodes only", true, 0, true, true,
         {"move m1 42 9", "move m2 42 9", "back m2", "back m1"}},
        {"paused, the time line absent: not drawn", true, 0, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        NodeLog log;
        TestGraphicUnit unit(1);
        LoggingMotionNode m1(&log, "m1");
        LoggingMotionNode m2(&log, "m2");
        {
            CXPLGraphicRef ref;
            ref.Unit = &unit;
            ref.AddSetActionNode(3, 0, new LoggingSetNode(&log, "b3"));
            ref.AddSetActionNode(1, 0, new LoggingSetNode(&log, "a1"));
            ref.AddMotionAnimationNode(5, &m1);
            ref.AddMotionAnimationNode(5, &m2);
            ref.AddMotionAnimationNode(5, nullptr);
            XPLDrawState state;
            state.PlayFlag = c.Play;
            if (c.InMap)
                state.TimeLines[5] = record;
            Output output;
            ref.Draw(&output, kIdentity, nullptr, c.WithState ? &state : nullptr, nullptr);
            EXPECT_EQ(unit.Drawn.size(), c.Drawn ? 1u : 0u);
            EXPECT_EQ(log.Lines, c.Lines);
            log.Lines.clear();
        }
        // The reference frees its Set nodes, not the time line's motion nodes.
        std::sort(log.Lines.begin(), log.Lines.end());
        EXPECT_EQ(log.Lines, (std::vector<std::string>{"free a1", "free b3"}));
    }

    // Keys: the index tells apart indexed attributes only.
    NodeLog log;
    CXPLGraphicRef ref;
    ref.AddSetActionNode(0x401, 1, new LoggingSetNode(&log, "i1"));
    ref.AddSetActionNode(0x401, 2, new LoggingSetNode(&log, "i2"));
    ref.AddSetActionNode(5, 1, new LoggingSetNode(&log, "p1"));
    ref.AddSetActionNode(5, 2, new LoggingSetNode(&log, "p2"));
    EXPECT_EQ(log.Lines, std::vector<std::string>{"free p1"});
    EXPECT_EQ(ref.GetAnimationState()->SetNodes.size(), 3u);
    ref.RemoveAnimationNode(5);

    // The colour animations' default parameter: opaque black, made once.
    CXPLDrawParam* param = ref.GetDrawParam();
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->FindFillColor()->argb, 0xFF000000u);
    EXPECT_EQ(param->FindStrokeColor()->argb, 0xFF000000u);
    EXPECT_EQ(ref.GetDrawParam(), param);
}

TEST(GraphicRef, BoundsFromClipsStayInTheReference)
{
    RefFixture f;
    CXPLPath* left = f.Path(1, L"R 0 0 10 10");
    CXPLPath* right = f.Path(2, L"R 5 5 10 10");
    CXPLPath* far = f.Path(3, L"R 100 100 10 10");
    BoxlessUnit unit(9);

    CXPLGraphicRef ref;
    ref.Unit = &unit;
    ref.CTM = {2, 0, 0, 2, 0, 0};
    ref.Clips = new std::vector<CXPLClip*>{ClipOf(left), ClipOf(right)};
    ExpectBox(ref.GetClipBounds(), 5, 5, 10, 10);
    ExpectBox(*ref.GetRefBoundary(), 5, 5, 10, 10);
    EXPECT_TRUE(ref.BoundsFromClips);
    // The unit's box derived through the inverse matrix belongs to this
    // reference; the shared unit keeps its own.
    ExpectBox(*ref.GetUnitBox(), 2.5, 2.5, 5, 5);
    ExpectBox(unit.CachedBoundary, 0, 0, 0, 0);

    CXPLGraphicRef other;
    other.Unit = &unit;
    other.Clips = new std::vector<CXPLClip*>{ClipOf(left)};
    ExpectBox(*other.GetUnitBox(), 0, 0, 10, 10);
    ExpectBox(*ref.GetUnitBox(), 2.5, 2.5, 5, 5);

    // Clips that do not meet give the empty box, which no point hits.
    CXPLGraphicRef disjoint;
    disjoint.Unit = &unit;
    disjoint.Clips = new std::vector<CXPLClip*>{ClipOf(left), ClipOf(far)};
    ExpectBox(*disjoint.GetRefBoundary(), 0, 0, -1, -1);
    for (double x : {-0.5, 0.0, 5.0, 105.0})
        EXPECT_FALSE(disjoint.HitTest(x, x));

    // A unit with a box: Boundary follows CTM.
    TestGraphicUnit boxed(8);
    boxed.Box = {0, 0, 10, 20};
    CXPLGraphicRef placed;
    placed.Unit = &boxed;
    ExpectBox(*placed.GetRefBoundary(), 0, 0, 10, 20);
    placed.SetCTM({1, 0, 0, 1, 5, 5});
    ExpectBox(placed.Boundary, 5, 5, 15, 25);
    EXPECT_EQ(placed.GetClipCount(), 0u);
    EXPECT_EQ(placed.GetClip(0), nullptr);
    EXPECT_EQ(ref.GetClip(1), (*ref.Clips)[1]);
    EXPECT_EQ(ref.GetClip(-1), nullptr);
}

TEST(GraphicRef, HitTestThroughUnitAndClipsInPageSpace)
{
    RefFixture f;
    CXPLPath* path = f.Path(1, L"R 0 0 10 10");
    CXPLPath* corner = f.Path(2, L"R 0 0 3 3");
    CXPLGraphicRef ref;
    ref.Unit = path;
    ref.CTM = {1, 0, 0, 1, 100, 100};
    EXPECT_FALSE(ref.HitTest(105, 105));  // bounds not computed yet
    ref.ComputeBounds();
    EXPECT_TRUE(ref.HitTest(105, 105));
    EXPECT_FALSE(ref.HitTest(95, 95));
    // Another matrix places the unit's box anew.
    EXPECT_TRUE(ref.HitTestWithMatrix({2, 0, 0, 2, 0, 0}, 15, 15));
    EXPECT_FALSE(ref.HitTestWithMatrix({2, 0, 0, 2, 0, 0}, 105, 105));

    // The clip is placed on the page, not in the unit's space.
    ref.Clips = new std::vector<CXPLClip*>{ClipOf(corner, {1, 0, 0, 1, 100, 100})};
    EXPECT_TRUE(ref.HitTest(101, 101));
    EXPECT_FALSE(ref.HitTest(105, 105));

    // A matrix that cannot be inverted hits everywhere inside Boundary.
    CXPLGraphicRef flat;
    flat.Unit = path;
    flat.CTM = {1, 0, 1, 0.00005f, 0, 0};
    flat.ComputeBounds();
    EXPECT_TRUE(flat.HitTest(15, 0.0001));
    EXPECT_FALSE(flat.HitTest(25, 0));
}

TEST(GraphicRef, DrawingAppliesClipsBeforeCulling)
{
    RefFixture f;
    CXPLPath* path = f.Path(1, L"R 0 0 10 10");
    CXPLPath* corner = f.Path(2, L"R 0 0 5 5");
    CXPLGraphicRef visible;
    visible.Unit = path;
    visible.Clips = new std::vector<CXPLClip*>{ClipOf(corner)};
    CXPLGraphicRef outside;
    outside.Unit = path;
    outside.CTM = {1, 0, 0, 1, 500, 500};
    outside.Clips = new std::vector<CXPLClip*>{ClipOf(corner)};
    visible.ComputeBounds();
    outside.ComputeBounds();

    Output output;
    output.Clear();
    {
        CXPLDrawContext context(&output, kIdentity);
        visible.Draw(&output, kIdentity, &context, nullptr, nullptr);
        // Culled, but its equal clips are still in force.
        outside.Draw(&output, kIdentity, &context, nullptr, nullptr);
        EXPECT_EQ(context.GetClipOwner(), &visible);
    }
    EXPECT_EQ(output.Count("FillPath"), 1u);
    EXPECT_EQ(output.Count("ClipPath"), 1u);
    EXPECT_EQ(output.CallsNamed("FillPath")[0].clip.x1, 5);
    EXPECT_EQ(output.Count("RestoreClip"), 1u);
}

TEST(GraphicRef, RenderToDeviceDrawsInsideItsClips)
{
    RefFixture f;
    CXPLPath* path = f.Path(1, L"R 0 0 80 80");
    CXPLPath* corner = f.Path(2, L"R 0 0 40 40");
    CXPLGraphicRef ref;
    ref.Unit = path;
    ref.Clips = new std::vector<CXPLClip*>{ClipOf(corner)};

    std::vector<uint8_t> pixels(100 * 100 * 4, 0x7F);
    __DK_BITMAPBUFFER_DEV device;
    device.lWidth = 100;
    device.lHeight = 100;
    device.nKind = kDKPixelKindRGB32;
    device.lStride = 400;
    device.pbyBuffer = pixels.data();

    XPLRenderObjectRequest request;
    request.Device = &device;
    request.ClipRect = {0, 0, 100, 100};
    // One page unit of 0.1 mm to one pixel at 96 dots per inch.
    request.ZoomX = request.ZoomY = 254.0 / 96;
    const struct {
        const char* Name;
        double ZoomX;
        bool WithDevice;
        int Result;
    } refusals[] = {
        {"zoom 0", 0, true, kXPLGraphicRefRenderBadZoom},
        {"negative zoom", -1, true, kXPLGraphicRefRenderBadZoom},
        {"no device", 1, false, kXPLGraphicRefRenderNoDevice},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.Name);
        XPLRenderObjectRequest bad = request;
        bad.ZoomX = c.ZoomX;
        if (!c.WithDevice)
            bad.Device = nullptr;
        EXPECT_EQ(ref.RenderToDevice(&bad, nullptr), c.Result);
    }
    EXPECT_EQ(ref.RenderToDevice(nullptr, nullptr), kXPLGraphicRefRenderNoDevice);

    ASSERT_EQ(ref.RenderToDevice(&request, nullptr), 0);
    auto touched = [&](int x, int y) {
        const uint8_t* p = pixels.data() + y * 400 + x * 4;
        return !(p[0] == 0x7F && p[1] == 0x7F && p[2] == 0x7F);
    };
    EXPECT_TRUE(touched(20, 20));   // inside the unit and its clip
    EXPECT_FALSE(touched(60, 20));  // inside the unit, outside its clip
    EXPECT_FALSE(touched(90, 90));  // outside both
}

}  // namespace
