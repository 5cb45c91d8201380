// The layout font engine over a document font engine: size rules, choice
// by font resource and by name, the fixed answers, the defaults without an
// engine or a font, the rules of its five-entry advance cache (shown with a
// document engine that counts what it is asked), and, over the real engine
// with DejaVu Sans and WenQuanYi Zen Hei, advances and metrics equal to the
// engine's own.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../../core/KitTestSupport.h"
#include "drux/text/XPLFontEngine.h"
#include "drux/text/fonts/XPLFont.h"
#include "drux/text/fonts/XPLMPFontEngine.h"
#include "render/FontManager.h"

namespace {

// A document font engine that is never started: it knows fonts by name,
// answers every advance with a value made of the font, size and code (or
// fails for the codes it is told to), and counts the advances asked per
// font, size and code.
class CountingFontEngine : public CXPLFontEngine {
public:
    int SelectFont(XPL_FONTSPEC&) override
    {
        ++Selects;
        return 0;
    }
    int FindOrLoadFontByName(const wchar_t* name, int32_t* style, int64_t* id) override
    {
        ++Finds;
        const auto found = Known.find(name != nullptr ? name : L"");
        if (found == Known.end())
            return kXPLFontEngineFindNotFound;
        StyleAsked = style != nullptr ? *style : -1;
        if (style != nullptr)
            *style = 0;  // the face found has the style asked for
        *id = found->second;
        return 0;
    }
    int GetCharWidth(const XPL_FONTSPEC& desc, uint32_t c, double* out) override
    {
        ++Asked[{desc.UnitID, desc.Size, c}];
        if (c == Unmeasurable)
            return kXPLCharWidthNoGlyph;
        *out = Advance(desc.UnitID, desc.Size, c);
        return 0;
    }
    static double Advance(int64_t font, double size, uint32_t c) { return double(font) * 1000 + size + c % 10; }

    int Count(int64_t font, double size, uint32_t c) const
    {
        const auto found = Asked.find({font, size, c});
        return found != Asked.end() ? found->second : 0;
    }

    std::map<std::wstring, int64_t> Known = {{L"Alpha", 101}, {L"Beta", 102}};
    std::map<std::tuple<int64_t, double, uint32_t>, int> Asked;
    uint32_t Unmeasurable = 0x1F;
    int Selects = 0;
    int Finds = 0;
    int32_t StyleAsked = -1;
};

class LayoutFontEngineCache : public ::testing::Test {
protected:
    CXPLFont* Font(int64_t id)
    {
        auto font = std::make_unique<CXPLFont>();
        font->ID = id;
        font->FontName = L"Resource font";
        Fonts.push_back(std::move(font));
        return Fonts.back().get();
    }
    // Chooses the font at size 12 and measures "AB" once.
    void Use(CXPLFont* font, int lookups = 1)
    {
        ASSERT_EQ(1, Engine.SelectFontObject(font, 12));
        for (int i = 0; i < lookups; ++i) {
            Engine.GetCharAdvance(L'A');
            Engine.GetCharAdvance(L'B');
        }
    }

    CountingFontEngine Document;
    CXPLMPFontEngine Engine{&Document};
    std::vector<std::unique_ptr<CXPLFont>> Fonts;
};

TEST_F(LayoutFontEngineCache, SizesAreWholeUnitsAndTinyChangesAreNone)
{
    const struct {
        double before;
        double asked;
        int32_t result;
        double after;
    } cases[] = {
        {12, 0.5, 1, 1},       {0, 12.7, 1, 12},     {12, 12.00005, 1, 12}, {12, 11.99995, 1, 12},
        {12, 13.9999, 1, 13},  {12, 0, 0, 12},       {12, -3, 0, 12},       {5, 1e9 + 0.5, 1, 1e9},
    };
    for (const auto& c : cases) {
        Engine.SetFontSize(c.before);
        EXPECT_EQ(c.result, Engine.SetFontSize(c.asked)) << c.asked;
        EXPECT_EQ(c.after, Engine.GetCurrentSpec().Size) << c.asked;
    }
    EXPECT_EQ(0, Engine.SetFontSize(std::nan("")));
    CXPLMPFontEngine alone(nullptr);
    EXPECT_EQ(0, alone.SetFontSize(12));
    EXPECT_EQ(0, alone.GetCurrentSpec().Size);
}

TEST_F(LayoutFontEngineCache, SixFontsAtOneSizeMeasureTheFirstAgain)
{
    for (int64_t id = 1; id <= 5; ++id)
        Use(Font(id));
    for (int64_t id = 1; id <= 5; ++id) {
        Use(Fonts[size_t(id - 1)].get());  // all five still cached
        EXPECT_EQ(1, Document.Count(id, 12, 'A')) << id;
    }
    Use(Font(6));
    Use(Fonts[0].get());
    EXPECT_EQ(2, Document.Count(1, 12, 'A'));
    EXPECT_DOUBLE_EQ(CountingFontEngine::Advance(1, 12, 'A'), Engine.GetCharAdvance('A'));
}

TEST_F(LayoutFontEngineCache, AnEntryUnusedForMoreThanEighteenSelectionsGoesBeforeTheLeastUsed)
{
    // Font 1 is the most used of all but then left alone; fonts 2 to 5 take
    // turns for twenty selections with one lookup each.
    Use(Font(1), 50);
    for (int64_t id = 2; id <= 5; ++id)
        Use(Font(id));
    for (int turn = 0; turn < 20; ++turn)
        ASSERT_EQ(1, Engine.SelectFontObject(Fonts[size_t(1 + turn % 4)].get(), 12));
    Use(Font(6));
    // Font 6 took font 1's entry; the least used, font 2's, stays.
    Use(Fonts[1].get());
    EXPECT_EQ(1, Document.Count(2, 12, 'A'));
    Use(Fonts[0].get());
    EXPECT_EQ(2, Document.Count(1, 12, 'A'));

    // Without a stale entry the least used one goes, the earliest on a tie.
    CountingFontEngine document;
    CXPLMPFontEngine engine(&document);
    for (int64_t id = 1; id <= 5; ++id) {
        ASSERT_EQ(1, engine.SelectFontObject(Fonts[size_t(id - 1)].get(), 12));
        for (int64_t i = 0; i < (id == 3 ? 1 : 5); ++i)
            engine.GetCharAdvance('A');
    }
    ASSERT_EQ(1, engine.SelectFontObject(Fonts[5].get(), 12));
    for (int64_t id : {1, 2, 4, 5}) {
        ASSERT_EQ(1, engine.SelectFontObject(Fonts[size_t(id - 1)].get(), 12));
        engine.GetCharAdvance('A');
        EXPECT_EQ(1, document.Count(id, 12, 'A')) << id;
    }
}

TEST_F(LayoutFontEngineCache, AnUnmeasuredCodeKeepsTheSizeUntilItsEntryGoes)
{
    CXPLFont* font = Font(7);
    ASSERT_EQ(1, Engine.SelectFontObject(font, 12.9));
    EXPECT_DOUBLE_EQ(12, Engine.GetCharAdvance(0x1F));
    EXPECT_DOUBLE_EQ(12, Engine.GetCharAdvance(0x1F));
    EXPECT_EQ(1, Document.Count(7, 12, 0x1F));
    // Another size is another entry; coming back finds the first again.
    ASSERT_EQ(1, Engine.SetFontSize(20));
    EXPECT_DOUBLE_EQ(20, Engine.GetCharAdvance(0x1F));
    ASSERT_EQ(1, Engine.SetFontSize(12));
    EXPECT_DOUBLE_EQ(12, Engine.GetCharAdvance(0x1F));
    EXPECT_EQ(1, Document.Count(7, 12, 0x1F));
    // Choosing the same resource again keeps the entry but asks the
    // document engine for the face metrics again.
    const int selects = Document.Selects;
    ASSERT_EQ(1, Engine.SetFontObject(font));
    EXPECT_GT(Document.Selects, selects);
    Engine.GetCharAdvance('A');
    Engine.GetCharAdvance('A');
    EXPECT_EQ(1, Document.Count(7, 12, 'A'));
    EXPECT_EQ(7, Engine.GetFontID());
    EXPECT_EQ(7, Engine.GetFontHandle());
}

TEST_F(LayoutFontEngineCache, ChoosingByNameAsksForTheStylesAndRemembersTheFont)
{
    const struct {
        int32_t italic;
        int32_t bold;
        int32_t styleAsked;
        int32_t angle;
        int32_t weight;
    } cases[] = {{1, 1, 0, 0, 400}, {2, 1, 2, 12, 400}, {1, 2, 1, 0, 700}, {2, 2, 3, 12, 700}};
    for (const auto& c : cases) {
        CountingFontEngine document;
        CXPLMPFontEngine engine(&document);
        ASSERT_EQ(1, engine.SelectFont(L"Alpha", c.italic, c.bold, 14));
        EXPECT_EQ(c.styleAsked, document.StyleAsked);
        const XPL_FONTSPEC& spec = engine.GetCurrentSpec();
        EXPECT_EQ(101, spec.UnitID);
        EXPECT_EQ(c.angle, spec.ItalicAngle);
        EXPECT_EQ(c.weight, spec.Weight);
        EXPECT_EQ(14, spec.Size);
        EXPECT_EQ(std::wstring(L"Alpha"), spec.FontName);
        EXPECT_EQ(1, spec.FontType);
        EXPECT_FALSE(spec.Embedded);
    }

    // A name found once comes from the name cache afterwards; an unknown
    // name leaves the font chosen before.
    ASSERT_EQ(1, Engine.SelectFont(L"Alpha", 1, 1, 10));
    ASSERT_EQ(1, Engine.SelectFont(L"Beta", 1, 1, 10));
    ASSERT_EQ(1, Engine.SelectFont(L"Alpha", 1, 1, 10));
    ASSERT_EQ(1, Engine.SelectFontName(L"Beta"));
    EXPECT_EQ(2, Document.Finds);
    EXPECT_EQ(102, Engine.GetFontID());
    EXPECT_EQ(0, Engine.SelectFont(L"Gamma", 1, 1, 10));
    EXPECT_EQ(0, Engine.SelectFontName(L""));
    EXPECT_EQ(0, Engine.SelectFontName(nullptr));
    EXPECT_EQ(102, Engine.GetFontID());
    // Choosing a resource empties the name; the name chosen again comes back.
    ASSERT_EQ(1, Engine.SetFontObject(Font(9)));
    EXPECT_EQ(9, Engine.GetFontID());
    ASSERT_EQ(1, Engine.SelectFontName(L"Beta"));
    EXPECT_EQ(102, Engine.GetFontID());
    EXPECT_EQ(3, Document.Finds);
}

TEST_F(LayoutFontEngineCache, FixedAnswersAndDefaultsWithoutAFont)
{
    EXPECT_EQ(1, Engine.Init());
    EXPECT_EQ(0, Engine.SelectFontFile(L"/any/font.ttf", 12));
    EXPECT_EQ(0, Engine.Query9(5));
    EXPECT_EQ(1, Engine.Query10(5));
    EXPECT_EQ(0, Engine.SetFontObject(nullptr));
    EXPECT_EQ(0, Engine.SetScriptHint(4));
    EXPECT_EQ(1, Engine.SetScriptHint(5));
    EXPECT_EQ(1u, Document.GetMetricsFontMode());

    // Without a chosen font (or without an engine) every query answers its
    // default for the size.
    CXPLMPFontEngine alone(nullptr);
    for (CXPLMPFontEngine* engine : {&Engine, &alone}) {
        engine->SetFontSize(12);
        const double size = engine->GetCurrentSpec().Size;
        EXPECT_DOUBLE_EQ(size, engine->GetCharAdvance('A'));
        EXPECT_DOUBLE_EQ(size, engine->GetCharAscent('A'));
        EXPECT_DOUBLE_EQ(0, engine->GetCharDescent('A'));
        EXPECT_DOUBLE_EQ(size, engine->GetAscent());
        EXPECT_DOUBLE_EQ(0, engine->GetDescent());
        EXPECT_DOUBLE_EQ(size, engine->GetLineHeight());
        EXPECT_DOUBLE_EQ(size, engine->GetMaxAdvance());
        EXPECT_FALSE(engine->HasKerning());
        EXPECT_FALSE(engine->HasVerticalMetrics());
        double x = 7;
        double y = 7;
        EXPECT_EQ(0, engine->GetKerning('A', 'V', &x, &y));
        EXPECT_EQ(7, x);
        GlyphMetrics metrics;
        EXPECT_NE(0, engine->GetCharMetrics('A', &metrics));
        EXPECT_DOUBLE_EQ(size, metrics.width);
        EXPECT_DOUBLE_EQ(0, metrics.horiBearingY);
        EXPECT_DOUBLE_EQ(size, metrics.vertAdvance);
        EXPECT_NE(0, engine->GetGlyphMetrics(3, &metrics));
        uint8_t substituted = 9;
        EXPECT_EQ(0u, engine->GetVerticalGlyph(0x3001, &substituted));
        EXPECT_EQ(0, substituted);
        __MP_BOX box = {9, 9, 9, 9};
        EXPECT_EQ(0, engine->GetCharBBox(&box, 'A'));
        EXPECT_DOUBLE_EQ(-0.3, box.Y0);
        EXPECT_DOUBLE_EQ(0.95, box.Y1);
        EXPECT_EQ(0, engine->GetFontHandle());
    }
    EXPECT_EQ(0, alone.SelectFont(L"Alpha", 1, 1, 12));
    EXPECT_EQ(0, alone.SetScriptHint(3));
}

// Over the real document engine the layout engine answers what the engine
// itself answers for the same font and size.
TEST(LayoutFontEngine, AdvancesAndMetricsAreTheDocumentEnginesOwn)
{
    druxtest::KitSession kit;
    CFontManager* fonts = DruxKitGetFontManager();
    ASSERT_NE(nullptr, fonts);
    const wchar_t* dejaVuAlias[] = {L"Arial"};
    const wchar_t* zenHeiAlias[] = {L"SimSun"};
    ASSERT_NE(0, fonts->RegisterFontInfo({L"DejaVu Sans", dejaVuAlias, 1,
                                          L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", nullptr, 0}));
    ASSERT_NE(0, fonts->RegisterFontInfo({L"WenQuanYi Zen Hei", zenHeiAlias, 1,
                                          L"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", nullptr, 0}));
    CXPLFontEngine document;
    ASSERT_EQ(0, document.Init());
    CEosAutoRWLock hold(document.GetLock(), CEosAutoRWLock::kWrite);
    CXPLMPFontEngine engine(&document);
    for (const wchar_t* name : {L"DejaVu Sans", L"WenQuanYi Zen Hei"}) {
        SCOPED_TRACE(testing::Message() << std::wstring(name));
        ASSERT_EQ(1, engine.SelectFont(name, 1, 1, 24.6));
        XPL_FONTSPEC spec = engine.GetCurrentSpec();
        EXPECT_EQ(24, spec.Size);
        for (wchar_t c : {L'A', L'g', L' ', wchar_t(0x4E2D), wchar_t(0x3002)}) {
            double own = 0;
            ASSERT_EQ(0, document.GetCharWidth(spec, c, &own));
            EXPECT_DOUBLE_EQ(own, engine.GetCharAdvance(c));
            EXPECT_DOUBLE_EQ(own, engine.GetCharAdvance(c));
        }
        double ascent = 0;
        double descent = 0;
        double lineHeight = 0;
        ASSERT_EQ(0, document.GetAscent(spec, &ascent));
        ASSERT_EQ(0, document.GetDescent(spec, &descent));
        ASSERT_EQ(0, document.GetLineHeight(spec, &lineHeight));
        EXPECT_DOUBLE_EQ(ascent, engine.GetAscent());
        EXPECT_DOUBLE_EQ(descent, engine.GetDescent());
        EXPECT_DOUBLE_EQ(lineHeight, engine.GetLineHeight());
        EXPECT_GT(ascent, 0);
        EXPECT_LT(descent, 0);
        GlyphMetrics metrics;
        ASSERT_EQ(0, engine.GetCharMetrics(L'A', &metrics));
        XPL_GLYPHMETRICS own;
        const __DK_MATRIX unit = {1, 0, 0, 1, 0, 0};
        ASSERT_EQ(0, document.GetCharMetrics(spec, L'A', &unit, false, &own));
        EXPECT_DOUBLE_EQ(own.HoriAdvance, metrics.horiAdvance);
        EXPECT_DOUBLE_EQ(own.Width, metrics.width);
        __MP_BOX box;
        EXPECT_EQ(1, engine.GetCharBBox(&box, L'A'));
        EXPECT_GT(box.Y1, box.Y0);
    }
    // The size first, then the font: the first font chosen is measured
    // for its face metrics, not given the fallbacks of the size.
    CXPLMPFontEngine sizedFirst(&document);
    ASSERT_EQ(1, sizedFirst.SetSize(30));
    ASSERT_EQ(1, sizedFirst.SelectFontName(L"DejaVu Sans"));
    XPL_FONTSPEC sized = sizedFirst.GetCurrentSpec();
    double descent = 0;
    ASSERT_EQ(0, document.GetDescent(sized, &descent));
    EXPECT_DOUBLE_EQ(descent, sizedFirst.GetDescent());
    EXPECT_LT(sizedFirst.GetDescent(), 0);

    // Kerning of DejaVu Sans: A before V comes closer.
    ASSERT_EQ(1, engine.SelectFont(L"Arial", 1, 1, 1000));
    double x = 0;
    double y = 5;
    if (engine.HasKerning()) {
        EXPECT_EQ(1, engine.GetKerning(L'A', L'V', &x, &y));
        EXPECT_EQ(0, y);
    }
}

}  // namespace
