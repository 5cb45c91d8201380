/*
 * Lays a combine-lines piece out in two passes: the text from the start position is measured as
 * one line, and the measured positions then decide where it is split into stacked lines.
 * LayoutCombineLines drives the order: join the run texts, measure, find the breaks, choose the
 * splits, lay out the lines. A position is an index into m_joinedText; measured glyphs and break
 * statuses are indexed by position minus m_startPosition, so a character must give exactly one
 * glyph. m_box.X1 holds the chosen line length and is set before the final lines are laid out,
 * because JustifyLine stretches them to it.
 */
#include "reflow/CombineLinesLayouter.h"

#include "reflow/LineBreaking.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kJustified = 3;
// A position whose break status is not yet computed.
constexpr uint8_t kStatusUnset = 255;

// A line feed also stands for an inline object in the joined text, so code that works on glyphs
// has to test the element type first, as MarkExpansionPoints does.
bool IsWhiteSpace(wchar_t ch) {
    return ch == L'\n' || ch == L' ' || ch == 0x3000 || ch == L'\t' || ch == L'\r';
}

}  // namespace

CCombineLinesLayouter::CCombineLinesLayouter() { VeskInitLineBreaking(); }

CCombineLinesLayouter::~CCombineLinesLayouter() = default;

void CCombineLinesLayouter::SetFontEngine(CMPFontEngineDecorator* engine) {
    m_placer.SetFontEngine(engine);
}

void CCombineLinesLayouter::SetOrientation(int32_t orientation) {
    m_placer.SetOrientation(orientation);
}

void CCombineLinesLayouter::SetPunctuationStyle(int32_t style) {
    m_placer.SetPunctuationStyle(style);
}

void CCombineLinesLayouter::SetLayoutFlags(int32_t flags) { m_placer.SetLayoutFlags(flags); }

// Returns early with an empty box when the start position lies past the text, which covers a group
// without any characters too. If a font fails later, the lines finished before it stay in
// m_resultGlyphs.
int32_t CCombineLinesLayouter::LayoutCombineLines(MPBlockElement* piece, int32_t startPosition,
                                                  __MP_BOX* box, int32_t alignment,
                                                  const char* language, bool measuring,
                                                  double available) {
    if (!piece || piece->type != kContentCombineLines) return kGroupLayoutWrongKind;
    m_measuring = measuring;
    m_alignment = alignment;
    m_piece = piece;
    m_startPosition = std::max(startPosition, 0);
    m_lineGlyphs.clear();
    m_resultGlyphs.clear();
    m_measuredGlyphs.clear();
    m_placer.ResetGroup();
    m_placer.ResetLine();
    m_box = {0, 0, 0, 0};
    m_lookupRun = m_lookupFirst = m_lookupEnd = -1;

    JoinRunTexts();
    if (m_startPosition > LastPosition()) {
        // Nothing is left to lay out.
        if (box) *box = m_box;
        piece->box = m_box;
        return kGroupLayoutDone;
    }

    // Measure the rest of the group as one line.
    int32_t result = LayoutRange(m_startPosition, LastPosition());
    if (result != kGroupLayoutDone) return result;
    // The measured positions are natural ones even for a justified paragraph: m_box is still all
    // zero during this pass, and LayoutRange justifies nothing while the line length is zero.
    m_measuredLength = m_lineLength;
    m_measuredGlyphs.swap(m_lineGlyphs);

    const size_t breaks = FindBreakPositions(language);
    // The measured line went through the placer like a real one, so the group is reset before the
    // stacked lines are placed.
    m_placer.ResetGroup();
    m_box = {0, 0, 0, 0};
    m_lookupRun = m_lookupFirst = m_lookupEnd = -1;

    BalanceSplits(m_measuredLength);
    const size_t lines = piece->lineCount == 3 ? 3 : 2;
    // The even split is tried first and gives way only when its longest line is too long. With 100
    // measured and a break at 50, the line length is 50; 60 available keeps the even split, 40
    // goes to FitSplits.
    if (available > 0 && available < m_box.X1) {
        m_box.X1 = available;
        result = FitSplits(available);
        if (result != kGroupLayoutDone) return result;
    } else if (breaks < lines) {
        // Every break position starts a line.
        int32_t from = m_startPosition;
        // With positions 0 to 4 and a break after position 2, this lays out 0 to 2 and then 3 to
        // 4. Without any break the whole rest becomes one line.
        while (from <= LastPosition()) {
            int32_t to = from;
            while (to < LastPosition() && BreakStatusAfter(to) >= kVeskBreakNotAllowed) ++to;
            result = LayoutLine(from, to);
            if (result != kGroupLayoutDone) return result;
            from = to + 1;
        }
    } else {
        result = LayoutLine(m_startPosition, m_split1);
        if (result == kGroupLayoutDone && lines == 3) {
            result = LayoutLine(m_split1 + 1, m_split2);
            if (result == kGroupLayoutDone) result = LayoutLine(m_split2 + 1, LastPosition());
        } else if (result == kGroupLayoutDone) {
            result = LayoutLine(m_split1 + 1, LastPosition());
        }
        if (result != kGroupLayoutDone) return result;
    }
    m_box.X0 = 0;
    m_box.Y0 = 0;
    if (box) *box = m_box;
    piece->box = m_box;
    return kGroupLayoutDone;
}

// An inline object takes exactly one position, like a character, so that positions and glyphs stay
// in step. An empty run gets a range whose first equals its end, which no position falls into.
void CCombineLinesLayouter::JoinRunTexts() {
    m_joinedText.clear();
    m_runRanges.clear();
    const bool vertical = m_placer.IsVertical();
    for (int32_t r = 0; m_piece->groupRuns && r < m_piece->groupRunCount; ++r) {
        const MPLayoutRun& run = m_piece->groupRuns[r];
        const int32_t first = static_cast<int32_t>(m_joinedText.size());
        if (run.kind == kElementImage) {
            m_joinedText.push_back(L'\n');
        } else {
            const int32_t length = CGroupGlyphPlacer::RunLength(run);
            // Quotes become corner brackets where the run's own font has no
            // vertical form of them.
            const bool selected = vertical && m_placer.SelectFont(run);
            for (int32_t i = 0; i < length; ++i) {
                m_joinedText.push_back(selected ? m_placer.VerticalQuoteForm(run.text[i])
                                                : run.text[i]);
            }
        }
        m_runRanges.emplace_back(first, static_cast<int32_t>(m_joinedText.size()));
    }
}

// A position outside the computed range gives 255, which compares as not allowed in the callers'
// tests.
uint8_t CCombineLinesLayouter::BreakStatusAfter(int32_t position) const {
    const int32_t index = position - m_startPosition;
    if (index < 0 || static_cast<size_t>(index) >= m_breakStatus.size()) return kStatusUnset;
    return m_breakStatus[static_cast<size_t>(index)];
}

size_t CCombineLinesLayouter::FindBreakPositions(const char* language) {
    const size_t count = m_joinedText.size() - static_cast<size_t>(m_startPosition);
    m_breakStatus.assign(count, kStatusUnset);
    VeskFindLineBreaks(m_joinedText.data() + m_startPosition, count, language, m_breakStatus.data());
    m_breakPositions.clear();
    // The last character is left out because no line can start after it. The stored value is the
    // start of the next line: in "ab cd" the space at 2 gives the starts 2 and 3, one before and
    // one after it. Changes go into m_breakStatus as well, which the line loop and
    // MarkExpansionPoints read later.
    for (int32_t f = m_startPosition; f < LastPosition(); ++f) {
        const wchar_t here = m_joinedText[static_cast<size_t>(f)];
        const wchar_t next = m_joinedText[static_cast<size_t>(f) + 1];
        uint8_t& status = m_breakStatus[static_cast<size_t>(f - m_startPosition)];
        if (IsWhiteSpace(here) || IsWhiteSpace(next)) {
            // White space can always be broken around, and so can an inline
            // object, which joins the text as a line feed.
            status = kVeskBreakAllowed;
            m_breakPositions.push_back(f + 1);
        } else if (status <= kVeskBreakAllowed) {
            // A slash before a Latin-1 character (a web address, a date)
            // does not break.
            if (here == L'/' && static_cast<uint32_t>(next) <= 0xFF) {
                status = kVeskBreakNotAllowed;
            } else {
                m_breakPositions.push_back(f + 1);
            }
        }
    }
    return m_breakPositions.size();
}

// Since the measured line starts at 0, this is also the length of everything in front of the
// position, which is how the split searches use it.
double CCombineLinesLayouter::MeasuredStart(int32_t position) const {
    const int32_t index = position - m_startPosition;
    if (index < 0) return 0;
    if (static_cast<size_t>(index) >= m_measuredGlyphs.size()) return m_measuredLength;
    return m_measuredGlyphs[static_cast<size_t>(index)].x;
}

double CCombineLinesLayouter::MeasuredEnd(int32_t position) const {
    const int32_t index = position - m_startPosition;
    if (index < 0) return 0;
    if (static_cast<size_t>(index) >= m_measuredGlyphs.size()) return m_measuredLength;
    const LayoutGlyph& glyph = m_measuredGlyphs[static_cast<size_t>(index)];
    return glyph.x + glyph.advance;
}

void CCombineLinesLayouter::BalanceSplits(double total) {
    const size_t n = m_breakPositions.size();
    const size_t lines = m_piece->lineCount == 3 ? 3 : 2;
    std::vector<double> r(n);
    for (size_t k = 0; k < n; ++k) r[k] = MeasuredStart(m_breakPositions[k]);
    m_split1 = m_split2 = LastPosition();
    double length = total;

    if (n < lines) {
        if (n > 0) {
            length = std::max(r[0], total - r[n - 1]);
            for (size_t k = 0; k + 1 < n; ++k) length = std::max(length, r[k + 1] - r[k]);
        }
    } else if (lines == 2) {
        // The break nearest the middle; the later of two equally near.
        double best = total;
        // With 100 in total and breaks at 30, 48 and 55, the distances from the middle are 20, 2
        // and 5; the split falls at 48 and the longer line, 52, becomes the length.
        for (size_t k = 0; k < n; ++k) {
            const double distance = std::fabs(r[k] - total / 2);
            if (distance <= best) {
                best = distance;
                m_split1 = m_breakPositions[k] - 1;
                length = std::max(r[k], total - r[k]);
            }
        }
    } else {
        // The pair of breaks that gives the least spread between the lines,
        // of the pairs this scan visits; the later of two equal ones.
        double spread = total;
        for (size_t i = 0; i < n; ++i) {
            // e is the length of the first line and g the length the other two would have if they
            // shared the rest equally. A first line further from g than the best spread so far is
            // skipped.
            const double e = r[i];
            const double g = (total - e) / 2;
            if (std::fabs(g - e) > spread) continue;
            double bound = total - e;
            for (size_t j = i + 1; j < n; ++j) {
                const double m = r[j] - e;
                const double l = std::fabs(m - g);
                if (l > bound) continue;
                const double o = total - r[j];
                // h is the largest difference between two of the three lengths. With 100 in total
                // and breaks at 30 and 65 the lines are 30, 35 and 35, so h is 5 and the line
                // length 35.
                const double x = std::fabs(m - e) > std::fabs(o - e) ? m : o;
                const double h = std::max(std::fabs(e - x), std::fabs(m - o));
                bound = l;
                if (h <= spread) {
                    length = std::max({e, m, o});
                    m_split1 = m_breakPositions[i] - 1;
                    m_split2 = m_breakPositions[j] - 1;
                    spread = h;
                }
            }
        }
    }
    m_box.X1 = length;
}

int32_t CCombineLinesLayouter::FitSplits(double available) {
    const int32_t n = static_cast<int32_t>(m_breakPositions.size());
    const int32_t lines = m_piece->lineCount == 3 ? 3 : 2;
    auto r = [&](int32_t k) { return MeasuredStart(m_breakPositions[static_cast<size_t>(k)]); };
    auto breakAt = [&](int32_t k) { return m_breakPositions[static_cast<size_t>(k)]; };

    m_split1 = n > 0 ? breakAt(0) - 1 : LastPosition();
    m_split2 = n > 0 ? breakAt(n - 1) - 1 : LastPosition();
    int32_t split3 = m_split2;

    // The first line: the last break (leaving one for each further line)
    // within the available length.
    int32_t k = n - lines;
    while (k >= 0 && r(k) > available) --k;
    // With two lines, breaks at 20, 40 and 60 and 45 available, k starts at 1, where 40 fits: the
    // first line ends there. The second may then reach to 85 and ends at 60.
    if (k >= 0) {
        m_split1 = breakAt(k) - 1;
    } else {
        k = 0;
    }
    // A provisional end for the second line, kept when the search below finds no break that fits.
    // The test keeps k + 1 inside the list when there are fewer breaks than lines.
    if (k < n - lines + 1) m_split2 = breakAt(k + 1) - 1;

    // The second line: the last break within the available length after
    // the first line's end.
    const double secondStart = MeasuredStart(m_split1 + 1);
    int32_t j = n - lines + 1;
    while (j >= 0 && !(r(j) > secondStart && r(j) <= secondStart + available)) --j;
    if (j >= 0) m_split2 = breakAt(j) - 1;

    if (lines == 3) {
        if (j >= 0 && j < n - 1) split3 = breakAt(j + 1) - 1;
        const double thirdStart = MeasuredStart(m_split2 + 1);
        for (int32_t t = n - 1; t >= 0; --t) {
            if (r(t) > thirdStart && r(t) <= thirdStart + available) {
                split3 = breakAt(t) - 1;
                break;
            }
        }
    }

    // The longest line laid out is the line length.
    double length = MeasuredEnd(m_split1);
    if (m_split1 < m_split2) {
        length = std::max(length, MeasuredEnd(m_split2) - MeasuredStart(m_split1 + 1));
    }
    if (lines == 3 && m_split2 < split3) {
        length = std::max(length, MeasuredEnd(split3) - MeasuredStart(m_split2 + 1));
    }
    // A zero length leaves the available length, which the caller stored in the box, as the line
    // length.
    if (length > 0) m_box.X1 = length;

    // What comes after the last split is left for the processor's next line.
    int32_t result = kGroupLayoutDone;
    if (m_split1 >= m_startPosition) result = LayoutLine(m_startPosition, m_split1);
    if (result == kGroupLayoutDone && m_split1 < m_split2) result = LayoutLine(m_split1 + 1, m_split2);
    if (result == kGroupLayoutDone && lines == 3 && m_split2 < split3) {
        result = LayoutLine(m_split2 + 1, split3);
    }
    return result;
}

// Returns the number of runs when no run holds the position; callers have to compare before they
// index. The cache must be emptied whenever the ranges are rebuilt.
size_t CCombineLinesLayouter::FindRun(int32_t position) {
    if (m_lookupRun >= 0 && position >= m_lookupFirst && position < m_lookupEnd) {
        return static_cast<size_t>(m_lookupRun);
    }
    for (size_t r = 0; r < m_runRanges.size(); ++r) {
        if (position >= m_runRanges[r].first && position < m_runRanges[r].second) {
            m_lookupRun = static_cast<int32_t>(r);
            m_lookupFirst = m_runRanges[r].first;
            m_lookupEnd = m_runRanges[r].second;
            return r;
        }
    }
    return m_runRanges.size();
}

int32_t CCombineLinesLayouter::LayoutLine(int32_t from, int32_t to) {
    int32_t result = LayoutRange(from, to);
    if (result == kGroupLayoutDone) {
        m_resultGlyphs.insert(m_resultGlyphs.end(), m_lineGlyphs.begin(), m_lineGlyphs.end());
    }
    return result;
}

// Both ends are inclusive, while the run ranges exclude their end. m_lineStart is kept so that
// MarkExpansionPoints can turn a glyph index back into a position.
int32_t CCombineLinesLayouter::LayoutRange(int32_t from, int32_t to) {
    m_lineStart = from;
    m_lineGlyphs.clear();
    m_placer.ResetLine();
    double pen = 0;
    for (size_t r = 0; r < m_runRanges.size(); ++r) {
        const auto [first, end] = m_runRanges[r];
        if (first > to) break;
        if (end <= from) continue;
        const MPLayoutRun& run = m_piece->groupRuns[r];
        if (!m_placer.SelectRunFont(run)) return kGroupLayoutNoFont;
        if (run.kind == kElementImage) {
            m_placer.PlaceInlineObject(run, pen, m_lineGlyphs);
            continue;
        }
        // Kerning, the Han-Latin space and compression reach across runs.
        for (int32_t position = std::max(from, first); position <= std::min(to, end - 1); ++position) {
            CGroupGlyphPlacer::CharacterContext context;
            context.run = &run;
            context.previous = position > 0 ? m_joinedText[static_cast<size_t>(position) - 1] : 0;
            // The two conditions differ: kerning is ruled out just for the first character from
            // the start position, the added space for the first glyph of each line.
            context.kerningAllowed = position > m_startPosition;
            context.spacingAllowed = !m_lineGlyphs.empty();
            if (context.spacingAllowed && position - 1 < first) {
                const size_t previousRun = FindRun(position - 1);
                if (previousRun < m_runRanges.size()) {
                    context.previousRun = &m_piece->groupRuns[previousRun];
                }
            }
            m_placer.PlaceCharacter(m_joinedText[static_cast<size_t>(position)], context, pen,
                                    m_lineGlyphs);
        }
    }
    m_lineLength = pen;
    m_placer.PlaceLine(m_lineGlyphs);
    m_box.Y1 = m_placer.GetLastBaseline() - m_placer.GetMinDescent();
    if (!m_measuring && m_alignment == kJustified && m_box.X1 - m_box.X0 != 0) {
        MarkExpansionPoints();
        JustifyLine();
    }
    return kGroupLayoutDone;
}

// Only clears marks the glyphs already carry and sets none. A line of nothing but white space ends
// up without a mark, so JustifyLine leaves it alone.
void CCombineLinesLayouter::MarkExpansionPoints() {
    auto whiteSpace = [](const LayoutGlyph& glyph) {
        return glyph.elementType != kElementImage && IsWhiteSpace(glyph.character);
    };
    const size_t count = m_lineGlyphs.size();
    // Leading white space and the first visible glyph get no extra space.
    size_t firstVisible = count;
    for (size_t g = 0; g < count; ++g) {
        m_lineGlyphs[g].justificationPoint = 0;
        if (!whiteSpace(m_lineGlyphs[g])) {
            firstVisible = g;
            break;
        }
    }
    if (firstVisible == count) return;
    // Nor does trailing white space.
    size_t lastVisible = count - 1;
    while (lastVisible > firstVisible && whiteSpace(m_lineGlyphs[lastVisible])) {
        m_lineGlyphs[lastVisible].justificationPoint = 0;
        --lastVisible;
    }
    // Nor a glyph where the line may not break before it, or that follows
    // a hyphen as part of a word.
    for (size_t g = firstVisible + 1; g <= lastVisible; ++g) {
        const LayoutGlyph& before = m_lineGlyphs[g - 1];
        const int32_t position = m_lineStart + static_cast<int32_t>(g);
        if (BreakStatusAfter(position - 1) >= kVeskBreakNotAllowed ||
            (before.character == L'-' && static_cast<uint32_t>(m_lineGlyphs[g].character) <= 0xFF)) {
            m_lineGlyphs[g].justificationPoint = 0;
        }
    }
}

void CCombineLinesLayouter::JustifyLine() {
    const auto marks = std::count_if(m_lineGlyphs.begin(), m_lineGlyphs.end(),
                                     [](const LayoutGlyph& glyph) { return glyph.justificationPoint; });
    if (marks == 0) return;
    double used = 0;
    for (const LayoutGlyph& glyph : m_lineGlyphs) {
        if (glyph.visible) used = glyph.x + glyph.advance;
    }
    // With a line length of 60, visible text ending at 50 and 4 marks, the share is 2.5: the first
    // marked glyph moves by 2.5, the fourth and all after it by 10.
    const double share = (std::fabs(m_box.X1 - m_box.X0) - used) / static_cast<double>(marks);
    double offset = 0;
    for (LayoutGlyph& glyph : m_lineGlyphs) {
        if (glyph.justificationPoint) offset += share;
        if (glyph.elementType == kElementImage) {
            glyph.box.X0 += offset;
            glyph.box.X1 += offset;
        } else {
            glyph.x += offset;
        }
    }
}
