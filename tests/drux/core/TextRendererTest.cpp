// The kit's text renderer and HTML helper through their entry points: text
// laid out by the renderer's processor and drawn at the laid-out origins
// into a white page through the Cairo back end (DejaVu Sans and WenQuanYi
// Zen Hei registered as "Arial" and "SimSun", the defaults of charsets 0
// and 134), colours clamped, BeginRender's codes (a failed one leaves
// nothing open), the choice between glyph bitmaps and outlines (recorded by
// the recording output system), the drawing calls outside a drawing, and
// the helper's tag stack.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "PageBitmap.h"
#include "RecordingOutputSystem.h"
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/kit/DruxKit.h"
#include "drux/core/kit/XEKHTMLHelper.h"
#include "drux/core/kit/XEKTextRenderer.h"
#include "reflow/BlockLayout.h"
#include "render/DKBitmapBuffer.h"
#include "render/OutputSystemFactory.h"

namespace {

using druxtest::KitSession;

// Text is drawn through the kit's renderer and judged either by the pixels left on a white page or
// by the calls a recording output system received. The fixture registers two fonts and creates a
// renderer for each test. A test then lays text out through the block processor or selects a font
// on the engine, and goes through BeginRender, the colour and drawing calls, and EndRender. Pixels
// are read after EndRender, recorded calls before it, because the renderer owns the recorder only
// while drawing. The last tests need no fixture and check the kit's return codes and the HTML
// helper's tag stack.
const wchar_t kRendererDejaVu[] = L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const wchar_t kRendererZenHei[] = L"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// A white page of 32-bit pixels and its render target record.
struct RendererPage {
    // The device record points into the bitmap's own pixel storage. The pixels must not be resized
    // afterwards, and a copied page would still draw into the original.
    RendererPage(int32_t width, int32_t height)
    {
        bitmap.width = width;
        bitmap.height = height;
        // Four bytes of 0xFF per pixel make the page white, so any pixel that is not 0xFFFFFF
        // later counts as ink.
        bitmap.pixels.assign(size_t(width) * size_t(height) * 4, 0xFF);
        device.lWidth = width;
        device.lHeight = height;
        device.nKind = kDKPixelKindRGB32;
        // The stride is in bytes per row: a page 400 pixels wide has 1600.
        device.lStride = int64_t(width) * 4;
        device.pbyBuffer = bitmap.pixels.data();
    }
    bool White(int32_t x, int32_t y) const { return bitmap.RGB(x, y) == 0xFFFFFF; }
    bool AllWhite() const
    {
        for (int32_t y = 0; y < bitmap.height; ++y) {
            for (int32_t x = 0; x < bitmap.width; ++x) {
                if (!White(x, y))
                    return false;
            }
        }
        return true;
    }

    lectrapage::PageBitmap bitmap;
    __DK_BITMAPBUFFER_DEV device;
};

// One laid-out character.
struct RendererPlacedChar {
    wchar_t c;
    bool visible;
    double x;
    double y;
    __MP_BOX cell;
};

// The rectangle has to be set before the text is laid out, as it gives the width to break lines
// at.
std::vector<RendererPlacedChar> RendererLayout(ISimpleBlockProcessor* processor, const wchar_t* text, double width, double height)
{
    processor->SetRect(__MP_BOX{0, 0, width, height});
    EXPECT_EQ(kVeskLayoutDone, processor->LayoutText(text, 0));
    std::vector<RendererPlacedChar> out;
    ISimpleBlockLayoutEnumerator* lines = processor->GetLayoutEnumerator();
    // Without an enumerator the result is an empty list, so the caller's check on the number of
    // characters fails instead of a null pointer being used.
    if (lines == nullptr)
        return out;
    // The enumerator is reset before the first NextItem, and GetItem is called only after NextItem
    // has returned true.
    lines->Reset();
    while (lines->NextItem()) {
        __MP_CHARINFO info;
        lines->GetItem(&info);
        out.push_back({wchar_t(info.nChar), info.bVisible, info.dX, info.dY, info.box});
    }
    return out;
}

// A recording output system that can refuse the device, ask for outlines
// or fail to make paths.
class RendererScriptedOutput : public CRecordingOutputSystem {
public:
    int BeginDevice(int type, const __DK_BITMAPBUFFER_DEV* target, int printing, const CPKPrintOptions* options,
                    const double* view) override
    {
        // The base class runs first, so the attempt is recorded even when the device is then
        // refused. A result of 0 stands for refusal.
        const int rc = CRecordingOutputSystem::BeginDevice(type, target, printing, options, view);
        return RefuseDevice ? 0 : rc;
    }
    int PrefersTextOutlines() override { return Outlines ? 1 : 0; }
    IDKOutputPath* CreatePath(IDKOutputPath* from) override
    {
        // A null path makes the renderer fail in BeginRender once outlines are wanted, which is
        // otherwise hard to provoke.
        return NoPaths ? nullptr : CRecordingOutputSystem::CreatePath(from);
    }

    bool RefuseDevice = false;
    bool Outlines = false;
    bool NoPaths = false;
};

class TextRenderer : public ::testing::Test {
protected:
    // The fonts are registered before the renderer is created. The assertions on the processor and
    // the engine let the tests use both pointers without checking them again.
    void SetUp() override
    {
        ASSERT_EQ(0, DruxKitRegisterFont(L"Arial", kRendererDejaVu));
        ASSERT_EQ(0, DruxKitRegisterFont(L"SimSun", kRendererZenHei));
        IXEKTextRenderer* made = nullptr;
        ASSERT_EQ(0, DruxKitCreateTextRenderer(&made));
        // The tests work on the concrete class, so the interface pointer is cast, and a failed
        // cast stops the test here.
        Renderer = dynamic_cast<CXEKTextRenderer*>(made);
        ASSERT_NE(nullptr, Renderer);
        ASSERT_NE(nullptr, Renderer->GetBlockProcessor());
        ASSERT_NE(nullptr, Renderer->GetFontEngine());
    }
    // The renderer is released here and not in a destructor, because the Kit member is still alive
    // during TearDown and the session is still open.
    void TearDown() override { EXPECT_EQ(0, DruxKitReleaseTextRenderer(Renderer)); }

    // The next BeginRender draws into a fresh scripted recording system,
    // kept in Recorded.
    void Record(bool outlines = false, bool refuse = false, bool noPaths = false)
    {
        // The flags are captured by value because the factory runs later, in BeginRender, when
        // Record has long returned.
        Renderer->SetOutputSystemFactory([this, outlines, refuse, noPaths](int, const __DK_BITMAPBUFFER_DEV*,
                                                                           ICPKOutputSystem** out) {
            auto* system = new RendererScriptedOutput();
            system->Outlines = outlines;
            system->RefuseDevice = refuse;
            system->NoPaths = noPaths;
            // This pointer does not own the system. Counts have to be read before EndRender, and
            // Record is called again for each drawing that needs a fresh list of calls.
            Recorded = system;
            *out = system;
            return 0;
        });
    }

    // The kit session opens with this member and closes after TearDown, so it surrounds all use of
    // the renderer.
    KitSession Kit;
    CXEKTextRenderer* Renderer = nullptr;
    RendererScriptedOutput* Recorded = nullptr;  // owned by the renderer while drawing
};

// Two checks complete each other here: ink in each visible cell shows that nothing was left out,
// and no ink outside the cells shows that glyphs landed where the layout put them.
TEST_F(TextRenderer, LatinAndChineseDrawInkInsideEachCellOnly)
{
    ISimpleBlockProcessor* processor = Renderer->GetBlockProcessor();
    ASSERT_EQ(1, processor->SetFont(0, L"Arial", 28));
    ASSERT_EQ(1, processor->SetFont(1, L"SimSun", 28));
    const std::vector<RendererPlacedChar> placed = RendererLayout(processor, L"Read \x9605\x8BFB books \x4E66", 400, 200);
    // The string has 15 characters with its spaces: 4 + 1 + 2 + 1 + 5 + 1 + 1. The layout may
    // report more, but fewer would mean that text was lost.
    ASSERT_GE(placed.size(), 15u);

    RendererPage page(400, 200);
    ASSERT_EQ(0, Renderer->BeginRender(1, &page.device, nullptr, 8));
    // At size 28 without a matrix the renderer uses glyph bitmaps, so this test covers the bitmap
    // way of drawing.
    EXPECT_FALSE(Renderer->IsDrawingOutlines());
    ASSERT_EQ(0, Renderer->SetTextColor({255, 0, 0, 0}));
    for (const RendererPlacedChar& p : placed) {
        // Spaces are not drawn, and they are left out of the ink checks below as well, since a
        // space leaves no mark.
        if (p.visible && p.c != L' ') {
            EXPECT_EQ(0, Renderer->DrawChar(p.c, p.x, p.y)) << int(p.c);
        }
    }
    // The drawing is closed before the pixels are looked at, so nothing can still be waiting in
    // the output system.
    ASSERT_EQ(0, Renderer->EndRender());
    std::string error;
    EXPECT_TRUE(lectrapage::WritePng(page.bitmap, std::string(Kit.Dir.File("latin-chinese.png")), &error)) << error;

    // Every drawn character leaves ink inside its cell; no pixel outside the
    // cells (one pixel of slack for rounding) is touched.
    auto inside = [&placed](int32_t x, int32_t y, double slack) {
        for (const RendererPlacedChar& p : placed) {
            if (p.visible && p.c != L' ' && x >= p.cell.X0 - slack && x <= p.cell.X1 + slack &&
                y >= p.cell.Y0 - slack && y <= p.cell.Y1 + slack)
                return true;
        }
        return false;
    };
    for (const RendererPlacedChar& p : placed) {
        if (!p.visible || p.c == L' ')
            continue;
        bool ink = false;
        // Cell edges are fractions and are cut down to whole pixels, so an edge at 12.6 starts the
        // search at column 12. Both loops stop at the first inked pixel.
        for (int32_t y = int32_t(p.cell.Y0); y <= int32_t(p.cell.Y1) && !ink; ++y) {
            for (int32_t x = int32_t(p.cell.X0); x <= int32_t(p.cell.X1) && !ink; ++x)
                ink = !page.White(x, y);
        }
        EXPECT_TRUE(ink) << "no ink in the cell of " << int(p.c);
    }
    // Stray pixels are counted and checked once, so a misplaced glyph gives one failure and not
    // thousands.
    int32_t stray = 0;
    for (int32_t y = 0; y < 200; ++y) {
        for (int32_t x = 0; x < 400; ++x)
            stray += !page.White(x, y) && !inside(x, y, 1) ? 1 : 0;
    }
    EXPECT_EQ(0, stray);
}

TEST_F(TextRenderer, ColoursAreClampedToABytePerChannel)
{
    // The font is selected once, before the loop, and stays selected over all three drawings.
    ASSERT_EQ(1, Renderer->GetFontEngine()->SelectFont(L"Arial", 1, 1, 60));
    const struct {
        // The first value is the opacity, followed by red, green and blue. In the first case 300
        // becomes 255, giving 0xFF0000. In the second, -20 becomes 0, 999 becomes 255 and 128
        // stays 0x80, giving 0x00FF80. An opacity of -5 becomes 0, so nothing shows.
        XEK_TEXTCOLOR color;
        bool ink;
        uint32_t rgb;  // of the glyph's fully covered pixels
    } cases[] = {
        {{255, 300, 0, 0}, true, 0xFF0000},
        {{255, -20, 999, 128}, true, 0x00FF80},
        {{-5, 0, 0, 0}, false, 0},
    };
    for (const auto& c : cases) {
        RendererPage page(80, 80);
        ASSERT_EQ(0, Renderer->BeginRender(1, &page.device, nullptr, 8));
        ASSERT_EQ(0, Renderer->SetTextColor(c.color));
        // Drawing succeeds even when the colour is fully transparent; only the page shows the
        // difference.
        EXPECT_EQ(0, Renderer->DrawChar(L'H', 10, 60));
        Renderer->EndRender();
        if (!c.ink) {
            EXPECT_TRUE(page.AllWhite());
            continue;
        }
        int32_t full = 0;
        int32_t other = 0;
        for (int32_t y = 0; y < 80; ++y) {
            for (int32_t x = 0; x < 80; ++x) {
                const uint32_t rgb = page.bitmap.RGB(x, y);
                full += rgb == c.rgb ? 1 : 0;
                // A pixel has to be either the exact colour or white. A single blended edge pixel,
                // or a channel that wrapped round instead of being clamped, would be counted here.
                other += rgb != c.rgb && rgb != 0xFFFFFF ? 1 : 0;
            }
        }
        // The lower bound makes sure a real glyph was drawn, as an empty page would pass the check
        // for other colours.
        EXPECT_GT(full, 100);
        EXPECT_EQ(0, other);
    }
}

// Each case makes BeginRender fail at a different stage, then shows on the same renderer that a
// normal drawing can still begin and end.
TEST_F(TextRenderer, BeginRenderCodesAndAFailureLeavesNothingOpen)
{
    RendererPage page(40, 40);
    RendererPage empty(40, 40);
    // A width of 0 makes the real factory fail with its own code, 7, which BeginRender has to
    // return unchanged.
    empty.device.lWidth = 0;
    enum Script { kReal, kFactoryFails, kRefused, kOutlinesWithoutPaths };
    const struct {
        const char* what;
        Script script;
        const __DK_BITMAPBUFFER_DEV* device;
        int rc;
    } cases[] = {
        {"no device", kReal, nullptr, 5},
        {"the factory's generic failure", kFactoryFails, &page.device, kXEKRenderNoOutputSystem},
        {"the factory's own code passes on", kReal, &empty.device, 7},
        {"the device refused", kRefused, &page.device, kXEKRenderDeviceRefused},
        {"outlines without a path", kOutlinesWithoutPaths, &page.device, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        switch (c.script) {
        case kReal:
            Renderer->SetOutputSystemFactory(CreateOutputSystem);
            break;
        case kFactoryFails:
            Renderer->SetOutputSystemFactory(
                [](int, const __DK_BITMAPBUFFER_DEV*, ICPKOutputSystem** out) {
                    *out = nullptr;
                    // The plain failure value 1 is translated into kXEKRenderNoOutputSystem,
                    // unlike the factory's more specific code 7.
                    return 1;
                });
            break;
        case kRefused:
            Record(false, true);
            break;
        case kOutlinesWithoutPaths:
            // Outlines are asked for and path creation fails. The device itself is accepted, so
            // the code 8 comes from the missing path.
            Record(true, false, true);
            break;
        }
        EXPECT_EQ(c.rc, Renderer->BeginRender(1, c.device, nullptr, 8));
        // After a failed BeginRender the renderer counts as not drawing, so a drawing call is
        // turned away with 1.
        EXPECT_EQ(1, Renderer->DrawChar(L'A', 5, 30));
        // Nothing was left open: the next drawing starts.
        Renderer->SetOutputSystemFactory(CreateOutputSystem);
        // The good page is used here whatever device the case had, so a failure can only come from
        // state left over by the failed attempt.
        EXPECT_EQ(0, Renderer->BeginRender(1, &page.device, nullptr, 8));
        // A second BeginRender is refused without disturbing the first drawing, which EndRender
        // then closes normally.
        EXPECT_EQ(kXEKRenderAlreadyDrawing, Renderer->BeginRender(1, &page.device, nullptr, 8));
        EXPECT_EQ(0, Renderer->EndRender());
    }

    // A renderer without a processor has no font engine to draw with.
    CXEKTextRenderer bare(static_cast<CXPLDocContext*>(nullptr));
    EXPECT_EQ(nullptr, bare.GetBlockProcessor());
    EXPECT_EQ(nullptr, bare.GetFontEngine());
    // The device is valid, so the code can only come from the missing font engine and not from the
    // null device check, which gives 5.
    EXPECT_EQ(kXEKRenderNoFontEngine, bare.BeginRender(1, &page.device, nullptr, 8));
    EXPECT_EQ(1, bare.SetDefaultFont(L"Arial", 0));
    EXPECT_EQ(nullptr, bare.GetDefaultFontName(0));
}

// The choice depends on the em size after the matrix: 60 and 65 under a scale of 2 behave like 120
// and 130. Of these, 120 still uses bitmaps and 130 uses outlines, so the limit lies between them.
// An output system that asks for outlines gets them even at size 12.
TEST_F(TextRenderer, LargeEmsAndOutlineOutputsDrawOutlines)
{
    const __DK_MATRIX twice = {2, 0, 0, 2, 0, 0};
    const struct {
        double size;
        const __DK_MATRIX* matrix;
        bool outputAsks;
        bool outlines;
    } cases[] = {
        {120, nullptr, false, false}, {130, nullptr, false, true}, {60, &twice, false, false},
        {65, &twice, false, true},    {12, nullptr, true, true},
    };
    RendererPage page(300, 300);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size);
        ASSERT_EQ(1, Renderer->GetFontEngine()->SelectFont(L"Arial", 1, 1, c.size));
        Record(c.outputAsks);
        ASSERT_EQ(0, Renderer->BeginRender(1, &page.device, c.matrix, 8));
        EXPECT_EQ(c.outlines, Renderer->IsDrawingOutlines());
        EXPECT_EQ(0, Renderer->DrawChar(L'A', 10, 130));
        // One character gives exactly one call of one kind, so a renderer that drew both a bitmap
        // and an outline would fail.
        EXPECT_EQ(c.outlines ? 0u : 1u, Recorded->Count("DrawGlyph"));
        EXPECT_EQ(c.outlines ? 1u : 0u, Recorded->Count("DrawPath"));
        Renderer->EndRender();
    }
}

TEST_F(TextRenderer, DrawingCallsOutsideADrawingAndCharacterCounts)
{
    // These are x, y pairs, one for each of the five characters: 20 units apart in x, all at y 20.
    const double positions[] = {0, 20, 20, 20, 40, 20, 60, 20, 80, 20};
    // The same calls are made before the first drawing and after the last one. They get valid
    // arguments, so the result 1 comes from no drawing being open.
    auto outside = [this, &positions] {
        EXPECT_EQ(1, Renderer->SetClipRect({0, 0, 10, 10}));
        EXPECT_EQ(1, Renderer->SetTextColor({255, 0, 0, 0}));
        EXPECT_EQ(1, Renderer->DrawChar(L'A', 1, 1));
        EXPECT_EQ(1, Renderer->DrawChars(L"ABCDE", positions, -1));
    };
    outside();

    ASSERT_EQ(1, Renderer->GetFontEngine()->SelectFont(L"Arial", 1, 1, 16));
    RendererPage page(120, 40);
    const struct {
        const wchar_t* text;
        // A negative count means the whole string, whether -1 or -7. A count beyond the end is cut
        // to the length, so 9 draws five characters of "ABCDE", and 0 draws none.
        int32_t count;
        size_t drawn;
    } cases[] = {{L"ABCDE", -1, 5}, {L"ABCDE", 3, 3}, {L"ABCDE", 5, 5}, {L"ABCDE", 9, 5}, {L"ABCDE", 0, 0},
                 {L"AB", -7, 2}};
    for (const auto& c : cases) {
        Record();
        ASSERT_EQ(0, Renderer->BeginRender(1, &page.device, nullptr, 8));
        EXPECT_EQ(0, Renderer->DrawChars(c.text, positions, c.count));
        EXPECT_EQ(c.drawn, Recorded->Count("DrawGlyph")) << c.count;
        Renderer->EndRender();
    }

    Record();
    ASSERT_EQ(0, Renderer->BeginRender(1, &page.device, nullptr, 8));
    // Inside a drawing, a missing text or missing positions gives 5, which differs from the 1
    // returned when no drawing is open.
    EXPECT_EQ(5, Renderer->DrawChars(nullptr, positions, 2));
    EXPECT_EQ(5, Renderer->DrawChars(L"AB", nullptr, 2));
    EXPECT_EQ(0, Renderer->SetClipRect({1, 2, 30, 40}));
    const std::vector<RecordedCall> clips = Recorded->CallsNamed("ClipRect");
    ASSERT_EQ(1u, clips.size());
    // The recorded numbers are the clip mode followed by the four edges, which shows that a new
    // clip replaces the old one and does not intersect with it.
    EXPECT_EQ((std::vector<double>{ICPKOutputSystem::kClipReplace, 1, 2, 30, 40}), clips[0].numbers);
    EXPECT_EQ(0, Renderer->EndRender());
    // Ending a drawing twice is harmless and returns 0 again, so callers may close without
    // tracking whether a drawing is open.
    EXPECT_EQ(0, Renderer->EndRender());
    outside();
}

TEST_F(TextRenderer, DefaultFontsGoToTheFontEngine)
{
    EXPECT_EQ(std::wstring(L"Arial"), Renderer->GetDefaultFontName(0));
    EXPECT_EQ(std::wstring(L"SimSun"), Renderer->GetDefaultFontName(134));
    // The same font file is registered under a second name, so the test depends on the name alone
    // and needs no third font.
    ASSERT_EQ(0, DruxKitRegisterFont(L"Lectra Sans", kRendererDejaVu));
    EXPECT_EQ(0, Renderer->SetDefaultFont(L"Lectra Sans", 0));
    EXPECT_EQ(std::wstring(L"Lectra Sans"), Renderer->GetDefaultFontName(0));
    // Setting the first name again shows that a default can be replaced more than once.
    EXPECT_EQ(0, Renderer->SetDefaultFont(L"Arial", 0));
    EXPECT_EQ(std::wstring(L"Arial"), Renderer->GetDefaultFontName(0));
}

// This test does not use the fixture, because the fixture would open a kit session and the first
// calls must run without one.
TEST(TextRendererEntryPoints, CodesOfTheKitsServiceObjects)
{
    // The pointer starts with a non-null value that is never followed, so the null found
    // afterwards proves that the failed call wrote it.
    IXEKTextRenderer* renderer = reinterpret_cast<IXEKTextRenderer*>(1);
    EXPECT_EQ(kDruxKitNotStarted, DruxKitCreateTextRenderer(&renderer));
    EXPECT_EQ(nullptr, renderer);
    IXEKHTMLHelper* helper = nullptr;
    // The document is null as well, but the missing session is reported first. The same null
    // document gives kDruxKitBadArgument once the session is open.
    EXPECT_EQ(kDruxKitNotStarted, DruxKitCreateHTMLHelper(nullptr, &helper));
    EXPECT_EQ(kDruxKitBadArgument, DruxKitReleaseTextRenderer(nullptr));
    EXPECT_EQ(kDruxKitBadArgument, DruxKitReleaseHTMLHelper(nullptr));

    KitSession kit;
    EXPECT_EQ(kDruxKitBadArgument, DruxKitCreateTextRenderer(nullptr));
    EXPECT_EQ(kDruxKitBadArgument, DruxKitCreateHTMLHelper(nullptr, &helper));
    const std::wstring path = kit.Book(druxtest::TwoDocumentBook());
    IXEKDRUXFile* file = nullptr;
    ASSERT_EQ(0, DruxKitCreateFile(&file));
    ASSERT_EQ(0, file->OpenFile(path.c_str(), 0));
    IXEKDoc* document = nullptr;
    ASSERT_EQ(0, file->OpenDoc(&document, 0, nullptr));
    ASSERT_EQ(0, DruxKitCreateHTMLHelper(document, &helper));
    auto* own = dynamic_cast<CXEKHTMLHelper*>(helper);
    ASSERT_NE(nullptr, own);
    // The helper keeps the very document it was given. For that reason it is released below before
    // the file the document was opened from.
    EXPECT_EQ(document, own->GetDocument());
    EXPECT_TRUE(own->GetTags().empty());
    EXPECT_EQ(0, DruxKitReleaseHTMLHelper(helper));
    EXPECT_EQ(0, DruxKitReleaseFile(file));
}

// Only the innermost open tag decides. With p and then div open, another p is accepted because div
// is on top. Tags are compared with their case, so "<P>" is not taken for "<p>".
TEST(HTMLHelper, ParagraphsNeverOpenInsideParagraphsOrSpans)
{
    const struct {
        std::vector<const wchar_t*> open;  // pushed first, in order
        const wchar_t* tag;
        int32_t result;
    } cases[] = {
        {{}, L"<p>", 1},
        {{L"<p>"}, L"<p>", 0},
        {{L"<span>"}, L"<p>", 0},
        {{L"<p>"}, L"<span>", 1},
        {{L"<span>"}, L"<span>", 1},
        {{L"<p>", L"<div>"}, L"<p>", 1},
        {{L"<div>"}, L"<p>", 1},
        {{L"<p>"}, L"<P>", 1},
        {{}, nullptr, 0},
    };
    for (const auto& c : cases) {
        // A new helper for each case starts with an empty stack. Built directly, it accepts a null
        // document, which the kit's entry point refuses.
        CXEKHTMLHelper helper(nullptr);
        for (const wchar_t* tag : c.open)
            ASSERT_EQ(1, helper.PushTag(tag));
        EXPECT_EQ(c.result, helper.PushTag(c.tag));
        // A refused tag must not end up on the stack, so the size grows by exactly the result, 0
        // or 1.
        EXPECT_EQ(c.open.size() + size_t(c.result), helper.GetTags().size());
    }

    CXEKHTMLHelper helper(nullptr);
    helper.PopTag();  // an empty stack stays empty
    ASSERT_EQ(1, helper.PushTag(L"<p>"));
    ASSERT_EQ(1, helper.PushTag(L"<span>"));
    helper.PopTag();
    // Popping the span has uncovered the p, which refuses a second p. After one more pop the stack
    // is empty and the same tag is accepted.
    EXPECT_EQ(0, helper.PushTag(L"<p>"));
    helper.PopTag();
    EXPECT_EQ(1, helper.PushTag(L"<p>"));

    EXPECT_EQ(0u, helper.GetRunFlags());
    EXPECT_EQ(0, helper.GetImageScale());
    EXPECT_EQ(0, helper.SaveImage(1, nullptr, 0));
    XEK_HTMLRUNINFO run;
    EXPECT_EQ(nullptr, helper.GetClassName(&run));
    // The pointer and the count start with values that cannot be the answer, so the null and the 0
    // checked below must have been written by the call.
    XEK_HTMLANCHOR* anchors = reinterpret_cast<XEK_HTMLANCHOR*>(&run);
    uint32_t count = 7;
    EXPECT_EQ(0, helper.GetParagraphInfo(3, &anchors, &count));
    EXPECT_EQ(nullptr, anchors);
    EXPECT_EQ(0u, count);
}

}  // namespace
