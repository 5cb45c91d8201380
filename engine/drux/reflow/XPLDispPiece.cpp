/*
 * Turns page units and structure markers into display pieces, and lets those pieces feed the
 * layout and write HTML. XPLBuildFromUnits gathers consecutive text references into a pending run
 * and flushes it when a picture, table or page block interrupts, so pieces keep the order of the
 * units. Layout asks a piece to fill a run that borrows its text and font pointers, and group and
 * ruby pieces collect the runs of their members. For HTML, a table of run states is computed
 * first, so that neighbouring text pieces alike in style can share one span, and the pieces are
 * then written from left to right. Pieces are raw pointers: groups delete their members, and a
 * plain list is released with XPLDeleteDispPieces.
 */
#include "drux/reflow/XPLDispPiece.h"

#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/core/kit/XEKTextLine.h"
#include "drux/core/kit/XEKTextSearch.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/reflow/XPLFlowTable.h"
#include "drux/text/structure/XPLParagraph.h"
#include "drux/text/XPLPieceStyle.h"
#include "drux/text/XPLStyleTable.h"
#include "drux/text/XPLText.h"
#include "drux/text/XPLTextCode.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "drux/text/flow/XPLFragment.h"
#include "drux/core/XPLDocContext.h"
#include "foundation/EosUTF8.h"
#include "foundation/Geometry2D.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

void AppendDispNumber(std::string& out, int64_t value)
{
    // The longest 64-bit value takes 20 characters with its sign, so 24 is enough. to_chars writes
    // no terminator, so the append must go by the end pointer.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendWideUtf8(std::string& out, const wchar_t* text)
{
    for (; text != nullptr && *text != 0; ++text)
        EosAppendUTF8(out, static_cast<uint32_t>(*text));
}

// An attribute value: "&", "<" and the quote escaped, so that a path cannot
// end the attribute or open markup.
void AppendHTMLAttribute(std::string& out, const wchar_t* text)
{
    for (; text != nullptr && *text != 0; ++text) {
        switch (*text) {
        case L'&':
            out += "&amp;";
            break;
        case L'<':
            out += "&lt;";
            break;
        case L'"':
            out += "&quot;";
            break;
        default:
            EosAppendUTF8(out, static_cast<uint32_t>(*text));
        }
    }
}

// A millimetre figure with one decimal.
void AppendDispMillimetres(std::string& out, double value)
{
    // "nan" or "inf" would not be a valid length in a style attribute, so such a value is written
    // as 0.0.
    if (!std::isfinite(value))
        value = 0;
    char buffer[64];
    // to_chars ignores the locale, so the separator is a dot even where the system uses a comma. A
    // value of 12.34 gives "12.3".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    out.append(buffer, result.ptr);
}

bool IsTextPiece(const CXPLDispPiece* piece) { return piece != nullptr && piece->GetType() == kXPLDispText; }

// A text unit placed by a graphic reference, or null.
const CXPLText* TextOfReference(const CXPLGraphicRef* reference)
{
    if (reference == nullptr || reference->GetUnit() == nullptr ||
        reference->GetUnit()->GetUnitKind() != kXPLUnitText)
        return nullptr;
    return static_cast<const CXPLText*>(reference->GetUnit());
}

// Whether a graphic reference's object becomes a picture.
bool IsPictureKind(int32_t kind)
{
    switch (kind) {
    case kXPLUnitPageBlock:
    case kXPLUnitPath:
    case kXPLUnitImage:
    case kXPLUnitAudio:
    case kXPLUnitVideo:
    case kXPLUnitCompositeGraphicUnit:
    case kXPLUnitShading:
    case kXPLUnitPattern:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Gives the fixed byte size of a reference record, or 0 for an unknown kind, which BindReferences
// takes as the sign to skip the item. A kind added here also needs an entry in the tag table
// there, since that table is indexed by the same kind without a further check.
size_t XPLReferenceRecordSize(int32_t kind)
{
    // The records of a link target (kind 1), a note (2), an anchor (3) and
    // a page destination (4).
    switch (kind) {
    case 1:
        return 16;
    case 2:
        return 24;
    case 3:
        return 8;
    case 4:
        return 32;
    default:
        return 0;
    }
}

// ---- Base -------------------------------------------------------------------

CXPLDispPiece::~CXPLDispPiece()
{
    ClearReferences();
}

// The two lists differ in ownership. References holds borrowed pointers, so only the vector goes,
// while ReferenceData owns its records and deletes each of them. Both must go together, because
// References usually points into ReferenceData. References added from outside, such as those a
// group passed down, are forgotten here too.
void CXPLDispPiece::ClearReferences()
{
    delete References;
    References = nullptr;
    if (ReferenceData != nullptr) {
        for (XPLDispReference*& entry : *ReferenceData) {
            delete entry;
            entry = nullptr;
        }
        delete ReferenceData;
        ReferenceData = nullptr;
    }
}

void CXPLDispPiece::CopyAttributes(const CXPLDispPiece& other)
{
    Style = other.Style;
}

void CXPLDispPiece::AppendTo(std::vector<CXPLDispPiece*>& pieces)
{
    pieces.push_back(this);
}

// Registers a borrowed record: the caller keeps it alive as long as this piece may use it.
// Duplicates are found by pointer, not by content, and adding one again still returns 1; only null
// gives 0. The list is created on first use, so a piece without references has a null list.
int CXPLDispPiece::AddReference(const XPLDispReference* reference)
{
    if (reference == nullptr)
        return 0;
    if (References == nullptr)
        References = new std::vector<const XPLDispReference*>();
    if (std::find(References->begin(), References->end(), reference) == References->end())
        References->push_back(reference);
    return 1;
}

int64_t CXPLDispPiece::GetStyleID() const
{
    // 0 stands for a piece without a style, and the HTML code compares this value with the
    // paragraph's style ID.
    return Style != nullptr ? Style->ID : 0;
}

int CXPLDispNewLine::WriteHTML(CXPLPageHolder*, std::string& out, IXEKHTMLHelper*)
{
    out += "<br/>";
    return 1;
}

int CXPLDispPageBreak::WriteHTML(CXPLPageHolder*, std::string& out, IXEKHTMLHelper*)
{
    out += "<span style=\"page-break-after: always;\"></span>";
    return 1;
}

// ---- Text ---------------------------------------------------------------------

CXPLDispTextPiece::CXPLDispTextPiece(const CUnicodeString& text, uint8_t hard, int32_t breakKind)
    : Text(text), BreakKind(breakKind)
{
    Hard = hard;
}

// Appends the other text piece's characters and returns 1, or returns 0 with nothing changed. Two
// different styles refuse the merge, while a missing style on either side is compatible and the
// existing one is kept. The other piece is neither emptied nor deleted, so that stays with the
// caller, and this piece keeps its own font, size and alpha for the joined text.
int CXPLDispTextPiece::Merge(CXPLDispPiece* other)
{
    if (!IsTextPiece(other))
        return 0;
    if (Style != nullptr && other->Style != nullptr && Style != other->Style)
        return 0;
    Text += static_cast<CXPLDispTextPiece*>(other)->Text;
    if (Style == nullptr)
        Style = other->Style;
    return 1;
}

int CXPLDispTextPiece::AppendLineFeed()
{
    Text += L"\n";
    return 1;
}

// Copies the look but not the text, the break kind or the references. From a piece that is not
// text only the style is taken, and the font fields here keep their values.
void CXPLDispTextPiece::CopyAttributes(const CXPLDispPiece& other)
{
    CXPLDispPiece::CopyAttributes(other);
    if (!IsTextPiece(&other))
        return;
    const auto& text = static_cast<const CXPLDispTextPiece&>(other);
    PageRef = text.PageRef;
    FontID = text.FontID;
    DrawParamID = text.DrawParamID;
    Size = text.Size;
    Alpha = text.Alpha;
}

void CXPLDispTextPiece::BindTextUnit(int64_t pageRef, const CXPLGraphicRef* unit)
{
    PageRef = pageRef;
    if (const CXPLText* text = TextOfReference(unit)) {
        FontID = text->FontID;
        DrawParamID = unit->DrawParam;
        // The stored size is the unit's size after the horizontal scale of its matrix: a size of
        // 10 under a scale of 1.5 becomes 15. FillLayoutRun and the HTML run info use this scaled
        // figure.
        Size = text->Size * DKMatrixScaleX(unit->CTM);
        Alpha = text->Alpha;
    }
    // Text units carry no reference-object entries of their own yet.
    BindReferences(nullptr);
}

// Replaces all references of the piece with copies of the given entries, so null simply clears
// them. Each copy is owned through ReferenceData and also listed in References, which is why the
// old lists must be cleared together before new records are added.
void CXPLDispTextPiece::BindReferences(const std::vector<XPLUnitReferenceEntry>* entries)
{
    ClearReferences();
    if (entries == nullptr)
        return;
    for (const XPLUnitReferenceEntry& entry : *entries) {
        if (entry.Kind < 1 || entry.Kind > 6 || entry.Items.empty())
            continue;
        for (const XPLUnitReferenceItem& item : entry.Items) {
            const size_t size = XPLReferenceRecordSize(item.Kind);
            if (size == 0)
                continue;
            // Indexed by item kind. The size check above has let through only kinds 1 to 4, which
            // keeps the index in range; slot 0 is never read.
            static constexpr int32_t kTags[] = {0, 4, 5, 3, 2};
            auto* reference = new XPLDispReference();
            reference->Tag = kTags[item.Kind];
            // The record has the size of its kind: a longer item is cut, a
            // shorter one leaves the rest zero.
            reference->Data.assign(size, 0);
            // With the 8 bytes of kind 3, an item of 12 bytes keeps its first 8. With the 16 bytes
            // of kind 1, an item of 10 bytes is followed by 6 zeros.
            std::copy_n(item.Bytes.begin(), std::min(size, item.Bytes.size()), reference->Data.begin());
            if (ReferenceData == nullptr)
                ReferenceData = new std::vector<XPLDispReference*>();
            ReferenceData->push_back(reference);
            AddReference(reference);
        }
    }
}

// Looks up the font and draw parameter in the resources of the page the text came from. The result
// tells only whether the font was found; a draw parameter that is absent gives null without
// failing the call. When the page, its resources or the IDs are missing, the output pointers are
// left untouched, so callers must initialise them first.
int CXPLDispTextPiece::ResolveFont(CXPLPageHolder* pageHolder, CXPLFont** font, CXPLDrawParam** drawParam) const
{
    if (pageHolder == nullptr || PageRef == 0 || FontID == 0)
        return 0;
    CXPLPage* page = pageHolder->GetPageByID(PageRef);
    CXPLResourceCollection* resources = page != nullptr ? page->GetResourceCollection() : nullptr;
    if (resources == nullptr)
        return 0;
    CXPLBaseUnit* found = resources->FindUnit(FontID, kXPLUnitFont);
    if (drawParam != nullptr)
        *drawParam = DrawParamID != 0
                         ? reinterpret_cast<CXPLDrawParam*>(resources->FindUnit(DrawParamID, kXPLUnitDrawParam))
                         : nullptr;
    if (font != nullptr)
        *font = reinterpret_cast<CXPLFont*>(found);
    return found != nullptr ? 1 : 0;
}

// Describes the text to the layout without copying it. The run points into this piece's text and
// into the style's or the context's font name, so all of these must stay alive and unchanged while
// the run is in use. Empty text returns 0 and FillMemberRuns then leaves the piece out.
int CXPLDispTextPiece::FillLayoutRun(XPLLayoutRunContext& context, MPLayoutRun& run)
{
    if (Text.IsEmpty())
        return 0;
    run.kind = 0;
    run.text = Text.GetBuffer();
    run.length = static_cast<int32_t>(Text.GetLength());
    // The bits choose what comes from the page instead of the style: 1 the font itself, 2 the
    // size, 4 and 8 the weight and slant as fixed by that font. Without a style table all bits are
    // set, so the page's look wins.
    uint32_t flags = context.StyleTable != nullptr ? context.StyleTable->OverrideFlags : 0xFFFFFFFFu;
    CXPLFont* font = nullptr;
    // When the page font cannot be resolved every bit is dropped, not just the font bit, so size,
    // weight and slant also fall back on the piece style. This has to happen before the tests
    // below read the bits.
    if (flags != 0 && ResolveFont(context.PageHolder, &font, nullptr) == 0)
        flags = 0;
    const __XPL_PIECESTYLEFONT* textFont = Style != nullptr ? Style->GetTextFont() : nullptr;
    run.weight = 1;
    run.style = 1;
    if ((flags & 1u) != 0) {
        run.fontKind = kFontByHandle;
        run.font = font;
        if ((flags & 4u) != 0)
            run.weight = 0;
        if ((flags & 8u) != 0)
            run.style = 0;
    } else {
        run.fontKind = kFontByName;
        const CUnicodeString* name =
            textFont != nullptr && !textFont->Name.IsEmpty() ? &textFont->Name : &context.DefaultFontName;
        run.font = const_cast<wchar_t*>(name->GetBuffer());
    }
    // A 0 set above means the resolved font already carries its weight, and it must survive here.
    // Otherwise the result is 2 for bold and 1 for regular, and the slant below follows the same
    // scheme.
    if (run.weight != 0)
        run.weight = textFont != nullptr && textFont->Weight == 1 ? 2 : 1;
    if (run.style != 0)
        run.style = textFont != nullptr && textFont->Style == 1 ? 2 : 1;
    // The size comes from the page, else from the style, else it is 10. The cap applies before the
    // conversion, so it is in the same unit as the sizes: a size of 12 under a cap of 10.5 gives
    // 10.5 times PointsToUnits. A cap of 0 or less means no limit.
    double size = (flags & 2u) != 0 ? Size : textFont != nullptr ? textFont->Size : 10;
    if (context.MaxFontSize > 0)
        size = std::min(size, context.MaxFontSize);
    run.fontSize = size * context.PointsToUnits;
    return 1;
}

int CXPLDispTextPiece::WriteHTML(CXPLPageHolder*, std::string& out, IXEKHTMLHelper*)
{
    if (Text.IsEmpty())
        return 0;
    std::string body;
    for (const wchar_t* p = Text.GetBuffer(); *p != 0; ++p) {
        const uint32_t c = static_cast<uint32_t>(*p);
        // Control characters are dropped except the tab, so the line feed of a paragraph marker
        // leaves no text in the HTML. Such a piece still returns 1, because its text is not empty.
        if (c >= 1 && c < 32 && c != 9)
            continue;
        switch (c) {
        case L' ':
            // HTML collapses runs of ordinary blanks, so each one is written as a no-break space
            // to keep the count.
            body += "&#160;";
            break;
        case L'&':
            body += "&amp;";
            break;
        case L'<':
            body += "&lt;";
            break;
        case L'>':
            body += "&gt;";
            break;
        default:
            EosAppendUTF8(body, c);
        }
    }
    if (PieceType == kXPLPieceSubscript)
        out += "<sub>" + body + "</sub>";
    else if (PieceType == kXPLPieceSuperscript)
        out += "<sup>" + body + "</sup>";
    else
        out += body;
    return 1;
}

// ---- Image --------------------------------------------------------------------

CXPLDispImagePiece::CXPLDispImagePiece(int64_t pageRef, const CXPLGraphicRef* unit) : PageRef(pageRef)
{
    if (unit == nullptr)
        return;
    UnitID = unit->ID;
    RefID = unit->BaseRef;
    auto* reference = const_cast<CXPLGraphicRef*>(unit);
    const __DK_BOX* bounds = reference->GetRefBoundary();
    if (bounds != nullptr)
        Box = *bounds;
    // The clip cuts the box to the visible part, and drawing and the HTML size both use the cut
    // box. The reference's own boundary must therefore be stored first.
    if (reference->GetClipCount() > 0)
        Box = IntersectDKBox(Box, reference->GetClipBounds());
}

CXPLDispImagePiece::CXPLDispImagePiece(int64_t pageRef, CXPLPageBlock* block) : PageRef(pageRef)
{
    if (block == nullptr)
        return;
    BlockID = block->ID;
    Box = block->GetBounds();
}

// Describes the picture as a run of kind 4, where text uses kind 0. The font fields are filled for
// pictures as well: from the piece style when it has a font, otherwise from the font state the
// context currently holds. As with text, the font name is borrowed and must outlive the run.
int CXPLDispImagePiece::FillLayoutRun(XPLLayoutRunContext& context, MPLayoutRun& run)
{
    run.kind = 4;
    const __XPL_PIECESTYLEFONT* textFont = Style != nullptr ? Style->GetTextFont() : nullptr;
    if (textFont != nullptr) {
        run.fontKind = kFontByName;
        const CUnicodeString& name = textFont->Name.IsEmpty() ? context.DefaultFontName : textFont->Name;
        run.font = const_cast<wchar_t*>(name.GetBuffer());
        run.fontSize = textFont->Size;
        run.weight = textFont->Weight == 1 ? 2 : 1;
        run.style = textFont->Style == 1 ? 2 : 1;
    } else {
        run.fontKind = context.FontKind;
        run.font = context.Font;
        run.fontSize = context.FontSize;
        run.weight = context.Weight;
        run.style = context.Style;
    }
    const __XPL_EDGEDISTANCE* margin =
        Style != nullptr && Style->Block != nullptr ? Style->Block->Margin : nullptr;
    if (margin != nullptr) {
        // A margin side that is not set counts as 0, and a negative one is raised to 0. With 4
        // layout units to the millimetre, 2.5 mm becomes 10 and -1 mm becomes 0.
        auto units = [&](const double* mm) {
            const double value = mm != nullptr ? *mm * context.MillimetersToUnits : 0;
            return value < 0 ? 0 : value;
        };
        run.margins = {units(margin->Left), units(margin->Top), units(margin->Right), units(margin->Bottom)};
    }
    return 1;
}

void CXPLDispImagePiece::DrawImage(CXPLPageHolder* pageHolder, ICPKOutputSystem* output, int32_t rotation, double x,
                                   double y, double width, double height) const
{
    // A box thinner than 0.0001 in either direction has nothing to show, so it is skipped before
    // the page is looked up.
    if (pageHolder == nullptr || Box.x1 - Box.x0 < 1e-4 || Box.y1 - Box.y0 < 1e-4)
        return;
    CXPLPage* page = pageHolder->GetPageByID(PageRef);
    if (page == nullptr || page->Context == nullptr || page->Context->StructureRoot == nullptr)
        return;
    page->Context->StructureRoot->DrawPageObject(page, UnitID, BlockID, Box, output, rotation, x, y, width, height);
}

// Recovers the text behind a picture by building temporary pieces from its units and joining those
// that are text. Lines are merged, so word gaps are added and repeated lines dropped as for normal
// text. A missing page, unit or block gives an empty string.
CUnicodeString CXPLDispImagePiece::GetSourceText(CXPLPageHolder* pageHolder) const
{
    CUnicodeString text;
    if (pageHolder == nullptr)
        return text;
    CXPLPage* page = pageHolder->GetPageByID(PageRef);
    if (page == nullptr)
        return text;
    std::vector<CXPLBaseUnit*> units;
    if (UnitID != 0) {
        CXPLGraphicRef* reference = page->FindGraphicRef(UnitID);
        if (reference != nullptr)
            units.push_back(reference);
    } else if (BlockID != 0) {
        CXPLPageBlock* block = page->FindPageBlock(BlockID, nullptr);
        if (block != nullptr)
            block->CollectUnits(units, true);
    }
    std::vector<CXPLDispPiece*> pieces;
    XPLBuildFromUnits(units, nullptr, PageRef, true, false, pieces);
    for (CXPLDispPiece* piece : pieces) {
        if (IsTextPiece(piece))
            text += static_cast<CXPLDispTextPiece*>(piece)->Text;
        // The temporary pieces belong to this method, so pictures among them are deleted too,
        // although they add no text.
        delete piece;
    }
    return text;
}

// Writes an img element, wrapped according to Wrapping and Alignment. The exporter, when there is
// one, stores the rendered picture and any media and supplies their paths; without it only the
// element with its id is written. A return of 0 means nothing was added, and XPLWriteHTMLRun then
// discards the span it had begun.
int CXPLDispImagePiece::WriteHTML(CXPLPageHolder* pageHolder, std::string& out, IXEKHTMLHelper* exporter)
{
    CXPLPage* page = pageHolder != nullptr ? pageHolder->GetPageByID(PageRef) : nullptr;
    if (page == nullptr || (RefID == 0 && BlockID == 0))
        return 0;
    // Millimetres per document unit, 0.1 when the page has no context. A box 500 units wide is
    // then written as 50.0mm.
    const double unitMM = page->Context != nullptr ? page->Context->Unit : 0.1;
    const int64_t imageNumber = UnitID != 0 ? UnitID : BlockID;
    const wchar_t* source = nullptr;
    const wchar_t* dynamicSource = nullptr;
    if (exporter != nullptr) {
        const CXPLGraphicRef* reference = UnitID != 0 ? page->FindGraphicRef(UnitID) : nullptr;
        const CXPLGraphicUnit* object = reference != nullptr ? reference->GetUnit() : nullptr;
        if (RefID != 0 && object == nullptr)
            return 0;
        const int32_t kind = object != nullptr ? object->GetUnitKind() : 0;
        CXPLStructureRoot* root = page->Context != nullptr ? page->Context->StructureRoot : nullptr;
        if (root != nullptr) {
            const double scale = exporter->GetImageScale() > 0 ? exporter->GetImageScale() : 2;
            // The rendered image belongs to the structure root, so StoreImage has to finish with
            // it before FreeObjectImage is called. If rendering gives null, the element is written
            // without a src.
            XEK_OBJECTIMAGE* image = root->RenderObjectImage(page, RefID != 0 ? UnitID : 0, BlockID, unitMM, scale);
            if (image != nullptr) {
                source = exporter->StoreImage(imageNumber, image, RefID, PageRef);
                root->FreeObjectImage(image);
            }
        }
        if (kind == kXPLUnitAudio || kind == kXPLUnitVideo)
            dynamicSource = exporter->StoreMedia(object->ID, RefID, PageRef);
    }
    std::string image = "<img id=\"image";
    AppendDispNumber(image, imageNumber);
    image += "\"";
    if (exporter != nullptr) {
        image += " style=\"width:";
        AppendDispMillimetres(image, unitMM * (Box.x1 - Box.x0));
        image += "mm;height:";
        AppendDispMillimetres(image, unitMM * (Box.y1 - Box.y0));
        image += "mm;\"";
        if (source != nullptr) {
            image += " src=\"";
            AppendHTMLAttribute(image, source);
            image += "\"";
        }
        if (dynamicSource != nullptr) {
            image += " dynsrc=\"";
            AppendHTMLAttribute(image, dynamicSource);
            image += "\" start=\"mouseover\" loop=\"1\"";
        }
        // Both paths have been copied into the element by now; releasing them any earlier would
        // leave the appends above reading released strings.
        exporter->ReleasePath(source);
        exporter->ReleasePath(dynamicSource);
    }
    image += "></img>";

    std::string open;
    std::string close;
    const wchar_t* tag = nullptr;
    // Wrapping 0 floats the picture in a span to the left or right, and 1 gives it a paragraph of
    // its own. With any other value the tag stays null and the bare element is written.
    if (Wrapping == 0) {
        open = Alignment == 1 ? "<span style=\"float:right\">" : "<span style=\"float:left\">";
        close = "</span>";
        tag = L"span";
    } else if (Wrapping == 1) {
        const int64_t styleID = GetStyleID();
        std::string classAttribute;
        if (Style != nullptr) {
            classAttribute = " class=\"style";
            AppendDispNumber(classAttribute, styleID);
            classAttribute += "\"";
        }
        if (Alignment == 1)
            open = "<p" + classAttribute + " style=\"text-align:right\">";
        else if (Alignment == 2)
            open = "<p" + classAttribute + " style=\"text-align:center\">";
        else
            open = "<p>";
        close = "</p>";
        tag = L"p";
    }
    if (tag == nullptr) {
        out += image;
        return 1;
    }
    // PushTag may refuse the wrapper, for which it returns 0. The picture is then written without
    // it, and the closing tag and PopTag are skipped as well, so the exporter's tag stack and the
    // text stay in step.
    const bool opened = exporter == nullptr || exporter->PushTag(tag) != 0;
    if (opened)
        out += open;
    out += image;
    if (opened) {
        if (exporter != nullptr)
            exporter->PopTag();
        out += close;
    }
    return 1;
}

// ---- Groups -------------------------------------------------------------------

CXPLDispGroupPiece::CXPLDispGroupPiece(std::vector<CXPLDispPiece*> members) : Members(std::move(members)) {}

CXPLDispGroupPiece::~CXPLDispGroupPiece()
{
    for (CXPLDispPiece*& member : Members) {
        delete member;
        member = nullptr;
    }
}

int32_t CXPLDispGroupPiece::GetCharCount()
{
    return XPLCountDispChars(Members);
}

namespace {

// The group's references passed down to each member that lacks them.
void PassDownReferences(const std::vector<const XPLDispReference*>* references,
                        const std::vector<CXPLDispPiece*>& members)
{
    if (references == nullptr)
        return;
    for (CXPLDispPiece* member : members) {
        for (const XPLDispReference* reference : *references)
            member->AddReference(reference);
    }
}

void FillMemberRuns(XPLLayoutRunContext& context, const std::vector<CXPLDispPiece*>& members,
                    std::vector<MPLayoutRun>& runs)
{
    // The vector is refilled at each call, so pointers handed out from an earlier fill are no
    // longer valid. Members that return 0, such as empty text, get no run, so a run's index need
    // not match the member's index.
    runs.clear();
    runs.reserve(members.size());
    for (CXPLDispPiece* member : members) {
        MPLayoutRun run;
        if (member->FillLayoutRun(context, run) != 0)
            runs.push_back(run);
    }
}

}  // namespace

// Flattens the group: the members themselves are appended, not the group. They remain owned by the
// group, whose destructor deletes them, so the receiving list must not delete them or outlive the
// group. The references are passed down first because the group itself does not appear in the
// list.
void CXPLDispGroupPiece::AppendTo(std::vector<CXPLDispPiece*>& pieces)
{
    PassDownReferences(References, Members);
    pieces.insert(pieces.end(), Members.begin(), Members.end());
}

int CXPLDispGroupPiece::WriteHTML(CXPLPageHolder* pageHolder, std::string& out, IXEKHTMLHelper* exporter)
{
    return XPLWriteHTMLPieces(pageHolder, Members, out, exporter);
}

void CXPLDispGroupPiece::FillRuns(XPLLayoutRunContext& context)
{
    FillMemberRuns(context, Members, Runs);
}

// Returns a view into this piece's own run vector. It holds until the next call on the same piece
// or until the piece is destroyed, and CXPLDispCombLinesPiece works the same way.
const XPLGroupRuns& CXPLDispHorInVerPiece::GetLayoutRuns(XPLLayoutRunContext& context)
{
    FillRuns(context);
    // The cast through uint8_t keeps the value between 0 and 255 instead of extending a sign.
    Result = {Runs.data(), static_cast<int32_t>(Runs.size()), static_cast<int32_t>(static_cast<uint8_t>(FitLine))};
    return Result;
}

const XPLGroupRuns& CXPLDispCombLinesPiece::GetLayoutRuns(XPLLayoutRunContext& context)
{
    FillRuns(context);
    Result = {Runs.data(), static_cast<int32_t>(Runs.size()), LineCount};
    return Result;
}

CXPLDispRubyPiece::CXPLDispRubyPiece(std::vector<CXPLDispPiece*> baseMembers, std::vector<CXPLDispPiece*> rubyMembers,
                                     int32_t alignment, int32_t position)
    : BaseMembers(std::move(baseMembers)), RubyMembers(std::move(rubyMembers)), RubyAlignment(alignment),
      Position(position)
{
}

CXPLDispRubyPiece::~CXPLDispRubyPiece()
{
    for (CXPLDispPiece*& member : BaseMembers) {
        delete member;
        member = nullptr;
    }
    for (CXPLDispPiece*& member : RubyMembers) {
        delete member;
        member = nullptr;
    }
}

int32_t CXPLDispRubyPiece::GetCharCount()
{
    return XPLCountDispChars(BaseMembers) + XPLCountDispChars(RubyMembers);
}

// Appends the base members and then the ruby members, each set with the references of the whole.
// As in a group, the members are still owned by this piece.
void CXPLDispRubyPiece::AppendTo(std::vector<CXPLDispPiece*>& pieces)
{
    PassDownReferences(References, BaseMembers);
    PassDownReferences(References, RubyMembers);
    pieces.insert(pieces.end(), BaseMembers.begin(), BaseMembers.end());
    pieces.insert(pieces.end(), RubyMembers.begin(), RubyMembers.end());
}

const XPLRubyRuns& CXPLDispRubyPiece::GetLayoutRuns(XPLLayoutRunContext& context)
{
    // Both vectors must be filled before their data pointers are taken, since filling may move the
    // storage. The returned view holds until the next call.
    FillMemberRuns(context, BaseMembers, BaseRuns);
    FillMemberRuns(context, RubyMembers, RubyRuns);
    Result.RubyRuns = RubyRuns.data();
    Result.RubyCount = static_cast<int32_t>(RubyRuns.size());
    Result.BaseRuns = BaseRuns.data();
    Result.BaseCount = static_cast<int32_t>(BaseRuns.size());
    // Alignments outside 1 to 4 are given to the layout as 0, so a value such as 7 acts like 0.
    // WriteHTML treats such a value differently and writes "auto".
    Result.Alignment = RubyAlignment >= 1 && RubyAlignment <= 4 ? RubyAlignment : 0;
    Result.Above = Position == 1 ? 1 : 0;
    return Result;
}

int CXPLDispRubyPiece::WriteHTML(CXPLPageHolder* pageHolder, std::string& out, IXEKHTMLHelper* exporter)
{
    static const char* const kAlignWords[] = {"center", "left", "right", "distribute-letter", "distribute-space"};
    out += "<span><ruby style=\"ruby-align:";
    out += RubyAlignment >= 0 && RubyAlignment <= 4 ? kAlignWords[RubyAlignment] : "auto";
    out += ";ruby-position:above;\"><rb>";
    XPLWriteHTMLPieces(pageHolder, BaseMembers, out, exporter);
    out += "</rb>";
    // The rp elements hold parentheses for browsers without ruby support. They are left out when
    // there is no reading, so that no empty "()" can appear.
    if (!RubyMembers.empty()) {
        out += "<rp>(</rp><rt>";
        XPLWriteHTMLPieces(pageHolder, RubyMembers, out, exporter);
        out += "</rt><rp>)</rp>";
    }
    out += "</ruby></span>";
    return 1;
}

int32_t CXPLDispTablePiece::GetCharCount()
{
    // A negative CharCount means not counted yet. The result is kept after the first call, so
    // later changes to the table do not alter it. A table of 120 characters with a caption of 20
    // gives 100, and without a table the count is 0.
    if (CharCount < 0) {
        // The caption's characters are its own pieces' beside this one: the
        // table piece counts its cells only, so that the pieces add up to
        // the paragraph's count.
        const CXPLFlowTable* table = Paragraph != nullptr ? Paragraph->FlowTable : nullptr;
        const int32_t caption = table != nullptr && table->Caption != nullptr ? table->Caption->CharCount : 0;
        CharCount = table != nullptr ? std::max(table->GetCharCount() - caption, 0) : 0;
    }
    return CharCount;
}

// ---- Building -----------------------------------------------------------------

namespace {

// A text reference waiting to be flushed, with the style given for it. Both pointers are borrowed
// from the caller's lists. The reference must lead to a text unit, because FlushTextRun uses the
// result of TextOfReference without a null check.
struct PendingTextUnit {
    const CXPLGraphicRef* Reference;
    const CXPLPieceStyle* Style;
};

// Cleans a built text; an empty result makes no piece.
void AppendBuiltText(CUnicodeString text, const PendingTextUnit& unit, int64_t pageRef,
                     std::vector<CXPLDispPiece*>& pieces)
{
    // Cleaning can remove everything, so the test for empty text has to come after it.
    RemoveLineBreaks(text);
    ExpandLigatures(text);
    if (text.IsEmpty())
        return;
    auto* piece = new CXPLDispTextPiece(text, 0, 0);
    piece->Style = unit.Style;
    piece->BindTextUnit(pageRef, unit.Reference);
    pieces.push_back(piece);
}

// Turns the pending run into text pieces, at most one per text unit, so each piece keeps its own
// style, font and size even when lines are merged. Without merging, the segments of a unit are
// simply joined. The run is empty on return, so the caller can go on collecting into it.
void FlushTextRun(std::vector<PendingTextUnit>& run, int64_t pageRef, bool mergeLines,
                  std::vector<CXPLDispPiece*>& pieces, std::vector<XPLDispSourceRef>* references)
{
    if (run.empty())
        return;
    if (!mergeLines) {
        for (const PendingTextUnit& unit : run) {
            CUnicodeString text;
            for (const XPL_TEXTCODE* code = TextOfReference(unit.Reference)->TextCodes; code != nullptr;
                 code = code->Next) {
                CUnicodeString segment;
                code->GetExpandedText(segment);
                if (references != nullptr) {
                    for (uint32_t i = 0; i < segment.GetLength(); ++i)
                        references->push_back({unit.Reference->ID, 0, static_cast<int32_t>(i)});
                }
                text += segment;
            }
            AppendBuiltText(text, unit, pageRef, pieces);
        }
        run.clear();
        return;
    }
    // Every code segment becomes a line; lines of one row are joined with
    // word gaps and repeats dropped, a new row settles the previous end.
    struct UnitLine {
        size_t Unit;
        XEK_TEXTLINE Line;
    };
    std::vector<UnitLine> lines;
    for (size_t u = 0; u < run.size(); ++u) {
        const CXPLText* text = TextOfReference(run[u].Reference);
        const int32_t rotation = text->CharDirection;
        for (const XPL_TEXTCODE* code = text->TextCodes; code != nullptr; code = code->Next) {
            XEK_TEXTLINE line(code, &run[u].Reference->CTM, rotation);
            if (!lines.empty()) {
                XEK_TEXTLINE& previous = lines.back().Line;
                if (previous.IsSameLine(line)) {
                    // A repeat of the previous line in the same row is not stored, so the next
                    // segment is compared with the line that was kept. Text drawn twice in place
                    // therefore appears once.
                    if (previous.IsDuplicateOf(line, true))
                        continue;
                    previous.AppendWordGap(line);
                } else {
                    const XEK_TEXTLINE* before = lines.size() >= 2 ? &lines[lines.size() - 2].Line : nullptr;
                    // Settling a line's end looks at the line before it and the line after it, so
                    // it can only happen once the next row's first line is known. The last line of
                    // a run has no successor and keeps its end as built.
                    previous.JoinLineEnd(before, &line);
                }
            }
            lines.push_back({u, std::move(line)});
        }
    }
    size_t index = 0;
    for (size_t u = 0; u < run.size(); ++u) {
        CUnicodeString text;
        // Lines were stored in unit order, so a single index moving forward finds each unit's
        // lines. A unit whose lines were all dropped as repeats gets empty text and makes no
        // piece.
        for (; index < lines.size() && lines[index].Unit == u; ++index) {
            const CUnicodeString& lineText = lines[index].Line.Text;
            if (references != nullptr) {
                for (uint32_t i = 0; i < lineText.GetLength(); ++i)
                    references->push_back(
                        {run[u].Reference->ID, static_cast<int32_t>(index), static_cast<int32_t>(i)});
            }
            text += lineText;
        }
        AppendBuiltText(text, run[u], pageRef, pieces);
    }
    run.clear();
}

}  // namespace

// Appends new pieces behind those already in the list and never touches the earlier ones. Text is
// held back until something interrupts it, because merging needs the neighbouring lines. The
// caller owns the appended pieces.
void XPLBuildFromUnits(const std::vector<CXPLBaseUnit*>& units, const std::vector<const CXPLPieceStyle*>* styles,
                       int64_t pageRef, bool mergeLines, bool ruby, std::vector<CXPLDispPiece*>& pieces,
                       std::vector<XPLDispSourceRef>* references)
{
    const size_t first = pieces.size();
    const size_t firstReference = references != nullptr ? references->size() : 0;
    std::vector<PendingTextUnit> run;
    for (size_t i = 0; i < units.size(); ++i) {
        CXPLBaseUnit* unit = units[i];
        // Styles are matched by position, counting null units too. A missing list or one that is
        // too short gives a null style.
        const CXPLPieceStyle* style = styles != nullptr && i < styles->size() ? (*styles)[i] : nullptr;
        if (unit == nullptr)
            continue;
        if (unit->GetUnitKind() == kXPLUnitGraphicRef) {
            auto* reference = static_cast<CXPLGraphicRef*>(unit);
            const CXPLGraphicUnit* object = reference->GetUnit();
            const int32_t kind = object != nullptr ? object->GetUnitKind() : 0;
            if (kind == kXPLUnitText) {
                run.push_back({reference, style});
            } else if (kind == kXPLUnitTable) {
                // A table reference makes no piece here, but it ends the run, so lines before and
                // after it are never merged with each other.
                FlushTextRun(run, pageRef, mergeLines, pieces, references);
            } else if (IsPictureKind(kind)) {
                FlushTextRun(run, pageRef, mergeLines, pieces, references);
                auto* picture = new CXPLDispImagePiece(pageRef, reference);
                picture->Style = style;
                pieces.push_back(picture);
                if (references != nullptr)
                    references->push_back({reference->ID, 0, 0});
            }
        } else if (unit->GetUnitKind() == kXPLUnitPageBlock) {
            auto* block = static_cast<CXPLPageBlock*>(unit);
            // Only a block whose flag is 1 becomes a picture. Others are passed over without a
            // flush, so text on both sides stays in one run.
            if (static_cast<int32_t>(block->Flag) != 1)
                continue;
            FlushTextRun(run, pageRef, mergeLines, pieces, references);
            auto* picture = new CXPLDispImagePiece(pageRef, block);
            picture->Style = style;
            pieces.push_back(picture);
        }
    }
    FlushTextRun(run, pageRef, mergeLines, pieces, references);
    if (!ruby || pieces.size() == first)
        return;
    // A ruby's reading in parentheses: one more character at each end, and
    // a reference for each.
    CXPLDispPiece* front = pieces[first];
    CXPLDispPiece* back = pieces.back();
    if (IsTextPiece(front)) {
        auto* text = static_cast<CXPLDispTextPiece*>(front);
        text->Text = CUnicodeString(L"(") + text->Text;
    }
    if (IsTextPiece(back))
        static_cast<CXPLDispTextPiece*>(back)->Text += L")";
    if (references != nullptr && references->size() > firstReference) {
        // Copies are taken before the insert, which may move the vector's storage. References a,
        // b, c become a, a, b, c, c, so each parenthesis points to the character next to it.
        const XPLDispSourceRef head = (*references)[firstReference];
        const XPLDispSourceRef tail = references->back();
        references->insert(references->begin() + static_cast<std::ptrdiff_t>(firstReference), head);
        references->push_back(tail);
    }
}

// Appends the piece for a structure marker, owned by the list. The value is a count for spaces, so
// 3 gives one piece of three blanks, while a tab marker gives a single tab for any value from 1
// up. For a line or paragraph break, a value of 0 passes 1 to the piece and other values pass 0.
void XPLAppendMarkerPieces(int32_t type, int32_t value, std::vector<CXPLDispPiece*>& pieces)
{
    switch (type) {
    case kXPLMarkerSpace:
        if (value >= 1) {
            // A count beyond any line is cut at 65,536 blanks.
            const std::wstring blanks(static_cast<size_t>(std::min(value, 65536)), L' ');
            pieces.push_back(new CXPLDispTextPiece(CUnicodeString(blanks.c_str()), 0, 0));
        }
        break;
    case kXPLMarkerTab:
        if (value >= 1)
            pieces.push_back(new CXPLDispTextPiece(CUnicodeString(L"\t"), 0, 0));
        break;
    case kXPLMarkerNewLine:
        pieces.push_back(new CXPLDispNewLine(value == 0 ? 1 : 0));
        break;
    case kXPLMarkerNewParagraph:
        // The last argument is break kind 1. CanShareSpan refuses such pieces, so a paragraph
        // break never shares a span with its neighbours.
        pieces.push_back(new CXPLDispTextPiece(CUnicodeString(L"\n"), value == 0 ? 1 : 0, 1));
        break;
    case kXPLMarkerNewPage:
        pieces.push_back(new CXPLDispPageBreak());
        break;
    default:
        break;
    }
}

int32_t XPLCountDispChars(const std::vector<CXPLDispPiece*>& pieces)
{
    // The sum is kept in 64 bits and cut at the 32-bit maximum, so very long lists give a large
    // count instead of a negative one.
    int64_t count = 0;
    for (CXPLDispPiece* piece : pieces)
        count += piece->GetCharCount();
    return static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
}

// Deletes the pieces and the vector, then clears the caller's pointer, so a second call does
// nothing. Members appended from a group or ruby are deleted by that piece and must not be in this
// list.
void XPLDeleteDispPieces(std::vector<CXPLDispPiece*>*& pieces)
{
    if (pieces == nullptr)
        return;
    for (CXPLDispPiece*& piece : *pieces) {
        delete piece;
        piece = nullptr;
    }
    delete pieces;
    pieces = nullptr;
}

// ---- HTML -----------------------------------------------------------------------

namespace {

// Decides whether two neighbours may sit in one span. Both must be text with the same style
// object, compared by pointer. The exporter's flags add conditions: 1 the same font, 2 the same
// size, 16 the same alpha and draw parameter. Sizes and alphas may differ by up to 0.0001.
bool CanShareSpan(const CXPLDispPiece* previous, const CXPLDispPiece* piece, uint64_t flags)
{
    if (!IsTextPiece(previous) || !IsTextPiece(piece) || previous->Style != piece->Style)
        return false;
    const auto* a = static_cast<const CXPLDispTextPiece*>(previous);
    const auto* b = static_cast<const CXPLDispTextPiece*>(piece);
    if (a->BreakKind == 1 || b->BreakKind == 1)
        return false;
    if ((flags & 1u) != 0 && a->FontID != b->FontID)
        return false;
    if ((flags & 2u) != 0 && std::fabs(a->Size - b->Size) > 1e-4)
        return false;
    if ((flags & 16u) != 0 && (std::fabs(a->Alpha - b->Alpha) > 1e-4 || a->DrawParamID != b->DrawParamID))
        return false;
    return true;
}

}  // namespace

std::vector<XPLHTMLRun> XPLNewHTMLRunTable(const std::vector<CXPLDispPiece*>& pieces, IXEKHTMLHelper* exporter)
{
    std::vector<XPLHTMLRun> table;
    if (pieces.empty())
        return table;
    const uint64_t flags = exporter != nullptr ? exporter->GetRunFlags() : 0;
    const int64_t paragraphStyle = pieces.front()->GetStyleID();
    table.assign(pieces.size(), XPLHTMLRun{0, paragraphStyle, flags});
    // State 0 stands alone, 1 opens a shared span, 2 continues it and 3 closes it. Each join makes
    // the new piece the closer and corrects the one before it. Three joined pieces go from 0, 0, 0
    // to 1, 3, 0 and then to 1, 2, 3.
    for (size_t i = 1; i < pieces.size(); ++i) {
        if (!CanShareSpan(pieces[i - 1], pieces[i], flags))
            continue;
        table[i].State = 3;
        if (table[i - 1].State == 0)
            table[i - 1].State = 1;
        else if (table[i - 1].State == 3)
            table[i - 1].State = 2;
    }
    return table;
}

// Writes one piece into the string, replacing what was there, with the span tags its state calls
// for. Without a record the piece is treated as standing alone. A return of 0 leaves the string
// empty.
int XPLWriteHTMLRun(CXPLDispPiece* piece, CXPLPageHolder* pageHolder, std::string& out, IXEKHTMLHelper* exporter,
                    XPLHTMLRun* record)
{
    out.clear();
    if (piece == nullptr)
        return 0;
    const int32_t state = record != nullptr ? record->State : 0;
    const bool opens = state == 0 || state == 1;
    const bool closes = state == 0 || state == 3;
    bool spanOpen = false;
    if (opens) {
        const wchar_t* className = nullptr;
        if (exporter != nullptr && record != nullptr && record->ModeFlags != 0 && IsTextPiece(piece)) {
            const auto* text = static_cast<const CXPLDispTextPiece*>(piece);
            XEK_HTMLRUNINFO info;
            info.Flags = record->ModeFlags;
            info.PageRef = text->PageRef;
            info.FontID = text->FontID;
            info.DrawParamID = text->DrawParamID;
            info.Size = text->Size;
            info.Alpha = text->Alpha;
            className = exporter->GetClassName(&info);
        }
        spanOpen = exporter == nullptr || exporter->PushTag(L"span") != 0;
        if (spanOpen) {
            const int64_t styleID = piece->GetStyleID();
            // The paragraph's style ID is that of the first piece in the list. A piece with the
            // same ID needs no class of its own, so only a differing style is named.
            const bool ownStyle = piece->Style != nullptr && (record == nullptr || styleID != record->ParagraphStyleID);
            if (className != nullptr) {
                out += "<span class=\"";
                AppendWideUtf8(out, className);
                if (ownStyle) {
                    out += " style";
                    AppendDispNumber(out, styleID);
                }
                out += "\">";
            } else if (ownStyle) {
                out += "<span class=\"style";
                AppendDispNumber(out, styleID);
                out += "\">";
            } else {
                out += "<span>";
            }
        }
        // The name is copied into the output above, so it can be released here. This runs even
        // when PushTag refused the span, since the name was obtained before that.
        if (className != nullptr)
            exporter->ReleaseClassName(className);
        // Keeps whether the span was really opened, for the piece that ends the run.
        // XPLWriteHTMLPieces carries the value from record to record.
        if (record != nullptr)
            record->SpanOpened = spanOpen ? 1 : 0;
    }
    if (piece->WriteHTML(pageHolder, out, exporter) == 0) {
        if (spanOpen && exporter != nullptr)
            exporter->PopTag();
        out.clear();
        return 0;
    }
    // A span continued from an earlier piece is closed by the piece that
    // ends the run.
    if (closes && (spanOpen || (!opens && record != nullptr && record->SpanOpened != 0))) {
        if (exporter != nullptr)
            exporter->PopTag();
        out += "</span>";
    }
    return 1;
}

// Writes a list of pieces in order and appends the result. Pieces that produce nothing are
// skipped, and 1 is returned when at least one wrote something. Groups and rubies call this for
// their members, so each nested list has its own run table and its own paragraph style.
int XPLWriteHTMLPieces(CXPLPageHolder* pageHolder, const std::vector<CXPLDispPiece*>& pieces, std::string& out,
                       IXEKHTMLHelper* exporter)
{
    std::vector<XPLHTMLRun> table = XPLNewHTMLRunTable(pieces, exporter);
    int written = 0;
    std::string one;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // A continuing piece closes only a span its run opened.
        if (i > 0 && (table[i].State == 2 || table[i].State == 3))
            table[i].SpanOpened = table[i - 1].SpanOpened;
        if (XPLWriteHTMLRun(pieces[i], pageHolder, one, exporter, &table[i]) != 0) {
            out += one;
            written = 1;
        }
    }
    return written;
}
