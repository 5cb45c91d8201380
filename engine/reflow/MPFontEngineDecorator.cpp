/*
 * Forwards font calls to a wrapped engine and, in vertical mode, replaces ascent, descent, line
 * height and advance with values laid out around the column's centre line. Vertical character
 * sizes come from VerticalGlyphMetrics, while IsUpright decides which dimension of the glyph lies
 * across the column. Without an engine the forwarded calls answer 0 or false, except the two
 * metrics queries, which answer 1 because nonzero means failure there.
 */
#include "reflow/MPFontEngineDecorator.h"

#include "reflow/EastAsianCharacters.h"

#include <algorithm>

namespace {

// A font is tall when its ascent minus descent exceeds this many sizes.
constexpr double kTallFontRatio = 1.5;

}  // namespace

CMPFontEngineDecorator::CMPFontEngineDecorator() = default;

CMPFontEngineDecorator::CMPFontEngineDecorator(IMPFontEngine* ownedEngine)
    : m_engine(ownedEngine), m_owned(ownedEngine != nullptr) {}

CMPFontEngineDecorator::~CMPFontEngineDecorator() { FreeOwnedEngine(); }

// Also clears the ownership flag, which AttachEngine relies on: the engine it stores next belongs
// to the caller.
void CMPFontEngineDecorator::FreeOwnedEngine() {
    if (m_owned) delete m_engine;
    m_engine = nullptr;
    m_owned = false;
}

void CMPFontEngineDecorator::AttachEngine(IMPFontEngine* engine) {
    // Attaching the engine already held hands its ownership to the caller. Going on to
    // FreeOwnedEngine would delete the very object being attached.
    if (engine == m_engine) {
        m_owned = false;
        return;
    }
    FreeOwnedEngine();
    m_engine = engine;
}

// The cache starts as (0, false), so character 0 is answered false without a test until another
// character replaces the entry.
bool CMPFontEngineDecorator::IsUpright(wchar_t ch) {
    if (ch != m_uprightChar) {
        m_uprightChar = ch;
        m_uprightAnswer = IsVerticalUpright(ch);
    }
    return m_uprightAnswer;
}

// The override lasts only until IsUpright is asked about a different character; after that the
// regular test decides again.
void CMPFontEngineDecorator::SetUprightCache(wchar_t ch, bool upright) {
    m_uprightChar = ch;
    m_uprightAnswer = upright;
}

// The leading :: picks the free function; without it the method would call itself without end.
bool CMPFontEngineDecorator::IsWideChar(wchar_t ch) const { return ::IsWideChar(ch); }

double CMPFontEngineDecorator::GetInnerAscent() { return m_engine ? m_engine->GetAscent() : 0; }

double CMPFontEngineDecorator::GetInnerDescent() { return m_engine ? m_engine->GetDescent() : 0; }

int32_t CMPFontEngineDecorator::Init() { return m_engine ? m_engine->Init() : 0; }

// A caller's engine stays started: its owner releases it.
void CMPFontEngineDecorator::Release() {
    // The pointer is kept, so a later Init reaches the same engine.
    if (m_engine && m_owned) m_engine->Release();
}

// The engine's descent is subtracted because it is negative below the baseline: ascent 12 and
// descent -4 at size 10 give 1.6, a tall font. A size of zero or less gives false and avoids the
// division. In vertical mode the earlier flag stays. Callers have already checked m_engine.
int32_t CMPFontEngineDecorator::Selected(int32_t result, double size) {
    if (!result) return 0;
    if (!m_vertical) {
        m_tallFont = size > 0 && (m_engine->GetAscent() - m_engine->GetDescent()) / size > kTallFontRatio;
    }
    return 1;
}

int32_t CMPFontEngineDecorator::SelectFont(const wchar_t* name, int32_t style, int32_t weight,
                                           double size) {
    return m_engine ? Selected(m_engine->SelectFont(name, style, weight, size), size) : 0;
}

int32_t CMPFontEngineDecorator::SelectFontFile(const wchar_t* path, double size) {
    return m_engine ? Selected(m_engine->SelectFontFile(path, size), size) : 0;
}

int32_t CMPFontEngineDecorator::SelectFontObject(void* font, double size) {
    return m_engine ? Selected(m_engine->SelectFontObject(font, size), size) : 0;
}

int32_t CMPFontEngineDecorator::SelectFontName(const wchar_t* name) {
    return m_engine ? m_engine->SelectFontName(name) : 0;
}

int32_t CMPFontEngineDecorator::SetFontObject(void* font) {
    return m_engine ? m_engine->SetFontObject(font) : 0;
}

int32_t CMPFontEngineDecorator::SetScriptHint(int32_t hint) {
    return m_engine ? m_engine->SetScriptHint(hint) : 0;
}

int32_t CMPFontEngineDecorator::SetSize(double size) { return m_engine ? m_engine->SetSize(size) : 0; }

int32_t CMPFontEngineDecorator::Query9(int32_t value) { return m_engine ? m_engine->Query9(value) : 0; }

int32_t CMPFontEngineDecorator::Query10(int32_t value) {
    return m_engine ? m_engine->Query10(value) : 0;
}

// Goes by glyph index, since a substituted vertical form need not have a character code of its
// own. Needs a non-null m_engine, which the callers check.
GlyphMetrics CMPFontEngineDecorator::VerticalGlyphMetrics(wchar_t ch) {
    GlyphMetrics metrics;
    uint8_t substituted = 0;
    m_engine->GetGlyphMetrics(m_engine->GetVerticalGlyph(ch, &substituted), &metrics);
    return metrics;
}

double CMPFontEngineDecorator::GetCharAscent(wchar_t ch) {
    if (!m_engine) return 0;
    if (!m_vertical) return m_engine->GetCharAscent(ch);
    GlyphMetrics metrics = VerticalGlyphMetrics(ch);
    // An upright glyph spans the column with its width, a sideways one with its height. Half lies
    // on each side of the centre line: a width of 20 gives an ascent of 10 and a descent of -10.
    return (IsUpright(ch) ? metrics.width : metrics.height) / 2;
}

double CMPFontEngineDecorator::GetCharDescent(wchar_t ch) {
    if (!m_engine) return 0;
    if (!m_vertical) return m_engine->GetCharDescent(ch);
    return -GetCharAscent(ch);
}

double CMPFontEngineDecorator::GetLineHeight() {
    if (!m_engine) return 0;
    if (m_vertical && m_engine->HasVerticalMetrics()) {
        // The column must also hold the font's widest glyph, so the larger of the two values wins.
        return std::max(m_engine->GetLineHeight(), m_engine->GetMaxAdvance());
    }
    return m_engine->GetLineHeight();
}

double CMPFontEngineDecorator::GetAscent() {
    if (!m_engine) return 0;
    // Uses the decorator's own line height, not the engine's, so that ascent minus descent equals
    // the column width: 24 gives 12 and -12.
    return m_vertical ? GetLineHeight() / 2 : m_engine->GetAscent();
}

double CMPFontEngineDecorator::GetDescent() {
    if (!m_engine) return 0;
    return m_vertical ? -GetLineHeight() / 2 : m_engine->GetDescent();
}

double CMPFontEngineDecorator::GetMaxAdvance() { return m_engine ? m_engine->GetMaxAdvance() : 0; }

double CMPFontEngineDecorator::GetCharAdvance(wchar_t ch) {
    if (!m_engine) return 0;
    // A sideways character runs down the column along its normal horizontal advance.
    if (!m_vertical || !IsUpright(ch)) return m_engine->GetCharAdvance(ch);
    if (m_engine->HasVerticalMetrics()) {
        double advance = VerticalGlyphMetrics(ch).vertAdvance;
        // A missing or zero vertical advance would stack characters on each other, so the engine's
        // line height is used instead.
        if (advance > 0) return advance;
    }
    return m_engine->GetLineHeight();
}

bool CMPFontEngineDecorator::HasKerning() {
    if (!m_engine) return false;
    // Pair kerning shifts along a horizontal line, so it is declared absent when vertical advances
    // are in use. GetKerning does not repeat this test, so ask here first.
    if (m_vertical && m_engine->HasVerticalMetrics()) return false;
    return m_engine->HasKerning();
}

int32_t CMPFontEngineDecorator::GetKerning(wchar_t left, wchar_t right, double* x, double* y) {
    return m_engine ? m_engine->GetKerning(left, right, x, y) : 0;
}

bool CMPFontEngineDecorator::HasVerticalMetrics() {
    return m_engine && m_engine->HasVerticalMetrics();
}

int32_t CMPFontEngineDecorator::GetCharMetrics(wchar_t ch, GlyphMetrics* metrics) {
    return m_engine ? m_engine->GetCharMetrics(ch, metrics) : 1;
}

int32_t CMPFontEngineDecorator::GetGlyphMetrics(uint32_t glyph, GlyphMetrics* metrics) {
    return m_engine ? m_engine->GetGlyphMetrics(glyph, metrics) : 1;
}

uint32_t CMPFontEngineDecorator::GetVerticalGlyph(wchar_t ch, uint8_t* substituted) {
    if (!m_engine) {
        // Cleared so that the caller does not read an old flag as a substitution.
        if (substituted) *substituted = 0;
        return 0;
    }
    return m_engine->GetVerticalGlyph(ch, substituted);
}

int32_t CMPFontEngineDecorator::GetCharBBox(__MP_BOX* box, wchar_t ch) {
    return m_engine ? m_engine->GetCharBBox(box, ch) : 0;
}

int64_t CMPFontEngineDecorator::GetFontHandle() { return m_engine ? m_engine->GetFontHandle() : 0; }
