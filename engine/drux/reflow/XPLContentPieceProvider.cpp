/*
 * Turns a list of display pieces into content items, one for each call of the static callback,
 * which passes the caller's record on to the filling code. Reset must supply the pages and the
 * piece list before items can come. A cursor, a character position and a count of characters still
 * to skip carry over between calls, as does a running font state, which gives a font to items that
 * have none of their own. The last piece of each kind of data to be settled is the script size,
 * once the piece's own font is known.
 */
#include "drux/reflow/XPLContentPieceProvider.h"

#include "drux/core/XPLDocContext.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/text/XPLFontEngine.h"
#include "drux/text/XPLPieceStyle.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "drux/text/XPLStyleTable.h"
#include "drux/text/flow/XPLFragment.h"

#include <algorithm>
#include <cmath>

namespace {

// The charset whose default face reflowed text falls back on.
constexpr uint32_t kProviderDefaultCharset = 134;

// The pieces' wrapping: 0 around, 1 alone, 2 following the text.
int32_t ProviderPlacement(int32_t wrapping, bool inlineObject)
{
    // The inline test comes first, so an object judged inline stays in the line even when its
    // wrapping is 0.
    if (inlineObject)
        return kPlacementInlineSmall;
    return wrapping == 0 ? kPlacementFloat : kPlacementOwnLines;
}

}  // namespace

// The default state's font points into the buffer of DefaultFontName, so the name has to be
// assigned before the state is built and must not change while either state refers to it. With no
// context or font engine the name is empty.
CXPLMPContentPieceProvider::CXPLMPContentPieceProvider(CXPLDocContext* context)
{
    Context = context;
    const wchar_t* name = nullptr;
    if (context != nullptr && context->FontEngine != nullptr)
        name = context->FontEngine->GetDefaultFontName(kProviderDefaultCharset);
    DefaultFontName = name != nullptr ? name : L"";
    DefaultState.FontKind = kFontByName;
    DefaultState.Font = const_cast<wchar_t*>(DefaultFontName.GetBuffer());
    DefaultState.FontSize = 10.0;
    State = DefaultState;
}

// Starts a new run. The list is kept as a pointer, not copied, so it must stay in place while
// items are pulled. Position restarts at 0 even when skip is positive, because it counts from the
// first character handed out. A record held for RestoreRecord is left as it is.
void CXPLMPContentPieceProvider::Reset(CXPLPageHolder* pages, const std::vector<CXPLDispPiece*>* pieces,
                                       int32_t skip)
{
    Pages = pages;
    Pieces = pieces;
    Skip = skip;
    Next = 0;
    Position = 0;
    ParagraphContinues = false;
    State = DefaultState;
    LastNormalSize = 10.0;
    PiecesRanOut = false;
}

// Puts back the contents the record had before the fill that KeepNext marked, and drops a mark not
// yet used. Next, Position and State are not rewound with it.
void CXPLMPContentPieceProvider::RestoreRecord()
{
    if (KeptRecord != nullptr)
        *KeptRecord = KeptItem;
    KeptRecord = nullptr;
    KeepNext = false;
}

// Types 1 and 2 are inline by their wrapping; for the others the type alone decides, so a piece of
// type 11 is inline whatever its wrapping.
bool CXPLMPContentPieceProvider::IsInlineObject(const CXPLDispPiece& piece)
{
    const bool pictureType = piece.PieceType == 1 || piece.PieceType == 2;
    return pictureType ? piece.Wrapping == 2 : piece.PieceType == 11;
}

// With Resolution 96 and Scale 1, 72 points give 96 units and 10 points about 13.33.
double CXPLMPContentPieceProvider::PointsToUnits(double points) const
{
    return Scale * (points / 72.0 * Resolution);
}

// The length is in the context's own unit, which Unit turns into millimetres, with 0.1 assumed
// when there is no context. A length of 254 is then 25.4 mm, one inch, and gives Resolution times
// Scale units.
double CXPLMPContentPieceProvider::MillimetersToUnits(double length) const
{
    const double unit = Context != nullptr ? Context->Unit : 0.1;
    return Scale * (length * unit / 25.4 * Resolution);
}

CXPLStyleTable* CXPLMPContentPieceProvider::StyleTable() const
{
    if (Context == nullptr || Context->StructureRoot == nullptr)
        return nullptr;
    return Context->StructureRoot->StyleTable;
}

// The style table's default wins over the context's. The result can be null, so users of a style
// have to test for it.
const CXPLPieceStyle* CXPLMPContentPieceProvider::DefaultStyle() const
{
    if (CXPLStyleTable* table = StyleTable())
        return &table->DefaultStyle;
    return Context != nullptr ? Context->GetDefaultPieceStyle() : nullptr;
}

// Mirror of GiveState: a field added to one must be added to the other, or later items inherit a
// stale value. The item's scriptSize pairs with UnshiftedSize.
void CXPLMPContentPieceProvider::TakeState(const ContentItem& item)
{
    State.FontKind = item.fontKind;
    State.Font = item.font;
    State.FontSize = item.fontSize;
    State.Bold = item.weight;
    State.Italic = item.style;
    State.Subscript = item.subscript;
    State.Superscript = item.superscript;
    State.UnshiftedSize = item.scriptSize;
}

void CXPLMPContentPieceProvider::GiveState(ContentItem& item) const
{
    item.fontKind = State.FontKind;
    item.font = State.Font;
    item.fontSize = State.FontSize;
    item.weight = State.Bold;
    item.style = State.Italic;
    item.subscript = State.Subscript;
    item.superscript = State.Superscript;
    item.scriptSize = State.UnshiftedSize;
}

// Makes the style's first text font the running state and copies it to the item. Without such a
// font the state is left alone and the item inherits what came before.
void CXPLMPContentPieceProvider::ApplyPieceStyleFont(const CXPLPieceStyle* style, ContentItem& item)
{
    const __XPL_PIECESTYLEFONT* font = style != nullptr ? style->GetTextFont(0) : nullptr;
    if (font == nullptr) {
        GiveState(item);
        return;
    }
    State.FontKind = kFontByName;
    State.Font = const_cast<wchar_t*>(font->Name.IsEmpty() ? DefaultFontName.GetBuffer() : font->Name.GetBuffer());
    State.FontSize = font->Size;
    State.Bold = static_cast<int32_t>(font->Weight) == 1 ? 2 : 1;
    State.Italic = static_cast<int32_t>(font->Style) == 1 ? 2 : 1;
    GiveState(item);
}

// Chooses between the piece's resolved font and its style's named font, then stores the outcome in
// State for items that follow.
void CXPLMPContentPieceProvider::FillTextFont(CXPLDispPiece& piece, const CXPLPieceStyle* style, ContentItem& item)
{
    auto& text = static_cast<CXPLDispTextPiece&>(piece);
    CXPLStyleTable* table = StyleTable();
    // Bit 1 lets the resolved font be used, bit 2 the piece's own size, and bits 4 and 8 leave
    // weight and slant to the resolved font. With no table every bit is set; with a mask of 0 no
    // font is resolved at all.
    const uint32_t mask = table != nullptr ? table->OverrideFlags : 0xFFFFFFFFu;
    CXPLFont* resolved = nullptr;
    if (mask != 0 && text.ResolveFont(Pages, &resolved, nullptr) == 0)
        resolved = nullptr;
    const __XPL_PIECESTYLEFONT* entry = style != nullptr ? style->GetTextFont(0) : nullptr;
    if ((mask & 1u) != 0 && resolved != nullptr) {
        item.fontKind = kFontByHandle;
        item.font = resolved;
        if ((mask & 4u) != 0)
            item.weight = 0;
        if ((mask & 8u) != 0)
            item.style = 0;
    } else {
        item.fontKind = kFontByName;
        const CUnicodeString& name = entry != nullptr && !entry->Name.IsEmpty() ? entry->Name : DefaultFontName;
        item.font = const_cast<wchar_t*>(name.GetBuffer());
    }
    // A weight or slant left at 0 (the resolved font's own) stays, also one
    // an earlier item left in the record.
    if (item.weight != 0)
        item.weight = entry != nullptr && static_cast<int32_t>(entry->Weight) == 1 ? 2 : 1;
    if (item.style != 0)
        item.style = entry != nullptr && static_cast<int32_t>(entry->Style) == 1 ? 2 : 1;
    double size = 10.0;
    if ((mask & 2u) != 0 && resolved != nullptr)
        size = text.Size;
    else if (entry != nullptr)
        size = entry->Size;
    // The limit is applied in points, before the conversion to layout units.
    if (table != nullptr)
        table->ClampToMaximum(size);
    item.fontSize = PointsToUnits(size);
    item.subscript = State.Subscript;
    item.superscript = State.Superscript;
    item.scriptSize = State.UnshiftedSize;
    TakeState(item);
}

// GetMarginSides is read in the order left, right, top, bottom. Negative sides become 0, and a
// null style leaves the margins as they were.
void CXPLMPContentPieceProvider::FillStyleMargins(const CXPLPieceStyle* style, ContentItem& item) const
{
    if (style == nullptr)
        return;
    double sides[4];
    style->GetMarginSides(sides);
    double* fields[4] = {&item.margins.left, &item.margins.right, &item.margins.top, &item.margins.bottom};
    for (int i = 0; i < 4; ++i)
        *fields[i] = std::max(0.0, MillimetersToUnits(sides[i]));
}

// Fits the picture into the box left by its margins, keeping its proportions. BoxWidth and
// BoxHeight must be in the same units as the converted sizes.
void CXPLMPContentPieceProvider::FillImage(CXPLDispPiece& piece, const CXPLPieceStyle* style, ContentItem& item)
{
    auto& image = static_cast<CXPLDispImagePiece&>(piece);
    ApplyPieceStyleFont(style, item);
    FillStyleMargins(style, item);
    MPMargins& margins = item.margins;
    if (piece.Alignment == 1)
        margins.right = 0;
    else if (piece.Alignment == 0)
        margins.left = 0;
    // Margins that would leave no room are dropped as a pair: in a box 100 wide, margins of 60 and
    // 40 both become 0 and the picture may use all 100.
    if (BoxWidth <= margins.left + margins.right)
        margins.left = margins.right = 0;
    if (BoxHeight <= margins.top + margins.bottom)
        margins.top = margins.bottom = 0;
    const double availableWidth = BoxWidth - margins.left - margins.right;
    const double availableHeight = BoxHeight - margins.top - margins.bottom;
    const double naturalWidth = MillimetersToUnits(std::fabs(image.Box.x1 - image.Box.x0));
    const double naturalHeight = MillimetersToUnits(std::fabs(image.Box.y1 - image.Box.y0));
    // Starting at 1 means a picture is shrunk but not enlarged. A natural size of 400 by 300 in a
    // space of 200 by 200 gives min(0.5, 0.667), so 200 by 150. A side of zero is left out, which
    // avoids dividing by it.
    double factor = 1.0;
    if (naturalWidth > 0)
        factor = std::min(factor, availableWidth / naturalWidth);
    if (naturalHeight > 0)
        factor = std::min(factor, availableHeight / naturalHeight);
    const double width = std::min(naturalWidth * factor, availableWidth);
    const double height = std::min(naturalHeight * factor, availableHeight);
    item.box = {0, 0, std::max(0.0, width), std::max(0.0, height)};
    item.alignment = piece.Alignment;
    const bool inlineObject = IsInlineObject(piece);
    item.placement = ProviderPlacement(piece.Wrapping, inlineObject);
    item.centred = inlineObject ? 1 : 0;
    item.baselinePerMille = piece.Ascent;
}

// The provider argument must point to an object of this class, since it is cast unchecked. A null
// argument gives 0, the same answer as the end of a run.
int32_t CXPLMPContentPieceProvider::NextItem(void* provider, ContentItem* item)
{
    auto* self = static_cast<CXPLMPContentPieceProvider*>(provider);
    if (self == nullptr || item == nullptr)
        return 0;
    self->ProcessorRecord = item;
    return self->FillNext(*item);
}

int32_t CXPLMPContentPieceProvider::FillNext(ContentItem& item)
{
    // The copy is taken before anything is written and before the end checks, so the record can be
    // restored even when no piece is left.
    if (KeepNext) {
        KeptItem = item;
        KeptRecord = &item;
        KeepNext = false;
    }
    if (Pieces == nullptr || Next >= Pieces->size()) {
        PiecesRanOut = true;
        return 0;
    }
    item.position = Position;
    item.margins = {0, 0, 0, 0};
    item.group = nullptr;
    const CXPLPieceStyle* fallback = DefaultStyle();
    // Whole pieces inside the skipped characters are passed over.
    while (Skip >= 1 && Next < Pieces->size() && Skip >= (*Pieces)[Next]->GetCharCount()) {
        // Skipping 5 characters over pieces of 3 and 4 passes the first and leaves Skip at 2 for
        // the second. Position does not move for pieces passed over.
        Skip -= (*Pieces)[Next]->GetCharCount();
        ++Next;
    }
    // Checked again because the skip loop may have used up the list.
    if (Next >= Pieces->size()) {
        PiecesRanOut = true;
        return 0;
    }
    CXPLDispPiece& piece = *(*Pieces)[Next];
    // Display pieces carry no paragraph style of their own: the item's
    // paragraph values are those of the piece's style, else the default.
    const CXPLPieceStyle* style = piece.Style != nullptr ? piece.Style : fallback;
    ++Next;
    Position += piece.GetCharCount();

    XPLLayoutRunContext runs;
    runs.PageHolder = Pages;
    runs.StyleTable = StyleTable();
    runs.DefaultFontName = DefaultFontName;
    // Both conversions are linear, so their value for 1.0 serves as a plain factor for the runs.
    runs.PointsToUnits = PointsToUnits(1.0);
    runs.MillimetersToUnits = MillimetersToUnits(1.0);
    switch (piece.GetType()) {
    case kXPLDispNewLine:
        item.type = kContentParagraphEnd;
        GiveState(item);
        break;
    case kXPLDispText: {
        auto& text = static_cast<CXPLDispTextPiece&>(piece);
        item.type = kContentText;
        item.text = text.Text.GetBuffer();
        item.length = static_cast<int32_t>(text.Text.GetLength());
        // Begins inside the piece: with 2 of 4 characters skipped, the item holds the last 2, and
        // Position, already raised by 4, goes back by 2.
        if (Skip > 0) {
            item.text += Skip;
            item.length -= Skip;
            Position -= Skip;
            Skip = 0;
        }
        FillTextFont(piece, style, item);
        item.alignment = style != nullptr ? style->GetLayoutTextStyle()->GetTextAlign() : 0;
        break;
    }
    case kXPLDispImage:
        item.type = kContentObject;
        FillImage(piece, style, item);
        break;
    case kXPLDispHorInVer:
    case kXPLDispCombLines: {
        const bool combined = piece.GetType() == kXPLDispCombLines;
        item.type = combined ? kContentCombineLines : kContentHorizontalInVertical;
        ApplyPieceStyleFont(style, item);
        const XPLGroupRuns& result = combined ? static_cast<CXPLDispCombLinesPiece&>(piece).GetLayoutRuns(runs)
                                              : static_cast<CXPLDispHorInVerPiece&>(piece).GetLayoutRuns(runs);
        // One Group member serves every grouped piece, so it is cleared to drop fields of an
        // earlier kind, and an item's group pointer holds good just until the next grouped piece
        // is filled. The runs themselves are pointed to, not copied.
        Group = ContentGroup{};
        Group.runs = result.Runs;
        Group.runCount = result.Count;
        if (combined) {
            Group.lineCount = result.Value;
            // The run array stays whole here; the skipped characters are recorded in consumed and
            // taken off Position.
            if (Skip > 0) {
                Group.consumed = Skip;
                Position -= Skip;
                Skip = 0;
            }
        } else {
            Group.groupFlag = result.Value;
        }
        item.group = &Group;
        break;
    }
    case kXPLDispRuby: {
        item.type = kContentRuby;
        const XPLRubyRuns& result = static_cast<CXPLDispRubyPiece&>(piece).GetLayoutRuns(runs);
        Group = ContentGroup{};
        Group.annotationRuns = result.RubyRuns;
        Group.annotationCount = result.RubyCount;
        Group.baseRuns = result.BaseRuns;
        Group.baseCount = result.BaseCount;
        Group.rubyAlignment = result.Alignment;
        Group.rubyPosition = result.Above;
        item.group = &Group;
        // The first base run's font becomes the running state, so a paragraph end after the ruby
        // takes it over. Without base runs the earlier state stands.
        if (result.BaseCount <= 0 || result.BaseRuns == nullptr) {
            GiveState(item);
        } else {
            const MPLayoutRun& base = result.BaseRuns[0];
            State.FontKind = base.fontKind;
            State.Font = base.font;
            State.FontSize = base.fontSize;
            State.Bold = base.weight;
            State.Italic = base.style;
            GiveState(item);
        }
        FillStyleMargins(style, item);
        break;
    }
    // PiecesRanOut is not set here, which tells this stop from the end of the list. Next has
    // already moved past the piece.
    default:
        // A page break or a table ends the run; the next run starts after it.
        return 0;
    }

    // The paragraph's indent, line gap and spacing.
    const CXPLPieceStyle* textStyle = style != nullptr ? style->GetLayoutTextStyle() : nullptr;
    item.firstLineIndent = textStyle != nullptr ? textStyle->GetIndent() : 2.0;
    // The flag is used up by one item, so just the first item of a continued paragraph loses its
    // indent.
    if (ParagraphContinues) {
        item.firstLineIndent = 0;
        ParagraphContinues = false;
    }
    // An indent of practically zero gives a base of 2.0, while 3.0 or a negative indent is kept as
    // it is.
    IndentBase = std::fabs(item.firstLineIndent) < 0.0001 ? 2.0 : item.firstLineIndent;
    item.lineSpacing = textStyle != nullptr ? textStyle->GetLineGap() : 1.0;
    item.paragraphSpacing = textStyle != nullptr ? textStyle->GetParaSpacing() : 0.0;

    // A subscript or superscript is laid out at the size of the last normal
    // text and keeps its own size beside it.
    item.scriptSize = item.fontSize;
    if (piece.PieceType == kXPLPieceSubscript || piece.PieceType == kXPLPieceSuperscript) {
        item.subscript = piece.PieceType == kXPLPieceSubscript ? 1 : 0;
        item.superscript = piece.PieceType == kXPLPieceSuperscript ? 1 : 0;
        // Its own size was saved in scriptSize first: after an item of size 12, a superscript of
        // size 6 leaves with fontSize 12 and scriptSize 6. State is not changed by this.
        item.fontSize = LastNormalSize;
    } else {
        item.subscript = 0;
        item.superscript = 0;
        // Any item that is not a subscript or superscript sets this size, including pictures and
        // paragraph ends.
        LastNormalSize = item.fontSize;
    }
    return 1;
}
