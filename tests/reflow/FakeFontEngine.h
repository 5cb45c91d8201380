// A font engine of fixed metrics for the layout tests, so that positions can
// be computed by hand: Latin characters advance half an em, East Asian wide
// characters a whole em; the ascent is 0.8 em, the descent -0.2 em and the
// line height 1 em. East Asian punctuation has a narrow ink box (0.3 em wide,
// 0.1 em from the left), ideographs 0.9 em. Kerning pairs, vertical forms,
// a font key, the font's ascent and descent, outline boxes and other
// advances of characters can be set per test.
#pragma once

#include "reflow/BlockLayout.h"
#include "reflow/EastAsianCharacters.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace reflowtest {

class FakeFontEngine final : public IMPFontEngine {
public:
    std::map<std::pair<wchar_t, wchar_t>, double> kerning;  // in ems
    std::map<wchar_t, double> advanceEms;  // advances other than half or a whole em
    std::set<wchar_t> verticalForms;                        // characters with a vertical form
    int64_t fontKey = 0;
    double ideographMetricsAdvance = 1.0;  // ems: the glyph metrics' advance of ideographs
    double ascentEm = 0.8;                 // the font's own; characters keep 0.8 and -0.2
    double descentEm = -0.2;
    std::map<wchar_t, __MP_BOX> outlineBoxes;  // in ems, y upwards; others have none
    double size = 10;
    int32_t selections = 0;
    int32_t scriptHint = 0;  // the last SetScriptHint
    int32_t releases = 0;
    std::vector<std::wstring> selectedNames;  // the names SelectFont was given, in order

    static bool IsNarrowInkPunctuation(wchar_t ch) {
        switch (ch) {
        case 0x3002: case 0xFF0C: case 0x3001: case 0xFF1B: case 0xFF1F: case 0xFF1A:
        case 0xFF01: case 0xFF08: case 0xFF09: case 0x300A: case 0x300B: case 0x3010:
        case 0x3011: case 0x300C: case 0x300D: case 0x300E: case 0x300F:
        case 0x201C: case 0x201D: case 0x2018: case 0x2019:
            return true;
        default:
            return false;
        }
    }
    static double Em(wchar_t ch) { return IsEastAsianWide(ch) ? 1.0 : 0.5; }

    int32_t Init() override { return 1; }
    void Release() override { ++releases; }
    int32_t SelectFont(const wchar_t* name, int32_t, int32_t, double s) override {
        selectedNames.push_back(name != nullptr ? name : L"");
        return Select(s);
    }
    int32_t SelectFontFile(const wchar_t*, double s) override { return Select(s); }
    int32_t SelectFontObject(void*, double s) override { return Select(s); }
    int32_t SelectFontName(const wchar_t*) override { return 1; }
    int32_t SetFontObject(void*) override { return 1; }
    int32_t SetScriptHint(int32_t hint) override {
        scriptHint = hint;
        return 1;
    }
    int32_t SetSize(double s) override { return Select(s); }
    int32_t Query9(int32_t) override { return 0; }
    int32_t Query10(int32_t) override { return 0; }
    double GetCharAscent(wchar_t) override { return 0.8 * size; }
    double GetCharDescent(wchar_t) override { return -0.2 * size; }
    double GetAscent() override { return ascentEm * size; }
    double GetDescent() override { return descentEm * size; }
    double GetLineHeight() override { return size; }
    double GetMaxAdvance() override { return size; }
    double GetCharAdvance(wchar_t ch) override {
        auto it = advanceEms.find(ch);
        return (it == advanceEms.end() ? Em(ch) : it->second) * size;
    }
    bool HasKerning() override { return !kerning.empty(); }
    int32_t GetKerning(wchar_t left, wchar_t right, double* x, double* y) override {
        auto it = kerning.find({left, right});
        if (it == kerning.end()) return 0;
        *x = it->second * size;
        *y = 0;
        return 1;
    }
    bool HasVerticalMetrics() override { return false; }
    int32_t GetCharMetrics(wchar_t ch, GlyphMetrics* m) override {
        const double em = Em(ch);
        if (IsNarrowInkPunctuation(ch)) {
            *m = {0.3 * size, 0.3 * size, 0.1 * size, 0.2 * size, size, 0, 0.05 * size, size};
        } else if (em == 1.0) {
            *m = {0.9 * size, 0.9 * size, 0.05 * size, 0.8 * size, ideographMetricsAdvance * size, 0,
                  0.05 * size, size};
        } else {
            *m = {em * size, 0.7 * size, 0, 0.7 * size, em * size, 0, 0, size};
        }
        return 0;
    }
    // A vertical form's glyph index is its character code plus 0x10000.
    int32_t GetGlyphMetrics(uint32_t glyph, GlyphMetrics* m) override {
        return GetCharMetrics(static_cast<wchar_t>(glyph & 0xFFFF), m);
    }
    uint32_t GetVerticalGlyph(wchar_t ch, uint8_t* substituted) override {
        const bool found = verticalForms.count(ch) != 0;
        if (substituted) *substituted = found ? 1 : 0;
        return found ? static_cast<uint32_t>(ch) + 0x10000 : static_cast<uint32_t>(ch);
    }
    int32_t GetCharBBox(__MP_BOX* box, wchar_t ch) override {
        auto it = outlineBoxes.find(ch);
        if (it == outlineBoxes.end()) return 0;
        *box = it->second;
        return 1;
    }
    int64_t GetFontHandle() override { return fontKey; }

private:
    int32_t Select(double s) {
        size = s;
        ++selections;
        return 1;
    }
};

// A text run of a group member (ruby, horizontal-in-vertical or combined
// lines) in the fake engine's font.
inline MPLayoutRun FakeGroupRun(const wchar_t* text, double size) {
    MPLayoutRun run;
    run.kind = kElementText;
    run.text = text;
    run.fontKind = kFontByName;
    run.font = const_cast<wchar_t*>(L"Fake");
    run.fontSize = size;
    return run;
}

}  // namespace reflowtest
