// Pattern units: the tile drawn once at device scale and handed to the
// output system with its steps, reflection and placement, the bounds on
// steps and tile size, the kit's faces, and the editor that sets, makes
// and writes patterns.
#include <gtest/gtest.h>

#include "../model/ResourceTestSupport.h"
#include "DrawingTestSupport.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/pages/XPLPattern.h"
#include "drux/pages/XPLPatternCellContent.h"
#include "drux/pages/XPLPatternEditor.h"
#include "drux/schema/SchemaBuilder.h"
#include "render/OutputSystemFactory.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using drawingtest::Output;
using namespace modeltest;

// A pattern of 100 by 50 whose cell is `cell` units square.
std::unique_ptr<CXPLPattern> MakeTestPattern(double cell)
{
    // The cell is a plain `new` whose only holder is the pattern's CellContent pointer, so a test
    // that deletes it must also set that pointer to null. Steps, origin and reflection are left as
    // the constructor made them, so each test sets just the ones it is about.
    auto pattern = std::make_unique<CXPLPattern>();
    pattern->ID = 5;
    pattern->Width = 100;
    pattern->Height = 50;
    pattern->CellContent = new CXPLPatternCellContent();
    pattern->CellContent->CellWidth = cell;
    pattern->CellContent->CellHeight = cell;
    pattern->CellContent->SetOwner(pattern.get());
    return pattern;
}

// The numbers of FillImagePattern: origin x, y, area x0, y0, x1, y1,
// tiling, step x, step y, then the matrix a, b, c, d, e, f.
struct PatternTileCall {
    // Stays empty when no layer was begun, which is how the tests recognise a pattern that drew
    // nothing.
    std::vector<double> Layer;  // BeginLayer's width and height
    std::vector<double> Fill;
    std::string Image;
};

// Draws into a fresh recorder and returns what the drawing left there: the numbers of the first
// layer and those of the fill. Fill and Image are filled in only when there was exactly one
// FillImagePattern, so a missing fill and a doubled one both come back as an empty Fill. Callers
// check for 15 numbers before they index into it.
PatternTileCall DrawPattern(CXPLPattern& pattern, const __DK_MATRIX& ctm)
{
    Output output;
    pattern.Draw(&output, ctm, nullptr);
    PatternTileCall call;
    const std::vector<RecordedCall> layers = output.CallsNamed("BeginLayer");
    const std::vector<RecordedCall> fills = output.CallsNamed("FillImagePattern");
    // Checked for each drawing, including those meant to draw nothing: a layer begun and not ended
    // would still be open here.
    EXPECT_EQ(0, output.LayerDepth());
    if (!layers.empty())
        call.Layer = layers.front().numbers;
    if (fills.size() == 1) {
        call.Fill = fills.front().numbers;
        call.Image = fills.front().detail;
    }
    return call;
}

void ExpectPatternNumbers(const std::vector<double>& expected, const std::vector<double>& actual)
{
    // The sizes must agree before the loop may index both lists. A failed ASSERT returns from this
    // helper only, so the calling test carries on with its next line.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-4) << "number " << i;
}

TEST(PatternDraw, TheTileIsDrawnAtDeviceScaleAndRepeatedWithItsSteps)
{
    // A cell of 5.1 at scale 2 is a tile of 10.2 pixels: an 11 by 11
    // layer, steps of the tile's size, the area and origin at device scale.
    auto pattern = MakeTestPattern(5.1);
    // An origin other than zero shows that it is scaled like the area: (1, 2) at scale 2 is
    // recorded as (2, 4), without the matrix's translation.
    pattern->ViewportOrg = {1, 2};
    PatternTileCall call = DrawPattern(*pattern, {2, 0, 0, 2, 30, 40});
    // The layer needs whole pixels, so 10.2 is rounded up to 11. The steps below keep 10.2,
    // because rounding them as well would let the repeats drift by 0.8 pixel a tile.
    EXPECT_EQ((std::vector<double>{11, 11}), call.Layer);
    // The scale is already in the numbers: 100 by 50 becomes 200 by 100, and the cell's 5.1
    // becomes 10.2. The matrix therefore keeps a scale of 1 and only the translation (30, 40); a 2
    // there would scale the pattern twice.
    ExpectPatternNumbers({2, 4, 0, 0, 200, 100, 0, 10.2, 10.2, 1, 0, 0, 1, 30, 40}, call.Fill);
    EXPECT_EQ("image=11x11", call.Image);

    // Row mirrors every other row (mode 2), Column every other column (1).
    const struct {
        int32_t method;
        // The pattern's method numbers and the output system's tiling modes are crossed for 1 and
        // 2, so passing the method straight through would mirror the wrong axis. Mode 3 is both
        // bits together.
        double mode;
    } modes[] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}};
    for (const auto& m : modes) {
        pattern->SetReflectMethod(m.method);
        call = DrawPattern(*pattern, {1, 0, 0, 1, 0, 0});
        ASSERT_EQ(15u, call.Fill.size());
        EXPECT_EQ(m.mode, call.Fill[6]) << "method " << m.method;
    }
    // The loop ends with method 3 set, so reading back 0 shows that a value outside 0 to 3 resets
    // the reflection instead of leaving the earlier one. The mirrored drawing below relies on this
    // for its tiling of 0.
    pattern->SetReflectMethod(4);
    EXPECT_EQ(0, pattern->GetReflectMethod());

    // A negative horizontal scale keeps the tile's size and hands its sign
    // to the placement.
    call = DrawPattern(*pattern, {-2, 0, 0, 2, 50, 0});
    EXPECT_EQ((std::vector<double>{11, 11}), call.Layer);
    // Area and steps stay positive although the horizontal scale is -2: the size comes from its
    // magnitude, and only the sign reaches the matrix, as -1 in its first place.
    ExpectPatternNumbers({2, 4, 0, 0, 200, 100, 0, 10.2, 10.2, -1, 0, 0, 1, 50, 0}, call.Fill);
}

TEST(PatternDraw, StepsAndTilesStayBounded)
{
    const struct {
        const char* name;
        // The step is in the pattern's own units and the expected value in device pixels, at scale
        // 2. An unset step falls back on the cell, 5 * 2 = 10, while 2.5 becomes 5. The step of
        // 1e-9 is positive and so counts as set, but it is raised to 1 after scaling.
        double step;
        double expected;
    } steps[] = {
        {"a step of 0 is unset", 0, 10},
        {"a negative step is unset", -3, 10},
        {"a step below a pixel is one pixel", 1e-9, 1},
        {"a step is scaled", 2.5, 5},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        auto pattern = MakeTestPattern(5);
        pattern->SetXStep(s.step);
        pattern->SetYStep(s.step);
        const PatternTileCall call = DrawPattern(*pattern, {2, 0, 0, 2, 0, 0});
        ASSERT_EQ(15u, call.Fill.size());
        EXPECT_EQ(s.expected, call.Fill[7]);
        EXPECT_EQ(s.expected, call.Fill[8]);
    }

    // Drawn for real, the tiniest steps end promptly.
    std::vector<uint8_t> pixels(200 * 200 * 4, 0xFF);
    __DK_BITMAPBUFFER_DEV target;
    // The output system paints into memory the test owns. The vector is declared before the system
    // and so outlives it, and the stride of 800 is 200 pixels of 4 bytes.
    target.lWidth = 200;
    target.lHeight = 200;
    target.nKind = kDKPixelKindRGB32;
    target.lStride = 800;
    target.pbyBuffer = pixels.data();
    std::unique_ptr<ICPKOutputSystem> system(CreateSkiaOutputSystem());
    ASSERT_EQ(1, system->BeginDevice(1, &target, 0, nullptr, nullptr));
    for (double step : {0.0, -3.0, 1e-9}) {
        auto pattern = MakeTestPattern(5);
        // The area is ten times the page's side, which makes the number of repeats matter. A step
        // of 1e-9 taken literally would need 2e12 repeats along one axis, where the one pixel
        // minimum needs 2000.
        pattern->Width = pattern->Height = 2000;
        pattern->SetXStep(step);
        pattern->SetYStep(step);
        const auto start = std::chrono::steady_clock::now();
        pattern->Draw(system.get(), {1, 0, 0, 1, 0, 0}, nullptr);
        // The limit is wide on purpose: it tells a bounded drawing from a runaway one and does not
        // measure speed.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "step " << step;
    }
    system->EndDevice();

    // A cell far larger than the page is drawn into a tile of the capped
    // side and stretched back by the placement.
    auto huge = MakeTestPattern(5000);
    const PatternTileCall call = DrawPattern(*huge, {1, 0, 0, 1, 0, 0});
    EXPECT_EQ((std::vector<double>{double(kXPLPatternMaxTileSide), double(kXPLPatternMaxTileSide)}), call.Layer);
    ASSERT_EQ(15u, call.Fill.size());
    // How many times larger the cell is than the capped tile side. The origin, area and steps are
    // divided by k and the matrix multiplies by k, so the area's width of 100 / k lands on 100
    // again, and the step 5000 / k is exactly the tile's side.
    const double k = 5000.0 / kXPLPatternMaxTileSide;
    ExpectPatternNumbers({0, 0, 0, 0, 100 / k, 50 / k, 0, 5000 / k, 5000 / k, k, 0, 0, k, 0, 0}, call.Fill);

    // Invisible, no cell, or a cell of no size: nothing.
    auto hidden = MakeTestPattern(5);
    // An empty Layer means that the drawing stopped before BeginLayer, not merely that the fill
    // was left out.
    hidden->Invisible = true;
    EXPECT_TRUE(DrawPattern(*hidden, {1, 0, 0, 1, 0, 0}).Layer.empty());
    auto empty = MakeTestPattern(0);
    EXPECT_TRUE(DrawPattern(*empty, {1, 0, 0, 1, 0, 0}).Layer.empty());
    delete empty->CellContent;
    empty->CellContent = nullptr;
    EXPECT_TRUE(DrawPattern(*empty, {1, 0, 0, 1, 0, 0}).Layer.empty());
}

TEST(PatternFaces, GettersFallBackOnTheCell)
{
    auto pattern = MakeTestPattern(5);
    auto* face = static_cast<IXEKPattern*>(pattern->QueryInterface(kXEKIIDPattern));
    ASSERT_NE(nullptr, face);
    // Neither step was set, so both getters answer with the cell's 5. Setting the X step
    // afterwards changes that step alone; the cell keeps its size.
    EXPECT_EQ(5.0, face->GetXStep());
    EXPECT_EQ(5.0, face->GetYStep());
    pattern->SetXStep(7);
    EXPECT_EQ(7.0, face->GetXStep());
    EXPECT_EQ(5.0, face->GetCellHeight());
    EXPECT_EQ(static_cast<IXEKContent*>(pattern->CellContent), face->GetCellContent());
    EXPECT_NE(nullptr, pattern->QueryInterface(kXEKIIDGraphicUnit));
    __DK_BOX box{};
    EXPECT_TRUE(pattern->GetBoundary(nullptr, &box));
    EXPECT_EQ(100.0, box.x1);
    delete pattern->CellContent;
    pattern->CellContent = nullptr;
    // The Y step is asked for because it was never set: with the cell gone there is nothing to
    // fall back on and it is 0. The X step would not show this, since it was set to 7.
    EXPECT_EQ(0.0, face->GetYStep());
    EXPECT_EQ(0.0, face->GetCellWidth());
    EXPECT_EQ(nullptr, face->GetCellContent());
}

std::string PatternXml(const std::string& attributes, const std::string& cell = "CellWidth=\"10\" CellHeight=\"8\"")
{
    // The attributes go in directly after Height, so a text that is not empty must begin with a
    // space. The ID of 5 is the one LoadedPattern looks up.
    return "<Patterns><Pattern ID=\"5\" Width=\"100\" Height=\"50\"" + attributes + "><CellContent " + cell +
           "><Layer/></CellContent></Pattern></Patterns>";
}

// Loads a pattern from XML and keeps what the loading reported. Test is declared before Resource
// and so is destroyed after it. Unit and Editor are plain pointers that this struct does not free,
// and they stay null when unit 5 is missing or of another class.
struct LoadedPattern {
    TestDocument Test{kXPLVersion1_3};
    std::unique_ptr<CXPLSingleResource> Resource;
    std::vector<int64_t> Codes;
    CXPLPattern* Unit = nullptr;
    CXPLPatternEditor* Editor = nullptr;

    explicit LoadedPattern(const std::string& xml)
    {
        Resource = LoadResource(Test, ResWith(xml, "."));
        Codes = Test.TakeCodes();
        Unit = dynamic_cast<CXPLPattern*>(Resource->LookupUnit(5, kXPLUnitPattern));
        if (Unit != nullptr)
            Editor = dynamic_cast<CXPLPatternEditor*>(Unit->GetEditor());
    }
    druxtest::WrittenXML Write()
    {
        // WriteXML adds its attributes and children to an element that is already open, so the
        // caller starts and ends Pattern around it. Its result is held in rc so that the element
        // is closed even after a failure. Editor must not be null here.
        return druxtest::WriteXMLText(L"/Doc_1/", [&](IEosXMLSAXWriter* writer) {
            writer->StartElement(L"Pattern", nullptr);
            const int rc = Editor->WriteXML(writer, 16, 259);
            writer->EndElement(L"Pattern", nullptr);
            return rc;
        });
    }
};

TEST(PatternWrite, AttributesAreWrittenWhenTheyDifferFromTheirDefaults)
{
    struct Case {
        const char* name;
        std::string attributes;
        std::string expected;
    } const cases[] = {
        {"steps equal to the cell within 0.0001 are left out",
         " XStep=\"10.00005\" YStep=\"8\" ViewportOrg=\"0.00001 0\"",
         "<Pattern ID=\"5\" Width=\"100\" Height=\"50\"><CellContent CellWidth=\"10\" CellHeight=\"8\"><Layer/>"
         "</CellContent></Pattern>"},
        {"steps, origin and each reflection",
         " XStep=\"12\" YStep=\"9.5\" ViewportOrg=\"1 2\" ReflectMethod=\"RowAndColumn\"",
         "<Pattern ID=\"5\" Width=\"100\" Height=\"50\" ViewportOrg=\"1 2\" XStep=\"12\" YStep=\"9.5\" "
         "ReflectMethod=\"RowAndColumn\"><CellContent CellWidth=\"10\" CellHeight=\"8\"><Layer/></CellContent>"
         "</Pattern>"},
        {"Row", " ReflectMethod=\"row\"",
         "<Pattern ID=\"5\" Width=\"100\" Height=\"50\" ReflectMethod=\"Row\"><CellContent CellWidth=\"10\" "
         "CellHeight=\"8\"><Layer/></CellContent></Pattern>"},
        {"Column", " ReflectMethod=\"Column\"",
         "<Pattern ID=\"5\" Width=\"100\" Height=\"50\" ReflectMethod=\"Column\"><CellContent CellWidth=\"10\" "
         "CellHeight=\"8\"><Layer/></CellContent></Pattern>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedPattern loaded(PatternXml(c.attributes));
        EXPECT_EQ((std::vector<int64_t>{}), loaded.Codes);
        ASSERT_NE(nullptr, loaded.Editor);
        const druxtest::WrittenXML written = loaded.Write();
        EXPECT_EQ(0, written.Code);
        EXPECT_EQ(c.expected, written.Text);
        // What is written reads back as the same pattern.
        LoadedPattern again("<Patterns>" + written.Text + "</Patterns>");
        ASSERT_NE(nullptr, again.Unit);
        // Compared with a tolerance because a step that was left out comes back as the cell's
        // size: 10.00005 is read again as 10.
        EXPECT_NEAR(loaded.Unit->GetXStep(), again.Unit->GetXStep(), 1e-4);
        EXPECT_EQ(loaded.Unit->GetReflectMethod(), again.Unit->GetReflectMethod());
        // The second writing must give the same text, so nothing more is lost or added from one
        // round to the next.
        EXPECT_EQ(written.Text, again.Write().Text);
    }

    // A width of 0 fails its reading and its writing with 1080; a cell of
    // no size with 1081.
    LoadedPattern bad(PatternXml(" XStep=\"3\"", "CellWidth=\"0\" CellHeight=\"8\""));
    // The whole list is compared, so the order of the two codes counts, and any further notice
    // would fail the test.
    EXPECT_EQ((std::vector<int64_t>{kXPLPatternBadCell, 1023}), bad.Codes);
    LoadedPattern loaded(PatternXml(""));
    ASSERT_NE(nullptr, loaded.Editor);
    // The cell's width is spoiled first and the pattern's width after it. At the second writing
    // both are 0 and the size code comes back, so the pattern's own size is judged before its
    // cell.
    loaded.Editor->SetCellWidth(0);
    EXPECT_EQ(kXPLPatternBadCell, loaded.Write().Code);
    loaded.Editor->SetWidth(0);
    EXPECT_EQ(kXPLPatternBadSize, loaded.Write().Code);
}

TEST(PatternEdit, ANewPatternGetsItsCellAndIsSetThroughTheEditor)
{
    TestDocument test(kXPLVersion1_3);
    auto resource = LoadResource(test, ResWith("", "."));
    // Lives on the stack and is declared after its owner, so it is destroyed while the resource
    // still exists.
    CXPLPattern pattern;
    pattern.ID = 9;
    ASSERT_EQ(0, pattern.SetOwner(resource.get()));
    auto* editor = dynamic_cast<CXPLPatternEditor*>(pattern.GetEditor());
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(kXPLPatternWriteNoCell, druxtest::WriteXMLText(L"/Doc_1/", [&](IEosXMLSAXWriter* writer) {
                                          return editor->WriteXML(writer, 16, 259);
                                      }).Code);
    EXPECT_EQ(0, editor->CreateCellContent());
    ASSERT_NE(nullptr, pattern.CellContent);
    EXPECT_EQ(&pattern, pattern.CellContent->Owner);
    ASSERT_NE(nullptr, pattern.CellContent->Layers);
    // The new cell arrives with one layer already in it, and that layer's block is the PageBlock
    // with ID 0 in the text written at the end.
    EXPECT_EQ(1u, pattern.CellContent->Layers->size());
    // A second call keeps the cell.
    CXPLPatternCellContent* cell = pattern.CellContent;
    EXPECT_EQ(0, editor->CreateCellContent());
    EXPECT_EQ(cell, pattern.CellContent);

    auto* face = static_cast<IXEKPatternEditor*>(pattern.QueryInterface(kXEKIIDPatternEditor));
    ASSERT_NE(nullptr, face);
    EXPECT_EQ(0, face->SetWidth(40));
    EXPECT_EQ(0, face->SetHeight(30));
    EXPECT_EQ(0, face->SetCellWidth(4));
    EXPECT_EQ(0, face->SetCellHeight(3));
    // Differs from the cell's width of 4 and is therefore written. The Y step is left unset,
    // follows the cell's height, and does not appear in the text below.
    EXPECT_EQ(0, face->SetXStep(5));
    EXPECT_EQ(0, face->SetReflectMethod(2));
    EXPECT_EQ(0, face->SetViewportOrg({0, 1}));
    // The boundary is held by the pattern, so setting the width through the editor has to bring it
    // up to date.
    EXPECT_EQ(40.0, pattern.GetCachedBoundary()->x1);
    const druxtest::WrittenXML written = druxtest::WriteXMLText(L"/Doc_1/", [&](IEosXMLSAXWriter* writer) {
        writer->StartElement(L"Pattern", nullptr);
        const int rc = editor->WriteXML(writer, 16, 259);
        writer->EndElement(L"Pattern", nullptr);
        return rc;
    });
    EXPECT_EQ(0, written.Code);
    EXPECT_EQ("<Pattern ID=\"9\" Width=\"40\" Height=\"30\" ViewportOrg=\"0 1\" XStep=\"5\" ReflectMethod=\"Column\">"
              "<CellContent CellWidth=\"4\" CellHeight=\"3\"><Layer><PageBlock ID=\"0\"/></Layer></CellContent></Pattern>",
              written.Text);
    // The cast selects the address of the IXEKPattern part, which may differ from that of the
    // whole pattern when a class has several bases.
    EXPECT_EQ(static_cast<IXEKPattern*>(&pattern), editor->QueryInterface(kXEKIIDPattern));
}

TEST(PatternEdit, MovedIntoAnotherDocumentItsCellMovesAlong)
{
    CXPLDocContext target{CUnicodeString(L"/")};
    // Every ID in the XML below is under 100, so an ID above 100 after the move can only have been
    // newly given out by the target.
    ASSERT_NE(nullptr, target.SetMaxUnitID(100));
    LoadedPattern loaded("<Paths><Path ID=\"7\" Fill=\"true\"><Start>0 0</Start><Line>5 0</Line><Line>5 5</Line>"
                         "<Close>true</Close></Path></Paths><Patterns><Pattern ID=\"5\" Width=\"100\" Height=\"50\">"
                         "<CellContent CellWidth=\"10\" CellHeight=\"8\"><Layer Type=\"Body\"><PageBlock ID=\"21\">"
                         "<PageObject ID=\"22\" BaseRef=\"7\"/></PageBlock></Layer></CellContent></Pattern></Patterns>");
    EXPECT_EQ((std::vector<int64_t>{}), loaded.Codes);
    ASSERT_NE(nullptr, loaded.Editor);
    // The pointers are taken before the move and followed after it, so the test also relies on the
    // cell and its units staying the same objects. Each list is checked for null before front() is
    // called on it.
    CXPLPatternCellContent* cell = loaded.Unit->CellContent;
    ASSERT_NE(nullptr, cell->Layers);
    CXPLLayer* layer = cell->Layers->front();
    ASSERT_NE(nullptr, layer->PageBlocks);
    CXPLPageBlock* block = layer->PageBlocks->front();
    ASSERT_NE(nullptr, block->Units);
    CXPLBaseUnit* reference = block->Units->front();

    loaded.Editor->AttachContext(target);
    EXPECT_EQ(&target, loaded.Unit->Context);
    EXPECT_EQ(&target, cell->Context);
    EXPECT_EQ(&target, reference->Context);
    EXPECT_GT(reference->ID, 100);
    EXPECT_GT(loaded.Unit->ID, 100);
    // Both were renumbered from the same target, and two units in one document must not end up
    // sharing an ID.
    EXPECT_NE(reference->ID, loaded.Unit->ID);
}

}  // namespace
