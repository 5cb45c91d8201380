// The text unit's layout on the box-glyph fixture font (advances 500 of
// 1000, vertical advance 1000 and top side bearing 100) at size 10, with
// one document unit per point: origins, end positions, boxes, kerning and
// blanks, glyph clusters, surrogate pairs, every pair of directions, and
// hit tests with and without the cluster-end and expanded flags.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/KitTestSupport.h"
#include "drux/core/XPLDocContext.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLDrawParam.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/text/XPLFontEngine.h"
#include "drux/text/XPLText.h"
#include "drux/text/XPLTextCodeIterator.h"
#include "foundation/Geometry2D.h"
#include "drux/text/fonts/XPLFont.h"
#include "render/FontManager.h"
#include "render/SkiaOutputPath.h"
#include "render/SkiaOutputPen.h"
#include "RecordingOutputSystem.h"

namespace {

using druxtest::KitSession;

// One kerning or text item of a text code's content as read.
struct Item {
    const wchar_t* text;  // null for a kerning
    int32_t kerning;
};

// A glyph transform: position, code count, glyphs, advanced positions.
struct Transform {
    int32_t position;
    int32_t codeCount;
    const wchar_t* glyphs;                    // bracket list or null
    std::vector<const wchar_t*> advanced;     // bracket lists
};

class TextUnitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = std::string(LECTRA_TEXT_FONTS) + "/fixture.ttf";
        const std::wstring wide(path.begin(), path.end());
        ASSERT_NE(0, DruxKitGetFontManager()->RegisterFont(L"Lectra Fixture", wide.c_str()));
        Context.SetDefaultUnit(0.35277777777777775);  // one unit per point
        ASSERT_EQ(0, Context.EnsureFontEngine());
        Font.ID = 3;
        Font.FontName = L"Lectra Fixture";
        Context.FontEngine->AddFont(&Font);
        Text.Context = &Context;
        Text.FontID = 3;
        Text.FontSpec.UnitID = 3;
        Text.FontSpec.FontName = Font.FontName.GetBuffer();
        Text.SetSize(10);
    }
    void TearDown() override { Context.FontEngine->RemoveFont(&Font); }

    XPL_TEXTCODE* AddCode(const std::vector<Item>& items, const std::vector<Transform>& transforms = {})
    {
        auto* code = new XPL_TEXTCODE();
        code->x = 100;
        code->y = 200;
        code->Content = new std::vector<XPL_TEXTCODE::MixedContent*>();
        for (const Item& item : items) {
            if (item.text != nullptr) {
                auto* run = new XPL_TEXTCODE::TextContent();
                run->Text = item.text;
                code->Text += item.text;
                code->Content->push_back(run);
            } else {
                auto* kerning = new XPL_TEXTCODE::KerningContent();
                kerning->Value = item.kerning;
                code->Content->push_back(kerning);
            }
        }
        code->BuildKerningEntries();
        if (!transforms.empty()) {
            code->CGTransforms = new std::vector<__XPL_CGTRANSFORM*>();
            for (const Transform& t : transforms) {
                auto* record = new __XPL_CGTRANSFORM();
                record->CodePosition = t.position;
                record->CodeCount = t.codeCount;
                if (t.glyphs != nullptr) {
                    record->Glyphs = DK_ARRAY::ParseText(t.glyphs, new DK_ARRAY());
                    record->GlyphCount = int32_t(record->Glyphs->list.size());
                }
                if (!t.advanced.empty()) {
                    record->AdvancedPositions = new std::vector<DK_ARRAY*>();
                    for (const wchar_t* list : t.advanced)
                        record->AdvancedPositions->push_back(DK_ARRAY::ParseText(list, new DK_ARRAY()));
                }
                code->CGTransforms->push_back(record);
            }
            EXPECT_EQ(0, code->BuildGlyphClusters());
        }
        Text.AppendTextCode(code);
        return code;
    }

    std::vector<__DK_POS> Origins(uint32_t index)
    {
        __DK_POS* origins = nullptr;
        uint32_t count = 0;
        EXPECT_EQ(0, Text.GetGlyphOrigins(index, nullptr, &origins, &count));
        std::vector<__DK_POS> out(origins, origins + count);
        delete[] origins;
        return out;
    }

    KitSession Kit;
    CXPLDocContext Context{CUnicodeString(L"")};
    CXPLFont Font;
    CXPLText Text;
};

std::vector<double> Xs(const std::vector<__DK_POS>& points)
{
    std::vector<double> out;
    for (const __DK_POS& p : points)
        out.push_back(p.x);
    return out;
}

TEST_F(TextUnitTest, LayoutPlacesGlyphsAndRecordsEndsBoxesAndBlanks)
{
    const struct {
        const char* name;
        std::vector<Item> items;
        std::vector<Transform> transforms;
        double charSpace;
        std::vector<double> originsX;
        std::vector<double> ends;
        std::wstring expanded;
    } cases[] = {
        {"empty", {}, {}, 0, {}, {100}, L""},
        {"plain", {{L"AB", 0}}, {}, 0, {100, 105}, {105, 110}, L"AB"},
        {"character space", {{L"AB", 0}}, {}, 1, {100, 106}, {105, 111}, L"AB"},
        // Kerning before the first and after the last character is dropped.
        {"kerning at the ends", {{nullptr, 100}, {L"AB", 0}, {nullptr, 100}}, {}, 0, {100, 105}, {105, 110}, L"AB"},
        // Two in a row add up: 300 thousandths of 10 is 3 units, more than
        // 0.35 of the average advance (13 / 2): a blank.
        {"kerning in a row", {{L"A", 0}, {nullptr, 100}, {nullptr, 200}, {L"B", 0}}, {}, 0, {100, 108},
         {105, 113}, L"A B"},
        {"kerning below the blank width", {{L"A", 0}, {nullptr, 200}, {L"B", 0}}, {}, 0, {100, 107}, {105, 112},
         L"AB"},
        // Glyph 1 of a three-glyph cluster gets 100 thousandths more; an
        // index past the glyph count changes nothing.
        {"advanced position 1", {{L"A", 0}}, {{0, 1, L"[2 3 4]", {L"[1 100]"}}}, 0, {100, 105, 111}, {105}, L"A"},
        {"advanced position 5", {{L"A", 0}}, {{0, 1, L"[2 3 4]", {L"[5 100]"}}}, 0, {100, 105, 110}, {105}, L"A"},
        // Characters 3 and 4 are covered by the cluster at 2.
        {"covered characters", {{L"ABVxAB", 0}}, {{2, 3, nullptr, {}}}, 0, {100, 105, 110, 115},
         {105, 110, 115, 115, 115, 120}, L"ABVxAB"},
        // A surrogate pair is one glyph; both its end positions are equal.
        {"surrogate pair", {{L"A\xD835\xDC00" L"B", 0}}, {}, 0, {100, 105, 105}, {105, 105, 105, 110},
         L"A\xD835\xDC00" L"B"},
    };
    uint32_t index = 0;
    for (const auto& c : cases) {
        XPL_TEXTCODE* code = AddCode(c.items, c.transforms);
        code->CharSpace = c.charSpace;
        const std::vector<__DK_POS> origins = Origins(index++);
        ASSERT_NE(nullptr, code->Positions) << c.name;
        const uint32_t n = std::max<uint32_t>(code->Text.GetLength(), 1);
        // The surrogate pair's own advance comes from a fallback face: only
        // its equality is checked.
        std::vector<double> ends(code->Positions, code->Positions + n);
        std::vector<double> originsX = Xs(origins);
        if (std::string(c.name) == "surrogate pair") {
            EXPECT_EQ(ends[1], ends[2]);
            EXPECT_EQ(3u, origins.size());
            continue;
        }
        EXPECT_EQ(c.originsX, originsX) << c.name;
        EXPECT_EQ(c.ends, ends) << c.name;
        CUnicodeString expanded;
        code->GetExpandedText(expanded);
        EXPECT_EQ(c.expanded, std::wstring(expanded.GetBuffer())) << c.name;
        EXPECT_EQ(c.expanded.size(), code->GetExpandedLength()) << c.name;
    }
    // The empty code's box is the point; the plain code's is em-high.
    const XPL_TEXTCODE* empty = Text.FindTextCode(0);
    EXPECT_EQ(100, empty->Bounds.x0);
    EXPECT_EQ(200, empty->Bounds.y1);
    const XPL_TEXTCODE* plain = Text.FindTextCode(1);
    EXPECT_DOUBLE_EQ(190.5, plain->Bounds.y0);
    EXPECT_DOUBLE_EQ(203, plain->Bounds.y1);
    EXPECT_DOUBLE_EQ(110, plain->Bounds.x1);
}

TEST_F(TextUnitTest, OriginsFollowEveryPairOfDirections)
{
    // For the fixture's A: bearing x 50, bearing y 700, advance 500; the
    // vertical bearing x is 50 - 500 / 2, the vertical bearing y 100.
    const struct {
        int32_t read;
        int32_t character;
        std::vector<__DK_POS> origins;
    } cases[] = {
        {0, 0, {{100, 200}, {105, 200}}},
        {90, 90, {{100, 200}, {100, 205}}},
        {180, 180, {{100, 200}, {95, 200}}},
        {270, 270, {{100, 200}, {100, 195}}},
        // Vertical: the pen moves by the vertical advance of 10; the glyph
        // sits off the pen by (2.5, -8) before the character rotation.
        {90, 0, {{97.5, 208}, {97.5, 218}}},
        {0, 270, {{108, 202.5}, {118, 202.5}}},
        {270, 0, {{97.5, 198}, {97.5, 188}}},
        {0, 90, {{102, 197.5}, {112, 197.5}}},
    };
    for (const auto& c : cases) {
        CXPLText text;
        text.Context = &Context;
        text.FontSpec = Text.FontSpec;
        text.SetSize(10);
        text.SetReadDirection(c.read);
        text.SetCharDirection(c.character);
        auto* code = new XPL_TEXTCODE();
        code->x = 100;
        code->y = 200;
        code->Text = L"AA";
        text.AppendTextCode(code);
        __DK_POS* origins = nullptr;
        uint32_t count = 0;
        ASSERT_EQ(0, text.GetGlyphOrigins(0, nullptr, &origins, &count));
        ASSERT_EQ(2u, count) << c.read << "/" << c.character;
        for (uint32_t i = 0; i < count; ++i) {
            EXPECT_NEAR(c.origins[i].x, origins[i].x, 1e-9) << c.read << "/" << c.character << " #" << i;
            EXPECT_NEAR(c.origins[i].y, origins[i].y, 1e-9) << c.read << "/" << c.character << " #" << i;
        }
        delete[] origins;
    }
}

TEST_F(TextUnitTest, HitTestsFindCharactersClusterEndsAndBlanks)
{
    AddCode({{L"A", 0}, {nullptr, 300}, {L"B", 0}});  // ends 105, 113; a blank before B
    AddCode({{L"ABVxAB", 0}}, {{2, 3, nullptr, {}}});
    const __DK_MATRIX moved = {1, 0, 0, 1, 0, 100};
    __DK_BOX box = {};
    ASSERT_EQ(1, Text.GetBoundingBox(&box));  // measures first
    const XPL_TEXTCODE* first = Text.FindTextCode(0);
    const XPL_TEXTCODE* second = Text.FindTextCode(1);
    EXPECT_DOUBLE_EQ(120, box.x1);
    const struct {
        double x;
        double y;
        bool clusterEnd;
        bool expanded;
        const XPL_TEXTCODE* code;
        int32_t index;
    } cases[] = {
        {104, 200, false, false, first, 0},
        {111, 200, false, false, first, 1},
        {111, 200, false, true, first, 2},  // 2 from B's end: inside the blank's 3
        {107, 200, false, true, first, 1},
        {150, 200, false, false, nullptr, -1},
        {112, 300, false, false, nullptr, -1},  // the matrix's y is taken off first
    };
    for (const auto& c : cases) {
        XPL_TEXTCODE* hit = nullptr;
        EXPECT_EQ(c.index, Text.HitTestCodes(&moved, &hit, c.clusterEnd, c.expanded, c.x, c.y + 100)) << c.x;
        EXPECT_EQ(c.code, hit) << c.x;
    }
    // The second code lies below the first's box only in its own layout:
    // hit it alone.
    EXPECT_EQ(2, Text.GetCharIndexAtPoint(second, false, false, 112, 200));
    EXPECT_EQ(4, Text.GetCharIndexAtPoint(second, true, false, 112, 200));
    EXPECT_EQ(-1, Text.GetCharIndexAtPoint(second, false, false, 112, 250));
    EXPECT_EQ(4, Text.GetCodeIndexAtPoint(&moved, second, true, false, 112, 300));
    const __DK_MATRIX flat = {1, 0, 0, 0, 0, 0};
    EXPECT_EQ(-1, Text.GetCodeIndexAtPoint(&flat, second, false, false, 112, 200));
}

TEST_F(TextUnitTest, CodeBoundsOfACharacterRangeFollowTheReadDirectionOntoARotatedScaledPage)
{
    // Two units of "ABAB" (letters the fixture font holds) at (100, 200)
    // on one page, under a reference that turns them a quarter and doubles
    // them: page (x, y) = (300 - 2y, 2x + 50). Read direction 0: ends 105, 110, 115, 120, the box y from
    // 190.5 to 203. Read and character direction 90: ends 205 to 220 in y,
    // the box x from 97 to 109.5.
    AddCode({{L"ABAB", 0}});
    CXPLText down;
    down.Context = &Context;
    down.FontSpec = Text.FontSpec;
    down.SetSize(10);
    down.SetReadDirection(90);
    down.SetCharDirection(90);
    auto* downCode = new XPL_TEXTCODE();
    downCode->x = 100;
    downCode->y = 200;
    downCode->Text = L"ABAB";
    down.AppendTextCode(downCode);
    // The bounds only read the units: their codes are measured first.
    Text.RemeasureAll();
    down.RemeasureAll();

    const __DK_MATRIX turned = {0, 2, -2, 0, 300, 50};
    auto* block = new CXPLPageBlock();
    for (CXPLText* unit : {&Text, &down}) {
        auto* ref = new CXPLGraphicRef();
        ref->Unit = unit;
        ref->CTM = turned;
        if (block->Units == nullptr)
            block->Units = new std::vector<CXPLBaseUnit*>();
        block->Units->push_back(ref);
    }
    auto* layer = new CXPLLayer();
    layer->PageBlocks = new std::vector<CXPLPageBlock*>{block};
    CXPLContent content;
    content.Layers = new std::vector<CXPLLayer*>{layer};

    const struct {
        const CXPLText* unit;
        int32_t first;
        int32_t last;
        __DK_BOX page;
    } cases[] = {
        {&Text, 1, 2, {-106, 260, -81, 280}},
        {&Text, -1, 7, {-106, 250, -81, 290}},  // out of range: the whole code
        {&down, 1, 2, {-130, 244, -110, 269}},
        {&down, 2, 1, {-130, 244, -110, 269}},
    };
    for (const auto& c : cases) {
        CXPLTextCodeIterator walk(&content);
        bool found = false;
        while (walk.Next() != 0) {
            __DK_MATRIX matrix = {};
            CXPLText* unit = nullptr;
            XPL_TEXTCODE* code = nullptr;
            walk.GetCurrent(nullptr, &matrix, &unit, &code);
            if (unit != c.unit)
                continue;
            found = true;
            const __DK_BOX page = TransformDKBox(matrix, unit->GetCodeBounds(code, c.first, c.last, false));
            const std::string name = std::to_string(unit->GetReadDirection()) + " " + std::to_string(c.first) +
                                     ".." + std::to_string(c.last);
            EXPECT_NEAR(c.page.x0, page.x0, 1e-4) << name;
            EXPECT_NEAR(c.page.y0, page.y0, 1e-4) << name;
            EXPECT_NEAR(c.page.x1, page.x1, 1e-4) << name;
            EXPECT_NEAR(c.page.y1, page.y1, 1e-4) << name;
        }
        EXPECT_TRUE(found);
    }

    // A code of another unit has no range in this one.
    const __DK_BOX none = Text.GetCodeBounds(downCode, 0, 1, false);
    EXPECT_EQ(0, none.x0);
    EXPECT_EQ(0, none.x1);
    EXPECT_EQ(0, none.y1);
}

// A recording output system on a 40 by 30 window, antialiasing on; a
// printing one prefers text outlines.
struct SmallOutput {
    explicit SmallOutput(bool printing = false)
    {
        target.lWidth = 40;
        target.lHeight = 30;
        target.nKind = kDKPixelKindRGB32;
        target.lStride = 160;
        target.nDPI = 72;
        target.pbyBuffer = pixels.data();
        EXPECT_EQ(1, fake.BeginDevice(1, &target, printing ? 1 : 0, nullptr, nullptr));
        fake.SetRenderFlags(ICPKOutputSystem::kFlagAntialias);
    }
    std::vector<uint8_t> pixels = std::vector<uint8_t>(40 * 30 * 4, 0xFF);
    __DK_BITMAPBUFFER_DEV target;
    CRecordingOutputSystem fake;
};

TEST_F(TextUnitTest, DrawingPicksBitmapsOrPathsBySizeAndStroke)
{
    // Near the window's corner, so that the clip never skips the code.
    XPL_TEXTCODE* code = AddCode({{L"AB", 0}});
    code->x = 0;
    code->y = 2;
    const struct {
        float scale;
        bool stroke;
        bool printing;
        size_t bitmaps;
        size_t paths;
    } cases[] = {
        {12, false, false, 2, 0},  // em 120 by 120: bitmaps
        {13, false, false, 0, 2},  // em 130 by 130: outlines
        {1, true, false, 0, 2},    // stroked: outlines at any size
        {1, false, true, 0, 2},    // an output that prefers outlines
    };
    for (const auto& c : cases) {
        SmallOutput out(c.printing);
        Text.Stroke = c.stroke;
        const __DK_MATRIX matrix = {c.scale, 0, 0, c.scale, 0, 0};
        Text.Draw(&out.fake, matrix);
        EXPECT_EQ(c.bitmaps, out.fake.Count("DrawGlyph")) << c.scale;
        EXPECT_EQ(c.paths, out.fake.Count("DrawPath")) << c.scale;
    }
    EXPECT_TRUE(CXPLText::UsePathRendering({13, 0, 0, 13, 0, 0}, 10));
    EXPECT_FALSE(CXPLText::UsePathRendering({12, 0, 0, 12, 0, 0}, 10));
}

TEST_F(TextUnitTest, BitmapsSitAtTheOriginPlusLeftMinusTopAndMeasuredCodesOutsideTheClipAreSkipped)
{
    XPL_TEXTCODE* code = AddCode({{L"A", 0}});
    code->x = 5;
    code->y = 10;
    SmallOutput out;
    // At 20 pixels the fixture's A covers pixels 1 to 9 across and rises
    // 14 above the origin (10, 20).
    Text.Draw(&out.fake, {2, 0, 0, 2, 0, 0});
    const std::vector<RecordedCall> glyphs = out.fake.CallsNamed("DrawGlyph");
    ASSERT_EQ(1u, glyphs.size());
    EXPECT_EQ(8, glyphs[0].numbers[1]);   // width
    EXPECT_EQ(14, glyphs[0].numbers[2]);  // rows
    EXPECT_EQ(11, glyphs[0].numbers[3]);  // x + left
    EXPECT_EQ(6, glyphs[0].numbers[4]);   // y - top
    EXPECT_NE(std::string::npos, glyphs[0].detail.find("brush=#ff000000")) << glyphs[0].detail;

    // Measured now: moved off the 40 by 30 window, the code is skipped.
    out.fake.Clear();
    Text.Draw(&out.fake, {2, 0, 0, 2, 200, 0});
    EXPECT_EQ(0u, out.fake.Count("DrawGlyph"));
}

TEST_F(TextUnitTest, InvisibleTextIsMeasuredNotDrawnAndOutlinesMakeAClipPath)
{
    XPL_TEXTCODE* code = AddCode({{L"AB", 0}});
    Text.Invisible = true;
    SmallOutput out;
    Text.Draw(&out.fake, {1, 0, 0, 1, 0, 0});
    EXPECT_EQ(0u, out.fake.Count("DrawGlyph"));
    ASSERT_NE(nullptr, code->Positions);
    EXPECT_EQ(110, code->Positions[1]);

    CSkiaOutputPath path;
    ASSERT_EQ(0, Text.GetOutlinePath(&path, nullptr));
    __DK_BOX box = {};
    path.GetBounds(&box, 0);
    // The A at (100, 200) and the B at (105, 200), boxes 0.5 to 4.5 across
    // and 7 high at size 10.
    EXPECT_NEAR(100.5, box.x0, 1e-4);
    EXPECT_NEAR(109.5, box.x1, 1e-4);
    EXPECT_NEAR(193, box.y0, 1e-4);
    EXPECT_NEAR(200, box.y1, 1e-4);
    CXPLText empty;
    EXPECT_EQ(1, empty.GetOutlinePath(&path, nullptr));
}

}  // namespace

namespace {

const CRenderPaint& PenPaint(CRecordingOutputSystem& output)
{
    return static_cast<CSkiaOutputPen*>(output.GetPen())->GetPaint();
}

TEST_F(TextUnitTest, DrawParameterColoursSetBrushAndPenAndAMissingStrokeColourFillsOnly)
{
    XPL_TEXTCODE* code = AddCode({{L"A", 0}});
    code->x = 0;
    code->y = 2;
    Text.Stroke = true;
    Text.Alpha = 0.5f;
    CXPLDrawParam param;
    __DK_COLOR fill;
    fill.argb = 0xFF102030u;
    param.SetFillColor(fill);
    param.SetWidth(2);
    SmallOutput out;
    Text.Draw(&out.fake, {1, 0, 0, 1, 0, 0}, &param);
    const std::vector<RecordedCall> paths = out.fake.CallsNamed("DrawPath");
    ASSERT_EQ(1u, paths.size());
    EXPECT_EQ(1, paths[0].numbers[0]);  // filled
    EXPECT_EQ(0, paths[0].numbers[1]);  // not stroked: no stroke colour
    EXPECT_EQ(0x7F102030u, out.fake.GetBrush()->GetColor());
    EXPECT_EQ(0xFF000000u, PenPaint(out.fake).GetColor());

    // With a stroke colour both are drawn; the pen's width follows the
    // device scale.
    __DK_COLOR stroke;
    stroke.argb = 0xFF405060u;
    param.SetStrokeColor(stroke);
    out.fake.Clear();
    Text.Draw(&out.fake, {3, 0, 0, 3, 0, 0}, &param);
    const std::vector<RecordedCall> stroked = out.fake.CallsNamed("DrawPath");
    ASSERT_EQ(1u, stroked.size());
    EXPECT_EQ(1, stroked[0].numbers[1]);
    EXPECT_EQ(0x7F405060u, PenPaint(out.fake).GetColor());
    EXPECT_DOUBLE_EQ(6, PenPaint(out.fake).GetStrokeWidth());
}

}  // namespace
