/*
 * Feeds a line layout with the content of a chapter, one piece per call: text runs of one charset,
 * images and SVG groups, ruby groups, and first of all an optional float area. The layout pulls
 * pieces through the static NextPiece callback, and a running stream position, starting at 1,
 * numbers the characters and objects handed out. Recorded items map such a position back to its
 * element, text, font, colour and link, so a position met later can be looked up with GetItem.
 * SetContent must come before the first pull, and it resets everything from the pass before. The
 * content is borrowed, while items and ruby records belong to the provider and last until the next
 * reset.
 */
#include "epub/layout/EKContentProvider.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "epub/css/EKStyle.h"
#include "epub/layout/EKFlowState.h"
#include "epub/layout/EKLayoutProcessor.h"
#include "epub/xhtml/EKChapterContent.h"
#include "epub/xhtml/EKElementIds.h"

namespace {

// ASCII letters only, so the case transforms leave accented and non-Latin letters as they are.
bool IsUpperCase(int32_t ch) { return ch >= 'A' && ch <= 'Z'; }
bool IsLatinLetter(int32_t ch) { return EKContentProvider::IsLowerCase(ch) || IsUpperCase(ch); }

// Codes of the ruby parts.
enum : int32_t {
    kRubyText = 111,
    kRubyBase = 112,
    kRubyParenthesis = 113,
    kRubyTextContainer = 114,
    kRubyBaseContainer = 115,
};

// Codes of the ruby element's ruby-align.
enum : int32_t {
    // Any other ruby-align code ends up as alignment 0 in HandOutRubyGroup.
    kRubyAlignLeft = 2,
    kRubyAlignRight = 4,
    kRubyAlignDistributeLetter = 5,
    kRubyAlignDistributeSpace = 6,
};

// The item index grows by at least this many entries.
constexpr size_t kIndexStep = 256;
// The line break a br hands out.
const wchar_t kLineBreak[] = L"\r\n";
// Pieces without characters point at this static empty text, so their text pointer is not null.
const wchar_t kNoText[] = L"";

// The ratios are divisors: lowercase small caps at 24 px are set at 20 px, and so is the script
// size of 24 px text.
constexpr double kSmallCapsRatio = 1.2;
constexpr double kListMarkerRatio = 1.44;
constexpr double kScriptRatio = 1.2;
// The vertical-align keywords that set text as a subscript or superscript.
constexpr int32_t kVerticalAlignSub = 5;
constexpr int32_t kVerticalAlignSuper = 6;
constexpr int32_t kBoldFrom = 401;
// The list-style-position of a marker that starts its item's line.
constexpr int32_t kListPositionInside = 1;

// A missing style or font part counts as no small caps.
bool IsSmallCaps(const EKStyle* style)
{
    return style && style->font && style->font->fontVariant == kEKFontVariantSmallCaps;
}

// Gives a null text and length 0 for an element without a run or with an empty one, so callers
// need only test the length.
int32_t ElementText(const EKContentElement& element, const wchar_t** text)
{
    const EKTextRun* run = element.Run();
    if (!run || run->text.IsEmpty()) {
        *text = nullptr;
        return 0;
    }
    *text = run->text.GetBuffer();
    return static_cast<int32_t>(run->text.GetLength());
}

// Bold (2) from weight 401, italic (2) for italic and oblique.
void SetWeightAndStyle(const EKStyle* style, int32_t* weight, int32_t* italic)
{
    if (!style || !style->font)
        return;
    // Weight 400 leaves the caller's value untouched and 401 sets it to 2; nothing is ever set
    // back to normal here.
    if (style->font->fontWeight >= kBoldFrom)
        *weight = 2;
    if (style->font->fontStyle == 2 || style->font->fontStyle == 3)
        *italic = 2;
}

// The style's text colour; opaque black when it sets none.
EKColor TextColor(const EKStyle* style)
{
    // A colour of kind 1 counts as not set, just like the unset kind.
    if (style && style->font && style->font->color.kind != kEKColorUnset && style->font->color.kind != 1)
        return style->font->color;
    return EKColor{kEKColorRGB, 255, 0, 0, 0};
}

// Turns a pixel size into a whole number by cutting off the fraction, so 99.7 gives 99.
int32_t ClampToInt(double value)
{
    // Written as a negated comparison so that a NaN gives 0 as well, together with zero and
    // negative sizes.
    if (!(value > 0))
        return 0;
    // Converting a double beyond the int32_t range is undefined, so large values stop at the
    // maximum before the cast.
    return value >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(value);
}

}  // namespace

// Sorts a character by code range alone. Curly quotes and dashes around U+2019 fall into the
// second range and stay in one run with Latin letters, while U+4E00 is GB. Both halves of a
// surrogate pair are GB too, so a charset change never splits a pair.
int32_t EKContentProvider::CharsetOf(int32_t ch)
{
    if (ch < 0x0780 || (ch >= 0x1D00 && ch < 0x2DE0))
        return kEKPieceCharsetLatin;
    return kEKPieceCharsetGB;
}

// Tells whether a transformed copy of the text is worth making. For uppercase and lowercase the
// answer is exact; for any other transform one ASCII letter is enough, so a text that is already
// capitalized may still be copied.
bool EKContentProvider::TransformChanges(const wchar_t* text, int32_t length, int32_t transform)
{
    if (!text)
        return false;
    for (int32_t i = 0; i < length; ++i) {
        const int32_t ch = int32_t(text[i]);
        switch (transform) {
        case kEKTransformUppercase:
            if (IsLowerCase(ch))
                return true;
            break;
        case kEKTransformLowercase:
            if (IsUpperCase(ch))
                return true;
            break;
        default:
            if (IsLatinLetter(ch))
                return true;
            break;
        }
    }
    return false;
}

// Changes the text in place, one character for one. The length never changes, so offsets found in
// the original text are valid in the transformed one; DisplayText, FirstLineText and the recorded
// items depend on this.
void EKContentProvider::ApplyTransform(wchar_t* text, int32_t length, int32_t transform,
                                       const CEKLayoutProcessor& layout)
{
    if (!text)
        return;
    // The start of the text counts as the start of a word, whatever the element before it ended
    // with.
    bool wordStart = true;
    for (int32_t i = 0; i < length; ++i) {
        const int32_t ch = int32_t(text[i]);
        switch (transform) {
        case kEKTransformUppercase:
            if (IsLowerCase(ch))
                text[i] = wchar_t(ch - 'a' + 'A');
            break;
        case kEKTransformLowercase:
            if (IsUpperCase(ch))
                text[i] = wchar_t(ch - 'A' + 'a');
            break;
        case kEKTransformCapitalize:
            if (layout.IsWordSeparator(ch)) {
                wordStart = true;
            } else {
                // Any character that is no separator uses up the word start, not just a letter: in
                // "3d" the digit clears it and the d stays lowercase.
                if (wordStart && IsLowerCase(ch))
                    text[i] = wchar_t(ch - 'a' + 'A');
                wordStart = false;
            }
            break;
        default:
            return;
        }
    }
}

// Length of the stretch from offset that can be set with one font and size: one charset and, for
// small caps, either all lowercase or none. "Hello" in small caps gives a run of 1 for the H and
// then one of 4. The result is at least 1 for a valid offset and 0 for one outside the text.
int32_t EKContentProvider::RunLength(const wchar_t* text, int32_t length, int32_t offset, bool smallCaps)
{
    if (!text || offset < 0 || offset >= length)
        return 0;
    const int32_t charset = CharsetOf(int32_t(text[offset]));
    const bool lower = IsLowerCase(int32_t(text[offset]));
    int32_t end = offset + 1;
    while (end < length && CharsetOf(int32_t(text[end])) == charset &&
           (!smallCaps || IsLowerCase(int32_t(text[end])) == lower))
        ++end;
    return end - offset;
}

EKContentProvider::EKContentProvider(CEKLayoutProcessor* layout) : m_layout(layout)
{
    Reset();
}

EKContentProvider::~EKContentProvider()
{
    Reset();
}

// Drops the pass's state and frees its items and ruby records, so pointers from GetItem and ruby
// groups in earlier pieces are dead afterwards.
void EKContentProvider::Reset()
{
    m_content = nullptr;
    m_element = 0;
    m_offset = 0;
    // Stream positions begin at 1, which leaves index entry 0 empty.
    m_stream = 1;
    m_floatArea = nullptr;
    m_ruby = nullptr;
    m_last = FontState{};
    m_index.clear();
    m_items.clear();
    m_rubies.clear();
    // With 0 no position lies on the first line, so first-line styles stay off until a real end is
    // set.
    m_firstLineEnd = 0;
}

// Starts a pass over a content list, which is kept by pointer and must outlive the pass. The box
// from x0, y0 to x1, y1 is the column that percentages and object sizes refer to.
void EKContentProvider::SetContent(const std::vector<EKContentElement*>* content, bool firstAttempt,
                                   EKFloatArea* floatArea, double x0, double y0, double x1, double y1)
{
    // Must come first, since it clears the content and float area set below. It also clears the
    // first-line end, so a value set before this call is lost.
    Reset();
    m_content = content;
    m_x0 = x0;
    m_y0 = y0;
    m_x1 = x1;
    m_y1 = y1;
    m_firstAttempt = firstAttempt;
    m_floatArea = floatArea;
}

// Finds the item recorded for a stream position. Null is an ordinary answer: the position may lie
// outside the index, or belong to something never recorded, such as the float area.
const EKProviderItem* EKContentProvider::GetItem(int64_t streamIndex) const
{
    if (streamIndex < 0 || static_cast<uint64_t>(streamIndex) >= m_index.size())
        return nullptr;
    return m_index[static_cast<size_t>(streamIndex)];
}

// The callback form of Next, with the provider passed as an untyped pointer. The piece is set back
// to its defaults first, so the fill methods only write what differs. Returns 1 for a piece and 0
// at the end or for a null argument.
int32_t EKContentProvider::NextPiece(void* provider, ContentItem* piece)
{
    if (!provider || !piece)
        return 0;
    *piece = ContentItem{};
    return static_cast<EKContentProvider*>(provider)->Next(*piece);
}

int32_t EKContentProvider::Next(ContentItem& piece)
{
    // CollectRuby moves m_element behind the whole ruby before its groups are handed out, so the
    // end of the list is not the end of the content while groups are left.
    const auto rubyLeft = [this] { return m_ruby && m_ruby->next < m_ruby->groups.size(); };
    if (!m_content || (m_element >= m_content->size() && !rubyLeft()))
        return 0;

    if (EKFloatArea* area = m_floatArea) {
        // Cleared before the size test, so the area is considered once per pass even when it is
        // too small to be handed out.
        m_floatArea = nullptr;
        if (area->intrusionWidth >= 1 && area->intrusionHeight >= 1) {
            piece.position = m_stream;
            piece.type = kContentObject;
            piece.placement = kPlacementFloat;
            piece.centred = 1;
            piece.alignment = area->right ? 1 : 0;
            piece.box = {0, 0, area->intrusionWidth, area->intrusionHeight};
            SetFontState(piece);
            // The float takes one stream position but records no item.
            ++m_stream;
            return 1;
        }
    }

    for (;;) {
        // Only offset 0 means the element has not been started; a text element partly handed out
        // must be continued instead.
        if (m_offset == 0 && m_element < m_content->size() && (*m_content)[m_element] &&
            (*m_content)[m_element]->kind == kEKContentRubyStart) {
            CollectRuby();
        }
        piece.position = m_stream;
        piece.box = {m_x0, m_y0, m_x1, m_y1};
        if (rubyLeft()) {
            HandOutRubyGroup(piece);
            return 1;
        }
        // The groups are used up or there were none. Only the pointer is dropped; the context
        // stays in m_rubies because pieces already handed out point into its records.
        m_ruby = nullptr;
        if (m_element >= m_content->size())
            return 0;
        // A ruby without groups gives nothing: go on after it.
        if (m_element < m_content->size() && (*m_content)[m_element] &&
            (*m_content)[m_element]->kind == kEKContentRubyStart && m_offset == 0)
            continue;
        break;
    }

    EKContentElement* element = (*m_content)[m_element];
    // A null entry yields an empty piece and takes no stream position; returning 0 here would end
    // the content early.
    if (!element) {
        piece.text = kNoText;
        piece.length = 0;
        ++m_element;
        return 1;
    }
    if (element->kind == kEKContentImage || element->kind == kEKContentSVG)
        FillObject(piece, *element);
    else
        FillText(piece, *element);
    // FillText leaves an offset above 0 while part of the text is still to come, and then the same
    // element is used again on the next call.
    if (m_offset == 0)
        ++m_element;
    return 1;
}

// Gives a piece without text of its own the font of the text before it. Before any text it falls
// back to the callback's font for a null style, at the layout's base size times its scale.
void EKContentProvider::SetFontState(ContentItem& piece) const
{
    if (m_last.set) {
        piece.fontKind = m_last.fontKind;
        piece.font = m_last.font;
        piece.fontSize = m_last.size;
        piece.style = m_last.style;
        piece.weight = m_last.weight;
        piece.subscript = m_last.subscript;
        piece.superscript = m_last.superscript;
        piece.scriptSize = m_last.scriptSize;
        return;
    }
    EKFontReference reference;
    if (CE2DBookCallBack* callback = m_layout->GetContext().callback)
        callback->GetFont(&reference, nullptr, kEKPieceCharsetLatin, false);
    piece.fontKind = reference.kind;
    piece.font = reference.record;
    const __EKLAYOUTPARAM& param = m_layout->GetLayoutParam();
    piece.fontSize = m_layout->PointsToPixels(param.baseFontSize * param.scale);
}

void EKContentProvider::KeepFontState(const ContentItem& piece)
{
    m_last.set = true;
    m_last.fontKind = piece.fontKind;
    m_last.font = piece.font;
    m_last.size = piece.fontSize;
    m_last.style = piece.style;
    m_last.weight = piece.weight;
    m_last.subscript = piece.subscript;
    m_last.superscript = piece.superscript;
    m_last.scriptSize = piece.scriptSize;
}

// Creates an item and enters it in the index for every position it covers. A count of 0, as
// objects have, still covers one position. With position 1 and count 5, entries 1 to 5 point at
// the item and an empty index grows to 256 entries. Returns null when memory runs out, so callers
// must test it.
EKProviderItem* EKContentProvider::RecordItem(int32_t firstStream, int32_t count)
{
    auto item = std::unique_ptr<EKProviderItem>(new (std::nothrow) EKProviderItem);
    if (!item)
        return nullptr;
    EKProviderItem* result = item.get();
    // m_items owns the item; the index holds plain pointers, which stay valid because moving the
    // unique_ptr does not move the item.
    m_items.push_back(std::move(item));
    const int64_t from = static_cast<int64_t>(firstStream);
    const int64_t to = from + std::max<int32_t>(count, 1);
    if (from < 0)
        return result;
    if (static_cast<uint64_t>(to) > m_index.size())
        m_index.resize(std::max(static_cast<size_t>(to), m_index.size() + kIndexStep), nullptr);
    for (int64_t s = from; s < to; ++s)
        m_index[static_cast<size_t>(s)] = result;
    return result;
}

void EKContentProvider::FillObject(ContentItem& piece, EKContentElement& element)
{
    const EKStyle* style = element.style;
    piece.type = kContentObject;
    piece.placement = kPlacementInlineSmall;
    piece.centred = 1;
    // Called before the lines below because they replace parts of what it sets: objects have no
    // indent, normal spacing, and a float side that wins over the text alignment.
    FillParagraph(piece, element);
    piece.firstLineIndent = 0;
    piece.lineSpacing = 1.0;
    if (style && style->box) {
        if (style->box->floatMode == 8)
            piece.alignment = 1;
        else if (style->box->floatMode == 7)
            piece.alignment = 0;
    }
    SetFontState(piece);

    const double columnWidth = m_x1 - m_x0;
    const double columnHeight = m_y1 - m_y0;
    if (style && style->margin) {
        // The column width is the reference for all four margins, top and bottom included, as CSS
        // has it for percentages.
        piece.margins.left = m_layout->ResolveLength(style->margin->left, style, columnWidth);
        piece.margins.top = m_layout->ResolveLength(style->margin->top, style, columnWidth);
        piece.margins.right = m_layout->ResolveLength(style->margin->right, style, columnWidth);
        piece.margins.bottom = m_layout->ResolveLength(style->margin->bottom, style, columnWidth);
    }
    // Margins wider than the column give 0 rather than a negative space: 600 - 350 - 300 becomes
    // 0.
    const int32_t spaceWidth = ClampToInt(columnWidth - piece.margins.left - piece.margins.right);
    const int32_t spaceHeight = ClampToInt(columnHeight - piece.margins.top - piece.margins.bottom);
    int32_t width = 0;
    int32_t height = 0;
    const EKTextRun* run = element.Run();
    if (element.kind == kEKContentImage) {
        m_layout->ClampImageSize(run ? run->image.get() : nullptr, style, &width, &height, spaceWidth,
                                 spaceHeight);
    } else {
        m_layout->FitObjectBox(element.Data<EKSVGGroup>(), &width, &height, spaceWidth, spaceHeight, style);
    }
    piece.box = {m_x0, m_y0, m_x0 + width, m_y0 + height};

    // A measuring pass records no item, but the position below advances in both modes so that
    // positions agree between the passes.
    if (!m_layout->IsMeasureMode()) {
        if (EKProviderItem* item = RecordItem(m_stream, 0)) {
            item->elementIndex = static_cast<int32_t>(element.index);
            item->charset = kEKPieceCharsetLatin;
            item->color = EKColor{kEKColorUnset, 255, 0, 0, 0};
            item->count = 0;
            item->firstStream = m_stream;
            if (element.kind == kEKContentImage && run) {
                item->image = run->image.get();
                m_layout->MakeLinkRecord(run->link.get(), item);
            }
        }
    }
    ++m_stream;
}

// Returns the element's text as shown, with its own style's transform applied. The transformed
// copy is made and kept in the run when starting is true, and later pieces of the element only
// read it, so the first piece must pass true.
const wchar_t* EKContentProvider::DisplayText(EKContentElement& element, bool starting)
{
    EKTextRun* run = element.Run();
    if (!run || run->text.IsEmpty())
        return nullptr;
    const EKStyle* style = element.style;
    if (starting && style && style->text) {
        // Small caps are set as capitals, with PieceSize shrinking the former lowercase letters,
        // and so override text-transform.
        const int32_t transform = IsSmallCaps(style) ? kEKTransformUppercase : style->text->textTransform;
        const int32_t length = static_cast<int32_t>(run->text.GetLength());
        if ((transform == kEKTransformUppercase || transform == kEKTransformLowercase ||
             transform == kEKTransformCapitalize) &&
            TransformChanges(run->text.GetBuffer(), length, transform)) {
            run->transformed = run->text;
            ApplyTransform(run->transformed.GetWritableBuffer(), length, transform, *m_layout);
        } else {
            // Empties a copy left by an earlier pass, since the return below prefers any copy that
            // is not empty.
            run->transformed.Empty();
        }
    }
    return run->transformed.IsEmpty() ? run->text.GetBuffer() : run->transformed.GetBuffer();
}

// The text under the first-line style. That style's transform replaces the element's own, so
// without one the original text is returned and not the result of DisplayText.
const wchar_t* EKContentProvider::FirstLineText(EKContentElement& element, const EKStyle* style,
                                                const wchar_t* original, int32_t length)
{
    EKTextRun* run = element.Run();
    const int32_t transform = IsSmallCaps(style) ? kEKTransformUppercase
                              : style && style->text ? style->text->textTransform
                                                     : 0;
    if (!run || (transform != kEKTransformUppercase && transform != kEKTransformLowercase &&
                 transform != kEKTransformCapitalize))
        return original;
    // Made once, at the element's first piece of it; it lives with the
    // content, as the pages that point into it do.
    if (run->firstLineTransformed.GetLength() != static_cast<uint32_t>(length)) {
        run->firstLineTransformed = run->text;
        ApplyTransform(run->firstLineTransformed.GetWritableBuffer(), length, transform, *m_layout);
    }
    return run->firstLineTransformed.GetBuffer();
}

// The two reductions multiply: a lowercase small-caps list marker at 17.28 px comes out at 10 px.
double EKContentProvider::PieceSize(const EKStyle* style, bool lowerSmallCaps, bool listMarker) const
{
    double size = m_layout->GetFontSize(style);
    if (lowerSmallCaps)
        size /= kSmallCapsRatio;
    if (listMarker)
        size /= kListMarkerRatio;
    return size;
}

void EKContentProvider::FillText(ContentItem& piece, EKContentElement& element)
{
    // Text on its block's first line takes the first-line style, and a run
    // of it ends where the first line does.
    const bool firstLine = element.firstLineStyle && m_stream < m_firstLineEnd;
    const EKStyle* style = firstLine ? element.firstLineStyle : element.style;
    const bool smallCaps = IsSmallCaps(style);
    piece.type = kContentText;

    const wchar_t* shown = nullptr;
    int32_t runStart = 0;
    int32_t runLength = 0;
    int32_t charset = kEKPieceCharsetLatin;
    bool lowerRun = false;
    // Other kinds, such as ruby part marks met outside a ruby, carry no text here and become empty
    // pieces.
    const bool textual = element.kind == kEKContentText || element.kind == kEKContentItemStart;
    if (element.kind == kEKContentEmpty) {
        // The break is two characters long and takes two stream positions.
        piece.text = kLineBreak;
        piece.length = 2;
        runLength = 2;
        m_offset = 0;
    } else {
        const wchar_t* original = nullptr;
        const int32_t length = textual ? ElementText(element, &original) : 0;
        if (length > 0 && m_offset < length) {
            // Needed on the first line as well: this call at offset 0 makes the copy that the
            // element's later pieces read once the first line has ended.
            shown = DisplayText(element, m_offset == 0);
            if (firstLine)
                shown = FirstLineText(element, style, original, length);
            runStart = m_offset;
            // Runs are cut in the original text, because the shown text of small caps is all
            // capitals and would hide which letters were lowercase.
            runLength = RunLength(original, length, m_offset, smallCaps);
            // With the first line ending at position 11 and the piece starting at 8, a run of 10
            // is cut to 3; the other 7 characters follow in the normal style. The firstLine test
            // keeps the result at 1 or more.
            if (firstLine)
                runLength = static_cast<int32_t>(std::min<int64_t>(runLength, m_firstLineEnd - m_stream));
            charset = CharsetOf(int32_t(original[m_offset]));
            lowerRun = smallCaps && IsLowerCase(int32_t(original[m_offset]));
            if (runStart == 0 && runLength == length) {
                piece.text = shown;
                piece.length = length;
                m_offset = 0;
            } else {
                piece.text = shown + runStart;
                piece.length = runLength;
                // Offset 0 marks the element as finished. With length 10 and a first run of 4 the
                // offset becomes 4, and a second run of 6 sets it back to 0.
                m_offset = runStart + runLength >= length ? 0 : runStart + runLength;
            }
        } else {
            piece.text = kNoText;
            piece.length = 0;
            m_offset = 0;
        }
    }

    // Only markers of unordered lists are shrunk; the numbers of ordered ones keep the text size.
    const bool listMarker = element.kind == kEKContentItemStart && (element.flags & kEKFlagUnorderedList) != 0;
    piece.fontSize = PieceSize(style, lowerRun, listMarker);
    SetWeightAndStyle(style, &piece.weight, &piece.style);
    // Inside sub and sup, or an element whose own vertical-align says sub
    // or super.
    const int32_t verticalAlign = style && style->box ? style->box->verticalAlign : 0;
    if ((element.flags & kEKFlagSub) || verticalAlign == kVerticalAlignSub)
        piece.subscript = 1;
    if ((element.flags & kEKFlagSup) || verticalAlign == kVerticalAlignSuper)
        piece.superscript = 1;
    // The full size stays in fontSize and the reduced one goes beside it: 24 px text gets a script
    // size of 20 px.
    if (piece.subscript || piece.superscript)
        piece.scriptSize = piece.fontSize / kScriptRatio;
    // Letter spacing goes between the characters of the run.
    piece.letterSpacing = 0;
    // Percentages are ignored, as there is no reference length to resolve them against.
    if (style && style->text && style->text->letterSpacing.IsSet() &&
        style->text->letterSpacing.unit != kEKUnitPercent)
        piece.letterSpacing = m_layout->ResolveLength(style->text->letterSpacing, style, 0);
    EKFontReference reference;
    int64_t fontId = 0;
    // Without a callback the reference keeps its defaults and the font id stays 0.
    if (CE2DBookCallBack* callback = m_layout->GetContext().callback)
        fontId = callback->GetFont(&reference, style, charset, m_firstAttempt);
    piece.fontKind = reference.kind;
    piece.font = reference.record;
    FillParagraph(piece, element);

    // The item below needs the position where this run starts, so it is saved before the stream
    // moves on.
    const int32_t stream = m_stream;
    m_stream += runLength;
    KeepFontState(piece);
    // Comes after the position and font state are updated, which a measuring pass needs just as
    // much as a drawing one.
    if (runLength <= 0 || m_layout->IsMeasureMode())
        return;
    EKProviderItem* item = RecordItem(stream, runLength);
    if (!item)
        return;
    item->elementIndex = static_cast<int32_t>(element.index);
    item->charset = charset;
    item->fontId = fontId;
    item->fontSize = piece.scriptSize > 0 ? piece.scriptSize : piece.fontSize;
    item->color = TextColor(style);
    // The position the element's first character would have, because the item's text is the whole
    // element. For a run at offset 4 that starts at position 24 this is 20, so position 26 is
    // character 6 of the text.
    item->firstStream = stream - runStart;
    item->count = runLength;
    if (textual) {
        item->text = shown;
        if (const EKTextRun* run = element.Run())
            m_layout->MakeLinkRecord(run->link.get(), item);
    }
}

// Sets alignment, indent and line spacing. The reader's paragraph overrides go before the style,
// unless they spare headings and this is one. It works from the element's own style, not the
// first-line style, so a paragraph's settings do not change after its first line.
void EKContentProvider::FillParagraph(ContentItem& piece, const EKContentElement& element) const
{
    const EKStyle* style = element.style;
    const __EKPARAGRAPHSTYLE* overrides = m_layout->GetParagraphOverrides();
    const bool apply = overrides && overrides->overrides != 0 &&
                       !(overrides->spareHeadings && (element.flags & kEKFlagHeading));
    const double fontSize = m_layout->GetFontSize(style);

    int32_t align = -1;
    if (apply && (overrides->overrides & kEKOverrideAlignment))
        align = overrides->alignment;
    else if (style && style->text)
        align = style->text->textAlign;
    // Overrides use the same codes as the style. Codes 2, 3 and 4 become 1, 2 and 3; anything
    // else, including -1 for no style, becomes 0.
    piece.alignment = align == 2 ? 1 : align == 3 ? 2 : align == 4 ? 3 : 0;

    double indent = 0;
    if (apply && (overrides->overrides & kEKOverrideIndent) && !(element.flags & kEKFlagTable)) {
        // Reached only outside tables; text in a table keeps its style's indent.
        indent = overrides->firstLineIndent;
    } else if (style && style->text) {
        const EKLength& length = style->text->textIndent;
        if (length.unit == kEKUnitEm || length.unit == kEKUnitEx) {
            // The piece's indent counts in font sizes, so em and ex values are taken over as they
            // are.
            indent = length.value;
        } else {
            // Other units go through pixels: 10% of a 600 px column is 60 px, which at a 20 px
            // font gives an indent of 3. A font size of 0 gives no indent instead of a division by
            // zero.
            const double pixels = length.unit == kEKUnitPercent ? length.value * (m_x1 - m_x0) / 100.0
                                                               : m_layout->ToPixels(length);
            indent = fontSize > 0 ? pixels / fontSize : 0;
        }
    }
    // A list marker is neither aligned nor indented like the item's text: an
    // outside marker ends where the item's text starts (its line ends
    // there), an inside one starts the item's line. Preformatted text keeps
    // its own blanks at the start of every line, which an indent would
    // replace.
    const bool marker = element.kind == kEKContentItemStart;
    const bool preformatted = style && style->text && (style->text->whiteSpace == kEKWhiteSpacePre ||
                                                       style->text->whiteSpace == kEKWhiteSpacePreWrap);
    // Comes after the general rules to replace them, overrides included.
    if (marker) {
        piece.alignment = style && style->list && style->list->position == kListPositionInside ? 0 : 1;
        indent = 0;
    } else if (preformatted) {
        indent = 0;
    }
    piece.firstLineIndent = indent;

    double factor = 1.0;
    piece.lineHeightMode = kLineHeightProportional;
    // A line gap override goes before the CSS line height and keeps the proportional mode.
    if (apply && (overrides->overrides & kEKOverrideLineGap)) {
        factor = overrides->lineGap;
    } else if (const double pixels = m_layout->GetLineHeight(style); pixels > 0) {
        // The lines stand as far apart as the CSS line height says, not a
        // multiple of the fonts' own line height.
        piece.lineHeightMode = kLineHeightSet;
        piece.exactLineHeight = pixels;
    }
    // Lines are never set closer than normal: factors below 1, infinities and NaN all become 1.
    // The separate finite test is what catches NaN, since NaN < 1 is false.
    piece.lineSpacing = factor < 1 || !std::isfinite(factor) ? 1.0 : factor;
    piece.tabWidth = static_cast<double>(m_layout->GetLayoutParam().layoutOption);
}

// Gathers a ruby element into groups of base and annotation text and moves m_element behind its
// end. Base A, text a, base B, text b gives two groups, A with a and B with b. Only text elements
// are taken; the other kinds inside a ruby are passed over.
void EKContentProvider::CollectRuby()
{
    const EKContentElement* start = (*m_content)[m_element];
    auto context = std::unique_ptr<EKRubyContext>(new (std::nothrow) EKRubyContext);
    if (!context) {
        // Steps over the start mark, as otherwise Next would meet it again and loop forever; the
        // ruby's text then comes out as ordinary text.
        ++m_element;
        return;
    }
    if (start->style && start->style->ruby) {
        context->position = start->style->ruby->position;
        context->align = start->style->ruby->align;
    }
    // Stack of the ruby parts now open. The innermost one decides what a text belongs to, and text
    // outside any part is base text.
    std::vector<int32_t> open;
    EKRubyGroup* group = nullptr;
    size_t i = m_element + 1;
    for (; i < m_content->size(); ++i) {
        EKContentElement* element = (*m_content)[i];
        if (!element)
            continue;
        if (element->kind == kEKContentRubyEnd)
            break;
        if (element->kind == kEKContentRubyPartStart) {
            open.push_back(element->code);
        } else if (element->kind == kEKContentRubyPartEnd) {
            // An end mark that does not match the innermost open part is ignored.
            if (!open.empty() && open.back() == element->code) {
                const int32_t popped = open.back();
                open.pop_back();
                // Annotation text closed at the outer level completes a group, and the next text
                // opens a new one. Text parts inside a container leave the stack non-empty and so
                // stay together in one group.
                if (open.empty() && (popped == kRubyText || popped == kRubyTextContainer))
                    group = nullptr;
            }
        } else if (element->kind == kEKContentText) {
            const int32_t part = open.empty() ? kRubyBase : open.back();
            // Parentheses are meant for readers that cannot set ruby, so their text is dropped.
            if (part == kRubyParenthesis)
                continue;
            // Made only when there is text to put in, so no group is ever empty and a ruby without
            // text has none.
            if (!group) {
                context->groups.push_back(std::make_unique<EKRubyGroup>());
                group = context->groups.back().get();
            }
            if (part == kRubyText || part == kRubyTextContainer)
                group->annotation.push_back(element);
            else
                group->base.push_back(element);
        }
    }
    // Without an end mark the ruby has swallowed the rest of the content, and the element index
    // stops at the end of the list.
    m_element = i < m_content->size() ? i + 1 : m_content->size();
    m_ruby = context.get();
    m_rubies.push_back(std::move(context));
}

// Turns the next group into one ruby piece. Base runs come first in the stream and annotation runs
// follow, with one recorded item per run.
void EKContentProvider::HandOutRubyGroup(ContentItem& piece)
{
    // The counter moves on before anything can fail, so a failed allocation costs one group and
    // cannot repeat it forever.
    EKRubyGroup& group = *m_ruby->groups[m_ruby->next++];
    auto record = std::unique_ptr<EKRubyRecord>(new (std::nothrow) EKRubyRecord);
    if (!record) {
        piece.text = kNoText;
        piece.length = 0;
        return;
    }
    switch (m_ruby->align) {
    case kRubyAlignLeft: record->group.rubyAlignment = 1; break;
    case kRubyAlignRight: record->group.rubyAlignment = 2; break;
    case kRubyAlignDistributeLetter: record->group.rubyAlignment = 3; break;
    case kRubyAlignDistributeSpace: record->group.rubyAlignment = 4; break;
    default: record->group.rubyAlignment = 0; break;
    }
    // Cuts a list of elements into runs as FillText does, but takes every element to its end in
    // one go, which is why DisplayText is always told that it is starting.
    const auto cut = [this](const std::vector<EKContentElement*>& elements, std::vector<MPLayoutRun>& runs) {
        for (EKContentElement* element : elements) {
            const wchar_t* original = nullptr;
            const int32_t length = ElementText(*element, &original);
            if (length <= 0)
                continue;
            const wchar_t* shown = DisplayText(*element, true);
            const EKStyle* style = element->style;
            const bool smallCaps = IsSmallCaps(style);
            for (int32_t offset = 0; offset < length;) {
                const int32_t run = RunLength(original, length, offset, smallCaps);
                // A run of 0 would never move the offset, so the loop must stop.
                if (run <= 0)
                    break;
                const int32_t charset = CharsetOf(int32_t(original[offset]));
                MPLayoutRun sub;
                sub.text = shown + offset;
                sub.length = run;
                sub.fontSize = m_layout->GetFontSize(style);
                SetWeightAndStyle(style, &sub.weight, &sub.style);
                EKFontReference reference;
                int64_t fontId = 0;
                if (CE2DBookCallBack* callback = m_layout->GetContext().callback)
                    fontId = callback->GetFont(&reference, style, charset, m_firstAttempt);
                sub.fontKind = reference.kind;
                sub.font = reference.record;
                if (EKProviderItem* item = RecordItem(m_stream, run)) {
                    item->elementIndex = static_cast<int32_t>(element->index);
                    item->charset = charset;
                    item->fontId = fontId;
                    item->fontSize = sub.fontSize;
                    item->color = TextColor(style);
                    item->text = shown;
                    // Uses the position before it advances below, so it again names the element's
                    // first character, as in FillText.
                    item->firstStream = m_stream - offset;
                    item->count = run;
                }
                m_stream += run;
                m_ruby->characters += run;
                m_last.set = true;
                m_last.fontKind = sub.fontKind;
                m_last.font = sub.font;
                m_last.size = sub.fontSize;
                m_last.style = sub.style;
                m_last.weight = sub.weight;
                m_last.subscript = 0;
                m_last.superscript = 0;
                m_last.scriptSize = 0;
                runs.push_back(sub);
                offset += run;
            }
        }
    };
    cut(group.base, record->baseRuns);
    // Kept for a group without base text, whose piece should not take over the font of its own
    // annotation.
    const FontState afterBase = m_last;
    cut(group.annotation, record->annotationRuns);
    // Taken only after both cuts, because a growing vector moves its runs and would leave these
    // pointers dangling.
    record->group.baseRuns = record->baseRuns.empty() ? nullptr : record->baseRuns.data();
    record->group.baseCount = static_cast<int32_t>(record->baseRuns.size());
    record->group.annotationRuns = record->annotationRuns.empty() ? nullptr : record->annotationRuns.data();
    record->group.annotationCount = static_cast<int32_t>(record->annotationRuns.size());

    piece.type = kContentRuby;
    piece.group = &record->group;
    if (!record->baseRuns.empty()) {
        const MPLayoutRun& first = record->baseRuns.front();
        piece.fontKind = first.fontKind;
        piece.font = first.font;
        piece.fontSize = first.fontSize;
        piece.style = first.style;
        piece.weight = first.weight;
    } else {
        // SetFontState reads m_last, so the state from before the annotation is put there for the
        // call and the newer one restored after it.
        FontState kept = m_last;
        m_last = afterBase;
        SetFontState(piece);
        m_last = kept;
    }
    const EKContentElement* first = !group.base.empty() ? group.base.front()
                                    : !group.annotation.empty() ? group.annotation.front() : nullptr;
    if (first)
        FillParagraph(piece, *first);
    // The piece points into the record, so the ruby context keeps it until Reset; moving the
    // unique_ptr leaves the record where it is.
    m_ruby->records.push_back(std::move(record));
}
