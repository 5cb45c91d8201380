/*
 * Joins a paragraph's elements into one string, in which an object, group or line break takes one
 * character, cuts it at line feeds into segments and lays each out line by line. LayoutParagraphEx
 * loads the string; LayoutSegment then runs StartLine, FillLine, FinishLine and EmitLine until the
 * segment ends or the frame is full. A position in m_text is the shared key: it finds the element,
 * the break value and, counted from the line start, the glyph. MakeCurrent keeps the selected font
 * and the font values in step with a position and has to run before anything there is measured.
 * m_prev carries the last line kept to the next one.
 */
#include "reflow/ComplexBlockProcessor.h"

#include "reflow/EastAsianCharacters.h"
#include "reflow/LineBreaking.h"
#include "reflow/MPFontEngine.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr wchar_t kLineFeed = 0x000A;
constexpr wchar_t kCarriageReturn = 0x000D;
constexpr wchar_t kTab = 0x0009;
constexpr wchar_t kIdeographicSpace = 0x3000;
// This is also the code of an ordinary at sign in a text, so code that meets it has to check the
// element type before it takes the position for an object or group.
constexpr wchar_t kPlaceholder = 0x0040;
// A span whose language is guessed reaches at least this far.
constexpr int32_t kLanguageSpan = 20;
// Hyphenation: the overflowing character lies this many characters past the
// break at least; the free length over the advances of the justification
// points reaches the threshold (word lengths: Hyphenator.h).
constexpr int32_t kHyphenationMinimumOverflow = 3;
constexpr double kHyphenationThreshold = 0.9;
// The paragraph string and the break values keep their room for the next
// paragraph when it is at most this many characters (most paragraphs are far
// shorter) or needs at least half of it (the rest of a long paragraph laid
// out page by page).
constexpr size_t kKeptParagraphCharacters = 16384;

// Gives a buffer's room back when it is far larger than the next use needs,
// so that a long paragraph's buffers are not kept for the short ones after it.
template <class Buffer>
void GiveBackParagraphRoom(Buffer& buffer, size_t needed) {
    // A buffer with room for 100000 characters is dropped when 10000 are needed, since the limit
    // is then 20000, and kept when 60000 are needed. The buffer's contents are lost when it is
    // dropped, so callers refill it afterwards.
    if (buffer.capacity() > std::max(kKeptParagraphCharacters, 2 * needed)) Buffer().swap(buffer);
}

// The ideographs next to which a quarter em separates Latin letters.
bool IsSpacingIdeograph(wchar_t ch) {
    // Where wchar_t has 16 bits, the ranges from 0x20000 up can match nothing.
    uint32_t c = static_cast<uint32_t>(ch);
    return (c >= 0x3400 && c <= 0x4DB5) || (c >= 0x4E00 && c <= 0x9FBB) ||
           (c >= 0xF900 && c <= 0xFA2D) || (c >= 0xFA30 && c <= 0xFA6A) ||
           (c >= 0xFA70 && c <= 0xFAD9) || (c >= 0x20000 && c <= 0x2A6D6) ||
           (c >= 0x2F800 && c <= 0x2FA1D);
}

// Beyond ASCII just the German umlauts and the sharp s count, so a letter such as 0x00E9 gets no
// quarter em next to an ideograph.
bool IsLatinLetterOrDigit(wchar_t ch) {
    return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z') || (ch >= L'0' && ch <= L'9') ||
           ch == 0x00C4 || ch == 0x00E4 || ch == 0x00D6 || ch == 0x00F6 || ch == 0x00DC ||
           ch == 0x00FC || ch == 0x00DF;
}

// These marks have their blank half in front of the ink, the closing ones behind it. FillLine uses
// the difference to decide which of two neighbouring marks gives up its room.
bool IsOpeningMark(wchar_t ch) {
    return ch == 0x201C || ch == 0x2018 || ch == 0xFF08 || ch == 0x300A || ch == 0x3010;
}

// Marks that stay compressible only in horizontal text.
bool IsVerticalExclamation(wchar_t ch) { return ch == 0xFF01 || ch == 0xFF1F; }

// Vertical marks laid sideways when the font gives no vertical form.
bool IsTurnedWithoutVerticalForm(wchar_t ch) {
    switch (ch) {
    case 0x2014: case 0x2026: case 0xFF08: case 0xFF09:
    case 0x300A: case 0x300B: case 0x3010: case 0x3011:
        return true;
    default:
        return false;
    }
}

// The corner bracket that stands for a quotation mark in vertical text, 0
// for any other character: double quotation marks become single corner
// brackets and single marks white ones, as Chinese vertical text sets them.
wchar_t ComplexCornerBracketFor(wchar_t ch) {
    switch (ch) {
    case 0x201C: return 0x300C;
    case 0x201D: return 0x300D;
    case 0x2018: return 0x300E;
    case 0x2019: return 0x300F;
    default: return 0;
    }
}

// The text class of slot 7: 1 ASCII only, 2 non-ASCII only or empty, 3 mixed.
int32_t TextClass(const wchar_t* text, int32_t length) {
    bool ascii = false;
    bool other = false;
    for (int32_t i = 0; i < length; ++i) {
        if (static_cast<uint32_t>(text[i]) < 0x80) ascii = true;
        else other = true;
    }
    // MakeCurrent passes length 0 for anything but text, which ends up in class 2.
    if (ascii && other) return 3;
    return ascii ? 1 : 2;
}

// In vertical text an object lies turned: width and height change places,
// and the margins turn with it (left from top, top from right, right from
// bottom, bottom from left).
template <class Record>
void TurnBox(Record& record) {
    // The braced value is complete before it is assigned, so b can stand on both sides. A box 0,
    // 0, 100, 40 becomes 0, 0, 40, 100.
    __MP_BOX& b = record.box;
    b = {b.Y0, b.X0, b.Y1, b.X1};
    MPMargins m = record.margins;
    record.margins = {m.top, m.bottom, m.right, m.left};
}

// The characters a group's runs stand for: a text run its length, any
// other run one.
int32_t GroupRunCharacters(const MPLayoutRun* runs, int32_t count) {
    // Gives the runTotal of a group, which ContinuesGroup compares with the characters placed so
    // far; it has to count an object as one, just as the layouters place it.
    int32_t total = 0;
    for (int32_t i = 0; runs && i < count; ++i) {
        total += runs[i].kind == kElementText ? CGroupGlyphPlacer::RunLength(runs[i]) : 1;
    }
    return total;
}

}  // namespace

CComplexBlockProcessor::CComplexBlockProcessor(const __MP_BOX& rect) { SetRect(rect); }

CComplexBlockProcessor::~CComplexBlockProcessor() = default;

void CComplexBlockProcessor::InitLineBreakTables() { VeskInitLineBreaking(); }

// Keeps the size alone: the corners may come in either order, and the position of the box is
// dropped.
void CComplexBlockProcessor::SetRect(const __MP_BOX& box) {
    m_frameWidth = std::fabs(box.X1 - box.X0);
    m_frameHeight = std::fabs(box.Y1 - box.Y0);
    m_frameForDirection = false;
}

// Swaps by the writing mode in force now, so the mode has to be set first. In vertical text a box
// of 300 by 500 is stored as 500 by 300, and since vertical lines take the frame height as their
// length, they become 300 long.
void CComplexBlockProcessor::SetRectForDirection(const __MP_BOX& box) {
    SetRect(box);
    if (m_vertical) std::swap(m_frameWidth, m_frameHeight);
}

void CComplexBlockProcessor::SetHyphenation(int32_t mode) {
    m_hyphenation = (mode >= kHyphenationNone && mode <= kHyphenationGermanTraditional)
                        ? mode
                        : kHyphenationNone;
}

// Any value but vertical means horizontal. The engine and both layouters are switched together,
// because LayoutGroup uses this call to change to horizontal text for one group and back again.
void CComplexBlockProcessor::SetWritingMode(int32_t mode) {
    m_vertical = mode == kWritingVertical;
    if (m_decorator) m_decorator->SetVertical(m_vertical);
    const int32_t orientation = m_vertical ? kWritingVertical : kWritingHorizontal;
    m_rubyLayouter.SetOrientation(orientation);
    m_combinedLayouter.SetOrientation(orientation);
}

// The style is kept here as well as handed on: with style 2, MakeCurrent also turns a full-width
// colon that has no vertical form.
void CComplexBlockProcessor::SetPunctuationStyle(int32_t style) {
    m_punctuationStyle = style;
    m_rubyLayouter.SetPunctuationStyle(style);
    m_combinedLayouter.SetPunctuationStyle(style);
}

void CComplexBlockProcessor::SetLayoutFlags(int32_t flags) {
    m_options = flags;
    // The layouters take the Han-Latin space and the compression bits.
    m_rubyLayouter.SetLayoutFlags(flags);
    m_combinedLayouter.SetLayoutFlags(flags);
}

// A failed start leaves the processor without an engine, and LayoutParagraphEx then answers
// kVeskLayoutNoMeasure. The layouters get the new engine after it has started; until then they
// hold none.
int32_t CComplexBlockProcessor::CreateFontEngine(int32_t unit, int32_t resolution) {
    ReleaseFontEngine();
    m_decorator = std::make_unique<CMPFontEngineDecorator>(new CMPFontEngine(unit, resolution));
    m_decorator->SetVertical(m_vertical);
    if (!m_decorator->Init()) {
        m_decorator.reset();
        return 0;
    }
    m_rubyLayouter.SetFontEngine(m_decorator.get());
    m_combinedLayouter.SetFontEngine(m_decorator.get());
    return 1;
}

// A null engine changes nothing and keeps the present one. Unlike CreateFontEngine, this reads the
// font values at once instead of leaving that to the first MakeCurrent.
int32_t CComplexBlockProcessor::AttachFontEngine(IMPFontEngine* engine) {
    if (!engine) return 0;
    ReleaseFontEngine();
    m_decorator = std::make_unique<CMPFontEngineDecorator>();
    m_decorator->AttachEngine(engine);
    m_decorator->SetVertical(m_vertical);
    m_decorator->Init();
    m_kerning = m_decorator->HasKerning();
    m_verticalMetrics = m_decorator->HasVerticalMetrics();
    m_fontAscent = m_decorator->GetAscent();
    m_fontDescent = m_decorator->GetDescent();
    m_fontHeight = m_decorator->GetLineHeight();
    m_rubyLayouter.SetFontEngine(m_decorator.get());
    m_combinedLayouter.SetFontEngine(m_decorator.get());
    return 1;
}

// The layouters hold plain pointers to the decorator, so these are cleared before it is destroyed.
// The width cache is keyed by font handles of the old engine and has to go with it, and the
// selected element is forgotten so that the next MakeCurrent selects its font again.
void CComplexBlockProcessor::ReleaseFontEngine() {
    m_rubyLayouter.SetFontEngine(nullptr);
    m_combinedLayouter.SetFontEngine(nullptr);
    if (m_decorator) m_decorator->Release();
    m_decorator.reset();
    m_widthCache.clear();
    m_selectedElement = -1;
}

// The element still points to the record's texts, fonts and runs; LoadParagraph makes the copies
// that the layout works on.
MPBlockElement CComplexBlockProcessor::ElementFromRecord(const ContentItem& record) {
    MPBlockElement element;
    switch (record.type) {
    case kContentText: element.type = kElementText; break;
    case kContentParagraphEnd: element.type = kElementLineBreak; break;
    case kContentInline:
    case kContentBlock:
    case kContentObject: element.type = kElementImage; break;
    default: element.type = record.type; break;
    }
    element.alignment = record.alignment;
    element.lineHeightMode = record.lineHeightMode;
    // One field carries two meanings: an exact height in the modes exact and set, line spacing in
    // the others. m_lineHeightMode decides later how it is read.
    element.lineSpacing = record.lineHeightMode == kLineHeightExact || record.lineHeightMode == kLineHeightSet
                              ? record.exactLineHeight
                              : record.lineSpacing;
    element.paragraphSpacing = record.paragraphSpacing;
    element.firstLineIndent = record.firstLineIndent;
    element.text = record.text;
    element.length = record.length;
    element.fontKind = record.fontKind;
    element.font = record.font;
    element.fontSize = record.fontSize;
    element.weight = record.weight;
    element.style = record.style;
    element.subscript = record.subscript;
    element.superscript = record.superscript;
    element.scriptSize = record.scriptSize;
    // Script text no smaller than the normal text is laid out as normal text, for example a script
    // size of 12 in a font of size 12.
    if (element.fontSize <= element.scriptSize) {
        element.subscript = 0;
        element.superscript = 0;
    }
    element.tabWidth = record.tabWidth;
    element.letterSpacing = record.letterSpacing;
    element.wordSpacing = record.wordSpacing;
    element.box = record.box;
    element.margins = record.margins;
    element.centred = record.centred;
    element.baselinePerMille = record.baselinePerMille;
    element.keepOrientation = record.keepOrientation;
    if (const ContentGroup* group = record.group) {
        element.rubyBaseRuns = group->baseRuns;
        element.rubyBaseCount = group->baseCount;
        element.rubyTextRuns = group->annotationRuns;
        element.rubyTextCount = group->annotationCount;
        element.rubyAlignment = group->rubyAlignment;
        element.rubyPosition = group->rubyPosition;
        element.groupRuns = group->runs;
        element.groupRunCount = group->runCount;
        element.groupFlag = group->groupFlag;
        element.lineCount = group->lineCount;
        // The characters of a combine-lines group placed by an earlier call; its layout goes on
        // from there.
        element.runStart = group->consumed;
    }
    return element;
}

// Null records or a count of zero give an empty list, which LayoutParagraphEx refuses.
int32_t CComplexBlockProcessor::LayoutRecords(const ContentItem* records, int32_t count,
                                              const uint8_t* firstLineStarts, uint8_t measureOnly,
                                              uint8_t overflow) {
    std::vector<MPBlockElement> elements;
    if (records && count > 0) {
        elements.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) elements.push_back(ElementFromRecord(records[i]));
    }
    return LayoutParagraphEx(elements.data(), static_cast<int32_t>(elements.size()),
                             firstLineStarts, measureOnly, overflow);
}

// A null or empty code means no hint. The span end becomes the end of the guessed language, so
// later segments that start before it keep the hinted language too.
void CComplexBlockProcessor::SetLanguageHint(const char* code, int32_t spanEnd) {
    m_hintLanguage = code != nullptr ? code : "";
    m_hintEnd = spanEnd;
}

int32_t CComplexBlockProcessor::LayoutParagraph(const MPBlockElement* elements, int32_t count,
                                                uint8_t measureOnly, uint8_t overflow) {
    const uint8_t starts = 1;
    return LayoutParagraphEx(elements, count, &starts, measureOnly, overflow);
}

// The selected element is an index into the paragraph being dropped. If it stayed, an element with
// the same index in the next paragraph would pass for selected and be measured in the old font.
void CComplexBlockProcessor::FreeParagraph() {
    m_elements.clear();
    m_ownedTexts.clear();
    m_ownedRuns.clear();
    m_ranges.clear();
    m_text.clear();
    m_cachedElement = -1;
    m_selectedElement = -1;
}

int32_t CComplexBlockProcessor::LayoutParagraphEx(const MPBlockElement* elements, int32_t count,
                                                  const uint8_t* firstLineStarts,
                                                  uint8_t measureOnly, uint8_t overflow) {
    FreeParagraph();
    if (!m_enumerator) m_enumerator = std::make_unique<CComplexBlockLayoutEnumerator>();
    m_enumerator->Clear();
    MPLayoutTransform transform;
    if (m_vertical) transform = {0, 1, -1, 0, m_frameWidth, 0};
    m_enumerator->SetTransform(transform);
    // Vertical lines run along the frame's height and are stacked across its width, so length and
    // depth change places.
    m_lineLength = m_vertical ? m_frameHeight : m_frameWidth;
    m_depth = m_vertical ? m_frameWidth : m_frameHeight;
    m_measureOnly = measureOnly != 0;
    m_overflow = overflow != 0;
    m_position = 0;
    m_prev = PreviousLine();
    m_language = "zh";
    m_languageEnd = 0;
    m_widestLineEnd = m_widestRun = 0;
    m_firstLine = firstLineStarts ? *firstLineStarts != 0 : true;
    m_furthestRead = -1;
    // A hint is for this call only.
    m_hintTaken = !m_hintLanguage.empty();
    // The destructor runs on each return below, refusals included, so a hint cannot reach the next
    // paragraph.
    struct HintEnd {
        CComplexBlockProcessor& processor;
        ~HintEnd() {
            processor.m_hintLanguage.clear();
            processor.m_hintTaken = false;
        }
    } hintEnd{*this};

    // The enumerator was cleared above, so a refused call leaves an empty result and not that of
    // the paragraph before.
    if (!elements || count <= 0) return kVeskLayoutRefused;
    if (!m_decorator) return kVeskLayoutNoMeasure;
    int32_t result = LoadParagraph(elements, count);
    if (result != kVeskLayoutDone) return result;

    const int32_t length = static_cast<int32_t>(m_text.size());
    int32_t start = 0;
    // The text "ab", line feed, "cd" gives the segments 0 to 3 and 3 to 5, ends excluded. A line
    // feed at the very end opens no further segment.
    while (start < length) {
        int32_t end = start;
        while (end < length && m_text[static_cast<size_t>(end)] != kLineFeed) ++end;
        if (end < length) ++end;  // the line feed ends its segment
        result = LayoutSegment(start, end);
        // Lines of the segments before stay in the enumerator when a later one does not fit.
        if (result != kVeskLayoutDone) return result;
        start = end;
    }
    return kVeskLayoutDone;
}

int32_t CComplexBlockProcessor::LoadParagraph(const MPBlockElement* elements, int32_t count) {
    m_elements.assign(elements, elements + count);
    m_ranges.resize(static_cast<size_t>(count));
    // The paragraph string takes its final size at once; the text elements'
    // copies are their ranges of it, pointed to once it is complete.
    size_t total = 0;
    for (MPBlockElement& element : m_elements) {
        if (element.type == kElementText) {
            // A negative length means a text that ends in a null character; a null text counts as
            // empty. The copy of the element gets the real length, which the loops below rely on.
            element.length = !element.text ? 0
                             : element.length < 0
                                 ? static_cast<int32_t>(std::wcslen(element.text))
                                 : element.length;
            total += static_cast<size_t>(element.length);
        } else {
            ++total;
        }
    }
    GiveBackParagraphRoom(m_text, total);
    m_text.reserve(total);
    for (int32_t i = 0; i < count; ++i) {
        MPBlockElement& element = m_elements[static_cast<size_t>(i)];
        Range& range = m_ranges[static_cast<size_t>(i)];
        range.start = static_cast<int32_t>(m_text.size());
        if (element.type == kElementText) {
            if (element.text) m_text.append(element.text, static_cast<size_t>(element.length));
        } else if (element.type == kElementLineBreak) {
            m_text.push_back(kLineFeed);
        } else {
            m_text.push_back(kPlaceholder);
            if (m_vertical && VeskIsObjectElement(element.type) && !element.keepOrientation) {
                TurnBox(element);
            }
            if (element.type == kContentRuby) {
                element.runTotal = CopyGroupRuns(element.rubyBaseRuns, element.rubyBaseCount) +
                                   CopyGroupRuns(element.rubyTextRuns, element.rubyTextCount);
            } else if (VeskIsGroupElement(element.type)) {
                element.runTotal = CopyGroupRuns(element.groupRuns, element.groupRunCount);
            }
        }
        if ((element.fontKind == kFontByName || element.fontKind == kFontByFile) && element.font) {
            // The element keeps a pointer into this copy, so m_ownedTexts must not move its
            // strings while it grows: a short string may hold its characters inside the string
            // object itself.
            m_ownedTexts.emplace_back(static_cast<const wchar_t*>(element.font));
            element.font = const_cast<wchar_t*>(m_ownedTexts.back().c_str());
        }
        // Keeps an object's baseline offset from exceeding its height: MakeObjectGlyph takes 800
        // with a height of 40 as an offset of 32.
        element.baselinePerMille = std::min(element.baselinePerMille, 1000);
        range.end = static_cast<int32_t>(m_text.size());
    }
    for (int32_t i = 0; i < count; ++i) {
        MPBlockElement& element = m_elements[static_cast<size_t>(i)];
        if (element.type == kElementText && element.text) {
            element.text = m_text.data() + m_ranges[static_cast<size_t>(i)].start;
        }
    }
    // A paragraph made up of empty texts alone ends here, so the code after it can count on at
    // least one character.
    if (m_text.empty()) return kVeskLayoutRefused;

    if (m_vertical) {
        for (size_t i = 0; i < m_text.size(); ++i) {
            wchar_t bracket = ComplexCornerBracketFor(m_text[i]);
            if (!bracket) continue;
            // Whether the font has a vertical form depends on the element the quote belongs to, so
            // its font is selected first; a font that cannot be selected ends the whole load. One
            // character replaces one, so the ranges stay valid.
            if (!MakeCurrent(static_cast<int32_t>(i))) return kVeskLayoutNoMeasure;
            uint8_t found = 0;
            m_decorator->GetVerticalGlyph(m_text[i], &found);
            if (!found) m_text[i] = bracket;
        }
    }
    return kVeskLayoutDone;
}

// Points the caller's runs at an owned copy and returns the characters they stand for. Names and
// texts are copied too and each text gets its real length, so nothing in the copy depends on the
// caller's strings afterwards.
int32_t CComplexBlockProcessor::CopyGroupRuns(MPLayoutRun*& runs, int32_t count) {
    if (!runs || count <= 0) {
        runs = nullptr;
        return 0;
    }
    std::vector<MPLayoutRun>& copy = m_ownedRuns.emplace_back(runs, runs + count);
    for (MPLayoutRun& run : copy) {
        if (run.text) {
            const int32_t length = CGroupGlyphPlacer::RunLength(run);
            run.text = m_ownedTexts.emplace_back(run.text, static_cast<size_t>(length)).c_str();
            run.length = length;
        }
        if ((run.fontKind == kFontByName || run.fontKind == kFontByFile) && run.font) {
            const wchar_t* name = static_cast<const wchar_t*>(run.font);
            run.font = const_cast<wchar_t*>(m_ownedTexts.emplace_back(name).c_str());
        }
        // Done on the copy, so the caller's run keeps its own box and margins and can be loaded
        // again.
        if (m_vertical && run.kind == kElementImage && !run.keepOrientation) TurnBox(run);
    }
    runs = copy.data();
    return GroupRunCharacters(runs, count);
}

int32_t CComplexBlockProcessor::ElementAt(int32_t position) {
    if (m_cachedElement >= 0) {
        const Range& r = m_ranges[static_cast<size_t>(m_cachedElement)];
        if (position >= r.start && position < r.end) return m_cachedElement;
    }
    // The ranges follow one another along the paragraph string, so the
    // first one that ends past the position is the only one that can hold
    // it; a search from the start for each position made a paragraph of
    // many runs quadratic.
    auto it = std::partition_point(m_ranges.begin(), m_ranges.end(),
                                   [position](const Range& r) { return r.end <= position; });
    // An empty text has equal start and end and is stepped over by the search. What remains for -1
    // is a position outside the string.
    if (it == m_ranges.end() || position < it->start) return -1;
    m_cachedElement = static_cast<int32_t>(it - m_ranges.begin());
    return m_cachedElement;
}

// Selects the font of the element at a position and refreshes the cached font values, but only
// when the element differs from the one selected last. m_elementChanged tells FillLine whether
// that happened in this very call. False means no element or no usable font.
bool CComplexBlockProcessor::MakeCurrent(int32_t position) {
    int32_t index = ElementAt(position);
    if (index < 0) return false;
    m_elementChanged = false;
    const MPBlockElement& current = m_elements[static_cast<size_t>(index)];
    if (index != m_selectedElement && VeskIsGroupElement(current.type) && !current.font) {
        // A group without a font of its own measures nothing itself (its
        // runs carry their fonts): the font values before it stay.
        m_selectedElement = index;
        m_elementChanged = true;
    } else if (index != m_selectedElement) {
        const MPBlockElement& element = current;
        const Range& range = m_ranges[static_cast<size_t>(index)];
        // Given before the selection, so that the engine knows which kind of text the font is
        // wanted for.
        m_decorator->SetScriptHint(
            TextClass(m_text.data() + range.start, element.type == kElementText
                                                       ? range.end - range.start
                                                       : 0));
        int32_t selected = 0;
        switch (element.fontKind) {
        case kFontByName:
            selected = m_decorator->SelectFont(static_cast<const wchar_t*>(element.font),
                                               element.style, element.weight, element.fontSize);
            break;
        case kFontByFile:
            selected = m_decorator->SelectFontFile(static_cast<const wchar_t*>(element.font),
                                                   element.fontSize);
            break;
        case kFontByHandle:
            selected = m_decorator->SelectFontObject(element.font, element.fontSize);
            break;
        default:
            break;
        }
        if (!selected) {
            // Without a selected element the next call tries the font again instead of taking it
            // for current.
            m_selectedElement = -1;
            return false;
        }
        m_selectedElement = index;
        m_elementChanged = true;
        m_kerning = m_decorator->HasKerning();
        m_verticalMetrics = m_decorator->HasVerticalMetrics();
        m_fontAscent = m_decorator->GetAscent();
        m_fontDescent = m_decorator->GetDescent();
        m_fontHeight = m_decorator->GetLineHeight();
        FillWidthCache(index);
    }
    // Runs for unchanged elements too, since it depends on the character. The mark noted as not
    // upright here is what MakeTextGlyph reads back through IsUpright to lay the glyph sideways.
    if (m_vertical) {
        wchar_t ch = m_text[static_cast<size_t>(position)];
        bool turn = IsTurnedWithoutVerticalForm(ch) || (m_punctuationStyle == 2 && ch == 0xFF1A);
        if (turn) {
            uint8_t found = 0;
            m_decorator->GetVerticalGlyph(ch, &found);
            if (!found) m_decorator->SetUprightCache(ch, false);
        }
    }
    return true;
}

// Decides once per font handle how MeasureAdvance gets its widths. A value of 0 or more is an
// ideograph's width per unit of font size; -1 means take the glyph metrics; -2 that the plain
// advance agreed for another character but no ideograph has been tested; -3 that it agreed for an
// ideograph.
void CComplexBlockProcessor::FillWidthCache(int32_t index) {
    const MPBlockElement& element = m_elements[static_cast<size_t>(index)];
    const Range& range = m_ranges[static_cast<size_t>(index)];
    int64_t key = m_decorator->GetFontHandle();
    if (key == 0 || element.type != kElementText || range.end <= range.start) return;
    if (m_widthCache.count(key)) return;
    wchar_t first = m_text[static_cast<size_t>(range.start)];
    double plain = m_decorator->GetCharAdvance(first);
    GlyphMetrics metrics;
    m_decorator->GetCharMetrics(first, &metrics);
    bool ideograph = IsCJKIdeograph(first);
    double ratio = metrics.horiAdvance != 0 ? plain / metrics.horiAdvance : 0;
    // A plain advance of 12 against a metric one of 12.5 gives 0.96 and counts as agreeing. A
    // metric advance of zero gives the ratio 0 and falls outside the band.
    if (ratio >= 0.9 && ratio <= 1.1) {
        m_widthCache[key] = ideograph ? -3 : -2;
    } else if (ideograph && element.fontSize > 0) {
        m_widthCache[key] = metrics.horiAdvance / element.fontSize;
    } else {
        m_widthCache[key] = -1;
    }
}

// Reads the font size through m_selectedElement, so MakeCurrent has to succeed first. A font
// without a cache entry falls back to the plain advance.
double CComplexBlockProcessor::MeasureAdvance(wchar_t ch) {
    double plain = 0;
    int64_t key = m_decorator->GetFontHandle();
    auto it = key != 0 ? m_widthCache.find(key) : m_widthCache.end();
    if (it == m_widthCache.end()) return m_decorator->GetCharAdvance(ch);
    double size = m_elements[static_cast<size_t>(m_selectedElement)].fontSize;
    double value = it->second;
    bool ideograph = IsCJKIdeograph(ch);
    // Ideographs of one font share one width: a stored 1.0 gives 16 at size 16 without asking the
    // engine.
    if (value >= 0) return ideograph ? value * size : m_decorator->GetCharAdvance(ch);
    if (value == -1) {
        GlyphMetrics metrics;
        m_decorator->GetCharMetrics(ch, &metrics);
        // The first ideograph met turns the entry into a width per size, so later ideographs skip
        // the metrics and other characters go over to the plain advance.
        if (ideograph && size > 0) it->second = metrics.horiAdvance / size;
        return metrics.horiAdvance;
    }
    plain = m_decorator->GetCharAdvance(ch);
    if (value == -2 && ideograph) {
        GlyphMetrics metrics;
        m_decorator->GetCharMetrics(ch, &metrics);
        double ratio = metrics.horiAdvance != 0 ? plain / metrics.horiAdvance : 0;
        // The first ideograph of a -2 font settles the entry: if the two advances disagree, its
        // metric width is stored and used, otherwise the entry becomes -3 and is not tested again.
        if ((ratio < 0.9 || ratio > 1.1) && size > 0) {
            it->second = metrics.horiAdvance / size;
            return metrics.horiAdvance;
        }
        it->second = -3;
    }
    return plain;
}

// ---------------------------------------------------------------------------
// Segments and paragraph set-up

int32_t CComplexBlockProcessor::SetUpParagraph(int32_t position) {
    double top = 0;
    // A segment inside the string starts a paragraph of its own, whatever the caller said about
    // the first line, and begins at the bottom of the last line kept. The descent is negative
    // below the baseline, so subtracting it moves downwards.
    if (position != 0) {
        m_firstLine = true;
        top = m_prev.baseline - m_prev.descent;
    }
    if (top >= m_depth) return kVeskLayoutFull;
    if (!MakeCurrent(position)) return kVeskLayoutNoMeasure;
    // The settings of the whole segment come from the element at its start; later elements do not
    // change the indent, spacing or alignment.
    const MPBlockElement& element = m_elements[static_cast<size_t>(m_selectedElement)];
    m_indent = element.firstLineIndent;
    m_paragraphSpacing = element.paragraphSpacing;
    m_lineHeightMode = element.lineHeightMode;
    m_alignment = element.alignment;
    m_lineSpacing = element.lineSpacing;
    if (m_lineHeightMode == 0 && m_paragraphSpacing > 0 &&
        m_paragraphSpacing < m_lineSpacing - 1) {
        // With line spacing 1.5, a paragraph spacing of 0.2 is raised to 0.5, so the gap between
        // paragraphs is not smaller than the extra room between lines. A spacing of zero is left
        // as it is.
        m_paragraphSpacing = m_lineSpacing - 1;
    }
    if (position == 0 && m_hintTaken) {
        // The caller guessed the span from the text's start over all of it.
        m_language = m_hintLanguage;
        m_languageEnd = m_hintEnd;
    } else if (position >= m_languageEnd) {
        const int32_t length = static_cast<int32_t>(m_text.size());
        // The span covers at least 20 characters where there are that many and then runs on to a
        // line feed. With line feeds at 5 and 30 it ends at 30, so the segments at 0 and 6 share
        // one guess and the one at 31 makes a new one.
        int32_t end = std::min(position + kLanguageSpan, length);
        while (end < length && m_text[static_cast<size_t>(end)] != kLineFeed) ++end;
        m_languageEnd = end;
        Reach(end);
        const std::wstring span = m_text.substr(static_cast<size_t>(position),
                                                static_cast<size_t>(end - position));
        m_language = m_guesser.Guess(span.c_str());
    }
    // Depends on the language settled just above. If the hyphenator does not accept the language,
    // the flag stays false and TryHyphenation gives up at once.
    if (m_hyphenation == kHyphenationAutomatic) {
        m_hyphenationReady = m_hyphenator.SetLanguageByCode(m_language.c_str()) != 0;
    } else if (m_hyphenation != kHyphenationNone) {
        m_hyphenationReady = m_hyphenator.SetLanguage(m_hyphenation) != 0;
    } else {
        m_hyphenationReady = false;
    }
    return kVeskLayoutDone;
}

int32_t CComplexBlockProcessor::LayoutSegment(int32_t start, int32_t end) {
    int32_t result = SetUpParagraph(start);
    if (result != kVeskLayoutDone) return result;
    m_segmentStart = start;
    m_segmentEnd = end;
    m_position = start;
    const size_t count = static_cast<size_t>(end - start);
    GiveBackParagraphRoom(m_breaks, count);
    // The break values are indexed from the segment start, not from the start of the string;
    // BreakBefore subtracts m_segmentStart for that reason.
    m_breaks.assign(count, kVeskBreakNotAllowed);
    VeskFindLineBreaks(m_text.data() + start, count, m_language.c_str(), m_breaks.data());

    while (m_position < m_segmentEnd) {
        result = StartLine();
        if (result != kVeskLayoutDone) return result;
        result = FillLine();
        // From FillLine, full means that the line is full and more text follows, done that the
        // segment has ended. Neither says anything yet about the depth of the frame, which is
        // checked below.
        if (result != kVeskLayoutDone && result != kVeskLayoutFull) return result;
        // Kept so that a line turned down below can be taken back: m_prev then describes the last
        // line that was really placed.
        const PreviousLine placed = m_prev;
        FinishLine();
        const double bottom = m_baseline - m_lineDescent;
        const bool firstOfString = m_lineStart == 0;
        if (!m_overflow) {
            if (bottom > m_depth && !(firstOfString && m_alwaysPlaceFirstLine)) {
                m_prev = placed;
                // Full tells the caller to go on in another frame, no fit that not even the first
                // line had room in this one.
                return m_enumerator->GetCharCount() > 0 ? kVeskLayoutFull : kVeskLayoutNoFit;
            }
        } else if (m_overflowAllowance >= 0 && bottom >= m_depth + m_overflowAllowance) {
            m_prev = placed;
            return kVeskLayoutFull;
        }
        EmitLine();
        // With overflow allowed, the line that crosses the depth is still placed and the layout
        // stops behind it. If it used up the string, the paragraph counts as done instead.
        if (m_overflow && bottom >= m_depth && m_position < static_cast<int32_t>(m_text.size())) {
            return kVeskLayoutFull;
        }
        if (result == kVeskLayoutDone) break;
    }
    return kVeskLayoutDone;
}

// ---------------------------------------------------------------------------
// Lines

bool CComplexBlockProcessor::PerGlyphMetrics() const {
    return !m_vertical && m_decorator->IsTallFont();
}

// The box comes in fractions of the font size: at size 20, a top of 0.8 and a bottom of -0.2 give
// an ascent of 16 and a descent of -4.
void CComplexBlockProcessor::GlyphExtent(wchar_t ch, double size, double* ascent,
                                         double* descent) {
    __MP_BOX box = {0, -0.3, 1, 0.95};
    if (m_decorator->GetCharBBox(&box, ch)) {
        *ascent = box.Y1 * size;
        *descent = box.Y0 * size;
    } else {
        *ascent = m_decorator->GetCharAscent(ch);
        *descent = m_decorator->GetCharDescent(ch);
    }
}

// Starts the line's metrics from one character; RaiseLineMetrics can only widen them afterwards.
// MakeCurrent must have run for the same position, because the font values and the element are
// taken as they stand.
void CComplexBlockProcessor::ResetLineMetricsFromFont(int32_t position) {
    wchar_t ch = m_text[static_cast<size_t>(position)];
    const MPBlockElement& element = m_elements[static_cast<size_t>(m_selectedElement)];
    if (PerGlyphMetrics() && element.type == kElementText) {
        GlyphExtent(ch, element.fontSize, &m_lineAscent, &m_lineDescent);
    } else {
        m_lineAscent = m_fontAscent;
        m_lineDescent = m_fontDescent;
    }
    // Descents are negative, so this adds the two parts: 16 and -4 give 20.
    m_lineNatural = m_lineAscent - m_lineDescent;
    m_lineFontHeight = m_fontHeight;
    m_lineFontDescent = m_fontDescent;
    m_lineTop = m_fontHeight + m_fontDescent;
}

// Measures the start of the line before anything is placed, so that a line whose first element is
// already too high for the frame is turned down without being filled.
int32_t CComplexBlockProcessor::StartLine() {
    m_line.clear();
    m_lineStart = m_position;
    m_lastLineOfSegment = false;
    m_lineEndsInTextFeed = false;
    m_skippingLeading = false;
    m_subGlyphs.clear();
    m_startGroup.position = -1;
    Reach(m_position);
    if (!MakeCurrent(m_position)) return kVeskLayoutNoMeasure;
    ResetLineMetricsFromFont(m_position);
    const int32_t index = m_selectedElement;
    const MPBlockElement& element = m_elements[static_cast<size_t>(index)];
    double x = 0;
    if (m_firstLine && m_indent != 0) {
        // The indent counts in font sizes and leaves room for one more: an indent of 2 at size 16
        // gives 32, but 24 in a line of 40. A positive indent is not pushed below zero by a very
        // short line; a negative one may start left of the line.
        x = std::min(m_indent * element.fontSize, m_lineLength - element.fontSize);
        if (m_indent > 0) x = std::max(x, 0.0);
    }
    if (VeskIsObjectElement(element.type)) {
        // Only the height of the probe matters for the line's metrics, so its x of 0 need not be
        // the real one.
        LayoutGlyph probe = MakeObjectGlyph(m_position, 0);
        RaiseLineMetrics(probe, false);
    } else if (VeskIsGroupElement(element.type)) {
        // A group that starts the line is laid out now: it raises the line
        // before the line is known to fit, and the filling takes it over.
        const int32_t result =
            LayoutGroup(m_position, x, &m_startGroup.glyph, &m_startGroup.subGlyphs);
        if (result != kVeskLayoutDone) return result;
        // The position is the key by which FillLine recognises this result. Without it the group
        // would be laid out a second time.
        m_startGroup.position = m_position;
        if (element.type == kContentRuby) {
            m_lineFontHeight = m_startGroup.glyph.fontHeight;
            m_lineFontDescent = m_startGroup.glyph.fontDescent;
            m_lineTop = m_lineFontHeight + m_lineFontDescent;
        }
        RaiseLineMetrics(m_startGroup.glyph, false);
    }
    // Skipped for the first line of a call, since LayoutSegment judges that one once it is
    // complete, and for the first line of the string when it has to be placed whatever its height.
    if (!m_overflow && !m_prev.firstOfCall && !(m_lineStart == 0 && m_alwaysPlaceFirstLine)) {
        if (m_prev.baseline - m_prev.descent + m_lineNatural > m_depth) return kVeskLayoutFull;
    }
    m_x = x;
    m_skippingLeading = m_firstLine && m_indent != 0 && m_skipLeadingSpace;
    return kVeskLayoutDone;
}

// Lays a ruby, horizontal-in-vertical or combine-lines group out with its layouter and wraps the
// result in one glyph, with the inner glyphs returned beside it. It takes the position on the line
// as x but does not touch the line, so StartLine can call it ahead of the filling.
int32_t CComplexBlockProcessor::LayoutGroup(int32_t position, double x, LayoutGlyph* glyph,
                                            std::vector<LayoutGlyph>* subGlyphs) {
    const int32_t index = ElementAt(position);
    if (index < 0) return kVeskLayoutNoMeasure;
    MPBlockElement& element = m_elements[static_cast<size_t>(index)];
    const MPMargins& margins = element.margins;
    __MP_BOX box = {0, 0, 0, 0};
    *glyph = LayoutGlyph();
    subGlyphs->clear();
    int32_t result = kGroupLayoutDone;
    if (element.type == kContentRuby) {
        result = m_rubyLayouter.LayoutRuby(&element, &box, m_measureOnly);
        const std::vector<LayoutGlyph>& base = m_rubyLayouter.GetBaseGlyphs();
        const std::vector<LayoutGlyph>& annotation = m_rubyLayouter.GetAnnotationGlyphs();
        // The base text first: the order in which the group's characters count.
        subGlyphs->assign(base.begin(), base.end());
        subGlyphs->insert(subGlyphs->end(), annotation.begin(), annotation.end());
        glyph->objectOffset = m_rubyLayouter.GetBaseBaseline();
        glyph->fontHeight = m_rubyLayouter.GetBaseTextLineHeight();
        glyph->fontDescent = m_rubyLayouter.GetBaseTextDescent();
    } else if (element.type == kContentHorizontalInVertical) {
        // The group is one horizontal line: measured with the processor
        // (and its engine and layouters) switched to horizontal text.
        const int32_t mode = m_vertical ? kWritingVertical : kWritingHorizontal;
        SetWritingMode(kWritingHorizontal);
        double extent = 0;
        double lineHeight = 0;
        result = m_rubyLayouter.LayoutHorizontalInVertical(element.groupRuns, element.groupRunCount,
                                                           &extent, &lineHeight);
        SetWritingMode(mode);
        // The horizontal line lies across the column: its height becomes the extent along the
        // column and its length the extent across it.
        box = {0, 0, lineHeight, extent};
        element.box = box;
        const std::vector<LayoutGlyph>& runs = m_rubyLayouter.GetBaseGlyphs();
        subGlyphs->assign(runs.begin(), runs.end());
        glyph->fontHeight = m_fontHeight;
        glyph->fontDescent = m_fontDescent;
    } else {
        // The layouter takes 0 or less as no limit, so a group that finds no room left is laid out
        // whole, and the overflow test in FillLine decides about it.
        const double available = m_lineLength - x - margins.left - margins.right;
        result = m_combinedLayouter.LayoutCombineLines(&element, element.runStart, &box,
                                                       m_alignment, m_language.c_str(),
                                                       m_measureOnly, available);
        const std::vector<LayoutGlyph>& lines = m_combinedLayouter.GetResultGlyphs();
        subGlyphs->assign(lines.begin(), lines.end());
        glyph->fontHeight = m_fontHeight;
        glyph->fontDescent = m_fontDescent;
    }
    // The layouters select their runs' fonts: the element's font is
    // selected again when a character needs it.
    m_selectedElement = -1;
    // The layouter's code is handed on unchanged, and the glyph is then not filled in.
    if (result != kGroupLayoutDone) return result;

    const double width = box.X1 - box.X0;
    const double height = box.Y1 - box.Y0;
    glyph->character = kPlaceholder;
    glyph->visible = 1;
    glyph->justificationPoint = 1;
    glyph->x = x;
    glyph->elementIndex = index;
    glyph->elementType = element.type;
    glyph->advance = width + margins.left + margins.right;
    // At x 100 with margins 2 and 3 and a width of 40, the box runs from 102 to 142 and the
    // advance is 45.
    glyph->box = {x + margins.left, 0, x + margins.left + width, height};
    glyph->marginTop = margins.top;
    glyph->marginBottom = margins.bottom;
    // EraseGlyphsFrom needs this count to take the right number of inner glyphs back, and
    // ContinuesGroup to see how far the group got.
    glyph->subGlyphCount = static_cast<int32_t>(subGlyphs->size());
    glyph->groupFlag = element.groupFlag != 0 ? 1 : 0;
    glyph->keepOrientation = 1;
    glyph->fontAscent = m_fontAscent;
    glyph->fontSize = element.fontSize;
    return kVeskLayoutDone;
}

// Repeats for the glyphs left on the line what StartLine and FillLine did while it grew. It is
// needed because the raised metrics cannot be lowered glyph by glyph.
bool CComplexBlockProcessor::RecomputeLineMetrics() {
    if (!MakeCurrent(m_lineStart)) return false;
    ResetLineMetricsFromFont(m_lineStart);
    int32_t element = m_selectedElement;
    for (size_t k = 0; k < m_line.size(); ++k) {
        const LayoutGlyph& glyph = m_line[k];
        if (glyph.inserted) continue;
        if (k == 0 && glyph.elementType == kContentRuby) {
            m_lineFontHeight = glyph.fontHeight;
            m_lineFontDescent = glyph.fontDescent;
            m_lineTop = m_lineFontHeight + m_lineFontDescent;
        }
        bool fontChanged = false;
        // Objects and groups bring their own size, so a change of font counts for text alone. The
        // position comes from the glyph's index, which holds as long as no inserted glyph stands
        // in front of it.
        if (!VeskIsObjectElement(glyph.elementType) && !VeskIsGroupElement(glyph.elementType) &&
            glyph.elementIndex != element) {
            if (!MakeCurrent(m_lineStart + static_cast<int32_t>(k))) return false;
            element = m_selectedElement;
            fontChanged = true;
        }
        RaiseLineMetrics(glyph, fontChanged);
    }
    return true;
}

// Moves the group's start past the characters just placed, so it must be called once per placed
// piece. With 10 characters and 6 placed the start becomes 6 and the answer is true; after the
// other 4 it is false. A piece that placed nothing also gives false, as the same position would
// otherwise come round without end.
bool CComplexBlockProcessor::ContinuesGroup(const LayoutGlyph& glyph) {
    if (glyph.elementType != kContentCombineLines) return false;
    MPBlockElement& group = m_elements[static_cast<size_t>(glyph.elementIndex)];
    const int32_t placed = glyph.subGlyphCount;
    if (placed <= 0 || group.runStart + placed >= group.runTotal) return false;
    group.runStart += placed;
    return true;
}

// The inner glyphs of all groups on the line lie in one list in the order of the groups. Adding
// both here keeps the list in step with the line.
void CComplexBlockProcessor::PushGlyph(const LayoutGlyph& glyph,
                                       const std::vector<LayoutGlyph>* subGlyphs) {
    m_line.push_back(glyph);
    if (VeskIsGroupElement(glyph.elementType) && subGlyphs) {
        m_subGlyphs.insert(m_subGlyphs.end(), subGlyphs->begin(), subGlyphs->end());
    }
}

// Since the inner glyphs lie in line order, those of the erased groups are the tail of the list,
// and shortening it by their sum is enough.
void CComplexBlockProcessor::EraseGlyphsFrom(size_t index) {
    size_t returned = 0;
    for (size_t i = index; i < m_line.size(); ++i) {
        if (VeskIsGroupElement(m_line[i].elementType)) {
            returned += static_cast<size_t>(m_line[i].subGlyphCount);
        }
    }
    m_subGlyphs.resize(m_subGlyphs.size() - std::min(returned, m_subGlyphs.size()));
    m_line.erase(m_line.begin() + static_cast<std::ptrdiff_t>(index), m_line.end());
}

// Builds the glyph from the selected element and font, so MakeCurrent has to come first. The
// caller passes the advance because scripts, tabs and glyphs without room do not take the measured
// one.
LayoutGlyph CComplexBlockProcessor::MakeTextGlyph(int32_t position, wchar_t ch, double x,
                                                  double advance) {
    const MPBlockElement& element = m_elements[static_cast<size_t>(m_selectedElement)];
    LayoutGlyph glyph;
    glyph.character = ch;
    glyph.wide = IsEastAsianWide(ch) ? 1 : 0;
    glyph.visible = VeskIsLayoutWhitespace(ch) ? 0 : 1;
    glyph.justificationPoint = glyph.visible;
    glyph.x = x;
    glyph.advance = advance;
    glyph.elementIndex = m_selectedElement;
    glyph.elementType = element.type;
    if (m_vertical) {
        glyph.sideways = m_decorator->IsUpright(ch) ? 0 : 1;
        uint8_t found = 0;
        uint32_t vertical = m_decorator->GetVerticalGlyph(ch, &found);
        glyph.verticalGlyph = found ? static_cast<int32_t>(vertical) : 0;
        if (found) m_decorator->GetGlyphMetrics(vertical, &glyph.metrics);
        else m_decorator->GetCharMetrics(ch, &glyph.metrics);
    } else {
        m_decorator->GetCharMetrics(ch, &glyph.metrics);
    }
    if (IsCompressible(ch)) {
        glyph.naturalWidth = advance;
        // A mark gives up at most half of its advance and never cuts into its ink: at 16 wide, ink
        // of 6 leaves 8 and ink of 10 leaves 10. A width above zero here is what marks a glyph as
        // compressible elsewhere.
        glyph.compressedWidth = std::max(InkExtent(glyph), advance / 2);
    }
    glyph.fontHeight = m_fontHeight;
    if (m_vertical) {
        // Across the column a sideways glyph sits on the font's own baseline.
        glyph.fontAscent = m_decorator->GetInnerAscent();
        glyph.fontDescent = m_decorator->GetInnerDescent();
    } else if (PerGlyphMetrics()) {
        GlyphExtent(ch, element.fontSize, &glyph.fontAscent, &glyph.fontDescent);
    } else {
        glyph.fontAscent = m_fontAscent;
        glyph.fontDescent = m_fontDescent;
    }
    glyph.fontSize = element.fontSize;
    if (element.fontSize > 0 && element.scriptSize > 0) {
        glyph.scriptScale = element.scriptSize / element.fontSize;
    }
    glyph.superscript = element.superscript;
    glyph.subscript = element.subscript;
    (void)position;
    return glyph;
}

LayoutGlyph CComplexBlockProcessor::MakeObjectGlyph(int32_t position, double x) {
    const MPBlockElement& element = m_elements[static_cast<size_t>(m_selectedElement)];
    LayoutGlyph glyph;
    glyph.character = kPlaceholder;
    glyph.visible = 1;
    glyph.justificationPoint = 1;
    glyph.x = x;
    glyph.elementIndex = m_selectedElement;
    glyph.elementType = element.type;
    const double space = m_decorator->GetCharAdvance(L' ');
    const double width = element.box.X1 - element.box.X0;
    const double height = element.box.Y1 - element.box.Y0;
    // The advance of a space is shared between both sides of the object. With a width of 100,
    // margins of 5 and a space of 4, the advance is 114 and the box starts 7 after x.
    glyph.advance = width + element.margins.left + element.margins.right + space;
    glyph.box.X0 = x + element.margins.left + space / 2;
    glyph.box.X1 = glyph.box.X0 + width;
    glyph.box.Y0 = 0;
    glyph.box.Y1 = height;
    glyph.marginTop = element.margins.top;
    glyph.marginBottom = element.margins.bottom;
    glyph.centred = element.centred;
    glyph.keepOrientation = element.keepOrientation;
    glyph.objectOffset = height * element.baselinePerMille / 1000.0;
    glyph.fontHeight = m_fontHeight;
    glyph.fontAscent = m_fontAscent;
    glyph.fontDescent = m_fontDescent;
    glyph.fontSize = element.fontSize;
    (void)position;
    return glyph;
}

// Widens the line's metrics for one more glyph. Objects and groups count by their boxes and leave
// the font values alone; text counts by glyph for tall fonts and otherwise only when the font has
// changed, as more of the same font cannot raise the line.
void CComplexBlockProcessor::RaiseLineMetrics(const LayoutGlyph& glyph, bool fontChanged) {
    if (VeskIsObjectElement(glyph.elementType) || VeskIsGroupElement(glyph.elementType)) {
        const double height = glyph.box.Y1 - glyph.box.Y0;
        // A horizontal-in-vertical group with its flag keeps to the font's band.
        const bool counts = !(glyph.elementType == kContentHorizontalInVertical && glyph.groupFlag);
        if (counts) {
            m_lineNatural = std::max(m_lineNatural, height + glyph.marginTop + glyph.marginBottom);
        }
        // Ruby stands on the baseline by its base line, objects by their
        // offset; the other groups are centred on the font's band.
        const bool onBaseline = glyph.elementType == kContentRuby ||
                                (VeskIsObjectElement(glyph.elementType) && !glyph.centred);
        if (onBaseline) {
            const double ascent = glyph.objectOffset + glyph.marginTop;
            // An object 40 high with its baseline offset at 32 and no margins gives an ascent of
            // 32 and a descent of -8.
            const double descent = -(height - glyph.objectOffset) - glyph.marginBottom;
            m_lineAscent = std::max(m_lineAscent, ascent);
            m_lineDescent = std::min(m_lineDescent, descent);
            m_lineTop = std::max(m_lineTop, ascent);
            m_lineNatural = std::max(m_lineNatural, m_lineAscent - m_lineDescent);
        }
        return;
    }
    if (PerGlyphMetrics()) {
        m_lineAscent = std::max(m_lineAscent, glyph.fontAscent);
        m_lineDescent = std::min(m_lineDescent, glyph.fontDescent);
        m_lineTop = std::max(m_lineTop, glyph.fontAscent);
    } else if (fontChanged) {
        m_lineAscent = std::max(m_lineAscent, m_fontAscent);
        m_lineDescent = std::min(m_lineDescent, m_fontDescent);
    } else {
        return;
    }
    m_lineFontHeight = std::max(m_lineFontHeight, m_fontHeight);
    m_lineFontDescent = std::min(m_lineFontDescent, m_fontDescent);
    m_lineTop = std::max(m_lineTop, m_fontHeight + m_fontDescent);
    m_lineNatural = std::max(m_lineNatural, m_lineAscent - m_lineDescent);
}

bool CComplexBlockProcessor::IsCompressible(wchar_t ch) const {
    if (!m_vesk.IsSqueezable(ch)) return false;
    return !(m_vertical && IsVerticalExclamation(ch));
}

// The size along the line: an upright glyph in a column runs by its height, a sideways or
// horizontal one by its width.
double CComplexBlockProcessor::InkExtent(const LayoutGlyph& glyph) const {
    if (m_vertical && !glyph.sideways) return glyph.metrics.height;
    return glyph.metrics.width;
}

// Counts what is still left to take, so marks that were narrowed before contribute less or
// nothing.
double CComplexBlockProcessor::AvailableCompression() const {
    double available = 0;
    for (const LayoutGlyph& glyph : m_line) {
        if (glyph.compressedWidth > 0 && glyph.advance > glyph.compressedWidth) {
            available += glyph.advance - glyph.compressedWidth;
        }
    }
    return available;
}

void CComplexBlockProcessor::CompressLine(double amount) {
    const double available = AvailableCompression();
    if (amount <= 0 || available <= 0) return;
    // Each mark gives the same share of its room. If 8 is available in two marks of 4 and 6 is
    // wanted, each shrinks by 3: the glyphs after the first mark move by 3, those after the second
    // by 6. More than is available cannot be taken.
    const double ratio = std::min(1.0, amount / available);
    double moved = 0;
    for (LayoutGlyph& glyph : m_line) {
        MoveGlyph(glyph, -moved);
        if (glyph.compressedWidth > 0 && glyph.advance > glyph.compressedWidth) {
            const double shrink = (glyph.advance - glyph.compressedWidth) * ratio;
            glyph.advance -= shrink;
            moved += shrink;
        }
    }
    m_x -= moved;
}

// The break opportunity before a position: the value after the character
// before it, or, before an object, any character that may end a line.
bool CComplexBlockProcessor::BreakBefore(int32_t position, wchar_t excludedAfter) const {
    if (position <= m_segmentStart || position >= m_segmentEnd) return false;
    const wchar_t before = m_text[static_cast<size_t>(position - 1)];
    const wchar_t at = m_text[static_cast<size_t>(position)];
    if (before == excludedAfter && static_cast<uint32_t>(at) <= 0xFF) return false;
    if (at == kPlaceholder) {
        // ElementAt changes nothing but its cached index, which is why the const is cast away
        // here.
        int32_t index = const_cast<CComplexBlockProcessor*>(this)->ElementAt(position);
        if (index >= 0 && m_elements[static_cast<size_t>(index)].type != kElementText) {
            return !m_vesk.IsNoLineEnd(before);
        }
    }
    // The value after the character before the position decides, hence the extra 1 in the index.
    const uint8_t value = m_breaks[static_cast<size_t>(position - 1 - m_segmentStart)];
    return value == kVeskBreakRequired || value == kVeskBreakAllowed;
}

// Returns where the next line is to start. The search runs back from the overflowing character
// itself, so a break right in front of it keeps everything placed so far. In "ab cd" with the "d"
// overflowing, it passes 4 and stops at 3, after the space.
int32_t CComplexBlockProcessor::FindBreak(int32_t overflow) const {
    int32_t found = -1;
    // A space that overflows ends the line before it: the word in front of
    // it fits and stays (the break rules only allow a break after spaces).
    const wchar_t overflowing = m_text[static_cast<size_t>(overflow)];
    if (overflow > m_lineStart && (overflowing == L' ' || overflowing == kIdeographicSpace)) {
        found = overflow;
    }
    for (int32_t b = overflow; found < 0 && b > m_lineStart; --b) {
        if (BreakBefore(b, L'/')) {
            found = b;
            break;
        }
    }
    // No break, or one that would leave a single character on the line, is replaced by a cut right
    // before the overflowing character.
    if (found < 0 || found == m_lineStart + 1) found = overflow;
    // Spaces behind the break stay with this line, so the next one does not begin with them. The
    // result can therefore lie past the overflow, which Commit handles as a case of its own.
    while (found < m_segmentEnd) {
        wchar_t ch = m_text[static_cast<size_t>(found)];
        if (ch != L' ' && ch != kIdeographicSpace) break;
        ++found;
    }
    Reach(found);
    return found;
}

// Tries to keep an overflowing glyph on the line by narrowing it or the marks before it. True
// means that it stays, and both the glyph and the line may have changed; false leaves everything
// as it was, so the caller can still break the line.
bool CComplexBlockProcessor::Squeeze(LayoutGlyph& glyph, bool lineHoldsCharacters) {
    const wchar_t ch = static_cast<wchar_t>(glyph.character);
    const bool compressible = IsCompressible(ch) ||
                              (m_vertical && IsVerticalExclamation(ch) && m_vesk.IsSqueezable(ch));
    const bool hang = (m_options & kVeskFlagSqueezePastEnd) != 0;
    if (!(m_options & kVeskFlagCompressPunctuation)) {
        return hang && compressible && glyph.x < m_lineLength;
    }
    if (!lineHoldsCharacters || m_line.empty()) return false;
    const double over = glyph.x + glyph.advance - m_lineLength;
    const double available = AvailableCompression();
    double compressed = 0;
    for (const LayoutGlyph& g : m_line) {
        if (g.compressedWidth > 0 && g.advance < g.naturalWidth) compressed += g.naturalWidth - g.advance;
    }
    // In vertical text these marks keep their own advance, so the room has to come from the line
    // in front of them; with the flag the rest may stand past the end.
    if (m_vertical && IsVerticalExclamation(ch)) {
        if (!(over <= available || hang)) return false;
        const double amount = std::min(over, available);
        CompressLine(amount);
        MoveGlyph(glyph, -amount);
        return true;
    }
    if (compressible && glyph.advance >= glyph.naturalWidth) {
        const double e = glyph.advance / 2;
        if (over <= e) {
            // At x 92 with an advance of 16 and a line of 100, the mark is 8 over, which is just
            // half of it: it is cut to 8 and ends with the line.
            glyph.advance = m_lineLength - glyph.x;
            return true;
        }
        if (available < over - glyph.advance) return false;
        if (!hang && available < over - e) return false;
        if (available >= over - e) {
            CompressLine(over - e);
            MoveGlyph(glyph, -(over - e));
            glyph.advance = e;
            return true;
        }
        // Reached with the flag alone: the line gives all it has, and what is still over stands
        // past the end.
        CompressLine(available);
        MoveGlyph(glyph, -available);
        glyph.advance = e;
        return true;
    }
    if (compressible) return false;
    const double used = glyph.x;
    // Any other character stays if the marks before it can give the whole excess, and if all that
    // has been taken from them then remains less than the room that was left at its start.
    if (available >= over && compressed + over < m_lineLength - used) {
        CompressLine(over);
        MoveGlyph(glyph, -over);
        return true;
    }
    return false;
}

// Places characters from m_position on until one overflows or the segment ends. It returns full
// when a line break was made and done when the segment is used up; m_position is then the start of
// the next line.
int32_t CComplexBlockProcessor::FillLine() {
    for (int32_t i = m_position; i < m_segmentEnd; ++i) {
        Reach(i);
        if (!MakeCurrent(i)) return kVeskLayoutNoMeasure;
        const MPBlockElement& element = m_elements[static_cast<size_t>(m_selectedElement)];
        const bool fontChanged = m_elementChanged;
        const wchar_t ch = m_text[static_cast<size_t>(i)];
        const bool first = m_line.empty();

        if (VeskIsGroupElement(element.type)) {
            LayoutGlyph glyph;
            // The group that StartLine laid out is taken over once and its position cleared. Any
            // other group is laid out here with the room left at m_x.
            if (first && m_startGroup.position == i) {
                glyph = m_startGroup.glyph;
                m_groupSubGlyphs.swap(m_startGroup.subGlyphs);
                m_startGroup.position = -1;
            } else {
                const int32_t result = LayoutGroup(i, m_x, &glyph, &m_groupSubGlyphs);
                if (result != kVeskLayoutDone) return result;
            }
            if (m_x + glyph.advance > m_lineLength) {
                if (m_skippingLeading && !m_forceFit) return kVeskLayoutNoFit;
                const int32_t breakPosition = FindBreak(i);
                if (!Squeeze(glyph, breakPosition > m_lineStart)) {
                    return Commit(breakPosition, i, &glyph, &m_groupSubGlyphs);
                }
            }
            m_skippingLeading = false;
            PushGlyph(glyph, &m_groupSubGlyphs);
            // Read from the glyph, not added to the old m_x, because Squeeze may have moved it.
            m_x = glyph.x + glyph.advance;
            RaiseLineMetrics(glyph, false);
            // A group that did not fit whole goes on from where this piece
            // ends, at the start of the next line.
            if (ContinuesGroup(glyph)) return EndLineBefore(i);
            continue;
        }

        // Line ends take no room and so cannot overflow, even on a full line. They still get a
        // glyph, which keeps one glyph for each position.
        if (ch == kLineFeed || ch == kCarriageReturn) {
            LayoutGlyph glyph = MakeTextGlyph(i, ch, m_x, 0);
            glyph.elementType = element.type;
            m_line.push_back(glyph);
            RaiseLineMetrics(glyph, fontChanged);
            if (ch == kLineFeed) m_lineEndsInTextFeed = element.type == kElementText;
            continue;
        }

        // Leading white space after an indent adds nothing to it, but stays in the line as an
        // invisible glyph without advance so that positions and glyphs match.
        if (m_skippingLeading && VeskIsLayoutWhitespace(ch)) {
            LayoutGlyph glyph = MakeTextGlyph(i, ch, m_x, 0);
            glyph.visible = 0;
            glyph.justificationPoint = 0;
            m_line.push_back(glyph);
            continue;
        }

        LayoutGlyph glyph;
        if (VeskIsObjectElement(element.type)) {
            glyph = MakeObjectGlyph(i, m_x);
            if (m_skippingLeading && m_x + glyph.advance > m_lineLength) {
                // An object at an indented line start is scaled down to the room left.
                const double room = m_lineLength - m_x;
                const double width = glyph.box.X1 - glyph.box.X0;
                const double other = glyph.advance - width;
                // With 60 of room, a width of 100 and 10 for margins and space, the new width is
                // 50; height and baseline offset are halved too and the advance is exactly 60, so
                // the overflow test below passes.
                const double newWidth = std::max(0.0, room - other);
                const double ratio = width > 0 ? newWidth / width : 0;
                glyph.box.X1 = glyph.box.X0 + newWidth;
                glyph.box.Y1 = glyph.box.Y0 + (glyph.box.Y1 - glyph.box.Y0) * ratio;
                glyph.objectOffset *= ratio;
                glyph.advance = other + newWidth;
            }
        } else {
            const LayoutGlyph* previous = first ? nullptr : &m_line.back();
            const wchar_t prevChar = previous ? static_cast<wchar_t>(previous->character) : 0;
            // A pair can be kerned only within one font, so nothing is done at a change of
            // element, nor where vertical metrics are in use.
            if (previous && m_kerning && !m_verticalMetrics && !fontChanged) {
                double dx = 0, dy = 0;
                if (m_decorator->GetKerning(prevChar, ch, &dx, &dy)) m_x += dx;
            }
            if (previous && (m_options & kVeskFlagHanLatinSpace)) {
                if (IsSpacingIdeograph(ch) && IsLatinLetterOrDigit(prevChar)) {
                    // The gap is a quarter of the ideograph's size, whichever side it stands on,
                    // so 4 at size 16. It goes to the advance of the glyph before, and m_x has to
                    // follow by the same amount.
                    const double gap = element.fontSize / 4;
                    m_line.back().advance += gap;
                    m_x += gap;
                } else if (IsLatinLetterOrDigit(ch) && IsSpacingIdeograph(prevChar)) {
                    const double gap = m_line.back().fontSize / 4;
                    m_line.back().advance += gap;
                    m_x += gap;
                }
            }
            // Moves the pen alone; the glyph before keeps its advance, so this room does not show
            // up in it.
            if (previous && element.letterSpacing != 0) m_x += element.letterSpacing;
            if (previous && element.wordSpacing != 0 && VeskIsLayoutWhitespace(prevChar) && !VeskIsLayoutWhitespace(ch)) {
                m_x += element.wordSpacing;
            }
            double advance;
            if (ch == kTab && element.tabWidth >= 0) {
                advance = element.tabWidth * element.fontSize;
            } else {
                advance = MeasureAdvance(ch);
                if ((element.superscript || element.subscript) && element.fontSize > 0) {
                    // Scripts are measured at the full size and scaled down: 10 wide at size 16
                    // becomes 5 at a script size of 8.
                    advance *= element.scriptSize / element.fontSize;
                }
            }
            glyph = MakeTextGlyph(i, ch, m_x, advance);
            if (m_options & kVeskFlagCompressPunctuation) {
                if (previous && glyph.compressedWidth > 0 && previous->compressedWidth > 0) {
                    LayoutGlyph& prev = m_line.back();
                    // Of two opening marks the second loses its blank half. If the first is not an
                    // opening mark and still has its full width, that one is narrowed instead and
                    // the new glyph moves up to it: from 16 to 8, m_x goes back by 8.
                    if (IsOpeningMark(ch) && IsOpeningMark(prevChar)) {
                        glyph.advance = glyph.compressedWidth;
                    } else if (!IsOpeningMark(prevChar) && prev.advance >= prev.naturalWidth) {
                        double amount = prev.advance - prev.compressedWidth;
                        prev.advance -= amount;
                        m_x -= amount;
                        glyph.x = m_x;
                    }
                }
                if (first && IsOpeningMark(ch) && glyph.compressedWidth > 0 &&
                    (m_options & kVeskFlagCompressLineStart)) {
                    glyph.advance = glyph.compressedWidth;
                }
            }
        }

        if (m_x + glyph.advance > m_lineLength) {
            if (m_skippingLeading && !m_forceFit) return kVeskLayoutNoFit;
            const int32_t breakPosition = FindBreak(i);
            // Squeeze is told whether the break would leave anything on the line, since it may not
            // compress a line that holds nothing else.
            if (!Squeeze(glyph, breakPosition > m_lineStart)) {
                return Commit(breakPosition, i, &glyph, nullptr);
            }
            // The squeezed character stays; the line ends after it unless more fits.
        }
        m_skippingLeading = false;
        m_line.push_back(glyph);
        m_x = glyph.x + glyph.advance;
        RaiseLineMetrics(glyph, fontChanged);
    }
    m_position = m_segmentEnd;
    Reach(m_segmentEnd);
    m_lastLineOfSegment = true;
    // The end of the segment is aligned as its last line, unlike the lines that a break ends.
    Align(true);
    return kVeskLayoutDone;
}

// The position is that of the group itself: the group is one character of the string, so the next
// line has to start on it again to place the rest.
int32_t CComplexBlockProcessor::EndLineBefore(int32_t position) {
    m_position = position;
    Align(false);
    return kVeskLayoutFull;
}

// Ends the line at the break and returns done if that uses up the segment, else full. It has three
// cases: nothing fits on the line, the break lies behind the overflow after trailing spaces, or it
// lies at or before the overflow and the glyphs after it leave the line.
int32_t CComplexBlockProcessor::Commit(int32_t breakPosition, int32_t overflow,
                                       LayoutGlyph* overflowGlyph,
                                       const std::vector<LayoutGlyph>* overflowSubGlyphs) {
    if (breakPosition < m_lineStart) return kVeskLayoutNoMeasure;
    int32_t next = breakPosition;
    if (breakPosition == m_lineStart || m_line.empty() ||
        (breakPosition == overflow && overflow == m_lineStart)) {
        if (!m_forceFit) return kVeskLayoutNoFit;
        // A single character wider than the line takes the line alone.
        PushGlyph(*overflowGlyph, overflowSubGlyphs);
        RaiseLineMetrics(*overflowGlyph, true);
        // The rest of a combine-lines group that this piece did not place
        // starts the next line.
        next = ContinuesGroup(*overflowGlyph) ? overflow : overflow + 1;
        Reach(next);
        // A line feed right after the lone character joins its line; left over, it would make an
        // empty line of its own. A group that goes on is excluded, because its rest comes first.
        if (next > overflow && next < m_segmentEnd &&
            m_text[static_cast<size_t>(next)] == kLineFeed) {
            if (!MakeCurrent(next)) return kVeskLayoutNoMeasure;
            LayoutGlyph feed = MakeTextGlyph(next, kLineFeed, overflowGlyph->x + overflowGlyph->advance, 0);
            m_lineEndsInTextFeed =
                m_elements[static_cast<size_t>(m_selectedElement)].type == kElementText;
            m_line.push_back(feed);
            ++next;
        }
    } else if (breakPosition > overflow) {
        // Spaces after the overflowing character join the line without room.
        const double x = m_line.empty() ? 0 : GlyphEnd(m_line.back());
        // Each of these spaces stands at the same x, the end of the line, with no advance, so
        // trailing spaces cannot push the line over its length.
        for (int32_t i = overflow; i < breakPosition; ++i) {
            if (!MakeCurrent(i)) return kVeskLayoutNoMeasure;
            const wchar_t ch = m_text[static_cast<size_t>(i)];
            LayoutGlyph glyph = MakeTextGlyph(i, ch, x, 0);
            if (m_vertical) glyph.sideways = IsEastAsianWide(ch) ? 0 : 1;
            m_line.push_back(glyph);
        }
    } else {
        // The characters after the break leave the line; hyphenation may
        // take part of the word they begin back.
        // The line holds one glyph per character from its start to the overflow.
        const size_t kept = std::min(m_line.size(), static_cast<size_t>(breakPosition - m_lineStart));
        const auto cut = m_line.begin() + static_cast<std::ptrdiff_t>(kept);
        // The glyphs are copied before they are erased, because TryHyphenation needs their places
        // on the old line to see how much of the word would fit.
        std::vector<LayoutGlyph> moved(cut, m_line.end());
        EraseGlyphsFrom(kept);
        const int32_t hyphenated = TryHyphenation(breakPosition, overflow, moved);
        if (hyphenated > breakPosition) {
            // Taken back without inner glyphs: TryHyphenation lets a word end before an object or
            // group, so these are text.
            m_line.insert(m_line.end(), moved.begin(), moved.begin() + (hyphenated - breakPosition));
        }
        // What left the line no longer raises it.
        if (!RecomputeLineMetrics()) return kVeskLayoutNoMeasure;
        if (hyphenated > breakPosition) {
            // Comes after the metrics were worked out again: the hyphen stands for no position and
            // would upset the count from index to position if another text glyph followed it.
            if (!AppendHyphen(hyphenated)) return kVeskLayoutNoMeasure;
            next = hyphenated;
        }
    }
    m_position = next;
    // Trailing spaces or a lone last character can use up the segment even though the line
    // overflowed.
    if (m_position >= m_segmentEnd) {
        m_lastLineOfSegment = true;
        Align(true);
        return kVeskLayoutDone;
    }
    Align(false);
    return kVeskLayoutFull;
}

// Returns the position of the character that starts the next line once the word is split, or -1 to
// keep the break as it is. The moved glyphs must be those that followed the break, with their old
// places.
int32_t CComplexBlockProcessor::TryHyphenation(int32_t breakPosition, int32_t overflow,
                                               const std::vector<LayoutGlyph>& moved) {
    if (!m_hyphenationReady || overflow - breakPosition < kHyphenationMinimumOverflow) return -1;
    MarkJustificationPoints();
    double pointAdvances = 0;
    for (const LayoutGlyph& glyph : m_line) {
        if (glyph.justificationPoint) pointAdvances += glyph.advance;
    }
    const double free = m_lineLength - LineEnd();
    // If the free room is small against the justified glyphs, spreading them fills the line well
    // enough. With 40 of advances, 30 free gives 0.75 and no hyphen, 38 free gives 0.95 and goes
    // on. Without such glyphs there is nothing to spread, and the search goes on as well.
    if (pointAdvances > 0 && free / pointAdvances < kHyphenationThreshold) return -1;

    int32_t start = breakPosition;
    while (start < m_segmentEnd && VeskIsLayoutWhitespace(m_text[static_cast<size_t>(start)])) ++start;
    // A word ends at white space, and at an object or group, which no
    // hyphen splits off.
    int32_t end = start;
    // Limits the part handed to the hyphenator; a longer word is cut at that length.
    while (end < m_segmentEnd && end - start < kVeskLongestHyphenatedWord &&
           !VeskIsLayoutWhitespace(m_text[static_cast<size_t>(end)])) {
        if (m_text[static_cast<size_t>(end)] == kPlaceholder) {
            const int32_t index = ElementAt(end);
            if (index >= 0 && m_elements[static_cast<size_t>(index)].type != kElementText) break;
        }
        ++end;
    }
    Reach(end);
    if (end - start < kVeskShortestHyphenatedWord) return -1;
    const std::vector<uint8_t> points =
        HyphenationPoints(m_text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
    // Tries the longest part first and leaves at least two characters on each side. For a word
    // from 20 to 28, end excluded, with the overflow at 25, it tries 24, 23 and 22.
    for (int32_t k = std::min(end - 2, overflow - 1); k >= start + 2; --k) {
        const size_t index = static_cast<size_t>(k - start);
        if (index >= points.size() || !points[index]) continue;
        const size_t before = static_cast<size_t>(k - 1 - breakPosition);
        if (before >= moved.size()) continue;
        // The glyphs before the break have not moved, so the old end of the last kept character is
        // still right. The hyphen is measured in the font at k, the same that AppendHyphen will
        // use.
        const double lineEnd = moved[before].x + moved[before].advance;
        if (!MakeCurrent(k)) return -1;
        if (lineEnd + HyphenAdvance() <= m_lineLength) return k;
    }
    return -1;
}

double CComplexBlockProcessor::HyphenAdvance() {
    const MPBlockElement& element = m_elements[static_cast<size_t>(m_selectedElement)];
    double advance = m_decorator->GetCharAdvance(L'-');
    if ((element.superscript || element.subscript) && element.fontSize > 0) {
        advance *= element.scriptSize / element.fontSize;
    }
    return advance;
}

// The hyphen takes its font and element from the character that starts the next line, as it
// belongs to the same word. It is marked as inserted so that it counts as no character of the
// text, and it gets no room of its own when the line is justified.
bool CComplexBlockProcessor::AppendHyphen(int32_t nextLineStart) {
    if (!MakeCurrent(nextLineStart)) return false;
    const double x = m_line.empty() ? 0 : GlyphEnd(m_line.back());
    LayoutGlyph hyphen = MakeTextGlyph(nextLineStart, L'-', x, HyphenAdvance());
    hyphen.visible = 1;
    hyphen.inserted = 1;
    hyphen.justificationPoint = 0;
    if (m_vertical) hyphen.sideways = 1;
    m_line.push_back(hyphen);
    return true;
}

// The values are indexed from the start of the word; a value other than zero allows the word to be
// split before that character.
std::vector<uint8_t> CComplexBlockProcessor::HyphenationPoints(const std::wstring& word) {
    return m_hyphenator.Hyphenate(word.c_str());
}
