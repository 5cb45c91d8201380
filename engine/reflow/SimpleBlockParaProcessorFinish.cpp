// Line finishing of the simple paragraph processor: the line is cut at its
// break, trailing spaces stop counting, a loose line may take the first part
// of the next word with a hyphen, and the line is aligned or justified.
#include "reflow/SimpleBlockParaProcessor.h"

#include "reflow/MPFontEngineDecorator.h"

#include <algorithm>

namespace {

// A hyphen leaves at least this many characters on each side.
constexpr size_t kHyphenMargin = 2;

bool IsWordEnd(wchar_t ch) {
    return ch == L'\n' || ch == L' ' || ch == 0x3000 || ch == L'\t' || ch == L'\r';
}

}  // namespace

// Walks back from count to the last visible glyph and returns its end, so hidden trailing spaces
// add nothing. Four glyphs of advance 10 with the last two hidden give 20. The result is 0 when no
// glyph is visible or count exceeds the glyphs held.
double CSimpleBlockParaProcessor::UsedLength(size_t count) const {
    if (count == 0 || count > m_glyphs.size()) return 0;
    for (size_t i = count; i > 0; --i) {
        const ParaGlyph& glyph = m_glyphs[i - 1];
        if (glyph.visible) return glyph.position + glyph.advance;
    }
    return 0;
}

double CSimpleBlockParaProcessor::ExpandableAdvance(size_t count) const {
    double sum = 0;
    for (size_t i = 0; i < count && i < m_glyphs.size(); ++i)
        if (m_glyphs[i].expansionMark) sum += m_glyphs[i].advance;
    return sum;
}

void CSimpleBlockParaProcessor::Truncate(size_t breakAt) {
    // Glyph i stands for m_text[m_lineStart + i], so the cut is taken relative to the line start.
    // m_looks runs parallel to m_glyphs and has to shrink with it.
    m_glyphs.resize(std::min(m_glyphs.size(), breakAt - m_lineStart));
    if (m_recording) m_looks.resize(m_glyphs.size());
    m_current = breakAt;
}

// The overflowing character is m_text[m_current], measured from position to
// pen; characters from it up to the break that have no glyph yet stay on
// this line without advance (the spaces at the break), except a character
// kept alone on its line, which keeps its advance.
int32_t CSimpleBlockParaProcessor::FinishLine(size_t breakAt, int32_t flags, double position,
                                              double pen) {
    if (breakAt < m_lineStart) return kFontFailed;
    // With no break inside the line one character is taken by force, or the next line would start
    // at the same place again. A line feed right behind it goes along: with the line start at 10
    // and a line feed at 11, breakAt becomes 12.
    if (breakAt == m_lineStart) {
        breakAt = m_lineStart + 1;
        if (breakAt < m_text.size() && m_text[breakAt] == L'\n') ++breakAt;
    }
    breakAt = std::min(breakAt, m_text.size());
    if (breakAt > m_current) {
        // Every character before the break needs its glyph here, because the loop over trailing
        // spaces indexes m_glyphs by text position.
        for (size_t i = m_current; i < breakAt; ++i) {
            const bool keptAlone = i == m_lineStart && m_glyphs.empty();
            AddGlyph(m_text[i], position, keptAlone ? pen - position : 0, 0, 0);
            if (keptAlone) position = pen;
        }
        m_current = breakAt;
    }
    // The line's first character is left as it is, even when the whole line is spaces. Hidden
    // glyphs drop out of UsedLength, and without a mark they get no share of justification.
    for (size_t i = breakAt; i > m_lineStart + 1; --i) {
        const wchar_t ch = m_text[i - 1];
        if (ch != L' ' && ch != 0x3000) break;
        ParaGlyph& glyph = m_glyphs[i - 1 - m_lineStart];
        glyph.visible = 0;
        glyph.expansionMark = 0;
    }

    const bool measuring = (flags & 1) != 0;
    if (breakAt < m_text.size()) {
        switch (m_alignment) {
        case 0: case 1: case 2:
            HyphenateAndAlign(m_lineStart, breakAt, flags, false);
            if (!measuring && m_alignment != 0) {
                // Measured after the cut, so an inserted hyphen counts as used. With a width of
                // 400 and 360 used, alignment 2 moves the line by 20 and alignment 1 by 40.
                const double free = LineWidth() - UsedLength(m_glyphs.size());
                MoveGlyphs(m_alignment == 2 ? free / 2 : free);
            }
            break;
        case 3:
            HyphenateAndAlign(m_lineStart, breakAt, flags, true);
            break;
        default:
            Truncate(breakAt);
            break;
        }
        return kFrameFull;
    }
    if (m_current == 0 || m_text.back() == 0) return kParagraphDone;
    // A last line is not stretched: alignment 3 has no branch here, so its glyphs stay at their
    // natural positions.
    if (m_alignment == 1 || m_alignment == 2) {
        HyphenateAndAlign(m_lineStart, breakAt, flags, false);
        AlignLastLine(flags);
    }
    return kParagraphDone;
}

void CSimpleBlockParaProcessor::HyphenateAndAlign(size_t lineStart, size_t breakAt, int32_t flags,
                                                  bool justify) {
    const bool measuring = (flags & 1) != 0;
    const bool possible = m_current >= breakAt + 3 && HyphenationAvailable();
    // The marks must be settled before ExpandableAdvance sums them and JustifyParaLine counts
    // them.
    if (possible || flags != 1) MarkExpansionPointsPara(breakAt - lineStart);

    size_t hyphenAt = breakAt;
    double hyphenEnd = 0;
    double hyphenAdvance = 0;
    if (possible) {
        const double free = LineWidth() - UsedLength(breakAt - lineStart);
        const double expandable = ExpandableAdvance(breakAt - lineStart);
        // Looseness is free width over marked advance: 60 free and 100 marked give 0.6, and a
        // hyphen is tried only when that reaches the threshold. A line without marked advance is
        // not hyphenated, which also avoids dividing by zero.
        if (expandable > 0 && free / expandable >= m_loosenessThreshold) {
            if (!ChooseHyphen(breakAt, &hyphenAt, &hyphenEnd, &hyphenAdvance)) return;
        }
    }
    const bool hyphenated = hyphenAt != breakAt;
    // The first marking pass ended at the break, so the word part pulled in is treated now. With
    // the line start at 0, the break at 10 and the hyphen at 14, glyphs 10 to 13 are checked.
    if (justify && hyphenated && !measuring)
        ClearNonBreakExpansionPara(breakAt - lineStart, hyphenAt - lineStart - 1);
    Truncate(hyphenAt);
    if (hyphenated) {
        ParaGlyph hyphen;
        hyphen.character = L'-';
        hyphen.visible = 1;
        hyphen.insertedHyphen = 1;
        hyphen.expansionMark = 0;
        hyphen.position = hyphenEnd;
        hyphen.advance = hyphenAdvance;
        // The hyphen has no character in m_text, so from here the line holds one glyph more than
        // it consumes characters. It goes in after the cut, which would otherwise remove it.
        m_glyphs.push_back(hyphen);
        if (m_recording) {
            ParaGlyphLook& look = m_looks.emplace_back();
            look.rotated = IsVertical() ? 1 : 0;
            look.lineHeight = m_fontLineHeight;
            look.ascent = m_fontAscent;
            look.descent = m_fontDescent;
        }
    }
    if (justify && hyphenAt > lineStart && !measuring) JustifyParaLine();
}

// Returns false only when a font cannot be prepared. True with *hyphenAt untouched means that no
// hyphen position fits, and the line keeps its ordinary break.
bool CSimpleBlockParaProcessor::ChooseHyphen(size_t breakAt, size_t* hyphenAt, double* hyphenEnd,
                                             double* hyphenAdvance) {
    size_t start = breakAt;
    while (start < m_current && IsWordEnd(m_text[start])) ++start;
    size_t end = start;
    while (end < m_text.size() && end - start < static_cast<size_t>(kVeskLongestHyphenatedWord) && !IsWordEnd(m_text[end]))
        ++end;
    if (end - start < static_cast<size_t>(kVeskShortestHyphenatedWord)) return true;

    const std::wstring word = m_text.substr(start, end - start);
    const std::vector<uint8_t> points = m_hyphenator.Hyphenate(word.c_str());
    bool changed = false;
    if (!SelectFontFor(L'-', &changed)) return false;
    const double advance = m_engine->GetCharAdvance(L'-');
    const double width = LineWidth();
    // Runs from the right, so the longest part that fits wins. It stays below m_current because
    // only measured characters have a position: for a word at 20 to 29 and m_current 26, k goes
    // from 25 down to 22.
    for (size_t k = std::min(end - kHyphenMargin, m_current - 1); k >= start + kHyphenMargin; --k) {
        if (k - start >= points.size() || !points[k - start]) continue;
        if (!PrepareCharacter(k - 1, &changed)) return false;
        const ParaGlyph& before = m_glyphs[k - 1 - m_lineStart];
        const double wordEnd = before.position + m_engine->GetCharAdvance(m_text[k - 1]);
        if (wordEnd + advance <= width) {
            *hyphenAt = k;
            *hyphenEnd = wordEnd;
            *hyphenAdvance = advance;
            return true;
        }
    }
    return true;
}

// Only removes marks. Leading blanks and the first other glyph lose theirs, as do trailing blanks;
// what lies between is checked pair by pair.
void CSimpleBlockParaProcessor::MarkExpansionPointsPara(size_t count) {
    count = std::min(count, m_glyphs.size());
    size_t first = 0;
    for (; first < m_glyphs.size(); ++first) {
        m_glyphs[first].expansionMark = 0;
        if (!IsBlank(m_glyphs[first].character)) break;
    }
    size_t last = count;
    while (last > 0 && IsBlank(m_glyphs[last - 1].character)) {
        m_glyphs[last - 1].expansionMark = 0;
        --last;
    }
    if (last > 0 && first < last - 1) ClearNonBreakExpansionPara(first + 1, last - 1);
}

// Glyph i in [from - 1, to - 1]: when no break may follow its character, or
// it is a hyphen before a Latin character, the next glyph takes no extra
// space.
void CSimpleBlockParaProcessor::ClearNonBreakExpansionPara(size_t from, size_t to) {
    // Keeps from - 1 from wrapping around, as size_t is unsigned.
    if (from == 0) from = 1;
    for (size_t i = from - 1; i + 1 <= to && i + 1 < m_glyphs.size(); ++i) {
        const size_t index = m_lineStart + i;
        const bool noBreak = index < m_breakStatus.size() && BreakStatus(index) >= 2;
        const bool hyphenBeforeLatin = m_glyphs[i].character == L'-' &&
                                       static_cast<uint32_t>(m_glyphs[i + 1].character) <= 255;
        if (noBreak || hyphenBeforeLatin) m_glyphs[i + 1].expansionMark = 0;
    }
}

// Widens the line in two stages: narrowed glyphs first get back their full advance, then the rest
// is split evenly over the marks. With 12 free, 8 reclaimable and 4 marks, the glyphs regain 8 and
// each mark opens 1.
void CSimpleBlockParaProcessor::JustifyParaLine() {
    size_t marks = 0;
    for (const ParaGlyph& glyph : m_glyphs)
        if (glyph.expansionMark) ++marks;
    const double free = LineWidth() - UsedLength(m_glyphs.size());
    if (free <= 0) return;

    double reclaimable = 0;
    for (const ParaGlyph& glyph : m_glyphs)
        if (glyph.minAdvance > 0 && glyph.advance < glyph.fullAdvance)
            reclaimable += glyph.fullAdvance - glyph.advance;
    double given = 0;
    if (reclaimable > 0) {
        const double factor = std::min(1.0, free / reclaimable);
        for (ParaGlyph& glyph : m_glyphs) {
            // Shifted by what earlier glyphs regained, before this glyph's own gain is added.
            glyph.position += given;
            if (glyph.minAdvance > 0 && glyph.advance < glyph.fullAdvance) {
                const double back = (glyph.fullAdvance - glyph.advance) * factor;
                glyph.advance += back;
                given += back;
            }
        }
    }
    const double rest = free - given;
    if (marks == 0 || rest <= 0) return;
    double offset = 0;
    for (ParaGlyph& glyph : m_glyphs) {
        // The offset grows before the glyph moves, so the space opens in front of a marked glyph;
        // one without a mark stays tied to its predecessor.
        if (glyph.expansionMark) offset += rest / static_cast<double>(marks);
        glyph.position += offset;
    }
}
