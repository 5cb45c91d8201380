// Composite graphic units drawn through the recording output system: the
// direct drawing with a clip and a layer, the offscreen rendering of
// masked units with its size, the kept rendering and what drops it, the
// choice of the per-pixel function by colour kind and argument count,
// composites that contain themselves, and the function run over pixel
// columns.
#include <gtest/gtest.h>

#include "../model/ResourceTestSupport.h"
#include "DrawingTestSupport.h"
#include "drux/pages/XPLCompositeGraphicUnit.h"
#include "drux/pages/XPLCompositeGraphicUnitEditor.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLFuncArg.h"
#include "drux/pages/XPLFunction.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/pages/images/XPLImage.h"
#include "drux/schema/SchemaBuilder.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using drawingtest::Output;
using pagestest::TestGraphicUnit;

// A composite whose content places test units, each drawn by one
// reference; the units record the matrices they were drawn with.
struct Composite {
    // The whole tree under Unit is built with plain new and hung on its public pointers. The
    // references in it point back at Parts with raw pointers, so a test must not draw the unit
    // once the parts are gone.
    std::unique_ptr<CXPLCompositeGraphicUnit> Unit = std::make_unique<CXPLCompositeGraphicUnit>();
    // Each part sits behind its own unique_ptr, so the raw pointer given to a reference stays
    // valid while this vector grows.
    std::vector<std::unique_ptr<TestGraphicUnit>> Parts;

    // Builds unit, content, one layer, one block and then one reference per part, all with the
    // identity matrix, so what a part records depends only on the unit's own drawing. With parts =
    // 0 the lists still exist but the block is empty, which the edit test uses. References get the
    // IDs 60, 61 and so on; tests that add more use 70 and above to stay clear of them.
    Composite(double width, double height, int parts = 1)
    {
        Unit->ID = 50;
        Unit->Width = width;
        Unit->Height = height;
        auto* block = new CXPLPageBlock();
        block->Units = new std::vector<CXPLBaseUnit*>();
        for (int i = 0; i < parts; ++i) {
            Parts.push_back(std::make_unique<TestGraphicUnit>(0, kXPLUnitPath));
            block->Units->push_back(Reference(60 + i, Parts.back().get()));
        }
        auto* layer = new CXPLLayer();
        layer->PageBlocks = new std::vector<CXPLPageBlock*>{block};
        Unit->Content = new CXPLContent();
        Unit->Content->Layers = new std::vector<CXPLLayer*>{layer};
        Unit->Content->SetOwner(Unit.get());
    }
    // Makes a reference bound directly through its Unit pointer, with no lookup by ID. The caller
    // must put it into a block's unit list. Passing the composite's own unit here is how the tests
    // build cycles.
    static CXPLGraphicRef* Reference(int64_t id, CXPLGraphicUnit* unit, __DK_MATRIX ctm = {1, 0, 0, 1, 0, 0})
    {
        auto* reference = new CXPLGraphicRef();
        reference->ID = id;
        reference->Unit = unit;
        reference->CTM = ctm;
        return reference;
    }
    // A soft mask of an alpha array (its data part is not read here).
    void MaskWithAlpha()
    {
        // The presence of a mask is what sends a unit down the offscreen path in these tests.
        // Without one the same unit is clipped and drawn directly.
        Unit->Mask = new __XPL_CGUMASK();
        Unit->Mask->AlphaArray = new __XPL_ALPHAARRAY();
        Unit->Mask->AlphaArray->BitsPerChannel = 8;
    }
    // Counts the drawings of the first part only, over the whole life of the fixture and over
    // every output it was drawn to. It is 0 for a composite without parts.
    size_t Drawn() const { return Parts.empty() ? 0 : Parts.front()->Drawn.size(); }
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm = {1, 0, 0, 1, 0, 0})
    {
        Unit->Draw(output, ctm, nullptr);
    }
};

TEST(CompositeUnitDraw, WithoutMaskOrFunctionItIsClippedAndLayered)
{
    // The half alpha set on the next line is what calls for the layer: the unmasked unit in the
    // size cases below keeps its alpha and opens none.
    Composite composite(20, 10);
    composite.Unit->Alpha = 0.5f;
    Output output;
    composite.Draw(&output, {2, 0, 0, 2, 30, 40});
    EXPECT_EQ(1u, composite.Drawn());
    EXPECT_EQ(1u, output.Count("BeginLayer"));
    EXPECT_EQ(1u, output.Count("EndLayer"));
    EXPECT_EQ(1u, output.Saves);
    // The clip in force while the content drew was the unit's box on the
    // device.
    const std::vector<RecordedCall> layers = output.CallsNamed("BeginLayer");
    ASSERT_EQ(1u, layers.size());
    // The 20 x 10 box at scale 2 and offset (30, 40) runs from 30 to 30 + 40 = 70 across and from
    // 40 to 40 + 20 = 60 down. The clip is read from the recorded call, because by now the output
    // has already been given its old clip back.
    drawingtest::ExpectBox(layers[0].clip, 30, 40, 70, 60);
    // The clip is given back afterwards.
    EXPECT_EQ(output.ClipBox().x1 - output.ClipBox().x0, 200);
    EXPECT_EQ(0, output.LayerDepth());
}

// An invisible unit draws nothing, masked or not, but its content's
// references still learn where they are (hit tests and selections use it).
TEST(CompositeUnitDraw, AnInvisibleUnitOnlyPlacesItsReferences)
{
    // Both modes are tried because masked and unmasked units are drawn along different paths, and
    // each has to honour the flag.
    for (const bool masked : {false, true}) {
        SCOPED_TRACE(masked ? "masked" : "direct");
        Composite composite(20, 10);
        if (masked)
            composite.MaskWithAlpha();
        composite.Unit->Invisible = true;
        auto* reference = static_cast<CXPLGraphicRef*>(
            composite.Unit->Content->Layers->front()->PageBlocks->front()->Units->front());
        // The bounds are made invalid first, so that finding them valid at the end can only be the
        // work of this drawing.
        reference->InvalidateBounds();
        Output output;
        // The number of calls is compared with the one before the drawing rather than with 0, so
        // calls logged while the output was set up do not count.
        const size_t before = output.Calls().size();
        composite.Draw(&output, {2, 0, 0, 2, 30, 40});
        EXPECT_EQ(0u, composite.Drawn());
        EXPECT_EQ(before, output.Calls().size());
        EXPECT_TRUE(reference->AreBoundsValid());
    }
}

TEST(CompositeUnitDraw, MaskedUnitsRenderOffscreenAtTheirRoundedSize)
{
    // The offscreen has whole pixels: each side is rounded to the nearest, so 10.4 gives 10, 0.6
    // gives 1 and 0.4 gives 0, which leaves nothing to draw on. A side is also capped at 4096,
    // independently of the other: 100000 x 20 becomes 4096 x 20. The unmasked case shows that
    // neither rule touches direct drawing.
    struct Case {
        const char* name;
        double width, height;
        bool masked;
        std::vector<double> layer;  // the offscreen's size; empty: none
        size_t drawn;
    } const cases[] = {
        {"10.4 x 0.6 renders at 10 x 1", 10.4, 0.6, true, {10, 1}, 1},
        {"0.4 wide draws nothing", 0.4, 5, true, {}, 0},
        {"unmasked, 0.4 wide is drawn directly", 0.4, 5, false, {}, 1},
        {"a huge unit renders at the capped side", 100000, 20, true, {4096, 20}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Composite composite(c.width, c.height);
        if (c.masked)
            composite.MaskWithAlpha();
        Output output;
        composite.Draw(&output);
        EXPECT_EQ(c.drawn, composite.Drawn());
        const std::vector<RecordedCall> layers = output.CallsNamed("BeginLayer");
        // Two cases end up here for opposite reasons, a masked unit rounded away and an unmasked
        // one drawn directly. Only the count of drawings above tells them apart. The loop must go
        // on to the next case here, since the first of them has no recorded matrix to look at
        // below.
        if (c.layer.empty()) {
            EXPECT_TRUE(layers.empty());
            EXPECT_EQ(0u, output.Count("DrawImage"));
            continue;
        }
        ASSERT_EQ(1u, layers.size());
        EXPECT_EQ(c.layer, layers[0].numbers);
        // The content fills the offscreen, and the rendering goes back
        // onto the unit's box.
        const __DK_MATRIX& inside = composite.Parts.front()->Drawn.front();
        // The content is stretched from the unit's size to the pixel size. For 10.4 x 0.6 at 10 x
        // 1 the scales are 10 / 10.4 = 0.9615 and 1 / 0.6 = 1.6667; for the capped unit the first
        // is 4096 / 100000 = 0.04096.
        EXPECT_NEAR(c.layer[0] / c.width, inside.a, 1e-6);
        EXPECT_NEAR(c.layer[1] / c.height, inside.d, 1e-6);
        const std::vector<RecordedCall> images = output.CallsNamed("DrawImage");
        ASSERT_EQ(1u, images.size());
        // box (0, 0, W, H), alpha, then the matrix a b c d e f.
        EXPECT_NEAR(c.width / c.layer[0], images[0].numbers[5], 1e-6);
        // Four box numbers and the alpha take the indexes 0 to 4, so a is at 5 and d at 8. They
        // are the inverse of the scales inside the offscreen, here 10.4 / 10 = 1.04 and 0.6 / 1 =
        // 0.6, so that the image covers the unit's true box and not the rounded one.
        EXPECT_NEAR(c.height / c.layer[1], images[0].numbers[8], 1e-6);
    }
}

TEST(CompositeUnitDraw, SmallRenderingsAreKeptUntilTheUnitChanges)
{
    // The limit is on the number of pixels, 1024, and not on a side: 32 x 32 and 1 x 1024 are just
    // kept, while 33 x 32 = 1056 and 1 x 1025 are rendered anew at each drawing.
    struct Case {
        double width, height;
        size_t renderings;  // over two drawings
    } const cases[] = {{32, 32, 1}, {33, 32, 2}, {1, 1024, 1}, {1, 1025, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Composite composite(c.width, c.height);
        composite.MaskWithAlpha();
        Output output;
        composite.Draw(&output);
        composite.Draw(&output);
        EXPECT_EQ(c.renderings, output.Count("BeginLayer"));
        // The image is placed once per drawing whether or not it had to be rendered again. Only
        // the layers and the drawings of the content become fewer.
        EXPECT_EQ(2u, output.Count("DrawImage"));
        EXPECT_EQ(c.renderings, composite.Drawn());
    }

    // A kept rendering is dropped by a change of size through the editor
    // and by a change of its content.
    Composite composite(32, 32);
    composite.MaskWithAlpha();
    Output output;
    composite.Draw(&output);
    ASSERT_NE(nullptr, composite.Unit->GetCachedImage());
    auto* editor = dynamic_cast<CXPLCompositeGraphicUnitEditor*>(composite.Unit->GetEditor());
    ASSERT_NE(nullptr, editor);
    // The new size of 30 x 32 = 960 pixels is still under the limit, so the next drawing renders
    // once more and keeps its result again, which the last step needs.
    editor->SetWidth(30);
    EXPECT_EQ(nullptr, composite.Unit->GetCachedImage());
    composite.Draw(&output);
    EXPECT_EQ(2u, output.Count("BeginLayer"));
    ASSERT_NE(nullptr, composite.Unit->GetCachedImage());
    // Even a null reference passed to the editor is expected to drop the kept rendering.
    editor->AddGraphicRef(nullptr);
    EXPECT_EQ(nullptr, composite.Unit->GetCachedImage());
}

TEST(CompositeUnitDraw, AKeptRenderingOutlivesTheSystemThatMadeIt)
{
    Composite composite(16, 16);
    composite.MaskWithAlpha();
    {
        // The inner scope destroys the first output before the unit is drawn again, so the kept
        // image must not lean on anything that output owned.
        Output first;
        composite.Draw(&first);
        EXPECT_EQ(1u, first.Count("BeginLayer"));
    }
    ASSERT_NE(nullptr, composite.Unit->GetCachedImage());
    Output second;
    // The matrix differs from the first drawing on purpose: the kept image holds the unit in its
    // own space, and a move only changes where it is placed.
    composite.Draw(&second, {1, 0, 0, 1, 5, 5});
    EXPECT_EQ(0u, second.Count("BeginLayer"));
    ASSERT_EQ(1u, second.Count("DrawImage"));
    EXPECT_EQ(16, composite.Unit->GetCachedImage()->GetWidth());
}

// Composites that contain themselves are drawn once each.
TEST(CompositeUnitDraw, ACompositeInsideItselfIsPassedOver)
{
    // The block now holds the part and then the unit itself. When the walk meets the unit while it
    // is still being drawn, it skips it. Without that check the recursion would not end.
    Composite loop(10, 10);
    loop.Unit->Content->Layers->front()->PageBlocks->front()->Units->push_back(
        Composite::Reference(70, loop.Unit.get()));
    Output output;
    loop.Draw(&output);
    EXPECT_EQ(1u, loop.Drawn());

    Composite first(10, 10);
    Composite second(10, 10);
    // Here the cycle takes two steps, first to second and back to first, so comparing a unit with
    // its direct parent would not be enough to find it.
    first.Unit->Content->Layers->front()->PageBlocks->front()->Units->push_back(
        Composite::Reference(71, second.Unit.get()));
    second.Unit->Content->Layers->front()->PageBlocks->front()->Units->push_back(
        Composite::Reference(72, first.Unit.get()));
    first.Draw(&output);
    EXPECT_EQ(1u, first.Drawn());
    EXPECT_EQ(1u, second.Drawn());
    // Without an output the bounds are prepared by the same walk, which
    // passes over the inner occurrence too.
    first.Draw(nullptr);
    // The counts add up over both calls: one drawing each with the output and one more each from
    // the walk without an output.
    EXPECT_EQ(2u, first.Drawn());
    EXPECT_EQ(2u, second.Drawn());
}

// Loaded function units of the given argument counts.
struct PixelFunctions {
    // Declared before Resource, so the document the units were loaded against is destroyed after
    // them.
    modeltest::TestDocument Test{kXPLVersion1_3};
    std::unique_ptr<CXPLSingleResource> Resource;

    explicit PixelFunctions(const std::vector<int>& counts)
    {
        // Each function has its argument count as its ID, which lets Get find it by count. For a
        // count of 3 the arguments read [v0 v1 v2]. The body uses only v0, so it fits every count,
        // but a count must be at least 1, as the opening bracket comes with v0.
        std::string xml;
        for (int count : counts) {
            std::string args;
            for (int i = 0; i < count; ++i)
                args += (i == 0 ? "[v" : " v") + std::to_string(i);
            xml += "<Function ID=\"" + std::to_string(count) + "\" Name=\"f" + std::to_string(count) +
                   "\"><InOutArgs>" + args + "]</InOutArgs><Expression>[set v0 v0]</Expression></Function>";
        }
        Resource = modeltest::LoadResource(Test, modeltest::ResWith("<Functions>" + xml + "</Functions>"));
    }
    CXPLFunction* Get(int count) { return dynamic_cast<CXPLFunction*>(Resource->LookupUnit(count, kXPLUnitFunction)); }
};

TEST(CompositeUnitDraw, ThePixelFunctionIsChosenByColourKindAndArgumentCount)
{
    // With n channels for a colour kind, a function takes 2n arguments without a mask, for input
    // and output, and 3n with a mask image. The cases give n = 2 for kind 1, 4 for kinds 2 and 3,
    // and 5 for kinds 5 and 6, hence 15 with an image and 10 without. With an alpha array 3
    // arguments are expected and 8 are refused.
    PixelFunctions functions({3, 4, 8, 10, 12, 15});
    // Lives outside the loop so that it outlasts every composite whose mask points at it.
    CXPLImage maskImage;
    struct Case {
        const char* name;
        int mask;  // 0 none, 1 an image, 2 an alpha array
        int32_t colorKind;
        int count;
        bool used;
    } const cases[] = {
        {"kind 2 with a mask image takes 12", 1, 2, 12, true},
        {"kind 2 with a mask image refuses 8", 1, 2, 8, false},
        {"kind 3 without a mask takes 8", 0, 3, 8, true},
        {"kind 3 without a mask refuses 12", 0, 3, 12, false},
        {"kind 1 without a mask takes 4", 0, 1, 4, true},
        {"kind 5 with a mask image takes 15", 1, 5, 15, true},
        {"kind 6 without a mask takes 10", 0, 6, 10, true},
        {"another kind counts as 4 channels", 0, 9, 8, true},
        {"an alpha array takes 3", 2, 3, 3, true},
        {"an alpha array refuses 8", 2, 3, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Composite composite(4, 4);
        composite.Unit->Function = functions.Get(c.count);
        // Without this check a function that failed to load would pass unnoticed, since null would
        // then be compared with null.
        ASSERT_NE(nullptr, composite.Unit->Function);
        if (c.mask == 1) {
            composite.Unit->Mask = new __XPL_CGUMASK();
            composite.Unit->Mask->MaskImage = &maskImage;
        } else if (c.mask == 2) {
            composite.MaskWithAlpha();
        }
        EXPECT_EQ(c.used ? composite.Unit->Function : nullptr, composite.Unit->GetPixelFunction(c.colorKind));
    }
}

TEST(CompositeUnitDraw, TheFunctionRunsOverLentPixelColumns)
{
    modeltest::TestDocument test(kXPLVersion1_3);
    auto resource = modeltest::LoadResource(
        test, modeltest::ResWith("<Functions><Function ID=\"1\" Name=\"invert\"><InOutArgs>[a r g b oa or og ob]"
                                 "</InOutArgs><Expression>[set oa a or [sub 1.0 r] og [sub 1.0 g] ob [sub 1.0 b]]"
                                 "</Expression></Function></Functions>"));
    auto* invert = dynamic_cast<CXPLFunction*>(resource->LookupUnit(1, kXPLUnitFunction));
    ASSERT_NE(nullptr, invert);
    // Columns 0 to 3 are the inputs a, r, g, b and 4 to 7 the outputs, each with one entry per
    // pixel. Pixel 0 is (1, 1, 0, 0) and becomes (1, 0, 1, 1); pixel 1 is (0.5, 0.25, 0.5, 1) and
    // becomes (0.5, 0.75, 0.5, 0). The outputs start at -1, which the function cannot give for
    // these inputs, so an entry left unwritten shows.
    std::vector<std::vector<double>> columns = {{1, 0.5}, {1, 0.25}, {0, 0.5}, {0, 1}, {}, {}, {}, {}};
    for (size_t i = 4; i < columns.size(); ++i)
        columns[i].assign(2, -1);
    // The pointers are collected only after the outputs have their size, because assign allocates
    // new storage for the empty columns.
    std::vector<double*> pointers;
    for (auto& column : columns)
        pointers.push_back(column.data());
    EXPECT_EQ(0, CXPLCompositeGraphicUnit::EvaluatePixelFunction(invert, pointers.data(), 8, 2));
    EXPECT_EQ((std::vector<double>{1, 0.5}), columns[4]);
    EXPECT_EQ((std::vector<double>{0, 0.75}), columns[5]);
    EXPECT_EQ((std::vector<double>{1, 0.5}), columns[6]);
    EXPECT_EQ((std::vector<double>{1, 0}), columns[7]);
    // The function declares 8 arguments, so 12 is refused. Only 8 pointers exist here, which means
    // the count has to be checked before a column is touched.
    EXPECT_EQ(kXPLCompositePixelArguments,
              CXPLCompositeGraphicUnit::EvaluatePixelFunction(invert, pointers.data(), 12, 2));
}

TEST(CompositeUnitEdit, FitToContentMovesTheReferencesToTheCorner)
{
    Composite composite(1, 1, 2);
    // The placed boxes are 5..15 by 5..10 and 15..25 by 10..15. Together they span 5..25 by 5..15,
    // so the unit becomes 20 x 10 and the returned corner is (5, 5). Both references move back by
    // that corner, which puts the second at (10, 5) and keeps the distance between them. A caller
    // that wants the picture to stay in place has to add the corner to its own matrix.
    composite.Parts[0]->Box = {0, 0, 10, 5};
    composite.Parts[1]->Box = {0, 0, 10, 5};
    auto* block = composite.Unit->Content->Layers->front()->PageBlocks->front();
    auto* first = static_cast<CXPLGraphicRef*>((*block->Units)[0]);
    auto* second = static_cast<CXPLGraphicRef*>((*block->Units)[1]);
    first->CTM = {1, 0, 0, 1, 5, 5};
    second->CTM = {1, 0, 0, 1, 15, 10};
    auto* editor = dynamic_cast<CXPLCompositeGraphicUnitEditor*>(composite.Unit->GetEditor());
    ASSERT_NE(nullptr, editor);
    const __DK_POS corner = editor->FitToContent();
    EXPECT_EQ(5, corner.x);
    EXPECT_EQ(5, corner.y);
    EXPECT_EQ(20, composite.Unit->Width);
    EXPECT_EQ(10, composite.Unit->Height);
    EXPECT_EQ(0, first->CTM.e);
    EXPECT_EQ(0, first->CTM.f);
    EXPECT_EQ(10, second->CTM.e);
    EXPECT_EQ(5, second->CTM.f);

    // Without references nothing changes.
    Composite empty(3, 4, 0);
    auto* emptyEditor = dynamic_cast<CXPLCompositeGraphicUnitEditor*>(empty.Unit->GetEditor());
    const __DK_POS none = emptyEditor->FitToContent();
    EXPECT_EQ(0, none.x);
    // The old width stays: an empty content does not shrink the unit to nothing.
    EXPECT_EQ(3, empty.Unit->Width);
}

}  // namespace
