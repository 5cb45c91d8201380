// The simple block processor: it lays one wide text out in a rectangle with
// two fonts, a wide one for East Asian characters and a narrow one for the
// rest (plain-text pages, form text fields). It splits the text into
// paragraphs at line feeds, keeps, collapses or drops blank lines, adds
// paragraph and line spacing, guesses each stretch's language and hands
// every paragraph to its paragraph processor, which appends lines and
// characters to the processor's enumerator. A caller reads the enumerator
// and clears it before the next page: the processor never clears it, and
// "frame full" counts what the enumerator already holds.
//
// In vertical writing the rectangle is laid out turned: lines run down the
// page and follow each other from the right edge.
#pragma once

#include "reflow/BlockLayout.h"
#include "reflow/LanguageGuesser.h"
#include "reflow/MPFontEngineDecorator.h"
#include "reflow/SimpleBlockLayoutEnumerator.h"
#include "reflow/SimpleBlockParaProcessor.h"

#include <memory>
#include <string>

class CSimpleBlockProcessor final : public ISimpleBlockProcessor,
                                    private CSimpleBlockParaProcessor::LanguageSource {
public:
    // Script values of SetFont and SetFontFile.
    enum : int32_t {
        kScriptNarrow = 0,
        kScriptWide = 1,
    };
    // Blank-line modes.
    enum : int32_t {
        kBlankLinesKeep = 0,
        kBlankLinesCollapse = 1,
        kBlankLinesDrop = 2,
    };

    CSimpleBlockProcessor(double width, double height);
    ~CSimpleBlockProcessor() override;

    CSimpleBlockProcessor(const CSimpleBlockProcessor&) = delete;
    CSimpleBlockProcessor& operator=(const CSimpleBlockProcessor&) = delete;

    // A caller's engine (started and kept alive by the caller), or null for
    // the library's own FreeType engine in the unit and resolution given,
    // which the processor starts and owns. 1, or 0 when the own engine
    // cannot start.
    int32_t BindFonts(IMPFontEngine* engine, int32_t unit, int32_t resolution);
    // Releases an own engine and frees the decorator and the font names;
    // layouts refuse afterwards until fonts are bound again.
    void ReleaseFonts();
    CMPFontEngineDecorator* GetFontEngine() const { return m_decorator.get(); }

    void SetRect(const __MP_BOX& box) override;
    ISimpleBlockLayoutEnumerator* GetLayoutEnumerator() override { return m_enumerator.get(); }
    void SetBlankLineMode(int32_t mode) override { m_blankLineMode = mode; }
    void SetHyphenation(int32_t language) override { m_paragraph.SetHyphenationMode(language); }
    void SetPunctuationStyle(int32_t style) override { m_paragraph.SetPunctuationStyle(style); }
    void SetWritingMode(int32_t mode) override;
    void SetLayoutFlags(int32_t flags) override { m_paragraph.SetLayoutFlags(flags); }
    void SetHideBlanks(bool) override {}

    int32_t SetFont(int32_t script, const wchar_t* name, double size) override;
    int32_t SetFontFile(int32_t script, const wchar_t* path, double size) override;
    void SetFontSize(double size) override;
    void SetTabWidth(double ems) override { m_paragraph.SetTabEms(ems); }
    void SetFirstLineIndent(double ems) override { m_paragraph.SetIndentEms(ems); }
    void SetAlignment(int32_t alignment) override { m_paragraph.SetAlignment(alignment); }
    void SetLineGap(double gap) override;
    void SetParagraphSpacing(double spacing) override { m_paragraphSpacing = spacing; }
    void SetAdjustThreshold(double threshold) override {
        m_paragraph.SetLoosenessThreshold(threshold);
    }
    void SetScriptDetection(bool on) override { m_scriptDetection = on; }
    int32_t LayoutText(const wchar_t* text, int32_t flags) override;
    int32_t LayoutTextContinued(const wchar_t* text, const uint8_t* startsParagraph,
                                int32_t flags) override;

private:
    int32_t Layout(const wchar_t* text, uint8_t startsParagraph, int32_t flags);
    void DeriveLayoutBox();
    int32_t LayoutParagraph(size_t first, size_t end, uint8_t callerStarts, int32_t flags);
    // Records the characters first to last (inclusive) as consumed without a
    // line of their own.
    void ConsumeBlankLine(size_t first, size_t last, int32_t flags);
    // The language of the stretch the current paragraph lies in, guessed
    // when the paragraph first asks for it.
    const char* Language() override;
    // Records a successful selection for a script (0 or 1).
    void RecordFont(int32_t script, int32_t kind, const wchar_t* name);

    double m_width;
    double m_height;
    __MP_BOX m_layoutBox;
    double m_currentY = 0;
    int32_t m_writingMode = kWritingHorizontal;
    SimpleFontRecord m_fonts[2];  // kScriptNarrow, kScriptWide
    bool m_fontSelected[2] = {false, false};
    double m_fontSize = 0;
    double m_lineGap = -1;
    double m_paragraphSpacing = -1;
    int32_t m_blankLineMode = kBlankLinesKeep;
    int32_t m_blankLines = 0;
    bool m_scriptDetection = true;

    std::wstring m_text;
    bool m_startsParagraph = false;
    std::string m_language = "zh";
    // The stretch is m_text[m_stretchStart, m_guessedUpTo); m_language is
    // its guess once m_stretchGuessed.
    size_t m_stretchStart = 0;
    size_t m_guessedUpTo = 0;
    bool m_stretchGuessed = false;

    CLanguageGuesser m_guesser;
    CSimpleBlockParaProcessor m_paragraph;
    std::unique_ptr<CSimpleBlockLayoutEnumerator> m_enumerator;
    std::unique_ptr<CMPFontEngineDecorator> m_decorator;
};
