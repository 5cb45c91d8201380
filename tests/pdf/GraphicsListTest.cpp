// The graphics state, the path object's drawing through the output system
// (closing, fill rules, clips, pens and dashes), the page's graphics list
// (groups, culling, deferred lists, replay) and the resource scopes.
#include "ContentTestSupport.h"

#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLForm.h"
#include "pdf/content/SLPageDrawing.h"
#include "pdf/document/DPKDoc.h"
#include "pdf/content/SLResourceScope.h"
#include "pdf/content/SLSpecialOP.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using contenttest::Page;
using contenttest::RecordingOutput;

namespace {

// Each row lists the six matrix values a to f. For 180 the page's right top corner (110, 220)
// lands on the origin: -110 + 110 = 0 and -220 + 220 = 0. Only the exact values 0, 90, 180 and 270
// select a matrix of their own, so 45 falls back to the unrotated one.
TEST(GraphicsState, RotationMatrices)
{
    // The page box: left, top, right, bottom.
    const double box[4] = {10, 220, 110, 20};
    struct Case {
        int32_t rotation;
        SLMatrix ctm;
    };
    const Case cases[] = {
        {0, {1, 0, 0, 1, -10, -20}},
        {90, {0, -1, 1, 0, -10, 220}},
        {180, {-1, 0, 0, -1, 110, 220}},
        {270, {0, 1, -1, 0, 110, -20}},
        {45, {1, 0, 0, 1, -10, -20}},
        {450, {1, 0, 0, 1, -10, -20}},
    };
    for (const Case& c : cases) {
        CSLState state(c.rotation, box);
        const SLMatrix& m = state.GetCTM();
        EXPECT_EQ(std::vector<double>({m.a, m.b, m.c, m.d, m.e, m.f}),
                  std::vector<double>({c.ctm.a, c.ctm.b, c.ctm.c, c.ctm.d, c.ctm.e, c.ctm.f}))
            << c.rotation;
        // The stored rotation is reduced modulo 360 while the matrix follows the value as passed:
        // 450 is kept as 90 yet has the matrix of 0.
        EXPECT_EQ(state.m_rotation, c.rotation % 360);
        EXPECT_EQ(state.GetBaseCTM().e, m.e);
    }
}

TEST(GraphicsState, CopiesOwnTheirDashAndSpaces)
{
    auto* source = new CSLState();
    CSLColorSpace* gray = CSLColorSpace::Create(CDPKObjectHandle::None());
    // Create hands out no counted reference, so the test takes its own here. The counts below
    // depend on it: 1 for this holder, 2 with the source, 3 with the copy and 4 with the probing
    // AddRef.
    gray->AddRef();
    source->SetFillColorSpace(gray);
    source->SetDash({1, 2, 3}, 4);
    auto* copy = new CSLState(source);
    EXPECT_EQ(gray->AddRef(), 4);  // the holder, the source, the copy and this one
    gray->Release();
    // The source goes before the copy is read, so a dash array or colour space merely borrowed
    // from it would show up as a dangling read.
    delete source;
    EXPECT_EQ(copy->GetDash(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(copy->GetFillColorSpace(), gray);
    delete copy;
    // Both states have dropped their references by now, so releasing the holder's brings the count
    // to exactly 0. A higher result would mean a leaked reference.
    EXPECT_EQ(gray->Release(), 0);
}

TEST(GraphicsState, PushPopAndBlendModes)
{
    auto* base = new CSLState();
    base->m_lineWidth = 3;
    // Without a saved parent the state stays.
    EXPECT_EQ(CSLState::PopState(base), base);
    // The pushed state starts as a child of base with values of its own: setting its width to 7
    // must leave base at 3 after the pop.
    CSLState* child = CSLState::PushState(base);
    child->m_lineWidth = 7;
    EXPECT_EQ(CSLState::PopState(child), base);
    EXPECT_EQ(base->m_lineWidth, 3);
    // A chain of saves goes with its last state.
    CSLState* deep = CSLState::PushState(CSLState::PushState(base));
    // The chain includes base, so this delete ends base as well. It must be neither used nor
    // deleted afterwards, which is why the blend mode checks make a fresh state.
    delete deep;

    const std::pair<const char*, int32_t> names[] = {
        {"Normal", 1}, {"Multiply", 2}, {"Exclusion", 12}, {"Hue", 13}, {"Luminosity", 16}, {"Unknown", 0}};
    for (const auto& [name, number] : names)
        EXPECT_EQ(CSLState::BlendModeOfName(name), number) << name;
    CSLState state;
    state.SetBlendMode("Screen");
    // A null name leaves the mode alone, so the 3 set by Screen survives. An unknown name is
    // different: BlendModeOfName answers 0 for it.
    state.SetBlendMode(nullptr);
    EXPECT_EQ(state.m_blendMode, 3);
}

// The drawing log of one page, without save and restore entries.
std::vector<std::string> DrawLog(const std::string& content, int32_t flags = 0)
{
    Page page;
    page.Run({content});
    RecordingOutput output;
    page.Draw(&output, flags);
    return output.log;
}

TEST(PathDrawing, CloseFillStrokeAndClipOrder)
{
    using Log = std::vector<std::string>;
    // The path is closed before any painting, and the stroke follows the fill so that it lies on
    // top. Blend entries surround each of the two paints. The first number of the fill entry is
    // the rule, 1 for nonzero here and 0 for the even-odd B* below; the second is the flags value.
    EXPECT_EQ(DrawLog("0 0 m 10 0 l 10 10 l b"),
              (Log{"begin", "line 0 0 10 0", "line 10 0 10 10", "close", "blend 0", "fill 1 0 ff000000", "blend 0",
                   "blend 0", "stroke 0", "blend 0"}));
    // B does not close; the anti-aliasing bit reaches the output.
    EXPECT_EQ(DrawLog("0 0 m 10 0 l 10 10 l B*", 4),
              (Log{"begin", "line 0 0 10 0", "line 10 0 10 10", "blend 0", "fill 0 4 ff000000", "blend 0",
                   "blend 0", "stroke 4", "blend 0"}));
    // A rectangle reaches the output as four lines and a close. Since n paints nothing, the clip
    // is the last entry and no blend, fill or stroke follows.
    EXPECT_EQ(DrawLog("0 0 5 5 re W* n"),
              (Log{"begin", "line 0 0 5 0", "line 5 0 5 5", "line 5 5 0 5", "line 0 5 0 0", "close", "clip 1 0"}));
    // Curves: v takes the current point as first control, y the end point
    // as second.
    EXPECT_EQ(DrawLog("0 0 m 1 1 2 2 v 3 3 4 4 y S"),
              (Log{"begin", "curve 0 0 0 0 1 1 2 2", "curve 2 2 3 3 4 4 4 4", "blend 0", "stroke 0", "blend 0"}));
}

TEST(PathDrawing, PenFromTheState)
{
    struct Case {
        const char* content;
        std::vector<double> dash;  // empty: solid
        // Caps and joins are in the pen's numbering, which swaps two of the content stream's
        // values: 1 J arrives as 2 and 2 J as 1, and j behaves the same way.
        int cap;
        int join;
    };
    // Dash lengths stay in user units and are not divided by the line width. With width 2, the
    // zero entry of [0 3] becomes 0.001 * 2 = 0.002. A lone entry is doubled, [3] to {3, 3},
    // whereas [4 2 6] is cut to {4, 2}.
    const Case cases[] = {
        {"2 w [4 2] 1 d", {4, 2}, 0, 0},
        {"2 w 1 J 1 j [4 2 6] 0 d", {4, 2}, 2, 2},  // an odd count loses its last entry
        {"2 w 2 J 2 j [0 3] 0 d", {0.002, 3}, 1, 1},  // a zero entry: 0.001 line widths
        {"2 w [4 -2] 0 d", {}, 0, 0},               // a negative entry strokes solid
        {"2 w [0 0] 0 d", {}, 0, 0},                // so does a zero sum
        {"0 w [3] 0 d", {3, 3}, 0, 0},              // hairlines keep their dashes
    };
    for (const Case& c : cases) {
        Page page;
        page.Run({std::string(c.content) + " 7 M 0 0 m 10 0 l S"});
        RecordingOutput output;
        page.Draw(&output);
        const contenttest::RecordingPen& pen = output.lastPen;
        // Style 3 marks a dashed pen. With any other style the dash compares as empty, so leftover
        // dash values in a solid pen don't matter.
        EXPECT_EQ(pen.m_style == 3 ? pen.m_dash : std::vector<double>{}, c.dash) << c.content;
        EXPECT_EQ(pen.m_cap, c.cap) << c.content;
        EXPECT_EQ(pen.m_join, c.join) << c.content;
        EXPECT_EQ(pen.m_miter, 7) << c.content;
        EXPECT_EQ(pen.m_color, 0xFF000000u) << c.content;
    }
}

TEST(GraphicsList, CullingKeepsPathsAndDropsFormsOutsideTheView)
{
    contenttest::Page page;
    CSLResourceScope scope(page.Book().Document(), CDPKObjectHandle::None(), nullptr, &page.Cache(), false);
    // Declared after the scope, the list is destroyed first, while the scope that its form points
    // to still exists.
    CSLGraphicsList list;
    CSLGraphicsGroup* group = list.AddGroup(CSLGraphicsGroup::kContent, "PageContent");
    auto* path = static_cast<CSLPath*>(SLCreateGraphics(kSLGraphicsPath));
    // The point lies far outside the first view box, yet the path has to stay in the draw list:
    // paths are not culled by position.
    path->AddSegment(CSLPath::kMoveTo, 500, 500);
    path->m_paint = CSLPath::kPaintStroke;
    EXPECT_TRUE(group->AddItem({path, new CSLState(), 1}));
    // A form whose box lies at 200..300, with one path of its own.
    auto* form = static_cast<CSLForm*>(SLCreateGraphics(kSLGraphicsForm));
    form->SetOwner(&scope);
    form->SetStream(page.Book().Stream("<< /Subtype /Form /BBox [200 200 300 300] >>", "200 200 10 10 re f"),
                    CDPKObjectHandle::None());
    // The owner and the stream must be set before this call, which reads the stream's dictionary.
    // The /BBox found there decides whether the form is culled.
    ASSERT_TRUE(form->ReadDictionary());
    EXPECT_TRUE(group->AddItem({form, new CSLState(), 1}));
    // An item without an object is refused, so the group still holds two.
    EXPECT_FALSE(group->AddItem({nullptr, nullptr, 1}));

    const double view[4] = {0, 100, 100, 0};
    list.SetViewBox(view);
    list.BuildDrawList(false);
    ASSERT_EQ(list.GetDrawItemCount(), 1u);
    EXPECT_EQ(list.GetDrawItem(0).object, path);
    // An index past the end gives an item with a null object instead of failing.
    EXPECT_EQ(list.GetDrawItem(5).object, nullptr);
    // In view, the form stands before and after its content.
    const double wide[4] = {0, 1000, 1000, 0};
    list.SetViewBox(wide);
    list.BuildDrawList(false);
    ASSERT_EQ(list.GetDrawItemCount(), 4u);
    EXPECT_EQ(list.GetDrawItem(1).object, form);
    EXPECT_EQ(list.GetDrawItem(2).object->GetType(), kSLGraphicsPath);
    EXPECT_EQ(list.GetDrawItem(3).object, form);
    list.SetViewBox(view);
    // With true the view box is ignored: the form lies outside this view, but all four entries
    // remain, namely the path, the form, its inner path and the form again.
    list.BuildDrawList(true);
    EXPECT_EQ(list.GetDrawItemCount(), 4u);
    list.ClearDrawList();
    EXPECT_EQ(list.GetDrawItemCount(), 0u);
}

TEST(GraphicsList, GroupsAndDeferredLists)
{
    CSLGraphicsList list(true);
    EXPECT_EQ(list.FindGroupByName(1, "PageContent"), nullptr);
    CSLGraphicsGroup* first = list.AddGroup(1, "PageContent");
    CSLGraphicsGroup* layer = list.AddGroup(1, "Layer");
    // The annotation serves only as a key to compare, so any distinct address will do; the list's
    // own is at hand.
    CSLGraphicsGroup* annotation = list.AddGroup(2, "AnnotContent", &list);
    EXPECT_EQ(list.FindGroupByName(1, "PageContent"), first);
    EXPECT_EQ(list.FindGroupByName(1, "Layer"), layer);
    // Without a match the last group answers, not none.
    EXPECT_EQ(list.FindGroupByName(1, "Other"), annotation);
    EXPECT_EQ(list.FindGroupByAnnotation(2, &list), annotation);
    // Unlike the lookup by name, this one has no fallback: without a match it answers null.
    EXPECT_EQ(list.FindGroupByAnnotation(2, nullptr), nullptr);

    auto* path = static_cast<CSLPath*>(SLCreateGraphics(kSLGraphicsPath));
    first->AddItem({path, nullptr, 1});
    list.BuildDrawList(true);
    EXPECT_EQ(list.GetDrawItemCount(), 0u);  // deferred and not ready
    // Becoming ready is enough to make the item appear, with no further BuildDrawList call.
    list.SetReady(true);
    EXPECT_EQ(list.GetDrawItemCount(), 1u);
    layer->m_visible = false;
    first->m_visible = false;
    // The path sits in the first group. Hiding that group drops it even though true turns off
    // culling by view.
    list.BuildDrawList(true);
    EXPECT_EQ(list.GetDrawItemCount(), 0u);
}

TEST(GraphicsList, PageDrawnTwiceReplaysTheSameCalls)
{
    Page page;
    // The operators are unbalanced on purpose: the third Q has no save left to undo, and the last
    // q is never closed. The output must still see as many restores as saves, 3 each, and end at
    // depth 0.
    page.Run({"q 0 0 5 5 re W n q 2 w 0 0 m 5 5 l S Q Q Q q 0 0 1 1 re f"});
    RecordingOutput first, second;
    page.Draw(&first);
    page.Draw(&second);
    // Drawing must leave the list as it found it, or the second run would differ.
    EXPECT_EQ(first.log, second.log);
    EXPECT_EQ(first.saves, 3);
    EXPECT_EQ(first.restores, 3);
    EXPECT_EQ(second.depth, 0);
}

TEST(ResourceScope, LookupsThroughParents)
{
    colortest::Book book;
    CSLDocResourceCache cache(book.Document());
    book.Define(5, book.Parse("/DeviceRGB"));
    CSLResourceScope page(book.Document(), book.Parse("<< /ColorSpace << /CS0 5 0 R >> /ExtGState << /G 1 >> >>"),
                          nullptr, &cache, false);
    CSLResourceScope form(book.Document(), book.Parse("<< /ColorSpace << /CS0 /DeviceCMYK /CS1 /DeviceGray >> >>"),
                          &page, &cache, true);
    EXPECT_TRUE(form.ImagesOff());
    // The parent's reference wins over the form's own direct entry.
    EXPECT_TRUE(form.LookupReference(CSLResourceScope::kColorSpaces, "CS0").IsReference());
    // The result is RGB, from object 5 through the page, and not the CMYK of the form's own entry.
    CSLColorSpace* shadowed = form.GetColorSpace("CS0");
    ASSERT_NE(shadowed, nullptr);
    EXPECT_EQ(shadowed->GetMode(), kSLColorSpaceDeviceRGB);
    CSLColorSpace* again = page.GetColorSpace("CS0");
    EXPECT_EQ(again, shadowed);  // made once per reference
    // Each GetColorSpace call returns a counted reference, so both are released although the two
    // pointers are equal.
    shadowed->Release();
    again->Release();
    CSLColorSpace* own = form.GetColorSpace("CS1");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetMode(), kSLColorSpaceDeviceGray);
    own->Release();
    // The form has no /ExtGState, so the value comes from the page. A name found in neither scope
    // gives a null object, as does an unknown category number.
    EXPECT_EQ(form.LookupValue(CSLResourceScope::kGraphicsStates, "G").GetInteger(), 1);
    EXPECT_TRUE(form.LookupValue(CSLResourceScope::kGraphicsStates, "H").IsNull());
    EXPECT_TRUE(form.GetCategory(9).IsNull());

    // Device names: one space per document.
    CSLColorSpace* rgb1 = form.GetColorSpace("DeviceRGB");
    CSLColorSpace* rgb2 = page.GetColorSpace("DeviceRGB");
    ASSERT_NE(rgb1, nullptr);
    EXPECT_EQ(rgb1, rgb2);
    rgb1->Release();
    rgb2->Release();
    // An unknown name gives a null pointer, so callers have to check before they use or release
    // the result.
    EXPECT_EQ(form.GetColorSpace("NoSuchSpace"), nullptr);
}

}  // namespace

namespace {

// Where the rotated page puts a 10 x 10 square at the lower left of a
// 100 x 200 page, drawn at scale 2: the device path's first line.
TEST(PageDrawing, RotationsPlaceThePageUpright)
{
    struct Case {
        int32_t rotation;
        const char* firstLine;  // from the square's corner (0, 0) to (10, 0)
    };
    // Device y grows downwards. Unrotated, the page is 200 * 2 = 400 units high, so the corner (0,
    // 0) lands at (0, 400) and (10, 0) at (20, 400). At 270 the drawing is 400 by 200 and the
    // corner moves to the lower right, (400, 200).
    const Case cases[] = {
        {0, "line 0 400 20 400"},
        {90, "line 0 0 0 20"},
        {180, "line 200 0 180 0"},
        {270, "line 400 200 400 180"},
    };
    for (const Case& c : cases) {
        colortest::Book book;
        CSLDocResourceCache cache(book.Document());
        CSLGraphicsList list;
        CSLContentStream interpreter;
        SLPageSetup setup;
        setup.parser = book.Document();
        setup.contents = book.Stream("<< >>", "0 0 10 10 re f");
        setup.resources = book.Parse("<< >>");
        setup.rotation = c.rotation;
        const double box[4] = {0, 200, 100, 0};
        std::copy(box, box + 4, setup.box);
        setup.list = &list;
        setup.cache = &cache;
        ASSERT_EQ(interpreter.ProcessPage(setup, CSLContentStream::kModeDraw), 1);

        // A quarter turn swaps the sides, so the 100 x 200 page needs a requested area 200 wide
        // and 100 high.
        const bool quarter = c.rotation == 90 || c.rotation == 270;
        DPKRenderRequest request;
        request.area = DPKBox{0, quarter ? 100.0 : 200.0, quarter ? 200.0 : 100.0, 0};
        request.scaleX = request.scaleY = 2;
        RecordingOutput output;
        // Interpreting only filled the list; the output receives its calls here.
        SLDrawPage(&list, &output, nullptr, request, 0);
        // Entry 0 is the path's begin and entry 1 its first line, so the log needs two entries
        // before it is indexed.
        ASSERT_GE(output.log.size(), 2u);
        EXPECT_EQ(output.log[1], c.firstLine) << c.rotation;
    }
}

}  // namespace
