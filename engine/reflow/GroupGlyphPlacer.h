// The line layout that the group layouters share: it selects each run's
// font, places the characters of a line one after another by the East Asian
// placement rules (kerning, a quarter em between Han and Latin, compression
// of adjacent punctuation, vertical forms and sideways marks in vertical
// text), places inline objects, and finally puts the line on its baseline
// below the lines placed before it.
//
// Glyph records are the complex block processor's (LayoutGlyph), in the
// group's own coordinates: x along the line from the line's start, y across
// it, growing toward later lines.
#pragma once

#include "reflow/BlockLayout.h"
#include "reflow/VeskEnviroment.h"

#include <vector>

class CMPFontEngineDecorator;

class CGroupGlyphPlacer {
public:
    // What the rules need to know about the character before the one being
    // placed.
    struct CharacterContext {
        const MPLayoutRun* run = nullptr;  // the run of the character
        wchar_t previous = 0;              // the character before it
        bool kerningAllowed = false;       // kerning pairs it with `previous`
        bool spacingAllowed = false;       // the Han-Latin space and compression may act
        // The run of the previous glyph when it is not `run`: its font
        // measures the previous glyph's ink. Null within one run.
        const MPLayoutRun* previousRun = nullptr;
    };

    CGroupGlyphPlacer();
    ~CGroupGlyphPlacer();

    CGroupGlyphPlacer(const CGroupGlyphPlacer&) = delete;
    CGroupGlyphPlacer& operator=(const CGroupGlyphPlacer&) = delete;

    // The processor's font engine, which stays the processor's; Init is
    // called on it again (it keeps its library and faces).
    void SetFontEngine(CMPFontEngineDecorator* engine);
    void SetOrientation(int32_t orientation) { m_orientation = orientation; }
    void SetPunctuationStyle(int32_t style) { m_punctuationStyle = style; }
    // Bits kVeskFlagHanLatinSpace and kVeskFlagCompressPunctuation.
    void SetLayoutFlags(int32_t flags);
    bool IsVertical() const { return m_orientation == kWritingVertical; }

    // A new group: baselines, the previous line's descent and the font
    // values back to 0.
    void ResetGroup();
    // A new line: its extents back to 0.
    void ResetLine();

    // The run's length: its own, or up to its terminating zero when
    // negative; 0 without text.
    static int32_t RunLength(const MPLayoutRun& run);
    // Selects the run's font (after telling the engine which kind of
    // characters the run holds), keeps its values and raises the line's
    // extents by it. False when the run's font kind is unknown or the engine
    // refuses the font.
    bool SelectRunFont(const MPLayoutRun& run);
    // Selects the run's font and keeps nothing of it; false on refusal.
    bool SelectFont(const MPLayoutRun& run);
    // In vertical text, the corner bracket that stands for a curly quote
    // which the selected font has no vertical form of; else ch.
    wchar_t VerticalQuoteForm(wchar_t ch);

    // Places an inline object run at the pen and moves the pen past it.
    void PlaceInlineObject(const MPLayoutRun& run, double& pen, std::vector<LayoutGlyph>& glyphs);
    // Places a character at the pen and moves the pen past it; the previous
    // glyph (the last of glyphs) may give up room to it.
    void PlaceCharacter(wchar_t ch, const CharacterContext& context, double& pen,
                        std::vector<LayoutGlyph>& glyphs);
    // Puts the line's glyphs on its baseline, below the previous line.
    void PlaceLine(std::vector<LayoutGlyph>& glyphs);

    double GetLastBaseline() const { return m_lastBaseline; }
    double GetMinDescent() const { return m_minDescent; }
    double GetMaxLineHeight() const { return m_maxLineHeight; }
    double GetMaxTextLineHeight() const { return m_maxTextLineHeight; }
    double GetMinTextDescent() const { return m_minTextDescent; }

private:
    // The ink of a character along the line in the selected font.
    double InkExtent(wchar_t ch, bool upright);
    // The ink of the previous glyph's character, in its own run's font.
    double PreviousInkExtent(const CharacterContext& context, wchar_t current, bool currentUpright);

    CMPFontEngineDecorator* m_engine = nullptr;  // the processor's, never freed here
    int32_t m_orientation = kWritingHorizontal;
    int32_t m_punctuationStyle = 0;
    bool m_spaceHanLatin = false;
    bool m_compressPunctuation = false;
    CVeskEnviroment m_rules;
    // A tab advances by this many ems: nothing sets it, so a tab takes no
    // room in a group.
    double m_tabEms = 0;

    // The selected run's font.
    double m_fontSize = 0;
    bool m_fontHasKerning = false;
    bool m_fontHasVerticalMetrics = false;
    double m_fontAscent = 0;
    double m_fontDescent = 0;
    double m_fontLineHeight = 0;

    // The line being placed.
    double m_aboveExtent = 0;
    double m_maxAscent = 0;
    double m_minDescent = 0;
    double m_maxLineHeight = 0;
    double m_maxTextLineHeight = 0;
    double m_minTextDescent = 0;

    // The lines placed so far in the group.
    double m_previousDescent = 0;
    double m_lastBaseline = 0;
    double m_runningBaseline = 0;
};
