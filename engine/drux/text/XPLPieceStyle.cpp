/*
 * Resolves, edits, stores and writes piece styles, in which a null pointer means that the style
 * does not set the value. Getters walk from the style along BaseStyle and take the first value
 * set, else a default, so CompleteLoad must first link the bases and move loose backgrounds and
 * margins into Block. Setters change the style's own records, repeat the change on an existing
 * display copy and send a notice. The copy belongs to its style, sends no notices and keeps image
 * bytes in memory. WriteXML writes own values, not inherited ones, in a layout chosen by version.
 */
#include "drux/text/XPLPieceStyle.h"

#include "drux/core/XPLContainerFile.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLFileData.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/text/XPLStyleTable.h"
#include "drux/text/flow/XPLFragment.h"
#include "foundation/EosFile.h"
#include "foundation/NumberText.h"
#include "package/xda/XDAContainer.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <utility>

namespace {

// A base chain longer than this is taken as broken: resolution stops there.
constexpr int kPieceStyleChainLimit = 4096;

// Walks the style and its bases; `take` answers true when it found the
// value in a style.
template <typename Take>
void WalkStyleChain(const CXPLPieceStyle* style, Take take)
{
    // The style itself counts as the first step, so at most 4096 styles are visited. The limit
    // ends the walk even if BaseStyle links form a loop that CompleteLoad did not cut.
    int steps = 0;
    for (const CXPLPieceStyle* walk = style; walk != nullptr && steps < kPieceStyleChainLimit;
         walk = walk->BaseStyle, ++steps) {
        if (take(*walk))
            return;
    }
}

// The first value the getter finds along the chain, else the fallback.
template <typename T, typename Get>
T ResolveStyleValue(const CXPLPieceStyle* style, T fallback, Get get)
{
    // The value is copied out, so the result does not depend on the style staying alive. The
    // getter answers a pointer to tell "not set" (null) from a set value that happens to be zero.
    T value = fallback;
    WalkStyleChain(style, [&](const CXPLPieceStyle& walk) {
        const T* found = get(walk);
        if (found == nullptr)
            return false;
        value = *found;
        return true;
    });
    return value;
}

// Padding hangs two records deep, under Block and its Container, and either may be missing. Null
// sends the walk on to the base style.
const __XPL_EDGEDISTANCE* PaddingOf(const CXPLPieceStyle& style)
{
    if (style.Block == nullptr || style.Block->Container == nullptr)
        return nullptr;
    return style.Block->Container->Padding;
}

const __XPL_EDGEDISTANCE* MarginOf(const CXPLPieceStyle& style)
{
    return style.Block != nullptr ? style.Block->Margin : nullptr;
}

// Resolves the four sides one by one, so they may come from different styles. If a style sets just
// Left to 3 and its base sets Left to 5 and Top to 2, the result is 3, 0, 2, 0 in the order Left,
// Right, Top, Bottom.
template <typename Record>
void ResolveSides(const CXPLPieceStyle* style, Record record, double sides[4])
{
    // This order is the contract of the sides array: GetMargin and GetPadding copy the entries by
    // position.
    double* const __XPL_EDGEDISTANCE::*members[4] = {&__XPL_EDGEDISTANCE::Left, &__XPL_EDGEDISTANCE::Right,
                                                      &__XPL_EDGEDISTANCE::Top, &__XPL_EDGEDISTANCE::Bottom};
    for (int i = 0; i < 4; ++i) {
        sides[i] = ResolveStyleValue<double>(style, 0.0, [&](const CXPLPieceStyle& walk) -> const double* {
            const __XPL_EDGEDISTANCE* edges = record(walk);
            return edges != nullptr ? edges->*members[i] : nullptr;
        });
    }
}

// The line a style offers for a border side: the side's own, else the
// border's common line.
const __XPL_STYLELINESTYLE* BorderLineOf(const CXPLPieceStyle& style, int32_t side)
{
    // Null means that the style has no border at all, and the caller's walk then goes on to the
    // base.
    if (style.Block == nullptr || style.Block->Border == nullptr)
        return nullptr;
    const __XPL_STYLEBORDER* border = style.Block->Border;
    const __XPL_STYLELINESTYLE* sides[4] = {border->Left, border->Right, border->Top, border->Bottom};
    // The array is indexed by the side number, so its order must follow the kXEKBorder values that
    // SetBorder uses for the same four positions. Any other side number gets the common line.
    if (side >= 0 && side < 4 && sides[side] != nullptr)
        return sides[side];
    // The border record is itself a line style, which is why it can stand in for a side without a
    // line of its own.
    return border;
}

// Creates the value on first use and overwrites it in place afterwards. Once the slot is filled,
// the style counts as setting the value and hides that of its bases.
template <typename T>
void SetStyleValue(T*& slot, const T& value)
{
    if (slot == nullptr)
        slot = new T(value);
    else
        *slot = value;
}

// Creates a missing record in the slot and answers it. Calls can be nested to build a path, since
// each answers the record whose member is the next slot.
template <typename T>
T* EnsureStyleRecord(T*& slot)
{
    if (slot == nullptr)
        slot = new T();
    return slot;
}

// A colour from the kit: the colour value when its kind is set, else the
// four integers as an ARGB colour of depth 8.
__DK_COLOR StyleColorFrom(const DKColorValue& value, int32_t alpha, int32_t red, int32_t green, int32_t blue)
{
    __DK_COLOR color;
    if (value.kind != kDKColorNone)
        DKColorFromValue(value, color);
    else
        DKColorSetARGB(alpha, red, green, blue, color, 8);
    return color;
}

// A callee's generic failure becomes the call site's code.
int StyleSiteCode(int rc, int code)
{
    // Just the code 1 is replaced. Success (0) and more specific codes pass through, so a caller
    // may use this on any result.
    return rc == 1 ? code : rc;
}

// Turns an enum value into its word and answers null for negative or too large values. Writers
// take null as "leave it out", so a value outside the table does not produce a wrong word.
const wchar_t* WordAt(const wchar_t* const* words, size_t count, int32_t value)
{
    return value >= 0 && static_cast<size_t>(value) < count ? words[value] : nullptr;
}

// In these tables the position is the enum value: align 2 is written as Center. Reordering the
// words or inserting one in the middle would change the meaning of stored values.
const wchar_t* const kStyleAlignWords[] = {L"Left", L"Right", L"Center", L"Justify"};
const wchar_t* const kStyleFontStyleWords[] = {L"Normal", L"Italic"};
const wchar_t* const kStyleFontWeightWords[] = {L"Normal", L"Bold"};
const wchar_t* const kStyleVAlignWords[] = {L"BaseLine", L"Top", L"Middle", L"Bottom"};
const wchar_t* const kStyleHAlignWords[] = {L"Left", L"Right", L"Center"};
const wchar_t* const kStyleDashWords[] = {L"None", L"Solid", L"Dash"};

// The piece-type word the older formats carry, null for the types they do
// not know (List, Heading, Superscript, Subscript) and other values.
const wchar_t* LegacyPieceTypeWord(int32_t type)
{
    static const wchar_t* const kWords[] = {L"Text",  L"Graph",  L"Image",     L"Table",     L"List",
                                            L"Heading", L"Header", L"Footer",  L"FootNote",  L"TableNote",
                                            L"FigureNote", L"Formula", L"Quote", L"Link",   L"Superscript",
                                            L"Subscript", L"SubParagraph", L"Ruby"};
    // The four words stay in the table although they are never answered, because they hold the
    // places of those after them: type 6 must still find Header.
    if (type == 4 || type == 5 || type == 14 || type == 15)
        return nullptr;
    return WordAt(kWords, std::size(kWords), type);
}

// "[first]" or "[first larger]", three decimals, a negative first as 0.
CUnicodeString MinMaxOpToText(const __XEK_MINMAXOP& op)
{
    // The second number is never written smaller than the first: First 10 with Second 4 gives 10
    // for both. A First of -2 with Second 5 gives 0 and 5.
    const double first = op.First < 0 ? 0.0 : op.First;
    std::string text = '[' + FixedText(first, 3);
    if (op.HasSecond != 0)
        text += ' ' + FixedText(std::max(op.First, op.Second), 3);
    text += "]";
    // Widening character by character is enough here, as the text holds just digits, signs and
    // brackets.
    return CUnicodeString(std::wstring(text.begin(), text.end()).c_str());
}

int WriteWordAttribute(IEosXMLSAXWriter* writer, const wchar_t* name, const wchar_t* word)
{
    // A null word writes nothing and counts as success, so callers can pass the answer of WordAt
    // straight in.
    return word != nullptr ? XPLWriteAttribute(writer, name, CUnicodeString(word)) : 0;
}

int WriteColorText(IEosXMLSAXWriter* writer, const __DK_COLOR& color)
{
    // Writes bare text without an element or attribute around it. The caller supplies that, which
    // lets the same function serve the Color and Value attributes and the BgColor element.
    CUnicodeString text;
    DKColorToText(color, text);
    return writer->WriteString(text);
}

int WriteLineStyle(IEosXMLSAXWriter* writer, const __XPL_STYLELINESTYLE& line)
{
    // Writes attributes alone, so it must run right after the element is started and before any
    // child element. Each part runs only while rc is 0, so the first failure is the one returned.
    // A negative width is written as 0.
    int rc = 0;
    if (line.LineWidth != nullptr)
        rc = XPLWriteDoubleAttribute(writer, L"LineWidth", std::max(0.0, *line.LineWidth));
    if (rc == 0 && line.Color != nullptr)
        rc = XPLWriteAttributeWith(writer, L"Color", [&] { return WriteColorText(writer, *line.Color); });
    if (rc == 0 && line.Type != nullptr)
        rc = WriteWordAttribute(writer, L"Type",
                                WordAt(kStyleDashWords, std::size(kStyleDashWords), static_cast<int32_t>(*line.Type)));
    return rc;
}

int WriteEdges(IEosXMLSAXWriter* writer, const wchar_t* name, const __XPL_EDGEDISTANCE& edges)
{
    // Unset sides are left out instead of being written as 0, so that a reader can still tell them
    // from sides set to 0 and take them from a base.
    return XPLWriteElementWith(writer, name, [&] {
        const std::pair<const wchar_t*, const double*> sides[] = {
            {L"Left", edges.Left}, {L"Right", edges.Right}, {L"Top", edges.Top}, {L"Bottom", edges.Bottom}};
        for (const auto& [side, value] : sides) {
            if (value == nullptr)
                continue;
            const int rc = XPLWriteElementWith(writer, side, [&] { return writer->WriteDouble(*value); });
            if (rc != 0)
                return rc;
        }
        return 0;
    });
}

int WriteStyleText(IEosXMLSAXWriter* writer, const __XPL_PIECESTYLETEXT& text)
{
    // The parts follow a fixed order: Color, Align, Indent, LineGap, ParaSpacing. After a failure
    // the rest are skipped and the first code is kept.
    return XPLWriteElementWith(writer, L"Text", [&] {
        int rc = 0;
        if (text.Color != nullptr)
            rc = XPLWriteElementWith(writer, L"Color", [&] {
                return XPLWriteAttributeWith(writer, L"Value", [&] { return WriteColorText(writer, *text.Color); });
            });
        // An align value without a word is dropped without an error, and the numbers after it are
        // still written.
        if (rc == 0 && text.Align != nullptr) {
            const wchar_t* word =
                WordAt(kStyleAlignWords, std::size(kStyleAlignWords), static_cast<int32_t>(*text.Align));
            if (word != nullptr)
                rc = XPLWriteTextElement(writer, L"Align", CUnicodeString(word), 1);
        }
        const std::pair<const wchar_t*, const double*> numbers[] = {
            {L"Indent", text.Indent}, {L"LineGap", text.LineGap}, {L"ParaSpacing", text.ParaSpacing}};
        for (const auto& [name, value] : numbers) {
            if (rc == 0 && value != nullptr)
                rc = XPLWriteElementWith(writer, name, [&] { return writer->WriteDouble(*value); });
        }
        return rc;
    });
}

int WriteStyleFont(IEosXMLSAXWriter* writer, const __XPL_PIECESTYLEFONT& font)
{
    return XPLWriteElementWith(writer, L"Font", [&] {
        int rc = XPLWriteTextElement(writer, L"Name", font.Name, 1);
        if (rc == 0)
            rc = XPLWriteElementWith(writer, L"Size", [&] { return writer->WriteDouble(std::max(0.0, font.Size)); });
        // The reader requires "Encoding": it is written also when empty, in
        // every version, so that what is written reads back.
        if (rc == 0)
            rc = XPLWriteTextElement(writer, L"Encoding", font.Encoding, 1);
        // Style and weight are plain values here, not pointers, so Normal is written too. A value
        // other than 0 or 1 has no word and its element is left out.
        const wchar_t* style = WordAt(kStyleFontStyleWords, 2, static_cast<int32_t>(font.Style));
        if (rc == 0 && style != nullptr)
            rc = XPLWriteTextElement(writer, L"Style", CUnicodeString(style), 1);
        const wchar_t* weight = WordAt(kStyleFontWeightWords, 2, static_cast<int32_t>(font.Weight));
        if (rc == 0 && weight != nullptr)
            rc = XPLWriteTextElement(writer, L"Weight", CUnicodeString(weight), 1);
        return rc;
    });
}

// Copies the bytes of an image buffer into a file's in-memory replacement,
// without notices (the file belongs to a display copy).
void KeepImageInMemory(CXPLContainerFile& file, const __XEK_DATABUFFER& image)
{
    // The editor is created directly and not through a getter, and it is kept on the file, so a
    // second image reuses it.
    auto* editor = static_cast<CXPLContainerFileEditor*>(file.Editor);
    if (editor == nullptr) {
        editor = new CXPLContainerFileEditor(&file);
        file.Editor = editor;
    }
    // The old source path and the old bytes both go before the new bytes are assigned, so nothing
    // of an earlier source stays beside them.
    editor->SourceFile.Empty();
    editor->SourceData.Clear();
    editor->SourceData.Assign(image.Data, image.Length);
    editor->SourceData.SetName(image.TypeName);
    // The flag is set by hand because no notice is sent that could set it.
    editor->Guard.Modified = true;
}

}  // namespace

// BaseStyle is not deleted: the style table finds it and this style just points to it. The display
// copy is owned and goes with the style.
CXPLPieceStyle::~CXPLPieceStyle()
{
    FreeValues();
    delete DisplayCopy;
}

// Pointers are nulled as well as deleted, because Reset goes on using the style afterwards.
// Background and Margin are the loose records that CompleteLoad moves into Block; they can still
// be set when it has not run or when Block already had its own.
void CXPLPieceStyle::FreeValues()
{
    delete Name;
    Name = nullptr;
    delete Text;
    Text = nullptr;
    for (__XPL_PIECESTYLEFONT*& font : Fonts)
        delete font;
    Fonts.clear();
    delete Background;
    Background = nullptr;
    delete Margin;
    Margin = nullptr;
    delete Block;
    Block = nullptr;
}

CXPLEditorObject* CXPLPieceStyle::GetEditor()
{
    return EnsureEditor<CXPLPieceStyleEditor>(this);
}

void* CXPLPieceStyle::QueryInterface(int32_t identifier)
{
    // The result travels as void*, so each case must first cast to the very interface asked for.
    // With several base classes the addresses can differ, and the caller casts back without any
    // adjustment.
    switch (identifier) {
    case kXEKIIDPieceStyle:
        return static_cast<IXEKPieceStyle*>(this);
    // The editor is a separate object reached through GetEditor, and a null editor answers null.
    case kXEKIIDPieceStyleEditor: {
        auto* editor = static_cast<CXPLPieceStyleEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKPieceStyleEditor*>(editor) : nullptr;
    }
    case kXEKIIDBaseUnit:
        return static_cast<IXEKBaseUnit*>(this);
    default:
        return CXPLBaseUnit::QueryInterface(identifier);
    }
}

void CXPLPieceStyle::CollectPartPaths(std::vector<CUnicodeString>& paths)
{
    // Reports the image that this style itself names. An image inherited from a base is reported
    // by that base, and a file without a path yet names no part.
    if (Block != nullptr && Block->Background != nullptr && Block->Background->BgImage != nullptr &&
        !Block->Background->BgImage->Path.IsEmpty())
        paths.push_back(Block->Background->BgImage->Path);
}

// Runs after the values are read and brings the style into the form that the getters expect. A
// null table is allowed: the base then stays unlinked and the image path is taken from the root
// folder.
int CXPLPieceStyle::CompleteLoad(CXPLStyleTable* table)
{
    BaseStyle = nullptr;
    if (BaseID != 0 && table != nullptr) {
        CXPLPieceStyle* base = table->FindStyle(BaseID);
        // A chain that comes back to this style, or to any style twice,
        // loops: this style is cut from its base.
        std::set<int64_t> seen{ID};
        // The walk follows links that are already set. With style 1 based on 2 and 2 on 1,
        // completing 1 first keeps its link, since 2 has none yet; completing 2 then walks to 1
        // and back to 2, so 2 loses its base. A style naming itself as base is caught at the first
        // step.
        for (const CXPLPieceStyle* walk = base; walk != nullptr; walk = walk->BaseStyle) {
            if (walk == this || !seen.insert(walk->ID).second) {
                base = nullptr;
                break;
            }
        }
        BaseStyle = base;
    }
    if (Text != nullptr && Text->ColorData != nullptr) {
        // The reference names the slot itself and not just the colour. The Value colour wins when
        // both are present.
        __DK_COLOR*& chosen = Text->ColorData->Value != nullptr ? Text->ColorData->Value : Text->ColorData->Text;
        if (chosen != nullptr) {
            delete Text->Color;
            Text->Color = chosen;
            // Emptying the slot hands the colour over to Text->Color, so it is no longer held by
            // ColorData when that is deleted below. With no colour in either slot, an existing
            // Text->Color stays.
            chosen = nullptr;
        }
        delete Text->ColorData;
        Text->ColorData = nullptr;
    }
    // The formats before 259 put Background and Margin directly on the style, as WriteXML shows.
    // The getters look just in Block, so the records are moved there.
    if (Background != nullptr || Margin != nullptr) {
        if (Block == nullptr)
            Block = new __XPL_STYLEBLOCK();
        // A record that Block already has wins. The loose one then stays where it is, and
        // FreeValues deletes it.
        if (Background != nullptr && Block->Background == nullptr) {
            Block->Background = Background;
            Background = nullptr;
        }
        if (Margin != nullptr && Block->Margin == nullptr) {
            Block->Margin = Margin;
            Margin = nullptr;
        }
    }
    // This must follow the move above, so that an image from a loose background also gets its
    // owner and an absolute path.
    if (Block != nullptr && Block->Background != nullptr && Block->Background->BgImage != nullptr) {
        CXPLContainerFile* image = Block->Background->BgImage;
        image->SetOwner(this);
        CUnicodeString folder(L"/");
        // Relative image paths count from the folder of the style table's part; without such a
        // path the folder stays "/".
        if (table != nullptr && !table->PartPath.IsEmpty())
            GetFileDirectory(table->PartPath, folder);
        image->MakePathAbsolute(folder);
    }
    return 0;
}

// ---- Resolution ---------------------------------------------------------------------

__DK_COLOR CXPLPieceStyle::GetTextColorValue() const
{
    // Text may exist without a colour, in which case the lambda answers a null Color and the walk
    // goes on to the base.
    return ResolveStyleValue<__DK_COLOR>(this, XPLDefaultStyleColor(), [](const CXPLPieceStyle& walk) {
        return walk.Text != nullptr ? walk.Text->Color : nullptr;
    });
}

uint32_t CXPLPieceStyle::GetTextColor() const
{
    return GetTextColorValue().argb;
}

int32_t CXPLPieceStyle::GetTextAlign() const
{
    // The default 0 is Left in the align word table.
    return static_cast<int32_t>(ResolveStyleValue<XEK_PIECESTYLE_TEXTALIGN>(
        this, XEK_PIECESTYLE_TEXTALIGN(0),
        [](const CXPLPieceStyle& walk) { return walk.Text != nullptr ? walk.Text->Align : nullptr; }));
}

double CXPLPieceStyle::GetIndent() const
{
    // Without a value anywhere in the chain the indent is 2, the line gap 1 and the paragraph
    // spacing 0.
    return ResolveStyleValue<double>(
        this, 2.0, [](const CXPLPieceStyle& walk) { return walk.Text != nullptr ? walk.Text->Indent : nullptr; });
}

double CXPLPieceStyle::GetLineGap() const
{
    return ResolveStyleValue<double>(
        this, 1.0, [](const CXPLPieceStyle& walk) { return walk.Text != nullptr ? walk.Text->LineGap : nullptr; });
}

double CXPLPieceStyle::GetParaSpacing() const
{
    return ResolveStyleValue<double>(this, 0.0, [](const CXPLPieceStyle& walk) {
        return walk.Text != nullptr ? walk.Text->ParaSpacing : nullptr;
    });
}

void CXPLPieceStyle::GetMarginSides(double sides[4]) const
{
    ResolveSides(this, MarginOf, sides);
}

void CXPLPieceStyle::GetPaddingSides(double sides[4]) const
{
    ResolveSides(this, PaddingOf, sides);
}

// Adds up the fonts of the whole chain. The lambda answers false throughout, so the walk does not
// stop early.
uint32_t CXPLPieceStyle::CountFonts() const
{
    uint32_t count = 0;
    WalkStyleChain(this, [&](const CXPLPieceStyle& walk) {
        count += static_cast<uint32_t>(walk.Fonts.size());
        return false;
    });
    return count;
}

// The index applies within one style's list and is not a running number over the chain. If a style
// has one font and its base two, index 0 gives the style's own font, index 1 the base's second,
// and index 2 null.
const __XPL_PIECESTYLEFONT* CXPLPieceStyle::GetTextFont(uint32_t index) const
{
    const __XPL_PIECESTYLEFONT* found = nullptr;
    WalkStyleChain(this, [&](const CXPLPieceStyle& walk) {
        if (walk.Fonts.size() <= index)
            return false;
        found = walk.Fonts[index];
        return true;
    });
    return found;
}

// Answers a pointer into the style that holds the colour, so it must not be kept across changes to
// that style. Null means that no style in the chain has a background colour; there is no default.
const __DK_COLOR* CXPLPieceStyle::GetBackgroundColor() const
{
    const __DK_COLOR* found = nullptr;
    WalkStyleChain(this, [&](const CXPLPieceStyle& walk) {
        if (walk.Block == nullptr || walk.Block->Background == nullptr || walk.Block->Background->BgColor == nullptr)
            return false;
        found = walk.Block->Background->BgColor;
        return true;
    });
    return found;
}

// Resolved apart from the colour: the image may come from a base while the colour is the style's
// own. The file still belongs to the style it was found in.
CXPLContainerFile* CXPLPieceStyle::GetBackgroundImage() const
{
    CXPLContainerFile* found = nullptr;
    WalkStyleChain(this, [&](const CXPLPieceStyle& walk) {
        if (walk.Block == nullptr || walk.Block->Background == nullptr || walk.Block->Background->BgImage == nullptr)
            return false;
        found = walk.Block->Background->BgImage;
        return true;
    });
    return found;
}

void CXPLPieceStyle::GetBorderLine(int32_t side, double& width, __DK_COLOR& color, int32_t& dashType) const
{
    // Width, colour and dash type are resolved in three separate walks, so they may come from
    // different styles. The defaults are width 1, the default style colour and dash type 1, which
    // is Solid in the word table.
    width = ResolveStyleValue<double>(this, 1.0, [&](const CXPLPieceStyle& walk) -> const double* {
        const __XPL_STYLELINESTYLE* line = BorderLineOf(walk, side);
        return line != nullptr ? line->LineWidth : nullptr;
    });
    color = ResolveStyleValue<__DK_COLOR>(this, XPLDefaultStyleColor(),
                                          [&](const CXPLPieceStyle& walk) -> const __DK_COLOR* {
                                              const __XPL_STYLELINESTYLE* line = BorderLineOf(walk, side);
                                              return line != nullptr ? line->Color : nullptr;
                                          });
    dashType = static_cast<int32_t>(ResolveStyleValue<DK_DASHSTYLE_TYPE>(
        this, DK_DASHSTYLE_TYPE(1), [&](const CXPLPieceStyle& walk) -> const DK_DASHSTYLE_TYPE* {
            const __XPL_STYLELINESTYLE* line = BorderLineOf(walk, side);
            return line != nullptr ? line->Type : nullptr;
        }));
}

void CXPLPieceStyle::GetBlockValues(__XEK_STYLEBLOCKINFO& info) const
{
    // Each value is resolved by itself. An unset width or height gives a value-initialised record.
    info.WidthOp = ResolveStyleValue<__XEK_MINMAXOP>(this, {}, [](const CXPLPieceStyle& walk) {
        return walk.Block != nullptr ? walk.Block->WidthOp : nullptr;
    });
    info.HeightOp = ResolveStyleValue<__XEK_MINMAXOP>(this, {}, [](const CXPLPieceStyle& walk) {
        return walk.Block != nullptr ? walk.Block->HeightOp : nullptr;
    });
    info.VAlignInline = static_cast<int32_t>(ResolveStyleValue<DK_VALIGN_TYPE>(
        this, DK_VALIGN_TYPE(0),
        [](const CXPLPieceStyle& walk) { return walk.Block != nullptr ? walk.Block->VAlignInline : nullptr; }));
    info.HAlign = static_cast<int32_t>(ResolveStyleValue<XEK_PIECEALIGN_TYPE>(
        this, XEK_PIECEALIGN_TYPE(0), [](const CXPLPieceStyle& walk) -> const XEK_PIECEALIGN_TYPE* {
            return walk.Block != nullptr && walk.Block->Container != nullptr ? walk.Block->Container->HAlign
                                                                             : nullptr;
        }));
    // The default differs from that of VAlignInline above: 1 (Top) inside the container, against 0
    // (BaseLine) for the inline position.
    info.VAlign = static_cast<int32_t>(ResolveStyleValue<DK_VALIGN_TYPE>(
        this, DK_VALIGN_TYPE(1), [](const CXPLPieceStyle& walk) -> const DK_VALIGN_TYPE* {
            return walk.Block != nullptr && walk.Block->Container != nullptr ? walk.Block->Container->VAlign
                                                                             : nullptr;
        }));
}

// ---- Display copy, reset, IDs -------------------------------------------------------

CXPLPieceStyle* CXPLPieceStyle::CreateDisplayCopy() const
{
    // Copies the values held in Text, Fonts and Block but not the loose Background and Margin, so
    // CompleteLoad must have moved those into Block first.
    auto* copy = new CXPLPieceStyle();
    copy->ID = ID;
    copy->ReadSegmentID = ReadSegmentID;
    copy->SegmentID = SegmentID;
    copy->AttachedPointer = AttachedPointer;
    if (Name != nullptr)
        copy->Name = new CUnicodeString(*Name);
    copy->Type = Type;
    copy->BaseID = BaseID;
    if (Text != nullptr) {
        copy->Text = new __XPL_PIECESTYLETEXT();
        copy->Text->Assign(*Text);
    }
    // Each font becomes a new record, since both styles delete the fonts in their own lists.
    for (const __XPL_PIECESTYLEFONT* font : Fonts)
        copy->Fonts.push_back(new __XPL_PIECESTYLEFONT(*font));
    if (Block != nullptr) {
        copy->Block = new __XPL_STYLEBLOCK();
        copy->Block->Assign(*Block);
    }
    // The flag keeps the copy from making a copy of its own, sending notices or writing image
    // parts.
    copy->DisplayCopyFlag = true;
    return copy;
}

// Made on first request and then kept, so that later setter calls can update it too. The style
// owns it and callers must not delete it. A copy asked for its own copy answers null.
CXPLPieceStyle* CXPLPieceStyle::GetDisplayCopy()
{
    if (DisplayCopyFlag)
        return nullptr;
    if (DisplayCopy == nullptr)
        DisplayCopy = CreateDisplayCopy();
    return DisplayCopy;
}

// Pointers that GetDisplayCopy gave out are invalid after this. The next request makes a fresh
// copy from the current values.
void CXPLPieceStyle::ReleaseDisplayCopy()
{
    delete DisplayCopy;
    DisplayCopy = nullptr;
}

// Clears the values and the base but keeps ID and Type. The list ends with exactly one default
// font, so index 0 is valid for SetFont afterwards.
void CXPLPieceStyle::Reset()
{
    BaseID = 0;
    BaseStyle = nullptr;
    FreeValues();
    ReleaseDisplayCopy();
    Fonts.push_back(new __XPL_PIECESTYLEFONT());
}

// A zero ID means "none" and is left alone, so it gets no entry in the table. The base is looked
// up while the style's own ID is added. The BaseStyle pointer is not touched.
void CXPLPieceStyle::RemapIDs(CXPLIDRemapTable& table)
{
    if (BaseID != 0)
        BaseID = table.Lookup(BaseID);
    if (ID != 0)
        ID = table.Add(ID);
}

int CXPLPieceStyle::NotifyStyleChanged()
{
    // This check comes before GetEditor, so that a display copy gets no editor just for a notice.
    if (DisplayCopyFlag)
        return 0;
    if (CXPLEditorObject* editor = GetEditor())
        editor->NotifyChanged();
    return 0;
}

// Writes the image bytes as a part of the document and points the file at it. The file parameter
// is the caller's slot, which is filled when it is empty.
int CXPLPieceStyle::StoreBackgroundImage(CXPLContainerFile*& file, const __XEK_DATABUFFER& image,
                                         const wchar_t* hint)
{
    if (Context == nullptr)
        return kXPLStyleStoreNoContext;
    // The file is placed in the slot before the steps that can fail. If one does, a new file stays
    // there with an empty path, which WriteXML and CollectPartPaths skip.
    if (file == nullptr) {
        file = new CXPLContainerFile();
        file->SetOwner(this);
    }
    if (Context->RoadMap == nullptr)
        return kXPLStyleStoreNoRoadMap;
    // The image goes beside the style table's part, against whose folder the
    // reader locates it; a style outside a table uses the document's folder.
    CUnicodeString folder;
    // The kind check must come before the casts, as the owner may be some other object.
    if (Owner != nullptr && Owner->GetObjectKind() == kXPLObjectStyleTable &&
        !static_cast<const CXPLStyleTable*>(Owner)->PartPath.IsEmpty())
        GetFileDirectory(static_cast<const CXPLStyleTable*>(Owner)->PartPath, folder);
    else
        folder = Context->RoadMap->GetRoot();
    if (folder.IsEmpty())
        return kXPLStyleStoreNoFolder;
    CUnicodeString path;
    // The style's ID and the hint go into the search for a file name, and the type name comes from
    // the image buffer.
    if (Context->RoadMap->MakeImageFileName(folder, image.TypeName, CUnicodeString(IntegerWideText(ID).c_str()),
                                            hint, path) != 0)
        return kXPLStyleStoreName;
    const int rc = Context->WritePartBytes(path, image.Data, image.Length, Context->GetDocumentCryptInfo(),
                                           kXPLPartEncoding);
    if (rc != 0)
        return StyleSiteCode(rc, kXPLStyleStoreWrite);
    // Only now that the new part is written does the old one go.
    const CUnicodeString old = file->Path;
    file->Path = path;
    // The comparison ignores case: if "/A.png" is replaced by "/a.png", nothing is removed, since
    // that entry could be the part just written.
    if (!old.IsEmpty() && old.CompareNoCase(path.GetBuffer()) != 0) {
        if (IEosContainer* container = Context->GetContainer())
            container->RemoveEntry(old.GetBuffer());
    }
    return 0;
}

// ---- Kit getters ---------------------------------------------------------------------

const wchar_t* CXPLPieceStyle::GetName()
{
    if (Name == nullptr || Name->IsEmpty())
        return nullptr;
    // The answer points into NameText, which the next call fills again, so a caller that keeps the
    // name must copy it. An empty name answers null just like a missing one.
    NameText.assign(Name->GetBuffer(), Name->GetLength());
    return NameText.c_str();
}

int CXPLPieceStyle::GetText(__XEK_PIECESTYLETEXTINFO* info)
{
    // The getters and setters that fill or read an info record answer 5 when it is null; GetFont
    // is the exception and answers 1.
    if (info == nullptr)
        return 5;
    const __DK_COLOR color = GetTextColorValue();
    // The colour is given in both forms, as four integers and as a colour value, so the caller can
    // read either.
    DKColorGetARGB(color, &info->Alpha, &info->Red, &info->Green, &info->Blue);
    DKColorToValue(color, info->Color);
    info->Align = GetTextAlign();
    info->Indent = GetIndent();
    info->LineGap = GetLineGap();
    info->ParaSpacing = GetParaSpacing();
    return 0;
}

int CXPLPieceStyle::GetFont(uint32_t index, __XEK_PIECESTYLEFONTINFO* info)
{
    const __XPL_PIECESTYLEFONT* font = GetTextFont(index);
    if (font == nullptr || info == nullptr)
        return 1;
    // Name and Encoding point into the font record and are not copies. They hold until that font
    // is changed or deleted. Empty strings are given as null.
    info->Name = font->Name.IsEmpty() ? nullptr : font->Name.GetBuffer();
    info->Size = font->Size;
    info->Encoding = font->Encoding.IsEmpty() ? nullptr : font->Encoding.GetBuffer();
    info->Style = static_cast<int32_t>(font->Style);
    info->Weight = static_cast<int32_t>(font->Weight);
    return 0;
}

int CXPLPieceStyle::GetMargin(__XEK_EDGEDISTANCEINFO* info)
{
    if (info == nullptr)
        return 5;
    // Filled in the order Left, Right, Top, Bottom, and copied into the record by position.
    double sides[4];
    GetMarginSides(sides);
    *info = {sides[0], sides[1], sides[2], sides[3]};
    return 0;
}

int CXPLPieceStyle::GetPadding(__XEK_EDGEDISTANCEINFO* info)
{
    if (info == nullptr)
        return 5;
    double sides[4];
    GetPaddingSides(sides);
    *info = {sides[0], sides[1], sides[2], sides[3]};
    return 0;
}

// Allocates the parts it finds, and the caller gives them back through FreeBackground. The record
// is cleared first without freeing anything, so one that was filled before must be freed before it
// is used again.
int CXPLPieceStyle::GetBackground(__XEK_PIECESTYLEBACKGROUNDINFO* info)
{
    if (info == nullptr)
        return 5;
    *info = {};
    if (const __DK_COLOR* color = GetBackgroundColor()) {
        info->ARGB = new DKColorARGB{255, 0, 0, 0};
        DKColorGetARGB(*color, *info->ARGB);
        info->Color = new DKColorValue{};
        info->Color->kind = kDKColorARGB;
        info->Color->bits = 8;
        DKColorToValue(*color, *info->Color);
    }
    if (CXPLContainerFile* image = GetBackgroundImage()) {
        // The file's own context reads it: a display copy's file keeps the
        // context of the style it was copied from.
        const CXPLDocContext* context = image->Context != nullptr ? image->Context : Context;
        XPLFileData data;
        const XPLCryptInfo crypt = context != nullptr ? context->GetDocumentCryptInfo() : XPLCryptInfo{};
        // An image that cannot be read or has no bytes leaves Image null and the call still
        // answers 0, so callers must test the pointer and not the result.
        if (image->ReadData(crypt, &data) == 0 && data.Length > 0 && data.Data != nullptr) {
            info->Image = new __XEK_DATABUFFER{};
            XEKSetTypeName(info->Image, data.Name);
            info->Image->Length = data.Length;
            // The bytes are copied because the data object is local and ends with this block.
            info->Image->Data = new uint8_t[static_cast<size_t>(data.Length)];
            std::memcpy(info->Image->Data, data.Data, static_cast<size_t>(data.Length));
        }
    }
    return 0;
}

void CXPLPieceStyle::FreeBackground(__XEK_PIECESTYLEBACKGROUNDINFO* info)
{
    if (info == nullptr)
        return;
    delete info->ARGB;
    delete info->Color;
    // XEKFreeDataBuffer deals with what the buffer holds, and the record itself is deleted after
    // it. Clearing the info at the end makes a second call do nothing harmful, as it finds null
    // pointers.
    if (info->Image != nullptr) {
        XEKFreeDataBuffer(info->Image);
        delete info->Image;
    }
    *info = {};
}

int CXPLPieceStyle::GetBorder(int32_t side, __XEK_STYLELINEINFO* info)
{
    if (info == nullptr)
        return 5;
    // A side outside the four answers 0 and leaves the record as it was, so the caller should fill
    // it beforehand if it may ask for others.
    if (side < kXEKBorderLeft || side > kXEKBorderBottom)
        return 0;
    __DK_COLOR color;
    GetBorderLine(side, info->Width, color, info->DashType);
    DKColorGetARGB(color, &info->Alpha, &info->Red, &info->Green, &info->Blue);
    DKColorToValue(color, info->Color);
    return 0;
}

int CXPLPieceStyle::GetBlock(__XEK_STYLEBLOCKINFO* info)
{
    if (info == nullptr)
        return 5;
    GetBlockValues(*info);
    return 0;
}

// ---- Kit setters ---------------------------------------------------------------------

int CXPLPieceStyle::SetText(const __XEK_PIECESTYLETEXTINFO* info)
{
    if (info == nullptr)
        return 5;
    // The copy goes first. If it fails, the method returns before this style is changed.
    if (DisplayCopy != nullptr) {
        const int rc = DisplayCopy->SetText(info);
        if (rc != 0)
            return StyleSiteCode(rc, kXPLStyleSetTextCopy);
    }
    __XPL_PIECESTYLETEXT* text = EnsureStyleRecord(Text);
    // The lines below write through the five pointers, so FillDefaults has to run before them.
    // Afterwards the style sets all five values and inherits none of them.
    text->FillDefaults();
    *text->Color = StyleColorFrom(info->Color, info->Alpha, info->Red, info->Green, info->Blue);
    *text->Align = XEK_PIECESTYLE_TEXTALIGN(info->Align);
    *text->Indent = info->Indent;
    *text->LineGap = info->LineGap;
    *text->ParaSpacing = info->ParaSpacing;
    return NotifyStyleChanged();
}

int CXPLPieceStyle::AddFont(const __XEK_PIECESTYLEFONTINFO* info)
{
    if (info == nullptr)
        return 5;
    if (DisplayCopy != nullptr)
        DisplayCopy->AddFont(info);
    // The new font goes to the end of the style's own list. A null name or encoding becomes an
    // empty string, and WriteXML leaves out fonts without a name.
    Fonts.push_back(new __XPL_PIECESTYLEFONT());
    __XPL_PIECESTYLEFONT& font = *Fonts.back();
    font.Name = info->Name != nullptr ? info->Name : L"";
    font.Size = info->Size;
    font.Encoding = info->Encoding != nullptr ? info->Encoding : L"";
    font.Style = XEK_PIECESTYLE_FONTSTYLE(info->Style);
    font.Weight = XEK_PIECESTYLE_FONTWEIGHT(info->Weight);
    return NotifyStyleChanged();
}

int CXPLPieceStyle::SetFont(uint32_t index, const __XEK_PIECESTYLEFONTINFO* info)
{
    if (info == nullptr)
        return 5;
    if (DisplayCopy != nullptr)
        DisplayCopy->SetFont(index, info);
    // The index counts this style's own fonts, whereas GetFont also searches the bases. With one
    // own font and two in the base, GetFont(1) finds the base's second font but SetFont(1) answers
    // 1.
    if (index >= Fonts.size())
        return 1;
    __XPL_PIECESTYLEFONT& font = *Fonts[index];
    font.Name = info->Name != nullptr ? info->Name : L"";
    font.Size = info->Size;
    font.Encoding = info->Encoding != nullptr ? info->Encoding : L"";
    font.Style = XEK_PIECESTYLE_FONTSTYLE(info->Style);
    font.Weight = XEK_PIECESTYLE_FONTWEIGHT(info->Weight);
    return NotifyStyleChanged();
}

int CXPLPieceStyle::SetMargin(const __XEK_EDGEDISTANCEINFO* info)
{
    if (info == nullptr)
        return 5;
    if (DisplayCopy != nullptr) {
        const int rc = DisplayCopy->SetMargin(info);
        if (rc != 0)
            return StyleSiteCode(rc, kXPLStyleSetMarginCopy);
    }
    // The inner call must create Block before its Margin slot can be named. All four sides are
    // then set, so none is inherited any more.
    __XPL_EDGEDISTANCE* margin = EnsureStyleRecord(EnsureStyleRecord(Block)->Margin);
    margin->FillDefaults();
    *margin->Left = info->Left;
    *margin->Right = info->Right;
    *margin->Top = info->Top;
    *margin->Bottom = info->Bottom;
    return NotifyStyleChanged();
}

int CXPLPieceStyle::SetPadding(const __XEK_EDGEDISTANCEINFO* info)
{
    if (info == nullptr)
        return 5;
    if (DisplayCopy != nullptr) {
        const int rc = DisplayCopy->SetPadding(info);
        if (rc != 0)
            return StyleSiteCode(rc, kXPLStyleSetPaddingCopy);
    }
    // Builds Block, Container and Padding as needed, from the inside of the expression outwards.
    // Alignment values already in the container stay.
    __XPL_EDGEDISTANCE* padding = EnsureStyleRecord(EnsureStyleRecord(EnsureStyleRecord(Block)->Container)->Padding);
    padding->FillDefaults();
    *padding->Left = info->Left;
    *padding->Right = info->Right;
    *padding->Top = info->Top;
    *padding->Bottom = info->Bottom;
    return NotifyStyleChanged();
}

int CXPLPieceStyle::SetBlock(const __XEK_STYLEBLOCKINFO* info)
{
    if (info == nullptr)
        return 5;
    if (DisplayCopy != nullptr) {
        const int rc = DisplayCopy->SetBlock(info);
        if (rc != 0)
            return StyleSiteCode(rc, kXPLStyleSetBlockCopy);
    }
    __XPL_STYLEBLOCK* block = EnsureStyleRecord(Block);
    // Values are set one at a time in the existing records, so the block's background, border,
    // margin and padding stay as they are.
    SetStyleValue(block->WidthOp, info->WidthOp);
    SetStyleValue(block->HeightOp, info->HeightOp);
    SetStyleValue(block->VAlignInline, DK_VALIGN_TYPE(info->VAlignInline));
    __XPL_STYLECONTAINER* container = EnsureStyleRecord(block->Container);
    SetStyleValue(container->HAlign, XEK_PIECEALIGN_TYPE(info->HAlign));
    SetStyleValue(container->VAlign, DK_VALIGN_TYPE(info->VAlign));
    return NotifyStyleChanged();
}

int CXPLPieceStyle::SetBorder(int32_t side, const __XEK_STYLELINEINFO* info)
{
    if (info == nullptr)
        return 5;
    if (DisplayCopy != nullptr) {
        const int rc = DisplayCopy->SetBorder(side, info);
        if (rc != 0)
            return StyleSiteCode(rc, kXPLStyleSetBorderCopy);
    }
    __XPL_STYLEBORDER* border = EnsureStyleRecord(EnsureStyleRecord(Block)->Border);
    __XPL_STYLELINESTYLE* line = nullptr;
    // Holds the addresses of the border's slots, so that a missing side line can be created in
    // place and deleted ones can be nulled. The order matches the one in BorderLineOf.
    __XPL_STYLELINESTYLE** sides[4] = {&border->Left, &border->Right, &border->Top, &border->Bottom};
    if (side >= kXEKBorderLeft && side <= kXEKBorderBottom) {
        line = EnsureStyleRecord(*sides[side]);
    } else if (side == kXEKBorderAll) {
        // One line for the whole border: the sides' own lines go.
        for (__XPL_STYLELINESTYLE** own : sides) {
            // BorderLineOf prefers a side's own line, so any line left here would hide the common
            // one set below.
            delete *own;
            *own = nullptr;
        }
        line = border;
    }
    // For a side that is neither one of the four nor kXEKBorderAll, no line is chosen and no line
    // value changes; the call still ends with a notice.
    if (line != nullptr) {
        line->FillDefaults();
        *line->Color = StyleColorFrom(info->Color, info->Alpha, info->Red, info->Green, info->Blue);
        *line->LineWidth = info->Width;
        *line->Type = DK_DASHSTYLE_TYPE(info->DashType);
    }
    return NotifyStyleChanged();
}

// Replaces colour and image together: what the record leaves out is removed from the style.
// Passing just an image therefore drops the style's own colour, and the getters then find that of
// a base, if there is one. A colour value with a kind wins over the four integers.
int CXPLPieceStyle::SetBackground(const __XEK_PIECESTYLEBACKGROUNDINFO* info)
{
    if (info == nullptr)
        return 5;
    __XPL_STYLEBLOCK* block = EnsureStyleRecord(Block);
    if (info->Color != nullptr && info->Color->kind != kDKColorNone) {
        __DK_COLOR color;
        DKColorFromValue(*info->Color, color);
        SetStyleValue(EnsureStyleRecord(block->Background)->BgColor, color);
    } else if (info->ARGB != nullptr) {
        __DK_COLOR color;
        DKColorSetARGB(*info->ARGB, color, 8);
        SetStyleValue(EnsureStyleRecord(block->Background)->BgColor, color);
    } else if (block->Background != nullptr) {
        delete block->Background->BgColor;
        block->Background->BgColor = nullptr;
    }
    const __XEK_DATABUFFER* image = info->Image;
    if (image != nullptr && image->Length > 0 && image->Data != nullptr) {
        __XPL_PIECESTYLEBACKGROUND* background = EnsureStyleRecord(block->Background);
        if (DisplayCopyFlag) {
            // A display copy stores no part: it keeps the bytes.
            if (background->BgImage == nullptr)
                background->BgImage = new CXPLContainerFile();
            KeepImageInMemory(*background->BgImage, *image);
        } else {
            // The slot is passed by reference, so a missing file is created right in the
            // background record.
            const int rc = StoreBackgroundImage(background->BgImage, *image, L"Background");
            if (rc != 0)
                return StyleSiteCode(rc, kXPLStyleSetBackgroundImage);
        }
    } else if (block->Background != nullptr) {
        // Without image bytes the style's own image is dropped, and GetBackgroundImage looks to
        // the bases again.
        delete block->Background->BgImage;
        block->Background->BgImage = nullptr;
    }
    // Unlike in the other setters, the copy comes last: an image that cannot be stored returns
    // above, before the copy is touched.
    if (DisplayCopy != nullptr) {
        const int rc = DisplayCopy->SetBackground(info);
        if (rc != 0)
            return StyleSiteCode(rc, kXPLStyleSetBackgroundCopy);
    }
    return NotifyStyleChanged();
}

// ---- Editor ---------------------------------------------------------------------------

void* CXPLPieceStyleEditor::QueryInterface(int32_t identifier)
{
    // Mirrors the style's own QueryInterface: asking the editor for the style leads back to the
    // edited object, so a caller can switch between the two from either side.
    switch (identifier) {
    case kXEKIIDPieceStyleEditor:
        return static_cast<IXEKPieceStyleEditor*>(this);
    case kXEKIIDPieceStyle:
        return static_cast<IXEKPieceStyle*>(GetStyle());
    default:
        return CXPLBaseUnitEditor::QueryInterface(identifier);
    }
}

int CXPLPieceStyleEditor::SetName(const wchar_t* name)
{
    CXPLPieceStyle* style = GetStyle();
    // The copy is renamed through its own editor. The check for a display copy ends the recursion
    // there.
    if (CXPLPieceStyle* copy = style->IsDisplayCopy() ? nullptr : style->GetKeptDisplayCopy()) {
        if (auto* editor = static_cast<CXPLPieceStyleEditor*>(copy->GetEditor()))
            editor->SetName(name);
    }
    // Null and an empty string both mean "no name", and the string object is dropped so that
    // WriteXML finds nothing to write.
    if (name == nullptr || *name == 0) {
        delete style->Name;
        style->Name = nullptr;
        return 0;
    }
    if (style->Name == nullptr)
        style->Name = new CUnicodeString(name);
    else
        *style->Name = name;
    return style->NotifyStyleChanged();
}

int CXPLPieceStyleEditor::SetType(int32_t type)
{
    CXPLPieceStyle* style = GetStyle();
    if (CXPLPieceStyle* copy = style->IsDisplayCopy() ? nullptr : style->GetKeptDisplayCopy()) {
        if (auto* editor = static_cast<CXPLPieceStyleEditor*>(copy->GetEditor()))
            editor->SetType(type);
    }
    // The number is stored unchecked. WriteXML looks its word up and leaves the attribute out when
    // there is none.
    style->Type = XEK_PIECE_TYPE(type);
    return style->NotifyStyleChanged();
}

// Writes the attributes and children of a style element that the caller has already started, and
// must also end. The order matters: attributes have to come before the first child. Each step has
// its own error code, so the result tells which part failed.
int CXPLPieceStyleEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    const CXPLPieceStyle* style = GetStyle();
    int rc = WriteIDAttribute(writer);
    if (rc != 0)
        return StyleSiteCode(rc, kXPLStyleWriteID);
    if (style->Name != nullptr && !style->Name->IsEmpty() &&
        XPLWriteAttribute(writer, L"Name", *style->Name) != 0)
        return kXPLStyleWriteName;
    // The newer formats have no piece type on styles.
    if (version <= 257 && WriteWordAttribute(writer, L"Type", LegacyPieceTypeWord(static_cast<int32_t>(style->Type))) != 0)
        return kXPLStyleWriteType;
    // Written from BaseID and not from the BaseStyle pointer, so the reference does not depend on
    // the base having been linked.
    if (style->BaseID != 0 && XPLWriteLongAttribute(writer, L"Base", style->BaseID) != 0)
        return kXPLStyleWriteBase;
    if (style->Text != nullptr && !style->Text->IsEmpty() && WriteStyleText(writer, *style->Text) != 0)
        return kXPLStyleWriteText;
    for (const __XPL_PIECESTYLEFONT* font : style->Fonts) {
        // The negated comparison also rejects a size that is not a number, which a test for Size
        // <= 0 would let through.
        if (font->Name.IsEmpty() || !(font->Size > 0))
            continue;
        if (WriteStyleFont(writer, *font) != 0)
            return kXPLStyleWriteFont;
    }
    const __XPL_STYLEBLOCK* block = style->Block;
    if (block == nullptr || block->IsEmpty())
        return 0;
    // Version 259 and later wrap the layout values in a Block element. For 258, Background and
    // Margin go directly on the style, and border, container and block attributes are left out, as
    // is the Type attribute, which ends with 257.
    const bool blocks = version >= 259;
    if (blocks) {
        // Block is started and ended by hand because its start and end depend on the version while
        // Background and Margin between them do not. Its three attributes must be written before
        // the first child.
        rc = writer->StartElement(L"Block", nullptr);
        if (rc == 0 && block->WidthOp != nullptr)
            rc = XPLWriteAttribute(writer, L"WidthOp", MinMaxOpToText(*block->WidthOp));
        if (rc == 0 && block->HeightOp != nullptr)
            rc = XPLWriteAttribute(writer, L"HeightOp", MinMaxOpToText(*block->HeightOp));
        if (rc == 0 && block->VAlignInline != nullptr)
            rc = WriteWordAttribute(writer, L"VAlignInline",
                                    WordAt(kStyleVAlignWords, std::size(kStyleVAlignWords),
                                           static_cast<int32_t>(*block->VAlignInline)));
        if (rc != 0)
            return kXPLStyleWriteBlock;
    }
    const __XPL_PIECESTYLEBACKGROUND* background = block->Background;
    if (background != nullptr && !background->IsEmpty()) {
        rc = XPLWriteElementWith(writer, L"Background", [&] {
            int step = 0;
            if (background->BgColor != nullptr)
                step = XPLWriteElementWith(writer, L"BgColor", [&] { return WriteColorText(writer, *background->BgColor); });
            // An image file without a path names no part and is left out, though its record
            // exists.
            if (step == 0 && background->BgImage != nullptr && !background->BgImage->Path.IsEmpty())
                step = XPLWritePathElement(writer, L"BgImage", background->BgImage->Path, 1);
            return step;
        });
        if (rc != 0)
            return kXPLStyleWriteBackground;
    }
    if (blocks && block->Border != nullptr && !block->Border->IsEmpty()) {
        const __XPL_STYLEBORDER& border = *block->Border;
        rc = XPLWriteElementWith(writer, L"Border", [&] {
            // The common line becomes attributes of Border itself, so it has to be written before
            // the side elements.
            int step = WriteLineStyle(writer, border);
            const std::pair<const wchar_t*, const __XPL_STYLELINESTYLE*> sides[] = {
                {L"Left", border.Left}, {L"Right", border.Right}, {L"Top", border.Top}, {L"Bottom", border.Bottom}};
            for (const auto& [name, line] : sides) {
                if (step == 0 && line != nullptr && !line->IsEmpty())
                    step = XPLWriteElementWith(writer, name, [&] { return WriteLineStyle(writer, *line); });
            }
            return step;
        });
        if (rc != 0)
            return kXPLStyleWriteBorder;
    }
    if (block->Margin != nullptr && !block->Margin->IsEmpty() && WriteEdges(writer, L"Margin", *block->Margin) != 0)
        return kXPLStyleWriteMargin;
    // No Block element is open in these versions, so the method must leave before the container
    // and the closing tag.
    if (!blocks)
        return 0;
    const __XPL_STYLECONTAINER* container = block->Container;
    if (container != nullptr && !container->IsEmpty()) {
        rc = XPLWriteElementWith(writer, L"Container", [&] {
            int step = 0;
            if (container->HAlign != nullptr)
                step = WriteWordAttribute(writer, L"HAlign",
                                          WordAt(kStyleHAlignWords, std::size(kStyleHAlignWords),
                                                 static_cast<int32_t>(*container->HAlign)));
            // BaseLine (0) is not written for a container: just 1 to 3 give Top, Middle or Bottom.
            // A larger value passes this test but has no word, so it is left out as well.
            const int32_t valign = container->VAlign != nullptr ? static_cast<int32_t>(*container->VAlign) : 0;
            if (step == 0 && container->VAlign != nullptr && valign >= 1)
                step = WriteWordAttribute(writer, L"VAlign",
                                          WordAt(kStyleVAlignWords, std::size(kStyleVAlignWords), valign));
            // Padding is a child element and therefore comes after both alignment attributes.
            if (step == 0 && container->Padding != nullptr && !container->Padding->IsEmpty())
                step = WriteEdges(writer, L"Padding", *container->Padding);
            return step;
        });
        if (rc != 0)
            return kXPLStyleWriteContainer;
    }
    // Reached only when Block was started above, since the older versions have already returned.
    if (writer->EndElement(L"Block", nullptr) != 0)
        return kXPLStyleWriteBlock;
    return 0;
}
