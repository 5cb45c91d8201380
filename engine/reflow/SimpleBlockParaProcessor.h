// The paragraph layout of the simple block processor: it breaks one
// paragraph into lines that fit a frame's width, places every character of a
// line (advances, kerning, a quarter em between Han and Latin, compression of
// East Asian punctuation, tabs, the first-line indent, vertical text),
// decides what happens to the character that overflows a line (squeezed in,
// hung past the end, or moved to the next line), hyphenates loose lines,
// aligns or justifies them, puts each line below the previous one and hands
// lines and characters to the simple processor's enumerator.
//
// Positions are in line coordinates: along the line from the frame's left,
// and across it with the cross axis growing toward later lines. The
// processor belongs to one simple block processor and is driven by one
// thread at a time.
#pragma once

#include "reflow/BlockLayout.h"
#include "reflow/Hyphenator.h"
#include "reflow/VeskEnviroment.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CMPFontEngineDecorator;
class CSimpleBlockLayoutEnumerator;

// A font of the simple processor: how it is selected and at what size.
struct SimpleFontRecord {
    int32_t kind = kFontByName;  // kFontByName (SelectFont) or kFontByFile (SelectFontFile)
    std::wstring name;           // family name or file path
    double size = 0;
    int32_t style = 1;           // passed to SelectFont
    int32_t weight = 1;
};

// One character of the line being built: what fitting the line reads.
struct ParaGlyph {
    wchar_t character = 0;
    uint8_t visible = 1;        // 0 for white space
    uint8_t insertedHyphen = 0; // a hyphen added by hyphenation
    uint8_t expansionMark = 1;  // may take extra space before it when justified
    double position = 0;        // along the line
    double advance = 0;
    double minAdvance = 0;      // > 0 compressible to it, -1 compressed, 0 not compressible
    double fullAdvance = 0;     // the advance before any compression
};

// What placing a glyph on the page reads besides, kept only for lines that
// are recorded (not when the layout only counts).
struct ParaGlyphLook {
    double crossPosition = 0;   // across the line: the baseline once placed
    int32_t rotated = 0;        // laid on its side in vertical text
    GlyphMetrics metrics;
    double lineHeight = 0;
    double ascent = 0;
    double descent = 0;
    uint32_t substituteGlyph = 0;  // vertical form, 0 when none was substituted
    int32_t wide = 0;
};

class CSimpleBlockParaProcessor {
public:
    // Codes of LayoutParagraph.
    enum : int32_t {
        kParagraphDone = 1,
        kFrameFull = 2,     // the line that did not fit was not emitted
        kFontFailed = 3,    // a font could not be selected, or a bad break
    };

    CSimpleBlockParaProcessor(double left, double top, double right, double bottom);
    virtual ~CSimpleBlockParaProcessor();

    CSimpleBlockParaProcessor(const CSimpleBlockParaProcessor&) = delete;
    CSimpleBlockParaProcessor& operator=(const CSimpleBlockParaProcessor&) = delete;

    // kHyphenation... code. Any code but automatic makes its patterns
    // current at once; automatic follows each paragraph's language.
    void SetHyphenationMode(int32_t code);
    // The font engine (the simple processor's decorator, never freed here)
    // and the wide (East Asian) and narrow fonts; reads the selected font's
    // values.
    void SetFonts(CMPFontEngineDecorator* engine, const SimpleFontRecord& wideFont,
                  const SimpleFontRecord& narrowFont);
    // A positive size becomes the size of both fonts.
    void SetFontSize(double size);
    void SetFrame(double left, double top, double right, double bottom);
    // kVeskFlag... bits 0 to 3.
    void SetLayoutFlags(int32_t flags);
    void SetEnumerator(CSimpleBlockLayoutEnumerator* enumerator) { m_enumerator = enumerator; }
    void SetOrientation(int32_t orientation) { m_orientation = orientation; }
    void SetPunctuationStyle(int32_t style) { m_punctuationStyle = style; }
    // Ems of a tab; negative: a tab is measured like any character.
    void SetTabEms(double ems) { m_tabEms = ems; }
    void SetIndentEms(double ems) { m_indentEms = ems; }
    // 0 start, 1 end, 2 centre, 3 justify.
    void SetAlignment(int32_t alignment) { m_alignment = alignment; }
    // Factor of the distance between baselines when positive.
    void SetLineSpacing(double spacing) { m_lineSpacing = spacing; }
    // Free space over expandable advance from which a line is hyphenated.
    void SetLoosenessThreshold(double threshold) { m_loosenessThreshold = threshold; }
    // A layout that counts fills a line of one horizontal font without
    // kerning, compression, squeezing or Han-Latin space by summing the
    // advances it read before (FillLineByAdvances); on by default. Off, it
    // fills every line as a layout that records does (tests compare both).
    void SetQuickFitting(bool on) { m_quickFitting = on; }
    // Whether a layout that counts would fill its lines so now.
    bool CountsByAdvances() const;

    // Where a paragraph's language code comes from. The layout asks for it
    // at most once a paragraph, and only when it matters: to find the line
    // breaks of a text that holds a character some language breaks
    // otherwise, or to choose hyphenation that follows the language. Null
    // reads as "zh".
    class LanguageSource {
    public:
        virtual const char* Language() = 0;

    protected:
        ~LanguageSource() = default;
    };

    // Lays a paragraph out below the frame's top. indentFlag bit 0: the
    // paragraph starts here (its first line is indented); flags bit 0:
    // counting only (no records, no alignment). kParagraphDone, kFrameFull or
    // kFontFailed.
    int32_t LayoutParagraph(std::wstring_view text, int32_t indentFlag, const char* language,
                            int32_t flags);
    // The same with the language asked of a source when needed.
    int32_t LayoutParagraph(std::wstring_view text, int32_t indentFlag, LanguageSource& language,
                            int32_t flags);

    // Where the paragraph ended: the last line's baseline and descent, and
    // the largest line height of that line.
    double GetBaseline() const { return m_baseline; }
    double GetMinDescent() const { return m_minDescent; }
    double GetMaxLineHeight() const { return m_maxLineHeight; }

private:
    // The paragraph's language, asked of its source on first need.
    const char* Language();
    // Whether the current patterns hyphenate; hyphenation that follows the
    // language takes the paragraph's patterns on first need.
    bool HyphenationAvailable();
    bool IsVertical() const { return m_orientation == kWritingVertical; }
    double LineWidth() const;
    static bool IsBlank(wchar_t ch) {
        return ch == L'\t' || ch == L'\n' || ch == L'\r' || ch == L' ' || ch == 0x3000;
    }

    // Selects the font of the character at index (vertical text: its
    // sideways marks and quotes too); false when the font cannot be
    // selected. *changed tells whether the font changed.
    bool PrepareCharacter(size_t index, bool* changed);
    bool SelectFontFor(wchar_t ch, bool* changed);
    void ReadFontValues();
    // The character's ink along the line in the selected font.
    double InkExtent(wchar_t ch);
    void RaiseLineValues();

    int32_t StartLine(int32_t indentFlag, double* pen);
    int32_t PlaceIndent(double* pen);
    int32_t FillLine(int32_t flags, double pen);
    // FillLine when the line's pen moves by nothing but advances and tabs:
    // the same glyphs, the same break and finish.
    int32_t FillLineByAdvances(int32_t flags, double pen);
    // The selected font's advance of a character, read from the engine once
    // between two ForgetAdvances (a change of fonts or size).
    double MeasureAdvance(wchar_t ch);
    // The advances of a page of 256 codes of the Basic Multilingual Plane;
    // the page stays where it is.
    struct AdvancePage;
    AdvancePage& PageOfAdvances(uint32_t page);
    void ForgetAdvances();
    void PlaceLineOnBaseline();
    size_t FindBreak();
    // The line-break status after the character at index (LINEBREAK_...;
    // 255 past the text), found on first need.
    uint8_t BreakStatus(size_t index) {
        if (index < m_text.size() && m_breakStatus[index] != 255) return m_breakStatus[index];
        return FindBreakStatus(index);
    }
    // BreakStatus of a status not found yet, or past the text.
    uint8_t FindBreakStatus(size_t index);
    // Finds the statuses over the text's first `length` characters.
    void FindBreaks(size_t length);
    // Finds the statuses of text[first, end) walking from first, which is
    // the text's start or a fresh start of the breaking state.
    void FindBreaksFrom(size_t first, size_t end);
    // How far the first search for breaks reaches: about what the rest of
    // the frame holds.
    size_t FirstBreakReach() const;
    bool SqueezeOrHang(size_t breakAt, double position, double pen, double state);
    double ShrinkLine(double amount);
    void AddGlyph(wchar_t ch, double position, double advance, double state, double fullAdvance);
    // The line's next glyph with its character, place and advance, nothing
    // else measured: what AddGlyph adds for a layout that counts plain text.
    ParaGlyph& PushGlyph(wchar_t ch, double position, double advance) {
        ParaGlyph& glyph = m_glyphs.emplace_back();
        glyph.character = ch;
        glyph.visible = IsBlank(ch) ? 0 : 1;
        glyph.expansionMark = glyph.visible;
        glyph.position = position;
        glyph.advance = advance;
        return glyph;
    }
    void EmitLine(int32_t flags);
    void MoveGlyphs(double offset);
    void AlignLastLine(int32_t flags);

    // Line finishing (SimpleBlockParaProcessorFinish.cpp).
    int32_t FinishLine(size_t breakAt, int32_t flags, double position, double pen);
    void HyphenateAndAlign(size_t lineStart, size_t breakAt, int32_t flags, bool justify);
    // The break before the hyphen chosen in the word after breakAt, or
    // breakAt; *hyphenEnd receives where the hyphen goes. False when a font
    // could not be selected (the line stays as it is).
    bool ChooseHyphen(size_t breakAt, size_t* hyphenAt, double* hyphenEnd, double* hyphenAdvance);
    void MarkExpansionPointsPara(size_t count);
    void ClearNonBreakExpansionPara(size_t from, size_t to);
    void JustifyParaLine();
    double UsedLength(size_t count) const;
    double ExpandableAdvance(size_t count) const;
    void Truncate(size_t breakAt);

    double m_left;
    double m_top;
    double m_right;
    double m_bottom;
    SimpleFontRecord m_wideFont;
    SimpleFontRecord m_narrowFont;
    double m_fontSize = 0;
    int32_t m_orientation = kWritingHorizontal;

    double m_maxAscent = 0;
    double m_minDescent = 0;
    double m_maxLineHeight = 0;
    double m_previousDescent = 0;
    double m_previousLineHeight = 0;
    double m_aboveExtent = 0;

    int32_t m_alignment = 3;
    double m_lineSpacing = -1;
    double m_tabEms = -1;
    bool m_fontHasKerning = false;
    bool m_fontHasVerticalMetrics = false;
    double m_fontAscent = 0;
    double m_fontLineHeight = 0;
    double m_fontDescent = 0;
    double m_indentEms = -1;
    int32_t m_hyphenationMode = kHyphenationNone;
    int32_t m_punctuationStyle = 0;
    bool m_hyphenationAvailable = false;
    CHyphenator m_hyphenator;
    double m_loosenessThreshold = 0.9;
    std::string m_language = "zh";
    LanguageSource* m_languageSource = nullptr;
    bool m_languageKnown = false;
    bool m_hyphenationFollowed = false;  // automatic hyphenation took this paragraph's language

    size_t m_current = 0;
    size_t m_lineStart = 0;
    double m_baseline = 0;
    double m_previousBaseline = 0;
    std::vector<ParaGlyph> m_glyphs;
    // The looks of m_glyphs, one each, when the lines are recorded.
    std::vector<ParaGlyphLook> m_looks;
    bool m_recording = true;
    GlyphMetrics m_discardedMetrics;  // what the font engine answers a layout that counts
    std::vector<uint8_t> m_breakStatus;
    std::vector<uint8_t> m_scratchStatus;
    size_t m_breaksKnown = 0;  // the statuses before this index are found
    CVeskEnviroment m_rules;
    std::wstring m_text;
    CSimpleBlockLayoutEnumerator* m_enumerator = nullptr;
    CMPFontEngineDecorator* m_engine = nullptr;
    int32_t m_wideFlag = 0;
    int32_t m_selectedWideFlag = -1;

    bool m_spaceHanLatin = false;
    bool m_allowSqueeze = false;
    bool m_compressPunctuation = false;
    bool m_compressOpeningAtLineStart = false;
    bool m_singleFont = false;
    bool m_quickFitting = true;
    bool m_fitByAdvances = false;

    // The advances MeasureAdvance read, in pages of 256 codes of the Basic
    // Multilingual Plane: an advance holds while its stamp is the current
    // one, so forgetting them all (at every block, which sets the engine's
    // script hint) costs no pass over the pages.
    struct AdvancePage {
        std::array<double, 256> advances{};
        std::array<uint32_t, 256> stamps{};
    };
    std::array<std::unique_ptr<AdvancePage>, 256> m_advancePages;
    uint32_t m_advanceStamp = 1;
};
