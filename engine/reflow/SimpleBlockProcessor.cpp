/*
 * Cuts a text at its line feeds and passes the pieces one after another to m_paragraph, with
 * m_currentY carrying the vertical position from one to the next. Fonts have to be bound first and
 * selected afterwards, since binding forgets earlier selections; a layout without both is refused.
 * Layout resets the state of the previous call, derives the box from the rectangle and writing
 * mode, and stops at the first paragraph that does not report done. LayoutParagraph decides on
 * blank lines and spacing before the paragraph processor runs, and that processor calls back into
 * Language when it needs a language.
 */
#include "reflow/SimpleBlockProcessor.h"

#include "reflow/EastAsianCharacters.h"
#include "reflow/MPFontEngine.h"

namespace {

// A language is guessed over a stretch that runs at least this many
// characters, up to the next line feed.
constexpr size_t kLanguageStretch = 20;

bool IsBlankCharacter(wchar_t ch) {
    return ch == L' ' || ch == 0x3000 || ch == L'\t' || ch == L'\r';
}

}  // namespace

CSimpleBlockProcessor::CSimpleBlockProcessor(double width, double height)
    : m_width(width),
      m_height(height),
      m_layoutBox{0, 0, width, height},
      m_paragraph(0, 0, width, height) {}

CSimpleBlockProcessor::~CSimpleBlockProcessor() { ReleaseFonts(); }

int32_t CSimpleBlockProcessor::BindFonts(IMPFontEngine* engine, int32_t unit, int32_t resolution) {
    // Runs first because the old decorator may own its engine, and because recorded selections
    // belong to that engine.
    ReleaseFonts();
    if (engine) {
        m_decorator = std::make_unique<CMPFontEngineDecorator>();
        m_decorator->AttachEngine(engine);
    } else {
        m_decorator = std::make_unique<CMPFontEngineDecorator>(new CMPFontEngine(unit, resolution));
        if (!m_decorator->Init()) {
            m_decorator.reset();
            return 0;
        }
    }
    // A new decorator has not seen an earlier SetWritingMode call, so the direction is applied
    // again.
    m_decorator->SetVertical(m_writingMode != kWritingHorizontal);
    return 1;
}

void CSimpleBlockProcessor::ReleaseFonts() {
    // Only an own engine is released here; one supplied by the caller is left running.
    if (m_decorator && m_decorator->OwnsEngine()) m_decorator->Release();
    m_decorator.reset();
    for (int32_t script = 0; script < 2; ++script) {
        m_fonts[script].name.clear();
        m_fontSelected[script] = false;
    }
}

// Only the size is kept, so results are relative to the rectangle's corner. The layout box follows
// at the next layout call.
void CSimpleBlockProcessor::SetRect(const __MP_BOX& box) {
    m_width = box.X1 - box.X0;
    m_height = box.Y1 - box.Y0;
}

void CSimpleBlockProcessor::SetWritingMode(int32_t mode) {
    m_writingMode = mode;
    m_paragraph.SetOrientation(mode);
    if (m_decorator) m_decorator->SetVertical(mode != kWritingHorizontal);
}

void CSimpleBlockProcessor::SetLineGap(double gap) {
    m_lineGap = gap;
    m_paragraph.SetLineSpacing(gap);
}

// The first selection serves both scripts. If the wide font is set first, the narrow one gets a
// copy; setting the narrow font later replaces that copy alone, and setting the wide one again no
// longer touches the narrow.
void CSimpleBlockProcessor::RecordFont(int32_t script, int32_t kind, const wchar_t* name) {
    SimpleFontRecord record;
    record.kind = kind;
    record.name = name;
    record.size = m_fontSize;
    m_fonts[script] = record;
    m_fontSelected[script] = true;
    const int32_t other = script == kScriptWide ? kScriptNarrow : kScriptWide;
    if (!m_fontSelected[other]) {
        m_fonts[other] = record;
        m_fontSelected[other] = true;
    }
}

int32_t CSimpleBlockProcessor::SetFont(int32_t script, const wchar_t* name, double size) {
    // The size takes effect even when the selection then fails or there is no name. A negative
    // size keeps the current one.
    SetFontSize(size);
    if (!m_decorator || !name) return 0;
    const int32_t selected = m_decorator->SelectFont(name, 1, 1, m_fontSize);
    if (selected && (script == kScriptNarrow || script == kScriptWide))
        RecordFont(script, kFontByName, name);
    return selected;
}

int32_t CSimpleBlockProcessor::SetFontFile(int32_t script, const wchar_t* path, double size) {
    if (size >= 0) {
        m_fontSize = size;
        m_paragraph.SetFontSize(size);
    }
    if (!m_decorator || !path) return 0;
    const int32_t selected = m_decorator->SelectFontFile(path, m_fontSize);
    if (script != kScriptNarrow && script != kScriptWide) return 0;
    if (selected) RecordFont(script, kFontByFile, path);
    return selected;
}

// Both records change together, so wide and narrow characters keep a common size.
void CSimpleBlockProcessor::SetFontSize(double size) {
    if (size < 0) return;
    m_fontSize = size;
    m_fonts[kScriptNarrow].size = size;
    m_fonts[kScriptWide].size = size;
    m_paragraph.SetFontSize(size);
    if (m_decorator) m_decorator->SetSize(size);
}

void CSimpleBlockProcessor::DeriveLayoutBox() {
    MPLayoutTransform transform;
    if (m_writingMode == kWritingHorizontal) {
        m_layoutBox = {0, 0, m_width, m_height};
    } else if (m_writingMode == kWritingVertical) {
        // Width and height swap because lines run down the page. In a rectangle 600 wide, the
        // layout point (10, 20) lands at (580, 10), so later lines move left from the right edge.
        m_layoutBox = {0, 0, m_height, m_width};
        transform = {0, 1, -1, 0, m_width, 0};
    }
    if (m_enumerator) m_enumerator->SetTransform(transform);
}

int32_t CSimpleBlockProcessor::LayoutText(const wchar_t* text, int32_t flags) {
    return Layout(text, 1, flags);
}

int32_t CSimpleBlockProcessor::LayoutTextContinued(const wchar_t* text,
                                                   const uint8_t* startsParagraph, int32_t flags) {
    return Layout(text, startsParagraph && *startsParagraph ? 1 : 0, flags);
}

int32_t CSimpleBlockProcessor::Layout(const wchar_t* text, uint8_t startsParagraph, int32_t flags) {
    m_currentY = m_layoutBox.Y0;
    m_startsParagraph = false;
    m_blankLines = 0;
    m_language = "zh";
    m_guessedUpTo = 0;
    m_stretchGuessed = false;
    // Created before the checks that refuse a layout, so GetLayoutEnumerator has an object to
    // return even after a refusal.
    if (!m_enumerator) m_enumerator = std::make_unique<CSimpleBlockLayoutEnumerator>();
    DeriveLayoutBox();
    m_currentY = m_layoutBox.Y0;

    if (!m_decorator || !m_fontSelected[kScriptWide] || !m_fontSelected[kScriptNarrow] || !text)
        return kVeskLayoutRefused;
    // Written as a negated comparison so that a NaN size is refused as well.
    if (!(m_layoutBox.X1 - m_layoutBox.X0 > 0) || !(m_layoutBox.Y1 - m_layoutBox.Y0 > 0))
        return kVeskLayoutRefused;
    // An own copy is needed, as the paragraphs and the language guess take views into it.
    m_text = text;
    if (m_text.empty()) return kVeskLayoutRefused;

    if (m_scriptDetection) m_decorator->SetScriptHint(ScriptHintOf(m_text.c_str(), m_text.size()));
    m_paragraph.SetEnumerator(m_enumerator.get());
    m_paragraph.SetFonts(m_decorator.get(), m_fonts[kScriptWide], m_fonts[kScriptNarrow]);

    size_t next = 0;
    while (next < m_text.size()) {
        const size_t lineFeed = m_text.find(L'\n', next);
        // The line feed belongs to the paragraph it ends: "ab\ncd" gives [0, 3) and [3, 5). A line
        // feed at the very end opens no further paragraph.
        const size_t end = lineFeed == std::wstring::npos ? m_text.size() : lineFeed + 1;
        const int32_t result = LayoutParagraph(next, end, startsParagraph, flags);
        if (result != kVeskLayoutDone) return result;
        next = end;
    }
    return kVeskLayoutDone;
}

// The paragraph is m_text[first, end), its line feed included when it has
// one.
int32_t CSimpleBlockProcessor::LayoutParagraph(size_t first, size_t end, uint8_t callerStarts,
                                               int32_t flags) {
    // The first paragraph skips blank-line handling and spacing, so it is laid out even when blank
    // and starts at the top of the box.
    if (first == 0) {
        m_startsParagraph = callerStarts != 0;
        m_currentY = m_layoutBox.Y0;
    } else {
        m_startsParagraph = true;
        const bool hasLineFeed = m_text[end - 1] == L'\n';
        const size_t contentEnd = hasLineFeed ? end - 1 : end;
        bool blank = true;
        for (size_t i = first; i < contentEnd && blank; ++i) blank = IsBlankCharacter(m_text[i]);
        if (blank) {
            const bool collapsing =
                m_blankLineMode == kBlankLinesCollapse || m_blankLineMode == kBlankLinesDrop;
            // Blanks at the very end stay for the next call, which may bring
            // the rest of their line.
            if (collapsing && !hasLineFeed) return kVeskLayoutFull;
            // When collapsing, the first blank line of a group is laid out and the others are only
            // consumed: of three in a row, one shows. Dropping consumes all three. Text that is
            // not blank resets the count.
            if (m_blankLineMode == kBlankLinesDrop ||
                (m_blankLineMode == kBlankLinesCollapse && m_blankLines++ > 0)) {
                ConsumeBlankLine(first, end - 1, flags);
                return kVeskLayoutDone;
            }
        } else {
            m_blankLines = 0;
        }

        // Spacings are multiples of the line height. With paragraph spacing 0.5, line gap 1.2 and
        // height 20, the larger of 0.5 and 0.2 applies and adds 10; without paragraph spacing the
        // gap alone adds 4.
        const double lineHeight = m_paragraph.GetMaxLineHeight();
        const bool modeSpaces = m_blankLineMode == kBlankLinesKeep ||
                                m_blankLineMode == kBlankLinesCollapse ||
                                m_blankLineMode == kBlankLinesDrop;
        if (modeSpaces) {
            if (m_text[first - 1] == L'\n' && m_paragraphSpacing > 0)
                m_currentY += std::max(m_paragraphSpacing, m_lineGap - 1) * lineHeight;
            else if (m_lineGap > 0)
                m_currentY += (m_lineGap - 1) * lineHeight;
        }
    }

    // A paragraph past the stretch guessed last starts a new one; its guess
    // waits until a paragraph of it needs the language.
    if (first >= m_guessedUpTo) {
        // For a paragraph at 100 the search starts at 120. If the next line feed is at 150,
        // paragraphs starting before 150 share one guess.
        size_t stretchEnd = m_text.find(L'\n', first + kLanguageStretch);
        stretchEnd = stretchEnd == std::wstring::npos ? m_text.size() : stretchEnd;
        m_stretchStart = first;
        m_guessedUpTo = stretchEnd;
        m_stretchGuessed = false;
    }

    m_paragraph.SetFrame(m_layoutBox.X0, m_currentY, m_layoutBox.X1, m_layoutBox.Y1);
    const int32_t result = m_paragraph.LayoutParagraph(std::wstring_view(m_text).substr(first, end - first),
                                                       m_startsParagraph ? 1 : 0, *this, flags);
    // The next paragraph starts under the descent of this one. Descent counts as negative below
    // the baseline: 100 and -5 give 105.
    m_currentY = m_paragraph.GetBaseline() - m_paragraph.GetMinDescent();
    return result;
}

// Guesses once per stretch and keeps the answer. The pointer refers to m_language and is good only
// until that string changes.
const char* CSimpleBlockProcessor::Language() {
    if (!m_stretchGuessed) {
        m_language = m_guesser.Guess(std::wstring_view(m_text).substr(m_stretchStart, m_guessedUpTo - m_stretchStart));
        m_stretchGuessed = true;
    }
    return m_language.c_str();
}

// Both branches add one item per character and raise the character count, so the consumed text
// still matches the source. Outside measuring, the characters join the last line as invisible
// items on its baseline.
void CSimpleBlockProcessor::ConsumeBlankLine(size_t first, size_t last, int32_t flags) {
    const int32_t count = static_cast<int32_t>(last - first + 1);
    if (flags & 1) {
        for (int32_t i = 0; i < count; ++i) m_enumerator->AddItem(__MP_CHARINFO{});
    } else {
        m_enumerator->AddCharsToLastLine(count);
        for (size_t i = first; i <= last; ++i) {
            __MP_CHARINFO info = {};
            info.nChar = m_text[i];
            info.bVisible = false;
            info.dY = m_paragraph.GetBaseline();
            m_enumerator->AddItem(info);
        }
    }
    m_enumerator->AddCharCount(count);
}
