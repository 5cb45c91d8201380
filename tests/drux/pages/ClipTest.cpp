// Clips of graphic references: binding their areas, the shape they clip
// the recording fake's output to (one path, a union of several, a stroke
// band scaled with the matrix, nothing for an area that neither fills nor
// strokes), their hit test and bounds in page space, their equality, and
// the editor's changes and "Area" elements.
#include <gtest/gtest.h>

#include "../core/DruxTestSupport.h"
#include "DrawingTestSupport.h"
#include "PagesTestSupport.h"
#include "drux/core/XPLDocContext.h"
#include "drux/pages/XPLClip.h"
#include "drux/pages/XPLClipEditor.h"
#include "drux/pages/XPLPath.h"
#include "render/OutputSystemFactory.h"

#include <memory>
#include <string>

namespace {

using namespace druxtest;
using namespace drawingtest;
using namespace pagestest;

using ClipFixture = ResourceFixture;

// Describes an area by IDs alone, as it would be read. Its Unit and BoundDrawParam pointers are
// filled later by Bind. A param of 0 means no drawing parameter and is not looked up. The last two
// matrix values are the shift in x and y.
__XPL_CLIPAREA Area(int64_t unit, int64_t param = 0, __DK_MATRIX ctm = kIdentity)
{
    __XPL_CLIPAREA area;
    area.PageObject = unit;
    area.DrawParam = param;
    area.CTM = ctm;
    return area;
}

std::unique_ptr<CXPLClip> MakeClip(ClipFixture& f, std::vector<__XPL_CLIPAREA> areas)
{
    auto clip = std::make_unique<CXPLClip>();
    // Areas is a pointer because a clip may have no list at all, which is its state when newly
    // made. The vector is therefore created here.
    clip->Areas = new std::vector<__XPL_CLIPAREA>(std::move(areas));
    // Bind answers 0 even if an area's unit or parameter is not found. Such an area keeps null
    // pointers and a code is logged, so tests with missing IDs can still use this helper.
    EXPECT_EQ(clip->Bind(&f.Lookup, nullptr), 0);
    return clip;
}

// Widens the region's whole-number bounds to the double box that ExpectBox compares.
__DK_BOX BoxOf(const CRenderRegion& region)
{
    const CRenderIRect r = region.Bounds();
    return {double(r.left), double(r.top), double(r.right), double(r.bottom)};
}

TEST(Clip, BindingFindsPathsAndDrawingParameters)
{
    ClipFixture f;
    f.Path(1, L"R 0 0 10 10", true, false);
    f.Param(2, 0xFF000000u, 0, 1);
    f.Add(new TestGraphicUnit(3, 16));
    // One area with a parameter, one naming a unit of the wrong kind, one whose unit and parameter
    // are both missing, and one without a parameter.
    auto clip = MakeClip(f, {Area(1, 2), Area(3), Area(99, 98), Area(1)});
    // The wrong kind and the missing unit both give 1132, and the missing parameter 98 gives 1133.
    // The last area adds nothing, since its parameter is 0.
    EXPECT_EQ(f.TakeCodes(), (std::vector<int64_t>{1132, 1132, 1133}));
    const std::vector<__XPL_CLIPAREA>& areas = *clip->Areas;
    // The bound pointers are the resource's own units, not copies.
    EXPECT_EQ(areas[0].Unit, f.Resource.Part.FindUnit(1, 0));
    EXPECT_EQ(areas[0].BoundDrawParam, f.Resource.Part.FindUnit(2, 0));
    EXPECT_EQ(areas[1].Unit, nullptr);  // an image cannot be a clip area
    EXPECT_EQ(areas[2].Unit, nullptr);
    EXPECT_EQ(areas[2].BoundDrawParam, nullptr);

    IXEKBaseUnit* unit = nullptr;
    IXEKDrawParam* param = nullptr;
    __DK_MATRIX m{};
    EXPECT_EQ(clip->GetAreaCount(), 4u);
    EXPECT_EQ(clip->GetArea(0, &unit, &m, &param), 0);
    EXPECT_EQ(unit->GetID(), 1);
    EXPECT_NE(param, nullptr);
    // With four areas the last valid index is 3, so 4 is refused with 5.
    EXPECT_EQ(clip->GetArea(4, &unit, &m, &param), 5);

    CXPLClip empty;
    // With no areas there is nothing to look up, so a null lookup is accepted. A clip that has
    // areas refuses it with 5.
    EXPECT_EQ(empty.Bind(nullptr, nullptr), 0);
    EXPECT_EQ(clip->Bind(nullptr, nullptr), 5);
}

TEST(Clip, ApplyIntersectsWithThePathOrTheUnionOfAreas)
{
    ClipFixture f;
    // The two flags after the shape are fill and stroke. Path 3 has neither set and so encloses
    // nothing as a clip.
    f.Path(1, L"R 10 10 20 20", true, false);
    f.Path(2, L"R 100 100 20 20", true, false);
    f.Path(3, L"R 0 0 50 50", false, false);

    // The areas of the second row do not overlap (10 to 30 and 100 to 120), so clipping by one
    // after the other would leave nothing. Only their union gives bounds of 10 to 120.
    const struct {
        const char* Name;
        std::vector<__XPL_CLIPAREA> Areas;
        const char* Call;
        __DK_BOX Bounds;  // of the output's clip afterwards
        bool Empty;
    } cases[] = {
        {"one area clips by its path", {Area(1)}, "ClipPath", {10, 10, 30, 30}, false},
        {"two areas clip by their union", {Area(1), Area(2)}, "ClipRegion", {10, 10, 120, 120}, false},
        {"an area placed by its matrix and the page matrix", {Area(1, 0, {1, 0, 0, 1, 5, 0})}, "ClipPath",
         {30, 20, 70, 60}, false},
        {"an area that neither fills nor strokes clips everything", {Area(3)}, "ClipPath", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto clip = MakeClip(f, c.Areas);
        Output output;
        output.Clear();
        // The row's name decides whether the page matrix is used, so renaming that row changes the
        // case. Its x range 10 to 30 is first shifted by 5 to 15 to 35, then doubled to 30 to 70.
        // In the other order it would come out as 25 to 65.
        const bool placed = std::string(c.Name).find("page matrix") != std::string::npos;
        clip->Apply(&output, placed ? __DK_MATRIX{2, 0, 0, 2, 0, 0} : kIdentity);
        // One call is expected however many areas there are, because they are joined before the
        // output is clipped. Clear() above leaves only the calls made by Apply to count.
        ASSERT_EQ(output.Count(c.Call), 1u);
        EXPECT_EQ(output.CallsNamed(c.Call)[0].numbers[0], ICPKOutputSystem::kClipIntersect);
        EXPECT_EQ(output.Clip().IsEmpty(), c.Empty);
        if (!c.Empty)
            ExpectBox(BoxOf(output.Clip()), c.Bounds.x0, c.Bounds.y0, c.Bounds.x1, c.Bounds.y1);
    }

    // An unbound area cannot be built: nothing is clipped.
    auto unbound = MakeClip(f, {Area(42)});
    f.TakeCodes();
    Output output;
    output.Clear();
    unbound->Apply(&output, kIdentity);
    // This differs from path 3 above: an area that binds but encloses nothing clips everything
    // away, while one that cannot be built leaves the output untouched.
    EXPECT_TRUE(output.Calls().empty());
}

TEST(Clip, StrokedAreasAddTheirBandScaledWithTheMatrix)
{
    ClipFixture f;
    f.Path(1, L"R 10 10 20 20", true, true);
    f.Path(2, L"R 10 10 20 20", false, true);
    f.Param(5, 0xFF00FF00u, 0xFF0000FFu, 2);
    f.Param(6, 0xFF00FF00u, 0, 2);  // no stroke colour: fill only

    // The path's x range 10 to 30 becomes 30 to 90 under the scale, and the band of 3 widens it to
    // 27 to 93. The y range stays 10 to 30 but is widened by the same 3, to 7 to 33, although y is
    // not scaled.
    const struct {
        const char* Name;
        __XPL_CLIPAREA Area;
        __DK_BOX Bounds;
        bool CentreInside;
    } cases[] = {
        // Width 2 under an x-scale of 3: a band of 6, 3 on each side.
        {"filled and stroked", Area(1, 5), {27, 7, 93, 33}, true},
        {"stroked only: the band alone", Area(2, 5), {27, 7, 93, 33}, false},
        {"a parameter without a stroke colour fills only", Area(1, 6), {30, 10, 90, 30}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto clip = MakeClip(f, {c.Area});
        Output output;
        clip->Apply(&output, {3, 0, 0, 1, 0, 0});
        ExpectBox(BoxOf(output.Clip()), c.Bounds.x0, c.Bounds.y0, c.Bounds.x1, c.Bounds.y1);
        // (60, 20) is the middle of the scaled rectangle. With the band alone the clip is a hollow
        // frame, so the bounds match the filled case and only this point tells them apart.
        EXPECT_EQ(output.Clip().ContainsPoint(60, 20), c.CentreInside);
    }
}

TEST(Clip, HitTestAndBoundsInPageSpace)
{
    ClipFixture f;
    f.Path(1, L"R 0 0 10 10", true, false);
    f.Path(2, L"S 0 0 L 20 0", false, true);
    f.Param(5, 0, 0xFF000000u, 4);
    // On the page, the first area covers 50 to 60 both ways. The second is a line at y = 100 from
    // x = 0 to 20, with a width of 4.
    auto clip = MakeClip(f, {Area(1, 0, {1, 0, 0, 1, 50, 50}), Area(2, 5, {1, 0, 0, 1, 0, 100})});
    // A real output system is used here instead of the recording one. HitTest needs one to work
    // with and answers false when given null.
    std::unique_ptr<ICPKOutputSystem> output(CreateSkiaOutputSystem());
    EXPECT_TRUE(clip->HitTest(output.get(), 55, 55));
    EXPECT_FALSE(clip->HitTest(output.get(), 5, 5));  // the area's own space is not the page's
    // One unit off the line's centre, within the half width of 2.
    EXPECT_TRUE(clip->HitTest(output.get(), 10, 101));
    EXPECT_FALSE(clip->HitTest(nullptr, 55, 55));

    // The stroked line's box grows by half the width.
    ExpectBox(clip->GetAreaBounds((*clip->Areas)[1]), -2, 98, 22, 102);
    // The union of the square at 50 to 60 and the stroked line's box.
    ExpectBox(clip->GetBounds(), -2, 50, 60, 102);

    auto unbound = MakeClip(f, {Area(40), Area(41)});
    // An inverted box, with its right and bottom below its left and top, stands for no bounds. It
    // is returned for a clip whose areas are all unbound as well as for one without a list.
    ExpectBox(unbound->GetBounds(), 0, 0, -1, -1);
    CXPLClip none;
    ExpectBox(none.GetBounds(), 0, 0, -1, -1);
}

TEST(Clip, EqualityWithinATolerance)
{
    ClipFixture f;
    f.Path(1, L"R 0 0 10 10", true, false);
    // The same shape as path 1 under another ID, so the "another unit" row shows that areas are
    // compared by their unit and not by their outline.
    f.Path(2, L"R 0 0 10 10", true, false);
    auto base = MakeClip(f, {Area(1, 0, {1, 0, 0, 1, 10, 10})});
    const struct {
        const char* Name;
        __XPL_CLIPAREA Area;
        bool Equal;
    } cases[] = {
        {"a matrix value off by 0.00005", Area(1, 0, {1, 0, 0, 1, 10.00005f, 10}), true},
        {"a matrix value off by 0.001", Area(1, 0, {1, 0, 0, 1, 10.001f, 10}), false},
        {"another unit", Area(2, 0, {1, 0, 0, 1, 10, 10}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The temporary clip lives until the end of the whole expression, so the pointer passed to
        // IsEqual is still valid.
        EXPECT_EQ(base->IsEqual(MakeClip(f, {c.Area}).get()), c.Equal);
    }
    CXPLClip noList;
    CXPLClip otherNoList;
    // Two clips without a list are equal, but one without a list never equals one that has areas.
    // A different number of areas also makes clips unequal.
    EXPECT_TRUE(noList.IsEqual(&otherNoList));
    EXPECT_FALSE(noList.IsEqual(base.get()));
    EXPECT_FALSE(base->IsEqual(nullptr));
    EXPECT_FALSE(base->IsEqual(MakeClip(f, {Area(1, 0, {1, 0, 0, 1, 10, 10}), Area(2)}).get()));
}

std::string WrittenClip(const CXPLClip& clip, int32_t version, int* rc)
{
    // Write adds only the "Area" elements, so the parent is opened and closed here. The code is
    // returned apart from the text, because a test may need either one.
    const WrittenXML written = WriteXMLText(L"", [&](IEosXMLSAXWriter* writer) {
        writer->StartElement(L"Clips", nullptr);
        const int result = static_cast<CXPLClipEditor*>(const_cast<CXPLClip&>(clip).GetEditor())
                               ->Write(writer, 16, version);
        writer->EndElement(L"Clips", nullptr);
        return result;
    });
    *rc = written.Code;
    return written.Text;
}

TEST(Clip, EditorChangesAndWritesAreas)
{
    ClipFixture f;
    CXPLPath* path = f.Path(7, L"R 0 0 10 10", true, false);
    CXPLDrawParam* param = f.Param(8, 0xFF000000u, 0, 1);
    CXPLClip clip;
    // The query shows that the clip offers its editor face, and GetEditor then gives the object to
    // cast to the concrete class.
    auto* editor = static_cast<CXPLClipEditor*>(clip.QueryInterface(kXEKIIDClipEditor) != nullptr
                                                    ? clip.GetEditor()
                                                    : nullptr);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->QueryInterface(kXEKIIDClip), static_cast<IXEKClip*>(&clip));
    int rc = 0;
    WrittenClip(clip, 258, &rc);
    // A clip without areas cannot be written, and the failure is reported as a code.
    EXPECT_EQ(rc, kXPLClipWriteNoArea);

    EXPECT_EQ(editor->AddPathArea(nullptr, nullptr, nullptr), 5);
    const __DK_MATRIX moved{1, 0, 0, 1, 3, 4};
    // A null matrix stands for the identity and a null parameter for none. The path itself is
    // required, as the refused call above shows.
    EXPECT_EQ(editor->AddPathArea(path, nullptr, nullptr), 0);
    EXPECT_EQ(editor->AddPathArea(path, &moved, param), 0);
    ASSERT_EQ(clip.GetAreaCount(), 2u);
    // The area stores the parameter's ID, which is what gets written as the DrawParam attribute.
    EXPECT_EQ((*clip.Areas)[1].DrawParam, 8);

    // The identity is never written, nor any matrix at version 256.
    std::string text = WrittenClip(clip, 257, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(text, "<Clips><Area PageObject=\"7\"/><Area CTM=\"[1 0 0 1 3 4]\" DrawParam=\"8\" PageObject=\"7\"/>"
                    "</Clips>");
    text = WrittenClip(clip, 256, &rc);
    EXPECT_EQ(text.find("CTM"), std::string::npos);

    // Moves every area, so the second one's x shift goes from 3 to 4. The transform is applied
    // after the existing matrix and doubles that shift to 8.
    EXPECT_EQ(editor->Offset(1, 1), 0);
    EXPECT_EQ((*clip.Areas)[0].CTM.e, 1);
    EXPECT_EQ(editor->Transform({2, 0, 0, 2, 0, 0}), 0);
    EXPECT_EQ((*clip.Areas)[1].CTM.e, 8);

    std::unique_ptr<CXPLClip> copy(editor->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsEqual(&clip));
    // The copy has equal areas but belongs to no owner yet, and the caller has to delete it.
    EXPECT_EQ(copy->Owner, nullptr);

    EXPECT_EQ(editor->RemoveArea(2), 5);
    EXPECT_EQ(editor->RemoveArea(0), 0);
    EXPECT_EQ(clip.GetAreaCount(), 1u);
    // Drops the list itself and not just its items, which returns the clip to the state of one
    // that never had areas.
    editor->RemoveAllAreas();
    EXPECT_EQ(clip.Areas, nullptr);
}

}  // namespace
