// The per-pass clip state of graphic references (saved, applied and
// restored once over a run of references with equal clip lists) and the
// two scoped guards of unit drawing: the pixel-rounded offscreen layer of a
// group alpha and the clip to a unit's box.
#include <gtest/gtest.h>

#include "DrawingTestSupport.h"
#include "drux/pages/XPLClip.h"
#include "drux/pages/XPLClipRectGuard.h"
#include "drux/pages/XPLDrawContext.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLPath.h"
#include "drux/pages/XPLRenderLayerGuard.h"

#include <memory>
#include <vector>

namespace {

using namespace drawingtest;
using pagestest::kIdentity;

// Filled rectangles to clip by, and references carrying clips of them.
struct ContextFixture {
    // Owns the paths, which clip areas refer to by raw pointer. It is declared before Refs, so the
    // references and their clips go first.
    std::vector<std::unique_ptr<CXPLPath>> Paths;
    std::vector<std::unique_ptr<CXPLGraphicRef>> Refs;

    CXPLPath* Rect(const wchar_t* text)
    {
        Paths.push_back(std::make_unique<CXPLPath>());
        Paths.back()->Fill = true;
        EXPECT_EQ(Paths.back()->SetAbbreviatedData(text), 0);
        return Paths.back().get();
    }
    // Makes a new clip object at each call, even for the same path. Two lists can therefore be
    // equal only by what their clips hold, never by the addresses of the clips, and that is what
    // the first case of the next test relies on.
    static CXPLClip* ClipOf(CXPLPath* path)
    {
        auto* clip = new CXPLClip();
        __XPL_CLIPAREA area;
        area.Unit = path;
        clip->Areas = new std::vector<__XPL_CLIPAREA>{area};
        return clip;
    }
    // A reference with one clip per path (none for an empty list).
    CXPLGraphicRef* Ref(std::vector<CXPLPath*> clips)
    {
        // For an empty list Clips is left as the constructor set it, so the reference has no list
        // at all.
        Refs.push_back(std::make_unique<CXPLGraphicRef>());
        if (!clips.empty()) {
            Refs.back()->Clips = new std::vector<CXPLClip*>();
            for (CXPLPath* path : clips)
                Refs.back()->Clips->push_back(ClipOf(path));
        }
        return Refs.back().get();
    }
};

TEST(DrawContext, EqualClipListsAreAppliedOnce)
{
    ContextFixture f;
    CXPLPath* a = f.Rect(L"R 0 0 50 50");
    CXPLPath* b = f.Rect(L"R 20 20 50 50");
    // A list is taken over only when it matches in length and order. {a, b} then {b, a} costs 2
    // saves and 2 + 2 = 4 clips, and {a} then {a, b} costs 1 + 2 = 3, as the shared start is not
    // reused. A reference without clips ends the state, so the same list after it is applied
    // again. Each save is matched by one restore.
    const struct {
        const char* Name;
        std::vector<CXPLGraphicRef*> Refs;
        int Saves;
        size_t Clips;
        size_t Restores;
    } cases[] = {
        {"three references with equal lists", {f.Ref({a}), f.Ref({a}), f.Ref({a})}, 1, 1, 1},
        {"a reference without clips between them", {f.Ref({a}), f.Ref({}), f.Ref({a})}, 2, 2, 2},
        {"the same clips in another order", {f.Ref({a, b}), f.Ref({b, a})}, 2, 4, 2},
        {"a longer list", {f.Ref({a}), f.Ref({a, b})}, 2, 3, 2},
        {"no clips at all", {f.Ref({}), f.Ref({})}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Output output;
        output.Clear();
        {
            // The scope matters: the restore for the last list comes when the context is
            // destroyed, and the counts below include it.
            CXPLDrawContext context(&output, {2, 0, 0, 2, 0, 0});
            for (CXPLGraphicRef* ref : c.Refs)
                context.ApplyClips(ref);
        }
        EXPECT_EQ(output.Saves, c.Saves);
        EXPECT_EQ(output.Count("ClipPath"), c.Clips);
        EXPECT_EQ(output.Count("RestoreClip"), c.Restores);
        EXPECT_TRUE(output.Clip().IsInfinite() || output.ClipBox().x1 == 200);
    }
    // The clips of a list intersect, under the pass's matrix, and the end
    // of the pass gives the whole device back.
    Output output;
    {
        CXPLDrawContext context(&output, {2, 0, 0, 2, 0, 0});
        context.ApplyClips(f.Ref({a, b}));
        // The two rectangles share 20..50 on both axes, which the scale of 2 turns into 40..100.
        ExpectBox(output.ClipBox(), 40, 40, 100, 100);
    }
    ExpectBox(output.ClipBox(), 0, 0, 200, 200);

    // Without an output no clip can be applied, so no reference may be remembered as the owner of
    // the current one.
    CXPLDrawContext idle(nullptr, kIdentity);
    idle.ApplyClips(f.Ref({a}));
    EXPECT_EQ(idle.GetClipOwner(), nullptr);
    // A missing reference equals nothing, not even a reference without clips, while two references
    // without clips do count as equal.
    EXPECT_FALSE(CXPLDrawContext::SameClips(f.Ref({}), nullptr));
    EXPECT_TRUE(CXPLDrawContext::SameClips(f.Ref({}), f.Ref({})));
}

TEST(RenderGuards, LayerIsTheVisibleBoxRoundedOutwards)
{
    // The box is rounded outwards and then limited to the 200 x 200 device. From (10.2, 20.7) with
    // 19.9 x 19.5 it ends at (30.1, 40.2), so it becomes 10..31 by 20..41, a layer of 21 x 21. At
    // scale 2 from (150, -10) the unit covers 150..350 by -10..190, of which 50 x 190 is visible.
    const struct {
        const char* Name;
        __DK_MATRIX Matrix;
        double Width;
        double Height;
        float Alpha;
        std::vector<double> Layer;  // BeginLayer's size; empty when none is opened
        __DK_BOX Box;
    } cases[] = {
        {"alpha within 1e-4 of 1", kIdentity, 100, 50, 0.99995f, {}, {}},
        {"a 100 by 50 unit at half alpha", kIdentity, 100, 50, 0.5f, {100, 50}, {0, 0, 100, 50}},
        {"a box between pixels", {1, 0, 0, 1, 10.2f, 20.7f}, 19.9, 19.5, 0.5f, {21, 21}, {10, 20, 31, 41}},
        {"cut to the output's clip", {2, 0, 0, 2, 150, -10}, 100, 100, 0.5f, {50, 190}, {150, 0, 200, 190}},
        {"entirely outside the clip", {1, 0, 0, 1, 500, 500}, 10, 10, 0.5f, {}, {}},
        {"no width", kIdentity, 0, 10, 0.5f, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Output output;
        // The log has to start empty, because the cases without a layer end by asking for no calls
        // whatsoever.
        output.Clear();
        CXPLRenderLayerGuard guard(&output, c.Matrix, c.Width, c.Height, c.Alpha);
        if (c.Layer.empty()) {
            EXPECT_FALSE(guard.HasLayer());
            EXPECT_EQ(output.Count("BeginLayer"), 0u);
            // Without a layer the caller gets its own matrix back, so it can draw through the
            // guard in both situations without asking which one holds.
            EXPECT_EQ(guard.GetMatrix().e, c.Matrix.e);
            guard.End();
            EXPECT_TRUE(output.Calls().empty());
            continue;
        }
        ASSERT_TRUE(guard.HasLayer());
        EXPECT_EQ(output.CallsNamed("BeginLayer").front().numbers, c.Layer);
        ExpectBox(guard.GetLayerBox(), c.Box.x0, c.Box.y0, c.Box.x1, c.Box.y1);
        // The caller draws shifted to the layer's corner.
        EXPECT_FLOAT_EQ(guard.GetMatrix().e, c.Matrix.e - float(c.Box.x0));
        // Only the whole-pixel corner is taken off. 20.7 - 20 leaves 0.7, so the content keeps its
        // position between pixels. In the cut case -10 - 0 stays -10, and the part above the clip
        // falls outside the layer.
        EXPECT_FLOAT_EQ(guard.GetMatrix().f, c.Matrix.f - float(c.Box.y0));
        guard.End();
        guard.End();  // once only
        ASSERT_EQ(output.Count("EndLayer"), 1u);
        ASSERT_EQ(output.Count("DrawImage"), 1u);
        // Box of the image at (0, 0), the alpha, then the matrix to the corner.
        const std::vector<double> expected{0, 0, c.Layer[0], c.Layer[1], c.Alpha, 1, 0, 0, 1, c.Box.x0, c.Box.y0};
        // The alpha is applied here, once for the finished layer, so overlapping parts of a unit
        // do not show through each other. The matrix only moves the image, so its pixels land one
        // to one on the device.
        EXPECT_EQ(output.CallsNamed("DrawImage").front().numbers, expected);
        EXPECT_EQ(output.LayerDepth(), 0);
    }
    CXPLRenderLayerGuard none(nullptr, kIdentity, 10, 10, 0.5f);
    EXPECT_FALSE(none.HasLayer());
}

TEST(RenderGuards, ClipToTheUnitBox)
{
    Output output;
    output.Clear();
    {
        // The box of 30 x 20 at scale 2 from (10, 10) reaches 10 + 60 = 70 and 10 + 40 = 50.
        CXPLClipRectGuard guard(&output, {2, 0, 0, 2, 10, 10}, 30, 20);
        EXPECT_TRUE(guard.IsClipping());
        EXPECT_EQ(output.Saves, 1);
        ExpectBox(output.ClipBox(), 10, 10, 70, 50);
        guard.Restore();
        ExpectBox(output.ClipBox(), 0, 0, 200, 200);
    }
    // Counted after the guard is gone: having been restored by hand, it must not restore a second
    // time in its destructor, or it would undo a clip that belongs to someone else.
    EXPECT_EQ(output.Count("RestoreClip"), 1u);

    // A side of zero or less means that no clip is set, not an empty clip that would hide
    // everything. Such a guard must leave the output alone on Restore as well.
    for (const auto& size : {std::pair<double, double>{0, 10}, {10, 0}, {-1, 5}}) {
        CXPLClipRectGuard empty(&output, kIdentity, size.first, size.second);
        EXPECT_FALSE(empty.IsClipping());
        empty.Restore();
    }
    // Both counts still stand at the 1 from the first block, so none of the three empty guards
    // reached the output.
    EXPECT_EQ(output.Saves, 1);
    EXPECT_EQ(output.Count("RestoreClip"), 1u);
    CXPLClipRectGuard none(nullptr, kIdentity, 10, 10);
    EXPECT_FALSE(none.IsClipping());
}

}  // namespace
