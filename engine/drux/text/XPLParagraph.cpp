/*
 * Hands a loaded paragraph to the structure parser and builds its display pieces once, keeping the
 * list until it is forgotten or the paragraph is destroyed. CompleteLoad needs Context to be set
 * first, and GetCharCount answers 0 until BuildDispPieces has run.
 */
#include "drux/text/XPLParagraph.h"

#include "drux/core/XPLDocContext.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/reflow/XPLFlowTable.h"
#include "drux/text/XPLStructureRoot.h"
#include "drux/text/flow/XPLFragment.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageHolder.h"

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
    // The list exists before the holder is checked, so a first call without a holder fixes an
    // empty list that later calls return until ForgetDispPieces.
    Pieces = new std::vector<CXPLDispPiece*>();
    if (pageHolder == nullptr)
        return Pieces;
    // A flow table takes precedence: the fragments are then not looked at.
    if (FlowTable != nullptr) {
        FlowTable->BuildDispPieces(pageHolder, loadContent, *Pieces);
        return Pieces;
    }
    for (CXPLFragment* fragment : Fragments) {
        // An unavailable page is passed on as null; the fragment is still asked for its pieces.
        CXPLPage* page = pageHolder->IsPageAvailable(fragment->PageID) != 0 ? fragment->GetPage(pageHolder) : nullptr;
        fragment->BuildDispPieces(*Pieces, fragment->PageID, page, loadContent);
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
