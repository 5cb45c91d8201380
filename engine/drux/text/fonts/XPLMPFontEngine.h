// The layout font engine: the font-metrics interface of the text block
// layout library (IMPFontEngine) over a DRUX document's font engine, so that
// reflowed text, form fields and the kit's text renderer are laid out in the
// document's own fonts. A font is chosen as a font resource of the document
// (CXPLFont) or by name; every metric is asked of the document font engine
// for the current font and size.
//
// The engine keeps the face metrics of the current font and size, the
// advances of the characters it measured for up to five font-and-size pairs
// (an entry unused for more than 18 selections goes first, then the least
// used), and the fonts it found by name.
//
// Sizes are truncated to whole units (a size below 1 becomes 1); a change
// of at most 0.0001 is no change.
//
// Threads: the engine takes no lock. Whoever drives the layout library over
// it holds the document font engine's lock for writing around the layout,
// since every query selects and measures through that engine.
#pragma once

#include "drux/text/fonts/XPLFontDescription.h"
#include "foundation/UnicodeString.h"
#include "reflow/BlockLayout.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

class CXPLFont;
class CXPLFontEngine;

class CXPLMPFontEngine : public IMPFontEngine {
public:
    // Over the document font engine, which must outlive this engine; a null
    // engine answers every query with its default.
    explicit CXPLMPFontEngine(CXPLFontEngine* engine);
    ~CXPLMPFontEngine() override;
    CXPLMPFontEngine(const CXPLMPFontEngine&) = delete;
    CXPLMPFontEngine& operator=(const CXPLMPFontEngine&) = delete;

    // ---- IMPFontEngine, in its slot order ----------------------------------
    int32_t Init() override { return 1; }
    void Release() override {}
    int32_t SelectFont(const wchar_t* name, int32_t style, int32_t weight, double size) override
    {
        return SelectFontByName(name, style, weight, size);
    }
    int32_t SelectFontFile(const wchar_t*, double) override { return 0; }
    // font: the document's CXPLFont (a font resource), as the layout
    // library's handle of kind kFontByHandle.
    int32_t SelectFontObject(void* font, double size) override;
    int32_t SelectFontName(const wchar_t* name) override { return SetFontName(name); }
    int32_t SetFontObject(void* font) override;
    int32_t SetScriptHint(int32_t mode) override { return SetMetricsFontMode(mode); }
    int32_t SetSize(double size) override { return SetFontSize(size); }
    int32_t Query9(int32_t) override { return Reserved9(); }
    int32_t Query10(int32_t) override { return Reserved10(); }
    double GetCharAscent(wchar_t code) override;
    double GetCharDescent(wchar_t code) override;
    double GetAscent() override { return Ascent; }
    double GetDescent() override { return Descent; }
    double GetLineHeight() override { return LineHeight; }
    double GetMaxAdvance() override { return MaxAdvance; }
    double GetCharAdvance(wchar_t code) override;
    bool HasKerning() override;
    int32_t GetKerning(wchar_t code1, wchar_t code2, double* x, double* y) override;
    bool HasVerticalMetrics() override;
    int32_t GetCharMetrics(wchar_t code, GlyphMetrics* metrics) override;
    int32_t GetGlyphMetrics(uint32_t glyph, GlyphMetrics* metrics) override;
    uint32_t GetVerticalGlyph(wchar_t code, uint8_t* substituted) override;
    int32_t GetCharBBox(__MP_BOX* box, wchar_t code) override { return GetGlyphBox(box, code, false); }
    int64_t GetFontHandle() override { return GetFontID(); }

    // ---- The operations under their own names -------------------------------
    // Chooses the font by name (italic kind and bold kind 2 ask for the
    // style), then the size: 1, or 0 when the name is not found.
    int32_t SelectFontByName(const wchar_t* name, int32_t italicKind, int32_t boldKind, double size);
    // The font by name with the kinds of the last choice by name.
    int32_t SetFontName(const wchar_t* name);
    // 1 chosen, 0 without a name, an engine or a font of that name.
    int32_t SetFontByName(const wchar_t* name, int32_t italicKind, int32_t boldKind);
    // mode & 3 goes to the document engine's metrics font mode: 1, or 0
    // without an engine or when mode & 3 is 0.
    int32_t SetMetricsFontMode(int32_t mode);
    // 1, or 0 for a size not above 0 or without an engine.
    int32_t SetFontSize(double size);
    int32_t Reserved9() { return 0; }
    int32_t Reserved10() { return 1; }
    // The glyph's box in ems: 1 when measured; else (0, -0.3, 1, 0.95) and 0.
    int32_t GetGlyphBox(__MP_BOX* box, wchar_t code, bool vertical);
    int64_t GetFontID() const { return CurrentSpec.UnitID; }

    // ---- State, for the kit's renderer and tests ---------------------------------
    const XPL_FONTSPEC& GetCurrentSpec() const { return CurrentSpec; }
    bool IsFontChosen() const { return FontChosen; }
    CXPLFontEngine* GetDocumentFontEngine() const { return DocFontEngine; }

private:
    struct AdvanceEntry {
        int64_t FontID = 0;
        double Size = 0;
        // The advances of the Basic Multilingual Plane in pages of 256
        // codes, made on first use; the other planes' in the map.
        std::array<std::unique_ptr<double[]>, 256> Pages;
        std::unordered_map<uint32_t, double> Advances;
        uint64_t Stamp = 0;
        uint64_t Lookups = 0;
        // The slot of a code's advance (0 until measured): a page made
        // before is read here, where every measurement of a line calls.
        double& Slot(uint32_t code)
        {
            if (code < 0x10000) {
                if (const std::unique_ptr<double[]>& page = Pages[code >> 8])
                    return page[code & 0xFF];
            }
            return NewSlot(code);
        }
        // The slot of a code outside the Basic Multilingual Plane, or in a
        // page made now.
        double& NewSlot(uint32_t code);
        void Clear();
    };
    static constexpr int kAdvanceEntries = 5;

    // The face metrics of the current font and size.
    void UpdateMetrics();
    // Makes the entry of the font and size current, replacing one when
    // none matches.
    void SelectCacheEntry(int64_t fontID, double size);
    // Makes the current spec the document engine's current font: true when
    // the engine and a chosen font are there to ask.
    bool SelectOnEngine();

    CXPLFontEngine* DocFontEngine;  // borrowed, may be null
    CUnicodeString CurrentName;
    int32_t ItalicKind = 1;
    int32_t BoldKind = 1;
    XPL_FONTSPEC CurrentSpec;
    bool FontChosen = false;
    std::map<std::tuple<std::wstring, int32_t, int32_t>, XPL_FONTSPEC> NameCache;
    AdvanceEntry AdvanceCache[kAdvanceEntries];
    int CurrentEntry = 0;
    uint64_t UseCounter = 0;
    double Ascent = 0;
    double Descent = 0;
    double LineHeight = 0;
    double MaxAdvance = 0;
};
