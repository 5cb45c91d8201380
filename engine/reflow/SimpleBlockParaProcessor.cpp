/*
 * Lays out one paragraph as lines inside a frame and appends them to an enumerator, or only counts
 * the characters that fit. For each line LayoutParagraph calls StartLine, one of the two filling
 * loops and EmitLine, and these share the position in the text, the line's glyphs and its height
 * values. A filling loop moves a pen by each character's advance until it passes the width, then
 * takes a break from FindBreak, whose statuses are computed only as far as needed. The engine
 * measures with the font selected last, so PrepareCharacter has to come before a character is
 * measured.
 */
#include "reflow/SimpleBlockParaProcessor.h"

#include "reflow/EastAsianCharacters.h"
#include "reflow/LineBreaking.h"
#include "reflow/MPFontEngineDecorator.h"
#include "reflow/SimpleBlockLayoutEnumerator.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace {

// The breaks of a paragraph are first found over as many characters as the
// rest of the frame may hold, each counted at this many ems (less than most
// Latin letters take), and this many more.
constexpr double kNarrowestAverageEms = 0.4;
// Covers short lines and small frames, where an estimate built from averages is least reliable.
constexpr size_t kBreakReachMargin = 64;
// A status is found from a fresh start of the breaking state at most this
// many characters before it, with the statuses of this many characters
// from there.
constexpr size_t kBreakRestartReach = 96;
constexpr size_t kBreakStretch = 64;
// The character whose advance measures an em of the indent.
constexpr wchar_t kIndentMeasure = 0x7684;
constexpr wchar_t kFullwidthExclamation = 0xFF01;
constexpr wchar_t kFullwidthQuestion = 0xFF1F;

bool IsExclamationOrQuestion(wchar_t ch) {
    return ch == kFullwidthExclamation || ch == kFullwidthQuestion;
}

// The corner bracket that stands in vertical text for a curly quote.
wchar_t SimpleCornerBracketFor(wchar_t ch) {
    switch (ch) {
    case 0x2018: return 0x300C;
    case 0x2019: return 0x300D;
    case 0x201C: return 0x300E;
    case 0x201D: return 0x300F;
    default: return 0;
    }
}

// The punctuation whose upright origin in vertical text depends on the
// punctuation style; -1 for any other character.
int VerticalPunctuationIndex(wchar_t ch) {
    // The order matters: EmitLine treats the marks with an index above 2 differently under one
    // punctuation style.
    static const wchar_t kMarks[] = {0x3002, 0xFF0C, 0x3001, 0xFF1B, 0xFF1F, 0xFF1A, 0xFF01};
    for (int k = 0; k < 7; ++k)
        if (kMarks[k] == ch) return k;
    return -1;
}

// How far a compressed glyph's origin moves back so that its ink stays in
// its narrowed cell: the lost width shared out by the bearing before the ink
// and the room after it.
double CompressedOriginShift(double fullExtent, double advance, double bearing, double inkExtent) {
    // With a full extent of 20, an advance of 10, a bearing of 10 and ink of 8, the room is 12 and
    // the shift 10 * 10 / 12, about 8.3. The ink then starts about 1.7 into the narrowed cell and
    // ends about 9.7, inside it.
    const double room = bearing + (fullExtent - inkExtent - bearing);
    // Ink that fills its whole extent leaves no room to share out, and the division below would be
    // by zero.
    if (std::fabs(room) < kVeskCompressionTolerance) return 0;
    return (fullExtent - advance) * bearing / room;
}

// A least advance of 0 marks a glyph that cannot be narrowed, a positive one says how far it may
// shrink, and a negative one marks a glyph already set closer.
bool IsCompressedGlyph(const ParaGlyph& glyph) {
    return glyph.minAdvance != 0 && (glyph.advance < glyph.fullAdvance || glyph.minAdvance < 0);
}

}  // namespace

CSimpleBlockParaProcessor::CSimpleBlockParaProcessor(double left, double top, double right,
                                                     double bottom)
    : m_left(left), m_top(top), m_right(right), m_bottom(bottom) {}

CSimpleBlockParaProcessor::~CSimpleBlockParaProcessor() = default;

// The absolute value gives a usable width for a frame whose right edge lies before its left one.
double CSimpleBlockParaProcessor::LineWidth() const { return std::fabs(m_right - m_left); }

// A fixed language is loaded at once. The automatic mode waits until HyphenationAvailable is
// asked, since the language is known only with a paragraph.
void CSimpleBlockParaProcessor::SetHyphenationMode(int32_t code) {
    m_hyphenationMode = code;
    if (code != kHyphenationAutomatic) m_hyphenationAvailable = m_hyphenator.SetLanguage(code) == 1;
}

void CSimpleBlockParaProcessor::SetFonts(CMPFontEngineDecorator* engine,
                                         const SimpleFontRecord& wideFont,
                                         const SimpleFontRecord& narrowFont) {
    m_engine = engine;
    m_wideFont = wideFont;
    m_narrowFont = narrowFont;
    ReadFontValues();
    ForgetAdvances();
    // When both records match, SelectFontFor never selects anything, so the engine must already
    // hold the font.
    m_singleFont = wideFont.size == narrowFont.size && wideFont.kind == narrowFont.kind &&
                   wideFont.name == narrowFont.name;
    if (m_singleFont) m_fontSize = wideFont.size;
}

// Sizes of zero or less are ignored. Only the processor's own records change; the engine is not
// called. The advances kept so far were measured at the old size and are dropped.
void CSimpleBlockParaProcessor::SetFontSize(double size) {
    if (size <= 0) return;
    ForgetAdvances();
    m_fontSize = size;
    m_wideFont.size = size;
    m_narrowFont.size = size;
}

void CSimpleBlockParaProcessor::SetFrame(double left, double top, double right, double bottom) {
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
}

void CSimpleBlockParaProcessor::SetLayoutFlags(int32_t flags) {
    m_spaceHanLatin = (flags & kVeskFlagHanLatinSpace) != 0;
    m_allowSqueeze = (flags & kVeskFlagSqueezePastEnd) != 0;
    m_compressPunctuation = (flags & kVeskFlagCompressPunctuation) != 0;
    m_compressOpeningAtLineStart = (flags & kVeskFlagCompressLineStart) != 0;
}

// Copies the values of the font selected at this moment. It has to run after each selection,
// because AddGlyph and the kerning test read the copies.
void CSimpleBlockParaProcessor::ReadFontValues() {
    if (!m_engine) return;
    m_fontHasKerning = m_engine->HasKerning();
    m_fontHasVerticalMetrics = m_engine->HasVerticalMetrics();
    m_fontAscent = m_engine->GetInnerAscent();
    m_fontDescent = m_engine->GetInnerDescent();
    m_fontLineHeight = m_engine->GetLineHeight();
}

bool CSimpleBlockParaProcessor::SelectFontFor(wchar_t ch, bool* changed) {
    *changed = false;
    // One font for all: the character's width class matters only to the
    // space between Han and Latin.
    if (m_singleFont && !m_spaceHanLatin) return true;
    m_wideFlag = m_engine->IsWideChar(ch) ? 1 : 0;
    // The flag is -1 at the start of a paragraph, so with two fonts the first character always
    // selects one, whatever the engine held before.
    if (m_singleFont || m_wideFlag == m_selectedWideFlag) return true;
    const SimpleFontRecord& record = m_wideFlag ? m_wideFont : m_narrowFont;
    // Stays 0 for a record of any other kind, which then counts as a failed selection.
    int32_t selected = 0;
    if (record.kind == kFontByFile)
        selected = m_engine->SelectFontFile(record.name.c_str(), record.size);
    else if (record.kind == kFontByName)
        selected = m_engine->SelectFont(record.name.c_str(), record.style, record.weight, record.size);
    if (!selected) return false;
    // Remembered only after success, so that a failed selection is tried again the next time.
    m_selectedWideFlag = m_wideFlag;
    m_fontSize = record.size;
    ReadFontValues();
    *changed = true;
    return true;
}

// Selects the font and settles the vertical form of one character. It may replace the character in
// m_text, so callers read it again afterwards. Repeating the call is harmless for a replaced
// quote, since a corner bracket has no further replacement.
bool CSimpleBlockParaProcessor::PrepareCharacter(size_t index, bool* changed) {
    if (!SelectFontFor(m_text[index], changed)) return false;
    if (!IsVertical()) return true;
    const wchar_t ch = m_text[index];
    uint8_t substituted = 0;
    if (TurnsSidewaysWithoutVerticalForm(ch, m_punctuationStyle)) {
        // Only the substituted flag is wanted here: without a vertical form in the font the
        // character is marked to lie on its side.
        m_engine->GetVerticalGlyph(ch, &substituted);
        if (!substituted) m_engine->SetUprightCache(ch, false);
    } else if (wchar_t bracket = SimpleCornerBracketFor(ch)) {
        m_engine->GetVerticalGlyph(ch, &substituted);
        if (!substituted) m_text[index] = bracket;
    }
    return true;
}

double CSimpleBlockParaProcessor::InkExtent(wchar_t ch) {
    GlyphMetrics metrics;
    if (IsVertical()) {
        uint8_t substituted = 0;
        m_engine->GetGlyphMetrics(m_engine->GetVerticalGlyph(ch, &substituted), &metrics);
        // In a column an upright glyph runs along the line with its height, a turned one with its
        // width.
        return m_engine->IsUpright(ch) ? metrics.height : metrics.width;
    }
    m_engine->GetCharMetrics(ch, &metrics);
    return metrics.width;
}

// Widens the line's values to include the font just selected. Descents are negative below the
// baseline, so the smallest is the deepest. A line height of 20 with a descent of -4 leaves 16
// above the baseline.
void CSimpleBlockParaProcessor::RaiseLineValues() {
    m_maxAscent = std::max(m_maxAscent, m_engine->GetAscent());
    m_minDescent = std::min(m_minDescent, m_engine->GetDescent());
    m_maxLineHeight = std::max(m_maxLineHeight, m_engine->GetLineHeight());
    m_aboveExtent = std::max(m_aboveExtent, m_engine->GetLineHeight() + m_engine->GetDescent());
}

// Asks the source at most once per paragraph, and only when something needs the language. The
// returned pointer refers to m_language and is good until the next paragraph asks again.
const char* CSimpleBlockParaProcessor::Language() {
    if (!m_languageKnown) {
        const char* code = m_languageSource ? m_languageSource->Language() : nullptr;
        m_language = code ? code : "zh";
        m_languageKnown = true;
    }
    return m_language.c_str();
}

bool CSimpleBlockParaProcessor::HyphenationAvailable() {
    if (m_hyphenationMode == kHyphenationAutomatic && !m_hyphenationFollowed) {
        m_hyphenationAvailable = m_hyphenator.SetLanguageByCode(Language()) == 1;
        m_hyphenationFollowed = true;
    }
    return m_hyphenationAvailable;
}

int32_t CSimpleBlockParaProcessor::LayoutParagraph(std::wstring_view text, int32_t indentFlag,
                                                   const char* language, int32_t flags) {
    // This source lives on the stack, so it serves only until the layout returns.
    struct Fixed final : LanguageSource {
        const char* code = nullptr;
        const char* Language() override { return code; }
    } fixed;
    fixed.code = language;
    return LayoutParagraph(text, indentFlag, fixed, flags);
}

int32_t CSimpleBlockParaProcessor::LayoutParagraph(std::wstring_view text, int32_t indentFlag,
                                                   LanguageSource& language, int32_t flags) {
    m_current = 0;
    m_lineStart = 0;
    m_baseline = m_previousBaseline = m_top;
    m_maxAscent = m_minDescent = m_maxLineHeight = m_aboveExtent = 0;
    m_previousDescent = m_previousLineHeight = 0;
    m_selectedWideFlag = -1;
    m_languageSource = &language;
    m_languageKnown = false;
    m_hyphenationFollowed = false;
    // The text is copied because PrepareCharacter may rewrite characters in it.
    m_text.assign(text.data(), text.size());
    // Bit 0 of the flags asks for a count only: no looks are kept and EmitLine adds no lines or
    // items.
    m_recording = (flags & 1) == 0;
    if (!m_engine) return kFontFailed;

    // The breaks are found as far as the lines reach (a page seldom takes
    // a long paragraph whole).
    m_breakStatus.assign(m_text.size() + 1, 255);
    // Grows only, so a shorter paragraph after a long one allocates nothing.
    if (m_scratchStatus.size() < m_text.size()) m_scratchStatus.resize(m_text.size());
    m_breaksKnown = 0;
    // Vertical text sets quotation marks as brackets as it goes: its breaks
    // are those of the text as it came.
    if (IsVertical()) FindBreaks(m_text.size());

    m_fitByAdvances = !m_recording && CountsByAdvances();
    int32_t code;
    double pen = 0;
    // Here kFrameFull means that the line was started and may be filled.
    while ((code = StartLine(indentFlag, &pen)) == kFrameFull) {
        code = m_fitByAdvances ? FillLineByAdvances(flags, pen) : FillLine(flags, pen);
        const bool somethingInFrame = m_enumerator && m_enumerator->GetCharCount() > 0;
        // The lower edge of the line is its baseline minus the negative descent: a baseline of 95
        // and a descent of -4 reach 99, which is past a bottom of 98. The line is then left out,
        // with m_lineStart still at its first character. An empty frame takes its first line even
        // if that is too tall, otherwise the layout could never move on.
        if (m_baseline - m_minDescent > m_bottom && somethingInFrame) return kFrameFull;
        if (code == kParagraphDone || code == kFrameFull) EmitLine(flags);
        // After filling, kFrameFull means that this line is complete and more text follows, so the
        // loop starts the next one.
        if (code != kFrameFull) return code;
    }
    return code;
}

// Returns kFrameFull (2) when the line is started and filling may go on,
// kFontFailed when the first character's font cannot be selected.
int32_t CSimpleBlockParaProcessor::StartLine(int32_t indentFlag, double* pen) {
    m_glyphs.clear();
    m_looks.clear();
    m_lineStart = m_current;
    *pen = 0;
    // Prepared before the line values are read, so that they start from the font of the line's
    // first character. At the end of the text the font in use serves.
    bool changed = false;
    if (m_current < m_text.size() && !PrepareCharacter(m_current, &changed)) return kFontFailed;
    m_maxAscent = m_engine->GetAscent();
    m_minDescent = m_engine->GetDescent();
    m_maxLineHeight = m_engine->GetLineHeight();
    m_aboveExtent = m_maxLineHeight + m_minDescent;
    // Only the paragraph's first line is indented, and only when bit 0 of the flag is set.
    if (m_current == 0 && (indentFlag & 1) && m_indentEms > 0) return PlaceIndent(pen);
    return kFrameFull;
}

int32_t CSimpleBlockParaProcessor::PlaceIndent(double* pen) {
    // Blanks that open the paragraph get no width, so they do not add to the indent, but they stay
    // on the line as glyphs.
    while (m_current < m_text.size() && IsBlank(m_text[m_current])) {
        AddGlyph(m_text[m_current], *pen, 0, 0, 0);
        ++m_current;
    }
    if (m_current >= m_text.size()) return kFrameFull;
    bool changed = false;
    if (!PrepareCharacter(m_current, &changed)) return kFontFailed;
    if (changed) RaiseLineValues();
    const wchar_t ch = m_text[m_current];
    const double measure = m_engine->GetCharAdvance(kIndentMeasure);
    double indent = *pen + m_indentEms * (measure > 0 ? measure : m_fontSize);
    // Leaves at least one font size for the first character. In a width of 100 with size 20, an
    // indent of 120 is cut to 80; a frame narrower than the font gets no indent.
    indent = std::max(0.0, std::min(indent, LineWidth() - m_fontSize));
    double advance = m_engine->GetCharAdvance(ch);
    double state = 0;
    double full = 0;
    if (IsVertical() && m_compressPunctuation && m_rules.IsSqueezable(ch) &&
        !IsExclamationOrQuestion(ch)) {
        // The least advance is the ink or half the cell, whichever is larger, so narrowing never
        // cuts into the ink.
        state = std::max(InkExtent(ch), advance / 2);
        full = advance;
        if (IsCompressibleOpeningMark(ch) && m_compressOpeningAtLineStart) {
            // The advance must take the least width before the state is overwritten with the mark
            // for a glyph already narrowed.
            advance = state;
            state = kVeskCompressed;
        }
    }
    AddGlyph(ch, indent, advance, state, full);
    *pen = indent + advance;
    ++m_current;
    return kFrameFull;
}

// Position is where the current glyph starts and pen where it ends. Spacing and kerning move both,
// while the character's own advance moves only the pen. Returns kParagraphDone when the text runs
// out, otherwise the code of FinishLine.
int32_t CSimpleBlockParaProcessor::FillLine(int32_t flags, double pen) {
    const double width = LineWidth();
    int32_t code = kParagraphDone;
    bool finished = false;
    while (m_current < m_text.size()) {
        wchar_t ch = m_text[m_current];
        // Line ends inside a paragraph do not end the line; they are kept as glyphs without width.
        if (ch == L'\n' || ch == L'\r') {
            AddGlyph(ch, pen, 0, 0, 0);
            ++m_current;
            continue;
        }
        bool changed = false;
        if (!PrepareCharacter(m_current, &changed)) return kFontFailed;
        // Read again, since preparing may have replaced a curly quote with a bracket.
        ch = m_text[m_current];
        double position = pen;
        // Points into m_glyphs and is valid only until the next glyph is added, which may move the
        // storage.
        ParaGlyph* previous = m_glyphs.empty() ? nullptr : &m_glyphs.back();
        const wchar_t previousChar = previous ? previous->character : 0;

        if (m_spaceHanLatin && previous) {
            // The wide flag belongs to the current character, so it tells which side of the pair
            // must be the ideograph.
            const bool spaced = m_wideFlag ? IsSpacedHanIdeograph(ch) && IsSpacedLatinLetter(previousChar)
                                           : IsSpacedHanIdeograph(previousChar) && IsSpacedLatinLetter(ch);
            if (spaced) {
                const double quarter = m_wideFont.size / 4;
                pen += quarter;
                position += quarter;
                // The quarter em is also added to the previous advance, so that its cell reaches
                // up to the new glyph. A wide font of size 20 adds 5.
                previous->advance += quarter;
            }
        }
        // A pair is kerned only within one font; after a change of font the engine no longer holds
        // the one of the previous character.
        if (m_fontHasKerning && !m_fontHasVerticalMetrics && !changed && previous) {
            double kx = 0;
            double ky = 0;
            if (m_engine->GetKerning(previousChar, ch, &kx, &ky)) {
                pen += kx;
                position += kx;
            }
        }

        double state = 0;
        double full = 0;
        bool advanced = false;
        if (m_compressPunctuation && previous && m_rules.IsSqueezable(previousChar) &&
            m_rules.IsSqueezable(ch)) {
            const bool previousOpens = IsCompressibleOpeningMark(previousChar);
            // Of two opening marks in a row the second is narrowed: an advance of 20 with ink of 8
            // becomes 10.
            if (previousOpens && IsCompressibleOpeningMark(ch)) {
                const double advance = m_engine->GetCharAdvance(ch);
                pen += std::max(InkExtent(ch), advance / 2);
                state = kVeskCompressed;
                full = advance;
                advanced = true;
            } else if (!previousOpens && !(IsVertical() && IsExclamationOrQuestion(previousChar))) {
                double taken = 0;
                // A previous glyph whose state is already negative matches neither branch, so
                // nothing is taken from it twice.
                if (previous->minAdvance > kVeskCompressionTolerance) {
                    taken = previous->advance - previous->minAdvance;
                } else if (std::fabs(previous->minAdvance) <= kVeskCompressionTolerance) {
                    const double advance = previous->advance;
                    bool unused = false;
                    // The previous character must be measured in its own font, so that font is
                    // selected for a moment and the current one is selected again below. Without
                    // the second call the current character would be measured in the wrong font.
                    if (!PrepareCharacter(m_current - 1, &unused)) return kFontFailed;
                    const double ink = InkExtent(previousChar);
                    // Leaves the larger of ink and half the cell: of an advance of 20, ink of 8
                    // gives up 10 and ink of 14 gives up 6.
                    taken = ink < advance / 2 ? advance / 2 : advance - ink;
                    previous->fullAdvance = advance;
                    if (!PrepareCharacter(m_current, &unused)) return kFontFailed;
                }
                // The negative mark keeps ShrinkLine from narrowing this glyph further.
                previous->minAdvance = kVeskCompressed;
                previous->advance -= taken;
                position -= taken;
                pen -= taken;
                pen += m_engine->GetCharAdvance(ch);
                advanced = true;
            }
        }
        // A tab is a fixed width, not a stop at a set position. With a negative setting it is
        // measured like any other character.
        if (!advanced && ch == L'\t' && m_tabEms >= 0) {
            pen += m_tabEms * m_fontSize;
            advanced = true;
        }
        if (!advanced && !previous && m_compressPunctuation && m_compressOpeningAtLineStart &&
            IsCompressibleOpeningMark(ch)) {
            const double advance = m_engine->GetCharAdvance(ch);
            pen += std::max(InkExtent(ch), advance / 2);
            state = kVeskCompressed;
            full = advance;
            advanced = true;
        }
        if (!advanced) pen += m_engine->GetCharAdvance(ch);

        // A character that ends exactly at the width still fits.
        if (pen > width) {
            const size_t breakAt = FindBreak();
            if (!SqueezeOrHang(breakAt, position, pen, state)) {
                code = FinishLine(breakAt, flags, position, pen);
                finished = true;
                break;
            }
            // The character was set narrower or moved back, or may hang past the width, so the pen
            // is taken from where its glyph really ends.
            pen = m_glyphs.back().position + m_glyphs.back().advance;
        } else {
            AddGlyph(ch, position, pen - position, state, full);
        }
        // Reached only for a character kept on this line, so one that starts the next line in a
        // taller font does not raise this one.
        if (changed) RaiseLineValues();
        ++m_current;
    }
    // FinishLine has dealt with a line that overflowed; only the line on which the text runs out
    // is aligned here.
    if (!finished) AlignLastLine(flags);
    if (code == kParagraphDone || code == kFrameFull) PlaceLineOnBaseline();
    return code;
}

bool CSimpleBlockParaProcessor::CountsByAdvances() const {
    // One font, never selected again while the paragraph is laid out, and
    // nothing that FillLine adds to or takes from an advance: no kerning,
    // no space between Han and Latin, no compression or squeezing (which
    // leaves SqueezeOrHang nothing to add) and no vertical forms.
    return m_quickFitting && m_engine && !IsVertical() && !m_engine->IsVertical() && m_singleFont &&
           !m_spaceHanLatin && !m_compressPunctuation && !m_allowSqueeze &&
           !(m_fontHasKerning && !m_fontHasVerticalMetrics);
}

// A page holds the advances of 256 consecutive codes and is made on first use: code 0x7684 lies on
// page 0x76 at slot 0x84. The reference stays good because pages are held by pointer and not
// removed here.
CSimpleBlockParaProcessor::AdvancePage& CSimpleBlockParaProcessor::PageOfAdvances(uint32_t page) {
    std::unique_ptr<AdvancePage>& held = m_advancePages[page];
    if (!held) held = std::make_unique<AdvancePage>();
    return *held;
}

void CSimpleBlockParaProcessor::ForgetAdvances() {
    // Raising the stamp makes every kept advance stale at once without visiting the pages.
    if (++m_advanceStamp != 0) return;
    // The stamps came round: every one kept is from before.
    for (std::unique_ptr<AdvancePage>& page : m_advancePages)
        if (page) page->stamps.fill(0);
    // Stamp 0 stays reserved for slots that hold nothing current, so counting goes on from 1.
    m_advanceStamp = 1;
}

double CSimpleBlockParaProcessor::MeasureAdvance(wchar_t ch) {
    const uint32_t code = static_cast<uint32_t>(ch);
    // The pages cover only codes below 0x10000; others are measured each time.
    if (code >= 0x10000) return m_engine->GetCharAdvance(ch);
    AdvancePage& page = PageOfAdvances(code >> 8);
    const size_t slot = code & 0xFF;
    if (page.stamps[slot] != m_advanceStamp) {
        page.advances[slot] = m_engine->GetCharAdvance(ch);
        page.stamps[slot] = m_advanceStamp;
    }
    return page.advances[slot];
}

// FillLine's loop with what CountsByAdvances rules out left out: each
// character's pen moves by its advance or the tab's width, the first that
// passes the width finishes the line at its break (SqueezeOrHang would add
// nothing), and the glyphs are those AddGlyph makes for a layout that
// counts. The loop keeps its place and the text in locals: the glyphs'
// byte fields could alias any member.
int32_t CSimpleBlockParaProcessor::FillLineByAdvances(int32_t flags, double pen) {
    const double width = LineWidth();
    const wchar_t* const text = m_text.data();
    const size_t size = m_text.size();
    const bool tabs = m_tabEms >= 0;
    const double tab = m_tabEms * m_fontSize;
    // The advances of the page of codes the last character came from.
    const uint32_t stamp = m_advanceStamp;
    // No code looked up has this page, as the highest is 0xFF, so the first character always
    // fetches its page.
    uint32_t page = 0x100;
    const AdvancePage* held = nullptr;
    const auto advanceOf = [&](wchar_t ch) {
        const uint32_t code = static_cast<uint32_t>(ch);
        if (code >= 0x10000) return m_engine->GetCharAdvance(ch);
        if (code >> 8 != page) {
            page = code >> 8;
            held = &PageOfAdvances(page);
        }
        const size_t slot = code & 0xFF;
        // MeasureAdvance writes into the same page that is held here, so the next lookup of this
        // character finds its stamp.
        return held->stamps[slot] == stamp ? held->advances[slot] : MeasureAdvance(ch);
    };
    for (size_t current = m_current; current < size; ++current) {
        const wchar_t ch = text[current];
        if (ch == L'\n' || ch == L'\r') {
            PushGlyph(ch, pen, 0);
            continue;
        }
        const double position = pen;
        pen += ch == L'\t' && tabs ? tab : advanceOf(ch);
        if (pen > width) {
            // FindBreak searches backwards from m_current, so the member has to catch up with the
            // local before the call.
            m_current = current;
            const int32_t code = FinishLine(FindBreak(), flags, position, pen);
            if (code == kParagraphDone || code == kFrameFull) PlaceLineOnBaseline();
            return code;
        }
        PushGlyph(ch, position, pen - position);
    }
    // EmitLine counts the characters up to m_current, so the local's progress is written back here
    // too.
    m_current = size;
    AlignLastLine(flags);
    PlaceLineOnBaseline();
    return kParagraphDone;
}

void CSimpleBlockParaProcessor::AlignLastLine(int32_t flags) {
    if ((flags & 1) || (m_alignment != 1 && m_alignment != 2)) return;
    // With a width of 100 and 60 used, alignment 1 moves the line by the full 40 and alignment 2
    // by 20, which centres it. A layout that only counts keeps no positions worth moving.
    const double free = LineWidth() - UsedLength(m_glyphs.size());
    MoveGlyphs(m_alignment == 2 ? free / 2 : free);
}

void CSimpleBlockParaProcessor::MoveGlyphs(double offset) {
    for (ParaGlyph& glyph : m_glyphs) glyph.position += offset;
}

void CSimpleBlockParaProcessor::PlaceLineOnBaseline() {
    // The distance between baselines is the extent above this one plus the depth of the line
    // before: 16 with a previous descent of -4 gives 20, and a line spacing of 1.5 makes it 30.
    m_aboveExtent -= m_previousDescent;
    // The frame's first line hangs from the top by its ascent alone, without line spacing. This
    // holds only while the enumerator has no characters from an earlier paragraph.
    const bool firstInFrame = m_lineStart == 0 && m_enumerator && m_enumerator->GetCharCount() == 0;
    double baseline;
    if (firstInFrame)
        baseline = m_baseline + m_maxAscent;
    else if (m_lineSpacing > 0)
        baseline = m_previousBaseline + m_aboveExtent * m_lineSpacing;
    else
        baseline = m_previousBaseline + m_aboveExtent;
    // The looks were added before the baseline was known and are moved onto it now. When only
    // counting the list is empty, and just the baseline advances.
    for (ParaGlyphLook& look : m_looks) look.crossPosition += baseline;
    m_baseline = m_previousBaseline = baseline;
    m_previousDescent = m_minDescent;
    m_previousLineHeight = m_maxLineHeight;
}

void CSimpleBlockParaProcessor::FindBreaks(size_t length) {
    FindBreaksFrom(0, length);
    // The last status of a partial walk is not reliable: a length of 100 in a text of 300 makes 99
    // known, while a walk to the end makes all 300 known.
    m_breaksKnown = std::max(m_breaksKnown, std::min(length, m_text.size()) - (length < m_text.size() ? 1 : 0));
}

// Fills the statuses from first up to end, leaving out the last one unless the text ends there.
// First has to be a place where the breaking state starts afresh, or the results would depend on
// characters that were not walked.
void CSimpleBlockParaProcessor::FindBreaksFrom(size_t first, size_t end) {
    end = std::min(end, m_text.size());
    if (first >= end) return;
    // The walk ends the text it is given at end: the status after its last
    // character is the whole text's only at the text's end.
    // Characters that break alike in every language (most of a Latin book)
    // need no language for their breaks.
    const wchar_t* walked = m_text.c_str() + first;
    const char* language = VeskBreaksDependOnLanguage(walked, end - first) ? Language() : nullptr;
    VeskFindLineBreaksQuick(walked, end - first, language, m_scratchStatus.data());
    const size_t known = end == m_text.size() ? end : end - 1;
    // The scratch list counts from first, while m_breakStatus counts from the start of the text.
    std::copy(m_scratchStatus.begin(), m_scratchStatus.begin() + std::ptrdiff_t(known - first),
              m_breakStatus.begin() + std::ptrdiff_t(first));
    // A slash before a Latin character (a web address, a date) is no break,
    // and justification adds no space after it either.
    const wchar_t* chars = m_text.c_str();
    // The loop looks one character past each slash, so it stops before the last character of the
    // text.
    const size_t last = std::min(known, m_text.size() - 1);
    for (size_t i = first; i < last; ++i) {
        const wchar_t* slash = std::wmemchr(chars + i, L'/', last - i);
        if (!slash) break;
        i = static_cast<size_t>(slash - chars);
        // FindBreak accepts only statuses below 2, so this rules out a break after the slash. In
        // "a/b" it changes the status at index 1.
        if (static_cast<uint32_t>(chars[i + 1]) <= 255) m_breakStatus[i] = 2;
    }
}

// Estimates how many characters the frame can take. A height of 800 with lines of 20 gives 42
// lines; a width of 400 at size 20 gives 51 characters each; with the margin that makes 2206. Too
// low a guess only costs another search.
size_t CSimpleBlockParaProcessor::FirstBreakReach() const {
    const double lineHeight = m_fontLineHeight > 0 ? m_fontLineHeight : m_fontSize;
    const double em = m_fontSize * kNarrowestAverageEms;
    // Written as negations so that a value that is not a number also falls back to the whole text.
    if (!(lineHeight > 0) || !(em > 0)) return m_text.size();
    const double lines = std::max(0.0, m_bottom - m_top) / lineHeight + 2;
    const double reach = lines * (LineWidth() / em + 1) + kBreakReachMargin;
    return reach < static_cast<double>(m_text.size()) ? static_cast<size_t>(reach) : m_text.size();
}

// Returns the status of one character, computing it with some of its neighbours when it is still
// 255, the mark for not known.
uint8_t CSimpleBlockParaProcessor::FindBreakStatus(size_t index) {
    if (index >= m_text.size()) return index < m_breakStatus.size() ? m_breakStatus[index] : 255;
    if (m_breakStatus[index] != 255) return m_breakStatus[index];
    // Most statuses a line asks for lie at its end: they are found from a
    // character shortly before that starts the breaking state afresh, as
    // early as the statuses not known yet allow, up to the next known one.
    const size_t lowest = index > kBreakRestartReach / 2 ? index - kBreakRestartReach / 2 : 0;
    // Goes back over unknown statuses only, at most 48 characters, so that the walk also fills the
    // gap before the index.
    size_t first = index;
    while (first > lowest && m_breakStatus[first - 1] == 255) --first;
    // From there it looks forward for the earliest restart point up to the index, which lets one
    // walk cover as many unknown statuses as possible.
    size_t restart = first;
    while (restart < index && !VeskIsLineBreakRestart(m_text.c_str(), restart)) ++restart;
    // With no restart point in that gap, an earlier one is looked for, even among characters whose
    // status is known.
    if (!VeskIsLineBreakRestart(m_text.c_str(), restart))
        restart = VeskLineBreakRestart(m_text.c_str(), index, kBreakRestartReach);
    if (restart != VeskNoLineBreakRestart) {
        // A restart at 190 for index 200 reaches up to 254, so later questions nearby are already
        // answered.
        const size_t most = std::max(index + 2, restart + kBreakStretch);
        size_t end = index + 1;
        while (end < most && end < m_text.size() && m_breakStatus[end] == 255) ++end;
        // One character more is passed because a partial walk does not store its last status.
        FindBreaksFrom(restart, end + 1);
        return m_breakStatus[index];
    }
    // Else from the text's start, then at least twice what is known, so a
    // paragraph that runs on costs its length a few times at most.
    FindBreaks(std::max({index + 2, 2 * m_breaksKnown, m_breaksKnown ? 0 : FirstBreakReach()}));
    return m_breakStatus[index];
}

// Returns the index at which the next line would start. A break found after character 21 gives 22.
size_t CSimpleBlockParaProcessor::FindBreak() {
    size_t found = m_lineStart;
    for (size_t p = m_current; p > m_lineStart; --p) {
        if (BreakStatus(p - 1) < 2) {
            found = p;
            break;
        }
    }
    // Without a break, or with one that would leave a single character on the line, the line is
    // cut at the overflowing character instead.
    size_t breakAt = (found == m_lineStart || found == m_lineStart + 1) ? m_current : found;
    // Spaces after the break stay with the line that ends, so the result can lie beyond m_current
    // when the overflowing character is itself a space.
    while (breakAt < m_text.size() && (m_text[breakAt] == L' ' || m_text[breakAt] == 0x3000))
        ++breakAt;
    return breakAt;
}

// Takes up to the given amount out of the narrowable glyphs, each in proportion to its room, and
// returns what was taken. With rooms of 10 and 5 and an amount of 6 they lose 4 and 2.
double CSimpleBlockParaProcessor::ShrinkLine(double amount) {
    double shrinkable = 0;
    for (const ParaGlyph& glyph : m_glyphs)
        if (glyph.minAdvance > 0 && glyph.minAdvance < glyph.advance)
            shrinkable += glyph.advance - glyph.minAdvance;
    if (shrinkable <= 0) return 0;
    amount = std::min(amount, shrinkable);
    double taken = 0;
    for (ParaGlyph& glyph : m_glyphs) {
        // Moved by what the glyphs before it lost; its own loss shifts only those after it.
        glyph.position -= taken;
        if (glyph.minAdvance > 0 && glyph.minAdvance < glyph.advance) {
            const double share = (glyph.advance - glyph.minAdvance) * amount / shrinkable;
            glyph.advance -= share;
            taken += share;
        }
    }
    return amount;
}

// The overflowing character is m_text[m_current], measured from position to
// pen, with its compression state (-1 when it is already set closer). True
// when it was added to the line.
bool CSimpleBlockParaProcessor::SqueezeOrHang(size_t breakAt, double position, double pen,
                                              double state) {
    // A break at the line's start leaves nothing to keep, and one past the current character
    // already includes it among trailing spaces.
    if (breakAt <= m_lineStart || breakAt > m_current) return false;
    const wchar_t ch = m_text[m_current];
    const double width = LineWidth();
    double shrinkable = 0;
    double shrunk = 0;
    for (const ParaGlyph& glyph : m_glyphs) {
        if (glyph.minAdvance > 0 && glyph.minAdvance < glyph.fullAdvance)
            shrinkable += glyph.advance - glyph.minAdvance;
        // Counts the width already taken out of the line, which the test for ordinary characters
        // below adds to the new loss.
        if (glyph.minAdvance > 0 && glyph.advance < glyph.fullAdvance)
            shrunk += glyph.fullAdvance - glyph.advance;
    }
    const double overflow = pen - width;
    const double advance = pen - position;

    if (m_compressPunctuation && m_rules.IsSqueezable(ch) && state >= 0) {
        if (!(IsVertical() && IsExclamationOrQuestion(ch))) {
            const double half = advance / 2;
            // Cutting the mark's own cell is enough. With a width of 100, a position of 88 and a
            // pen of 108, the overflow of 8 is within the half of 10, and the mark keeps an
            // advance of 12 that ends exactly at the width.
            if (overflow <= half) {
                AddGlyph(ch, position, width - position, half, 2 * half);
                return true;
            }
            // Even with all other glyphs at their narrowest the mark would start past the end of
            // the line.
            if (position - shrinkable >= width) return false;
            if (position - shrinkable > width - half && !m_allowSqueeze) return false;
            // The mark goes down to half its cell and the others give the rest. With a width of
            // 100, a position of 95, a pen of 115 and 8 to shrink, the line loses 5 and the mark
            // sits from 90 to 100.
            if (width >= pen - shrinkable - half) {
                ShrinkLine(pen - width - half);
                AddGlyph(ch, width - half, half, half, 2 * half);
                return true;
            }
            if (!m_allowSqueeze) return false;
            ShrinkLine(shrinkable);
            // Even the half cell does not fit, so with everything shrunk it hangs past the width,
            // which the squeeze flag permits.
            AddGlyph(ch, position - shrinkable, half, half, 2 * half);
            return true;
        }
        // An exclamation or question mark in a column keeps its full advance, so only the glyphs
        // before it can make room.
        if (position - shrinkable >= width) return false;
        if (position - shrinkable > width - advance && !m_allowSqueeze) return false;
        const double moved = ShrinkLine(overflow);
        AddGlyph(ch, position - moved, advance, 0, 0);
        return true;
    }
    if (m_compressPunctuation) {
        const double used = UsedLength(breakAt - m_lineStart);
        // An ordinary character is pulled in only if the line can give the whole overflow and
        // would lose less than the gap that breaking earlier would leave. An overflow of 4 is
        // taken when the break would leave 10 empty, and refused when it would leave 3.
        if (shrinkable < overflow || shrunk + overflow >= width - used) return false;
        const double moved = ShrinkLine(overflow);
        AddGlyph(ch, position - moved, advance, 0, 0);
        return true;
    }
    // Without compression a mark may hang past the end, provided that it starts inside the line.
    if (m_allowSqueeze && m_rules.IsSqueezable(ch) && position < width) {
        AddGlyph(ch, position, advance, 0, 0);
        return true;
    }
    return false;
}

// A state of 0 means nothing special, a positive one is the least advance, and a negative one says
// that the glyph is already narrowed. It reads the current font, so it has to run before the next
// character is prepared.
void CSimpleBlockParaProcessor::AddGlyph(wchar_t ch, double position, double advance, double state,
                                         double fullAdvance) {
    // Built in place: the line's glyphs keep their storage from line to
    // line.
    ParaGlyph& glyph = PushGlyph(ch, position, advance);
    // A layout that only counts asks the font engine the same questions but
    // keeps no looks.
    ParaGlyphLook* look = m_recording ? &m_looks.emplace_back() : nullptr;
    // Gives the engine a place to write to in both modes; when counting, the result is cleared and
    // reused.
    const auto metrics = [&]() -> GlyphMetrics* {
        if (look) return &look->metrics;
        m_discardedMetrics = GlyphMetrics{};
        return &m_discardedMetrics;
    };
    const bool vertical = IsVertical();
    const bool wide = (look || vertical) && m_engine->IsWideChar(ch);
    const bool rotated = vertical && !m_engine->IsUpright(ch);
    uint32_t substitute = 0;
    if (vertical && wide) {
        uint8_t substituted = 0;
        const uint32_t verticalGlyph = m_engine->GetVerticalGlyph(ch, &substituted);
        m_engine->GetGlyphMetrics(verticalGlyph, metrics());
        if (substituted) substitute = verticalGlyph;
    }
    const bool exclamationInColumn = vertical && IsExclamationOrQuestion(ch);
    if (state != 0 && state <= advance) {
        glyph.minAdvance = state;
        glyph.fullAdvance = fullAdvance;
        if (!vertical) m_engine->GetCharMetrics(ch, metrics());
    } else if (m_compressPunctuation && m_rules.IsSqueezable(ch) && !exclamationInColumn) {
        glyph.minAdvance = std::max(InkExtent(ch), advance / 2);
        glyph.fullAdvance = advance;
        if (!vertical) m_engine->GetCharMetrics(ch, metrics());
    }
    if (!look) return;
    look->wide = wide ? 1 : 0;
    look->rotated = rotated ? 1 : 0;
    look->substituteGlyph = substitute;
    // Font values are stored with each glyph because the next character may select another font.
    look->lineHeight = m_fontLineHeight;
    look->ascent = m_fontAscent;
    look->descent = m_fontDescent;
}

void CSimpleBlockParaProcessor::EmitLine(int32_t flags) {
    if (!m_enumerator || m_glyphs.empty()) return;
    if (!(flags & 1)) {
        __MP_LINEINFO line = {};
        // Both counts are taken before this line adds to them, so they give the index of its first
        // character and of its first item.
        line.nStartPos = m_enumerator->GetCharCount();
        line.nFirstChar = m_enumerator->GetItemCount();
        line.nCharCount = static_cast<int32_t>(m_glyphs.size());
        const auto isInk = [](const ParaGlyph& g) { return !IsBlank(g.character); };
        auto first = std::find_if(m_glyphs.begin(), m_glyphs.end(), isInk);
        auto last = std::find_if(m_glyphs.rbegin(), m_glyphs.rend(), isInk);
        // Blanks at either end do not count towards the edges; a line of blanks alone keeps both
        // at 0.
        if (first != m_glyphs.end()) {
            line.dLeft = first->position;
            line.dRight = last->position + m_engine->GetCharAdvance(last->character);
        }
        // The looks cannot be empty here: the flag that allows this branch is the one that made
        // AddGlyph record a look for each glyph. The same pairing lets the loop below use one
        // index for both lists.
        line.dBaseline = m_looks.front().crossPosition;
        line.dAscent = m_maxAscent;
        line.dDescent = m_minDescent;
        m_enumerator->AddLine(line);

        const double wideHalf = m_wideFont.size / 2;
        for (size_t i = 0; i < m_glyphs.size(); ++i) {
            const ParaGlyph& g = m_glyphs[i];
            const ParaGlyphLook& l = m_looks[i];
            __MP_CHARINFO info = {};
            info.nChar = g.character;
            info.bVisible = g.visible != 0;
            info.bHyphen = g.insertedHyphen != 0;
            info.nWide = l.wide;
            info.nRotated = l.rotated;
            info.nGlyph = l.substituteGlyph;
            const GlyphMetrics& m = l.metrics;
            double along = g.position;
            double across = l.crossPosition;
            if (!IsVertical()) {
                // Positions across the line grow downwards: a baseline of 100 with an ascent of 16
                // and a descent of -4 gives a box from 84 to 104.
                info.box = {g.position, l.crossPosition - l.ascent, g.position + g.advance,
                            l.crossPosition - l.descent};
                if (IsCompressedGlyph(g) && g.advance < m.horiAdvance)
                    along -= CompressedOriginShift(m.horiAdvance, g.advance, m.horiBearingX, m.width);
            } else {
                // In a column the cross position is the centre line, so a line height of 20
                // reaches 10 to each side.
                info.box = {g.position, l.crossPosition - l.lineHeight / 2, g.position + g.advance,
                            l.crossPosition + l.lineHeight / 2};
                const int k = VerticalPunctuationIndex(g.character);
                if (l.rotated) {
                    // A wide turned glyph is centred by its ink: a bearing of 14 and a height of
                    // 12 move the origin by 8, which leaves 6 of ink on each side of the centre.
                    // Others are placed from the column's edge by their descent.
                    across = (l.wide && m.horiBearingY != 0)
                                 ? m.horiBearingY + l.crossPosition - m.height / 2
                                 : l.descent + l.crossPosition + l.lineHeight / 2;
                    if (l.wide && IsCompressedGlyph(g) && g.advance < m.horiAdvance)
                        along -= CompressedOriginShift(m.horiAdvance, g.advance, m.horiBearingX, m.width);
                } else if (!l.substituteGlyph && k >= 0) {
                    if ((m_punctuationStyle == 2 && k > 2) || m_punctuationStyle == 1) {
                        along = g.position + m.vertBearingY + m.horiBearingY;
                        across = m.horiBearingX + l.crossPosition + m.width / 2;
                    } else {
                        along = g.position + m.horiBearingY + g.advance / 10;
                        across = m.horiBearingX + m.width + l.crossPosition - wideHalf +
                                 l.lineHeight / 10;
                    }
                } else {
                    along = g.position + m.vertBearingY + m.horiBearingY;
                    across = l.crossPosition + wideHalf;
                    if (IsCompressedGlyph(g) && g.advance < m.vertAdvance)
                        along -= CompressedOriginShift(m.vertAdvance, g.advance, m.vertBearingY, m.height);
                }
            }
            info.dX = along;
            info.dY = across;
            m_enumerator->AddItem(info);
        }
    }
    // Done in both modes and by characters of the text, not by glyphs. The tests for an empty
    // frame in LayoutParagraph and PlaceLineOnBaseline rely on this count.
    m_enumerator->AddCharCount(static_cast<int32_t>(m_current - m_lineStart));
}
