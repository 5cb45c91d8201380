// The paragraph engine of the block layout library: it breaks one paragraph
// of styled elements (text runs, line breaks, inline objects, ruby,
// horizontal-in-vertical and combine-lines groups) into lines
// inside a frame, places every character as a glyph with its position, box
// and orientation, and hands the result out through its enumerator. The
// stream and HTML block processors own one each.
//
// Line breaking follows the Unicode rules of libunibreak with the paragraph's
// language, plus the East Asian rules: punctuation compression, squeezing and
// hanging at the line end, a quarter em between ideographs and Latin letters,
// corner brackets for quotation marks in vertical text. Lines are finished
// by alignment and justification, and placed by exact or proportional line
// heights with paragraph spacing. ComplexBlockProcessor.cpp holds loading and
// line breaking, ComplexBlockProcessorFinish.cpp the finishing and output of
// lines.
#pragma once

#include "reflow/BlockLayout.h"
#include "reflow/ComplexBlockLayoutEnumerator.h"
#include "reflow/CombineLinesLayouter.h"
#include "reflow/Hyphenator.h"
#include "reflow/InlineGroupLayouter.h"
#include "reflow/LanguageGuesser.h"
#include "reflow/MPFontEngineDecorator.h"
#include "reflow/VeskEnviroment.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What the paragraph engine's two source files ask of a character and of an
// element's type: white space (line feed, carriage return, space, tab,
// ideographic space), inline objects (types 2 to 5) and groups.
inline bool VeskIsLayoutWhitespace(int32_t ch) {
    return ch == 0x0A || ch == 0x0D || ch == 0x20 || ch == 0x09 || ch == 0x3000;
}
inline bool VeskIsObjectElement(int32_t type) { return type >= 2 && type <= 5; }
inline bool VeskIsGroupElement(int32_t type) {
    return type == kContentRuby || type == kContentHorizontalInVertical || type == kContentCombineLines;
}

class CComplexBlockProcessor final : public IComplexBlockProcessor {
public:
    // The frame is the rectangle moved to the origin.
    explicit CComplexBlockProcessor(const __MP_BOX& rect);
    ~CComplexBlockProcessor() override;

    CComplexBlockProcessor(const CComplexBlockProcessor&) = delete;
    CComplexBlockProcessor& operator=(const CComplexBlockProcessor&) = delete;

    // IVeskPart
    void SetRect(const __MP_BOX& box) override;
    IComplexBlockLayoutEnumerator* GetLayoutEnumerator() override { return m_enumerator.get(); }
    void SetBlankLineMode(int32_t) override {}
    void SetHyphenation(int32_t mode) override;
    void SetPunctuationStyle(int32_t style) override;
    void SetWritingMode(int32_t mode) override;
    void SetLayoutFlags(int32_t flags) override;
    void SetHideBlanks(bool) override {}

    // IComplexBlockProcessor
    int32_t LayoutParagraph(const MPBlockElement* elements, int32_t count, uint8_t measureOnly,
                            uint8_t overflow) override;
    int32_t LayoutParagraphEx(const MPBlockElement* elements, int32_t count,
                              const uint8_t* firstLineStarts, uint8_t measureOnly,
                              uint8_t overflow) override;
    IVeskPart* GetPart() override { return this; }
    void SetSkipLeadingSpace(uint8_t skip) override { m_skipLeadingSpace = skip != 0; }

    // Creates the FreeType engine with the owner's unit and resolution,
    // starts it and wraps it; the processor owns both. 1, or 0 when the
    // engine does not start.
    int32_t CreateFontEngine(int32_t unit, int32_t resolution);
    // Wraps a caller's engine, which the caller keeps alive and frees; starts
    // it and reads its current metrics. 1, or 0 for a null engine.
    int32_t AttachFontEngine(IMPFontEngine* engine);
    // Releases the engine (freeing it when the processor created it) and
    // empties the width cache.
    void ReleaseFontEngine();
    CMPFontEngineDecorator* GetFontEngine() { return m_decorator.get(); }

    // As SetRect; in vertical text the line length is taken from the
    // rectangle's height and the depth from its width.
    void SetRectForDirection(const __MP_BOX& box);
    void SetLayoutArea(const __MP_BOX& box) { SetRectForDirection(box); }

    // Lays out the content records of the stream and HTML processors as a
    // paragraph, converting each into an element first.
    int32_t LayoutRecords(const ContentItem* records, int32_t count, const uint8_t* firstLineStarts,
                          uint8_t measureOnly, uint8_t overflow);
    int32_t LayoutRuns(const ContentItem* records, int32_t count, const uint8_t* firstLineStarts,
                       uint8_t measureOnly, uint8_t overflow) {
        return LayoutRecords(records, count, firstLineStarts, measureOnly, overflow);
    }
    // The element a content record becomes.
    static MPBlockElement ElementFromRecord(const ContentItem& record);

    // The language of the text from the start of the next layout call to
    // `spanEnd` (counted from that start, and possibly past the end of the
    // text the call is given), as the caller guessed it over the whole text
    // that call stands for: the call then takes it instead of guessing over
    // the part of that text it is given. A null code clears it; the next
    // layout call clears it too.
    void SetLanguageHint(const char* code, int32_t spanEnd);
    // How far the last layout call looked into its text: the last position
    // whose character, break value or language span it took into account
    // (-1 for none), and the length of that text. A caller that gave the
    // call the start of a longer text has the result the whole text gives
    // when this stays short of the end by more than the reach of a break
    // value.
    int32_t GetFurthestRead() const { return m_furthestRead; }
    int32_t GetTextLength() const { return static_cast<int32_t>(m_text.size()); }

    // Builds the line-breaking library's index; owners call it once.
    static void InitLineBreakTables();
    static void InitLineBreaking() { InitLineBreakTables(); }

    // Switches the owners set before a call.
    // On (the default): a character wider than the line takes a line alone;
    // off: such a character ends the call with kVeskLayoutNoFit.
    void SetForceFit(bool force) { m_forceFit = force; }
    // On: the first line of the paragraph is placed even when it is deeper
    // than the frame (the owner's frame holds nothing yet).
    void SetBoxEmpty(bool empty) { m_alwaysPlaceFirstLine = empty; }
    // Room below the frame that an overflowing last line may use; -1: any.
    void SetHeightBelowFloat(double allowance) { m_overflowAllowance = allowance; }
    // Content-width collection: the widest line end and the widest run
    // without a break opportunity, as maxima over the lines of each call.
    void SetCollectWidths(bool collect) { m_collectWidths = collect; }
    double GetWidestLineEnd() const { return m_widestLineEnd; }
    double GetWidestUnbreakableRun() const { return m_widestRun; }
    // The last placed line of the last call, from the frame's top: its
    // baseline, largest ascent, smallest descent (negative) and height; and
    // the paragraph spacing (a multiple of the line height) of its paragraph.
    double GetLastBaseline() const { return m_prev.baseline; }
    double GetLastAscent() const { return m_prev.ascent; }
    double GetLastDescent() const { return m_prev.descent; }
    double GetLastLineHeight() const { return m_prev.lineHeight; }
    double GetParagraphSpacing() const { return m_paragraphSpacing; }

private:
    friend class ComplexBlockProcessorTestAccess;

    struct Range {
        int32_t start = 0;
        int32_t end = 0;  // one past the last position
    };

    // Loading (step 1 of the paragraph operation).
    void FreeParagraph();
    int32_t LoadParagraph(const MPBlockElement* elements, int32_t count);
    // The element covering a position, -1 when none.
    int32_t ElementAt(int32_t position);
    // Makes the element at a position current, selecting its font when it
    // changes. false when no element covers it or its font is refused.
    bool MakeCurrent(int32_t position);
    void FillWidthCache(int32_t element);
    double MeasureAdvance(wchar_t ch);

    // Segments and lines.
    int32_t LayoutSegment(int32_t start, int32_t end);
    int32_t SetUpParagraph(int32_t position);
    int32_t StartLine();
    int32_t FillLine();
    // The break opportunity before a position of the segment.
    bool BreakBefore(int32_t position, wchar_t excludedAfter) const;
    int32_t FindBreak(int32_t overflow) const;
    // The squeeze test: true when the glyph at the overflow position stays on
    // the line (it is then added).
    bool Squeeze(LayoutGlyph& glyph, bool lineHoldsCharacters);
    // Ends the line before the overflowing glyph (whose group sub-glyphs, if
    // any, come with it when it takes a line alone).
    int32_t Commit(int32_t breakPosition, int32_t overflow, LayoutGlyph* overflowGlyph,
                   const std::vector<LayoutGlyph>* overflowSubGlyphs);
    // Ends the line before a position without looking for a break: the rest
    // of a combine-lines group continues on the next line.
    int32_t EndLineBefore(int32_t position);

    // Groups. Lays the group at a position out with the pen at x into its
    // glyph on the line and its sub-glyphs (in the group's own coordinates);
    // 1, or the sub-layouter's failure.
    int32_t LayoutGroup(int32_t position, double x, LayoutGlyph* glyph,
                        std::vector<LayoutGlyph>* subGlyphs);
    // Whether a combine-lines piece leaves characters of its group for the
    // next line; its group's run start then moves past the piece.
    bool ContinuesGroup(const LayoutGlyph& glyph);
    // Adds a glyph to the line, with its sub-glyphs when it is a group.
    void PushGlyph(const LayoutGlyph& glyph, const std::vector<LayoutGlyph>* subGlyphs);
    // Removes the line's glyphs from index on; groups give their sub-glyphs back.
    void EraseGlyphsFrom(size_t index);
    // Copies a group's runs for the paragraph; its character total.
    int32_t CopyGroupRuns(MPLayoutRun*& runs, int32_t count);

    // Glyph building.
    LayoutGlyph MakeTextGlyph(int32_t position, wchar_t ch, double x, double advance);
    LayoutGlyph MakeObjectGlyph(int32_t position, double x);
    void RaiseLineMetrics(const LayoutGlyph& glyph, bool fontChanged);
    // The line's metrics again from the glyphs it keeps after a break
    // moved some to the next line; false when a font is refused.
    bool RecomputeLineMetrics();
    void ResetLineMetricsFromFont(int32_t position);
    bool IsCompressible(wchar_t ch) const;
    double InkExtent(const LayoutGlyph& glyph) const;
    double AvailableCompression() const;
    void CompressLine(double amount);

    // Hyphenation of the word that a break moved to the next line: the new
    // break position inside it, or -1 when it stays whole. moved holds the
    // glyphs of the characters from the break to the overflow.
    int32_t TryHyphenation(int32_t breakPosition, int32_t overflow,
                           const std::vector<LayoutGlyph>& moved);
    // The allowed split points of a word, one flag per position.
    std::vector<uint8_t> HyphenationPoints(const std::wstring& word);
    double HyphenAdvance();
    bool AppendHyphen(int32_t nextLineStart);

    // Finishing (ComplexBlockProcessorFinish.cpp).
    void Align(bool lastLine);
    void MarkJustificationPoints();
    void Justify();
    void Shift(double dx);
    // Moves a glyph along the line (an object's box with it).
    static void MoveGlyph(LayoutGlyph& glyph, double dx);
    void TrimTrailingWhitespace();
    double LineEnd() const;
    double GlyphEnd(const LayoutGlyph& glyph) const;
    void FinishLine();
    void EmitLine();
    void EmitGlyph(const LayoutGlyph& glyph, MPLayoutGlyph* out) const;
    // A sub-glyph of a horizontal-in-vertical group, set upright across the
    // column inside the group's box.
    void EmitTurnedSubGlyph(const LayoutGlyph& group, const LayoutGlyph& sub,
                            MPLayoutGlyph* out) const;
    // Whether line metrics come from each glyph (a tall font in horizontal text).
    bool PerGlyphMetrics() const;
    // A glyph's ascent and descent in per-glyph mode: its outline box, else
    // the engine's character values.
    void GlyphExtent(wchar_t ch, double size, double* ascent, double* descent);
    void CollectWidths();

    // Frame.
    double m_frameWidth = 0;
    double m_frameHeight = 0;
    bool m_frameForDirection = false;  // the rectangle was given along the lines
    double m_lineLength = 0;
    double m_depth = 0;

    // The paragraph.
    std::vector<MPBlockElement> m_elements;
    // Copies of font names, group runs and their texts (a deque keeps them
    // in place).
    std::deque<std::wstring> m_ownedTexts;
    std::deque<std::vector<MPLayoutRun>> m_ownedRuns;
    std::vector<Range> m_ranges;
    // The paragraph string; the text elements' copies point into it.
    std::wstring m_text;
    int32_t m_cachedElement = -1;
    int32_t m_selectedElement = -1;
    bool m_elementChanged = false;

    // The segment and the line.
    int32_t m_segmentStart = 0;
    int32_t m_segmentEnd = 0;
    std::vector<uint8_t> m_breaks;
    std::vector<LayoutGlyph> m_line;
    // The sub-glyphs of the line's groups, in the order of the groups.
    std::vector<LayoutGlyph> m_subGlyphs;
    // A group that starts the line, laid out when the line starts.
    struct StartGroup {
        int32_t position = -1;
        LayoutGlyph glyph;
        std::vector<LayoutGlyph> subGlyphs;
    };
    StartGroup m_startGroup;
    std::vector<LayoutGlyph> m_groupSubGlyphs;  // of the group being placed
    int32_t m_position = 0;
    int32_t m_lineStart = 0;
    double m_x = 0;
    bool m_skippingLeading = false;  // white space before an indented first glyph
    bool m_lineEndsInTextFeed = false;
    bool m_lastLineOfSegment = false;

    // The current font.
    double m_fontAscent = 0;
    double m_fontDescent = 0;
    double m_fontHeight = 0;
    bool m_kerning = false;
    bool m_verticalMetrics = false;

    // The line's metrics.
    double m_lineAscent = 0;
    double m_lineDescent = 0;
    double m_lineNatural = 0;
    double m_lineTop = 0;          // A: font height plus font descent, raised
    double m_lineFontHeight = 0;
    double m_lineFontDescent = 0;
    double m_baseline = 0;

    // The last placed line, which the next one is placed after. Saved before
    // a line is finished, so that a line the frame cannot hold leaves it.
    struct PreviousLine {
        bool firstOfCall = true;
        double baseline = 0;
        double ascent = 0;
        double descent = 0;
        double fontDescent = 0;
        double lineHeight = 0;
        double bottom = 0;
        bool endedInTextFeed = false;
        double pendingSpacing = 0;
    };
    PreviousLine m_prev;

    // Paragraph properties.
    double m_indent = 0;
    double m_paragraphSpacing = 0;
    int32_t m_lineHeightMode = 0;
    int32_t m_alignment = 0;
    double m_lineSpacing = 1.0;
    bool m_firstLine = false;

    // Records that the layout took the text up to a position into account.
    void Reach(int32_t position) const { m_furthestRead = std::max(m_furthestRead, position); }

    // Hyphenation.
    int32_t m_hyphenation = kHyphenationNone;
    std::string m_language = "zh";
    int32_t m_languageEnd = 0;
    bool m_hyphenationReady = false;  // patterns for the paragraph's language
    std::string m_hintLanguage;  // empty: none
    int32_t m_hintEnd = 0;
    bool m_hintTaken = false;  // by the current call
    mutable int32_t m_furthestRead = -1;

    // Collaborators.
    CVeskEnviroment m_vesk;
    CHyphenator m_hyphenator;
    CLanguageGuesser m_guesser;
    CRubyLayouter m_rubyLayouter;  // ruby and horizontal-in-vertical groups
    CCombinedLinesLayouter m_combinedLayouter;
    std::unique_ptr<CMPFontEngineDecorator> m_decorator;
    std::unique_ptr<CComplexBlockLayoutEnumerator> m_enumerator;
    std::map<int64_t, double> m_widthCache;

    // Switches.
    bool m_measureOnly = false;
    bool m_overflow = false;
    bool m_forceFit = true;
    bool m_alwaysPlaceFirstLine = false;
    bool m_skipLeadingSpace = true;
    double m_overflowAllowance = -1;
    bool m_vertical = false;
    int32_t m_punctuationStyle = 0;
    int32_t m_options = 0;

    // Width collection.
    bool m_collectWidths = false;
    double m_widestLineEnd = 0;
    double m_widestRun = 0;
};
