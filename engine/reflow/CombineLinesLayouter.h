// The layouter of combine-lines groups: a stretch of text (typically an
// inline note) set in two or three short lines that together take the room
// of one character line of the paragraph. The complex block processor owns
// one and calls it for each such piece while it builds a line. The layouter
// joins the texts of the group's runs, finds where the joined text may
// break, chooses where to split it (evenly, or greedily into the room left
// on the processor's line), lays each line out with the placement rules of
// the group layouters and gives the box of the stacked lines with their
// glyphs. When only part of a group fits, the processor lays the rest out
// on its next line from a later start position.
#pragma once

#include "reflow/BlockLayout.h"
#include "reflow/GroupGlyphPlacer.h"

#include <string>
#include <utility>
#include <vector>

class CMPFontEngineDecorator;

class CCombineLinesLayouter {
public:
    CCombineLinesLayouter();
    ~CCombineLinesLayouter();

    CCombineLinesLayouter(const CCombineLinesLayouter&) = delete;
    CCombineLinesLayouter& operator=(const CCombineLinesLayouter&) = delete;

    // As for the inline group layouter: the processor's engine (started
    // again, never released), its orientation, punctuation style and the
    // Han-Latin and compression bits of its layout flags.
    void SetFontEngine(CMPFontEngineDecorator* engine);
    void SetOrientation(int32_t orientation);
    void SetPunctuationStyle(int32_t style);
    void SetLayoutFlags(int32_t flags);

    // Lays a combine-lines piece out from startPosition of its joined text:
    // alignment is the paragraph's (3 justifies each line), language the
    // paragraph's code for line breaking ("zh"), available the length left
    // on the processor's line (0 or less: no limit). box (and the piece's
    // box) receives (0, 0, line length, height of the stacked lines); the
    // glyphs, one per character placed, are in GetResultGlyphs. 1 done (also
    // when nothing is left after startPosition), 3 a run's font cannot be
    // selected (the lines done so far stay), 4 the piece is of another kind.
    int32_t LayoutCombineLines(MPBlockElement* piece, int32_t startPosition, __MP_BOX* box,
                               int32_t alignment, const char* language, bool measuring,
                               double available);

    std::vector<LayoutGlyph>& GetResultGlyphs() { return m_resultGlyphs; }
    // The texts of the runs, one after another (an inline object is a line
    // feed), and where lines may start in it.
    const std::wstring& GetJoinedText() const { return m_joinedText; }
    const std::vector<int32_t>& GetBreakPositions() const { return m_breakPositions; }

private:
    void JoinRunTexts();
    // The break status after each character from the start position and the
    // positions where a line may start; their count.
    size_t FindBreakPositions(const char* language);
    // The splits that make the lines most even; the line length.
    void BalanceSplits(double total);
    // The splits that fill lines of the available length greedily, and the
    // lines laid out.
    int32_t FitSplits(double available);
    // Lays [from, to] out as one line into m_lineGlyphs and places it below
    // the lines before; justifies it when asked.
    int32_t LayoutRange(int32_t from, int32_t to);
    // LayoutRange, then the line's glyphs join the result.
    int32_t LayoutLine(int32_t from, int32_t to);
    void MarkExpansionPoints();
    void JustifyLine();
    // The index of the run that holds a position (one-entry cache).
    size_t FindRun(int32_t position);
    // Along the measured line: where the character at a position starts,
    // and where it ends; the measured length beyond the text.
    double MeasuredStart(int32_t position) const;
    double MeasuredEnd(int32_t position) const;
    // The break status after a position of the joined text.
    uint8_t BreakStatusAfter(int32_t position) const;
    int32_t LastPosition() const { return static_cast<int32_t>(m_joinedText.size()) - 1; }

    CGroupGlyphPlacer m_placer;
    bool m_measuring = false;
    std::vector<LayoutGlyph> m_lineGlyphs;      // the line being laid out
    std::vector<LayoutGlyph> m_resultGlyphs;    // every line of the group, in order
    std::vector<LayoutGlyph> m_measuredGlyphs;  // the group measured as one line
    double m_measuredLength = 0;
    double m_lineLength = 0;  // of the line laid out last
    __MP_BOX m_box = {0, 0, 0, 0};  // right: the line length; bottom: of the last line
    // The run found last: its index, first position and end.
    int32_t m_lookupRun = -1;
    int32_t m_lookupFirst = -1;
    int32_t m_lookupEnd = -1;
    std::vector<uint8_t> m_breakStatus;     // from the start position on
    std::vector<int32_t> m_breakPositions;  // where a line may start
    std::wstring m_joinedText;
    std::vector<std::pair<int32_t, int32_t>> m_runRanges;  // first and end of each run
    const MPBlockElement* m_piece = nullptr;
    int32_t m_split1 = 0;  // last character of the first line
    int32_t m_split2 = 0;  // last character of the second line
    int32_t m_alignment = 0;
    int32_t m_lineStart = 0;
    int32_t m_startPosition = 0;
};

// The name under which the complex processor knows it.
using CCombinedLinesLayouter = CCombineLinesLayouter;
