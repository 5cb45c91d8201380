#include "drux/text/XPLParagraph.h"

#include "drux/core/XPLDocContext.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/reflow/XPLFlowTable.h"
#include "drux/text/XPLStructureRoot.h"
#include "drux/text/flow/XPLFragment.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/text/XPLPieceStyle.h"

namespace {

// The units a reference list names on the page: graphic references, or
// page blocks by ID.
void CollectListUnits(CXPLPage& page, const CXPLReferenceObjList* list, std::vector<CXPLBaseUnit*>& units)
{
    if (list == nullptr)
        return;
    for (const XPL_PIECEREFOBJ* entry : list->ReferenceObjs) {
        for (int64_t id : entry->RefIDList) {
            CXPLBaseUnit* unit = page.FindGraphicRef(id);
            if (unit == nullptr)
                unit = page.FindPageBlock(id, nullptr);
            if (unit != nullptr)
                units.push_back(unit);
        }
    }
}

const CXPLPieceStyle* ParagraphStyleOf(const CXPLObject& object, int64_t id)
{
    if (id == 0 || object.Context == nullptr || object.Context->StructureRoot == nullptr)
        return nullptr;
    return object.Context->StructureRoot->FindStyle(id);
}

// The pieces of one structure piece: its blocks' units and its listed
// objects, with the piece's own layout values.
void AppendPiecePieces(const CXPLPiece& piece, CXPLPage& page, int64_t pageID, std::vector<CXPLDispPiece*>& pieces)
{
    std::vector<CXPLBaseUnit*> units;
    if (const std::vector<int64_t>* blocks = piece.GetPageBlockIDs()) {
        for (int64_t id : *blocks) {
            if (CXPLPageBlock* block = page.FindPageBlock(id, nullptr))
                block->CollectUnits(units, false);
        }
    }
    CollectListUnits(page, piece.ReferenceObjList, units);
    const CXPLPieceStyle* style = ParagraphStyleOf(piece, piece.StyleID);
    const std::vector<const CXPLPieceStyle*> styles(units.size(), style);
    const size_t first = pieces.size();
    XPLBuildFromUnits(units, &styles, pageID, false, static_cast<int32_t>(piece.Type) == kXPLPieceRuby, pieces);
    for (size_t i = first; i < pieces.size(); ++i) {
        pieces[i]->PieceType = static_cast<int32_t>(piece.Type);
        pieces[i]->Alignment = static_cast<int32_t>(piece.Align);
        if (piece.AdvAttr != nullptr) {
            pieces[i]->Wrapping = static_cast<int32_t>(piece.AdvAttr->Wrapping);
            pieces[i]->Ascent = piece.AdvAttr->Ascent;
        }
    }
}

void AppendRubyPieces(const CXPLRubyGroup& group, CXPLPage& page, int64_t pageID, std::vector<CXPLDispPiece*>& pieces)
{
    for (const XPL_RUBY* ruby : group.Rubies) {
        std::vector<CXPLBaseUnit*> baseUnits;
        std::vector<CXPLBaseUnit*> guideUnits;
        CollectListUnits(page, &ruby->Base, baseUnits);
        CollectListUnits(page, &ruby->GuideText, guideUnits);
        std::vector<CXPLDispPiece*> base;
        std::vector<CXPLDispPiece*> guide;
        XPLBuildFromUnits(baseUnits, nullptr, pageID, false, false, base);
        XPLBuildFromUnits(guideUnits, nullptr, pageID, false, false, guide);
        if (base.empty() && guide.empty())
            continue;
        pieces.push_back(new CXPLDispRubyPiece(std::move(base), std::move(guide), static_cast<int32_t>(group.Align),
                                               static_cast<int32_t>(group.Position)));
    }
}

}  // namespace

CXPLParagraph::~CXPLParagraph()
{
    delete Name;
    for (CXPLFragment*& fragment : Fragments) {
        delete fragment;
        fragment = nullptr;
    }
    delete FlowTable;
    XPLDeleteDispPieces(Pieces);
}

int32_t CXPLParagraph::GetObjectKind() const { return kXPLObjectParagraph; }

int CXPLParagraph::CompleteLoad()
{
    if (Context == nullptr)
        return kXPLParagraphNoContext;
    IXPLStructureParser* parser =
        Context->StructureRoot != nullptr ? Context->StructureRoot->GetStructureParser() : nullptr;
    if (parser == nullptr)
        return kXPLParagraphNoParser;
    parser->AddParagraph(this);
    return 0;
}

std::vector<CXPLDispPiece*>* CXPLParagraph::BuildDispPieces(CXPLPageHolder* pageHolder, bool loadContent)
{
    if (Pieces != nullptr)
        return Pieces;
    Pieces = new std::vector<CXPLDispPiece*>();
    if (pageHolder == nullptr)
        return Pieces;
    if (FlowTable != nullptr) {
        FlowTable->BuildDispPieces(pageHolder, loadContent, *Pieces);
        return Pieces;
    }
    for (CXPLFragment* fragment : Fragments) {
        CXPLPage* page = pageHolder->IsPageAvailable(fragment->PageID) != 0
                             ? pageHolder->GetPageByID(fragment->PageID)
                             : nullptr;
        if (page != nullptr && loadContent)
            page->GetContent();
        for (CXPLFragmentComponent* component : fragment->Components) {
            switch (component->GetObjectKind()) {
            case kXPLObjectMarker: {
                const auto* marker = static_cast<const CXPLMarker*>(component);
                XPLAppendMarkerPieces(static_cast<int32_t>(marker->Type), marker->Value, *Pieces);
                break;
            }
            case kXPLObjectPiece:
                if (page != nullptr && static_cast<const CXPLPiece*>(component)->Visible)
                    AppendPiecePieces(*static_cast<const CXPLPiece*>(component), *page, fragment->PageID, *Pieces);
                break;
            case kXPLObjectRubyGroup:
                if (page != nullptr)
                    AppendRubyPieces(*static_cast<const CXPLRubyGroup*>(component), *page, fragment->PageID, *Pieces);
                break;
            default:
                // Quote annotations mark text the pieces already hold.
                break;
            }
        }
    }
    return Pieces;
}

int32_t CXPLParagraph::GetCharCount() const
{
    return Pieces != nullptr ? XPLCountDispChars(*Pieces) : 0;
}

void CXPLParagraph::ForgetDispPieces()
{
    delete Pieces;
    Pieces = nullptr;
}

bool CXPLParagraph::IsFullyStyled() const
{
    if (StyleID != 0)
        return true;
    return FlowTable != nullptr && FlowTable->IsFullyStyled();
}
