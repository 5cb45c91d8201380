// Form objects: one group per placement, the draw list around each form,
// drawing through a surface for transparency and blend modes, empty forms;
// and the bound on nested content: forms and patterns that use themselves
// or each other, and nesting beyond the limit.
#include "PaintTestSupport.h"

#include "pdf/content/SLForm.h"
#include "pdf/content/SLNestingGuard.h"
#include "pdf/content/SLTilingPattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using painttest::FilePage;
using painttest::Obj;
using painttest::Plain;

namespace {

// A page whose content is given and whose XObject /Fm is object 4 with the
// form dictionary entries and content given; more objects may follow.
FilePage FormPage(const std::string& content, const std::string& formDict, const std::string& formContent,
                  const std::vector<Obj>& extra = {}, const std::string& resources = "")
{
    std::vector<Obj> objects = {
        {2, "<< >>", content},
        Plain(3, "<< /XObject << /Fm 4 0 R >> /ExtGState << /Half << /ca 0.5 >> /Mul << /BM /Multiply >> "
                 "/Scr << /BM /Screen >> >> " +
                     resources + " >>"),
        {4, "<< /Type /XObject /Subtype /Form " + formDict + " >>", formContent},
    };
    objects.insert(objects.end(), extra.begin(), extra.end());
    return FilePage(objects, 2, 3);
}

CSLForm* FirstForm(const FilePage& page)
{
    for (const SLGraphicsItem& item : page.Items())
        if (item.object->GetType() == kSLGraphicsForm)
            return static_cast<CSLForm*>(item.object);
    return nullptr;
}

// Two placements of one form: two groups, each under its own matrix, and
// building the draw list again reuses them.
TEST(FormObject, OneGroupPerPlacement)
{
    FilePage page = FormPage("/Fm Do 2 0 0 2 0 0 cm /Fm Do", "/BBox [0 0 10 10]", "0 0 10 10 re f");
    const std::vector<SLGraphicsItem> items = page.Items();
    ASSERT_EQ(items.size(), 2u);
    auto* form = static_cast<CSLForm*>(items[0].object);
    ASSERT_EQ(items[1].object, form);
    page.list.BuildDrawList(true);
    ASSERT_EQ(page.list.GetDrawItemCount(), 6u);
    CSLGraphicsGroup* first = form->FindGroup(items[0].state);
    CSLGraphicsGroup* second = form->FindGroup(items[1].state);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_DOUBLE_EQ(second->GetItem(0).state->GetCTM().a, 2);
    page.list.BuildDrawList(true);
    EXPECT_EQ(form->FindGroup(items[0].state), first);
    EXPECT_EQ(page.list.GetDrawItemCount(), 6u);
    // A form in a form is interpreted at once, each placement with its own
    // state.
    FilePage nested = FormPage("/Fm Do", "/BBox [0 0 10 10] /Resources << /XObject << /In 5 0 R >> >>",
                               "/In Do 3 0 0 3 0 0 cm /In Do",
                               {{5, "<< /Subtype /Form /BBox [0 0 1 1] >>", "0 0 1 1 re f"}});
    CSLForm* outer = FirstForm(nested);
    ASSERT_NE(outer, nullptr);
    nested.list.BuildDrawList(true);
    CSLGraphicsGroup* group = outer->FindGroup(nested.Items()[0].state);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 2u);
    EXPECT_EQ(group->GetItem(0).object->GetType(), kSLGraphicsForm);
    EXPECT_NE(group->GetItem(0).state, group->GetItem(1).state);
    // outer, inner, path, inner, inner, path, inner, outer
    EXPECT_EQ(nested.list.GetDrawItemCount(), 8u);
}

// A form drawn with transparency or a blend mode, and an isolated group,
// go through a surface of its device box, composited with the placement's
// blend mode; an opaque form and an empty one open no surface.
TEST(FormObject, SurfacesForTransparency)
{
    struct Case {
        const char* name;
        std::string content;
        std::string dict;
        std::string formContent;
        std::vector<std::pair<int32_t, int32_t>> layers;
        std::vector<std::string> composites;
    };
    const std::string group = " /Group << /S /Transparency >>";
    const std::vector<Case> cases = {
        {"HalfAlpha", "/Half gs /Fm Do", "/BBox [0 0 100 100] /Matrix [2 0 0 2 0 0]" + group, "0 0 1 1 re f",
         {{201, 201}}, {"alpha"}},
        {"Multiply", "/Mul gs /Fm Do", "/BBox [0 0 10 10]" + group, "0 0 1 1 re f", {{11, 11}}, {"alpha 2"}},
        {"Screen", "/Scr gs /Fm Do", "/BBox [0 0 10 10]" + group, "0 0 1 1 re f", {{11, 11}}, {"alpha 3"}},
        {"Opaque", "/Fm Do", "/BBox [0 0 10 10]" + group, "0 0 1 1 re f", {}, {}},
        {"Isolated", "/Fm Do", "/BBox [0 0 10 10] /Group << /S /Transparency /I true >>", "0 0 1 1 re f",
         {{11, 11}}, {"alpha"}},
        {"Empty", "/Half gs /Fm Do", "/BBox [0 0 10 10]" + group, "", {}, {}},
        // Not a transparency group: its objects each take the alpha.
        {"NotAGroup", "/Half gs /Fm Do", "/BBox [0 0 10 10]", "0 0 1 1 re f", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilePage page = FormPage(c.content, c.dict, c.formContent);
        painttest::ImageRecorder output;
        page.Draw(&output, {1, 0, 0, 1, 0, 0}, 1000);
        EXPECT_EQ(output.layers, c.layers);
        EXPECT_EQ(output.composites, c.composites);
        EXPECT_EQ(output.saves, output.restores);
    }
    // A surface that cannot be made: the form is drawn directly and the
    // page's clip and origin stay.
    FilePage page = FormPage("/Half gs /Fm Do", "/BBox [0 0 10 10]" + group, "0 0 1 1 re f");
    painttest::ImageRecorder refusing;
    refusing.refuseLayers = true;
    page.Draw(&refusing, {1, 0, 0, 1, 0, 0}, 1000);
    EXPECT_EQ(refusing.layers.size(), 1u);
    EXPECT_TRUE(refusing.composites.empty());
    EXPECT_EQ(refusing.saves, refusing.restores);
    EXPECT_EQ(std::count_if(refusing.log.begin(), refusing.log.end(),
                            [](const std::string& line) { return line.rfind("fill ", 0) == 0; }),
              1);
}

// A form at half opacity over the page: its red shows as pink where it
// covers white. Two red boxes overlap in its left half: a transparency
// group composites them as one, so the overlap is as pink as the rest;
// other forms draw each box at half opacity, so the overlap is redder.
TEST(FormObject, HalfOpacityOnThePage)
{
    struct Case {
        const char* name;
        std::string dict;
        uint32_t overlap;
    };
    for (const Case& c : {Case{"Group", "/BBox [0 0 50 100] /Group << /S /Transparency >>", 0xFFFF8080},
                          Case{"NotAGroup", "/BBox [0 0 50 100]", 0xFFFF4040}}) {
        SCOPED_TRACE(c.name);
        FilePage page = FormPage("/Half gs /Fm Do", c.dict, "1 0 0 rg 0 0 50 100 re f 0 0 50 50 re f");
        const std::vector<uint32_t> pixels = page.Render(20);
        EXPECT_LE(painttest::Distance(painttest::At(pixels, 20, 3, 5), 0xFFFF8080), 4) << std::hex
            << painttest::At(pixels, 20, 3, 5);
        EXPECT_LE(painttest::Distance(painttest::At(pixels, 20, 3, 15), c.overlap), 4) << std::hex
            << painttest::At(pixels, 20, 3, 15);
        EXPECT_LE(painttest::Distance(painttest::At(pixels, 20, 15, 10), 0xFFFFFFFF), 1);
    }
}

// A soft mask from an ExtGState: its group form draws the mask (luminosity
// over the backdrop, or alpha), and what is drawn under it (a form's
// objects, a path, an image, a transparency group as one, a shading) shows
// only where the mask is light (or opaque); None clears it, and a mask
// whose group sets the mask again is drawn once. Outside its group's box a
// luminosity mask is its backdrop.
TEST(SoftMask, MasksTheFormsDrawnUnderIt)
{
    struct Case {
        const char* name;
        std::string content;
        uint32_t right;  // the right half of the page
    };
    constexpr uint32_t kShown = 0xFFFF0000, kHidden = 0xFFFFFFFF;
    for (const Case& c : {Case{"Luminosity", "/SM gs /Fm Do", kHidden}, Case{"Alpha", "/SA gs /Fm Do", kHidden},
                          Case{"Cleared", "/SM gs /Off gs /Fm Do", kShown},
                          Case{"UsesItself", "/Self gs /Fm Do", kHidden},
                          Case{"BackdropWhite", "/White gs /Fm Do", kShown},
                          Case{"GreyOutsideTheBox", "/Grey gs 1 0 0 rg 0 0 100 100 re f", 0xFFFF8080},
                          Case{"Path", "/SM gs 1 0 0 rg 0 0 100 100 re f", kHidden},
                          Case{"Image", "/SM gs q 100 0 0 100 0 0 cm /Im Do Q", kHidden},
                          Case{"GroupForm", "/SM gs /Gr Do", kHidden},
                          Case{"Shading", "/SM gs /Red sh", kHidden}}) {
        SCOPED_TRACE(c.name);
        FilePage page(
            {{2, "<< >>", c.content},
             Plain(3, "<< /XObject << /Fm 4 0 R /Im 7 0 R /Gr 8 0 R >> "
                      "/Shading << /Red << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
                      "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [1 0 0] /N 1 >> >> >> "
                      "/ExtGState << "
                      "/SM << /SMask << /S /Luminosity /G 5 0 R >> >> /SA << /SMask << /S /Alpha /G 5 0 R >> >> "
                      "/Off << /SMask /None >> /Self << /SMask << /S /Luminosity /G 6 0 R >> >> "
                      "/White << /SMask << /S /Luminosity /G 5 0 R /BC [1] >> >> "
                      "/Grey << /SMask << /S /Luminosity /G 9 0 R /BC [0.5] >> >> >> >>"),
             {4, "<< /Subtype /Form /BBox [0 0 100 100] >>", "1 0 0 rg 0 0 100 100 re f"},
             {5, "<< /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency /CS /DeviceGray >> >>",
              "1 g 0 0 50 100 re f"},
             {6, "<< /Subtype /Form /BBox [0 0 100 100] /Resources 3 0 R >>", "/Self gs 1 g 0 0 50 100 re f"},
             {7, "<< /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB >>",
              std::string("\xFF\x00\x00", 3)},
             {8, "<< /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency >> >>",
              "1 0 0 rg 0 0 100 100 re f"},
             {9, "<< /Subtype /Form /BBox [0 0 50 100] /Group << /S /Transparency /CS /DeviceGray >> >>",
              "1 g 0 0 50 100 re f"}},
            2, 3);
        const std::vector<uint32_t> pixels = page.Render(20);
        EXPECT_LE(painttest::Distance(painttest::At(pixels, 20, 4, 10), 0xFFFF0000), 8) << std::hex
            << painttest::At(pixels, 20, 4, 10);
        EXPECT_LE(painttest::Distance(painttest::At(pixels, 20, 15, 10), c.right), 8)
            << std::hex << painttest::At(pixels, 20, 15, 10);
    }
}

// Content that uses itself is drawn once per level up to the bound, never
// without end: a form that draws itself, two forms that draw each other,
// a pattern whose cell selects itself, and a chain deeper than the limit.
TEST(NestingBound, SelfReferenceEndsAtTheBound)
{
    {
        FilePage page = FormPage("/Fm Do", "/BBox [0 0 10 10] /Resources 3 0 R", "0 0 1 1 re f /Fm Do");
        page.list.BuildDrawList(true);
        // The page's form, its path, and no second entry of the form.
        EXPECT_EQ(page.list.GetDrawItemCount(), 3u);
        EXPECT_EQ(page.Render(10).size(), 100u);
    }
    {
        FilePage page = FormPage("/Fm Do", "/BBox [0 0 10 10] /Resources << /XObject << /B 5 0 R >> >>",
                                 "/B Do 0 0 1 1 re f",
                                 {{5, "<< /Subtype /Form /BBox [0 0 1 1] /Resources 3 0 R >>", "/Fm Do"}});
        page.list.BuildDrawList(true);
        // Fm, B (whose Fm is skipped), B, path, Fm.
        EXPECT_EQ(page.list.GetDrawItemCount(), 5u);
    }
    {
        FilePage page({{2, "<< >>", "/Pattern cs /P scn 0 0 10 10 re f"},
                       Plain(3, "<< /Pattern << /P 4 0 R >> >>"),
                       {4, "<< /PatternType 1 /PaintType 1 /BBox [0 0 4 4] /XStep 4 /YStep 4 /Resources 3 0 R >>",
                        "/Pattern cs /P scn 0 0 2 2 re f"}},
                      2, 3);
        const std::vector<SLGraphicsItem> items = page.Items();
        ASSERT_EQ(items.size(), 2u);
        auto* pattern = static_cast<CSLTilingPattern*>(items[0].object);
        ASSERT_TRUE(pattern->HasCell());
        // Inside the cell the pattern is selected again but not rebuilt.
        EXPECT_EQ(pattern->GetCell()->GetCount(), 1u);
        EXPECT_EQ(page.Render(10).size(), 100u);
    }
    {
        // The same through the page's own resources: the cell's selection
        // of its pattern is skipped, so no pattern holds itself.
        FilePage page({{2, "<< >>", "/Pattern cs /P scn 0 0 10 10 re f"},
                       Plain(3, "<< /Pattern << /P 4 0 R >> >>"),
                       {4, "<< /PatternType 1 /PaintType 1 /BBox [0 0 4 4] /XStep 4 /YStep 4 >>",
                        "/Pattern cs /P scn 0 0 2 2 re f"}},
                      2, 3);
        const std::vector<SLGraphicsItem> items = page.Items();
        ASSERT_EQ(items.size(), 2u);
        auto* pattern = static_cast<CSLTilingPattern*>(items[0].object);
        ASSERT_EQ(pattern->GetCell()->GetCount(), 1u);
        EXPECT_EQ(pattern->GetCell()->GetItem(0).state->GetFillPattern(), nullptr);
    }
    {
        // Forms 4 to 53, each drawing the next: nesting stops at the limit.
        std::vector<Obj> chain;
        for (int32_t n = 5; n < 54; ++n)
            chain.push_back({n, "<< /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /N " +
                                    std::to_string(n + 1) + " 0 R >> >> >>",
                             "0 0 1 1 re f /N Do"});
        FilePage page = FormPage("/Fm Do", "/BBox [0 0 1 1] /Resources << /XObject << /N 5 0 R >> >>",
                                 "0 0 1 1 re f /N Do", chain);
        page.list.BuildDrawList(true);
        const size_t count = page.list.GetDrawItemCount();
        // Each level adds its form twice and its path once.
        EXPECT_EQ(count % 3, 0u);
        EXPECT_LE(count / 3, size_t(CSLNestingGuard::kMaxDepth));
        EXPECT_GE(count / 3, size_t(CSLNestingGuard::kMaxDepth) - 1);
    }
}

}  // namespace
