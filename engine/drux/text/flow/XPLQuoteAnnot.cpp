/*
 * Turns the annotation's object list into display pieces for a page and, on request, gathers the
 * text of the units its quotes name. Both paths resolve unit IDs through the reference-object
 * list's group lookup and pass the units found to the same display-piece builder. A build drops
 * the cached quote text and records the page ID that the next text request builds with, so the two
 * depend on their order. Writing, copying and remapping walk the same data, the object list first
 * and then the quotes.
 */
#include "drux/text/flow/XPLQuoteAnnot.h"

#include "drux/core/XPLBaseUnit.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/schema/ParseLog.h"
#include "drux/text/flow/XPLFragment.h"
#include "foundation/TextForms.h"

#include <algorithm>

namespace {

// A generic 1 is replaced by the code of the step that failed; a more specific result, such as 5
// for a null writer, passes through unchanged.
int QuoteStepCode(int rc, int code)
{
    return rc == 1 ? code : rc;
}

}  // namespace

// The reference record points back at this object, so a copy needs a record of its own, which Copy
// gets by running this constructor.
CXPLQuoteAnnot::CXPLQuoteAnnot() : Reference(this) {}

CXPLQuoteAnnot::~CXPLQuoteAnnot()
{
    delete Annot;
    for (XPL_REFPAGEOBJ*& quote : Quotes) {
        delete quote;
        quote = nullptr;
    }
    delete QuoteText;
}

void* CXPLQuoteAnnot::QueryInterface(int32_t identifier)
{
    return CXPLFragmentComponent::QueryInterface(identifier);
}

int CXPLQuoteAnnot::CompleteLoad()
{
    // A missing list and a list without groups count the same. Without a context the warning is
    // skipped, but the code is still returned.
    if (Annot != nullptr && Annot->GetCount() > 0)
        return 0;
    if (Context != nullptr)
        Context->ParseLog.AddWarning(kXPLQuoteAnnotNoAnnot, nullptr);
    return kXPLQuoteAnnotNoAnnot;
}

bool CXPLQuoteAnnot::HoldsUnit(int64_t, int64_t unitID) const
{
    if (Annot != nullptr && Annot->HoldsUnit(unitID))
        return true;
    return std::any_of(Quotes.begin(), Quotes.end(), [unitID](const XPL_REFPAGEOBJ* quote) {
        return std::find(quote->RefIDList.begin(), quote->RefIDList.end(), unitID) != quote->RefIDList.end();
    });
}

void CXPLQuoteAnnot::DropQuoteText()
{
    // Waits for a reader that is still making the text. Pointers handed out by GetQuoteText end
    // here.
    std::lock_guard<std::mutex> guard(QuoteTextLock);
    delete QuoteText;
    QuoteText = nullptr;
}

void CXPLQuoteAnnot::BuildDispPieces(std::vector<CXPLDispPiece*>& pieces, int64_t pageID, CXPLPage* page,
                                     bool loadContent, std::vector<XPLDispSourceRef>* positions)
{
    // Done before the check for a list, so that a build that yields no pieces also drops the old
    // text and moves LastPageID.
    DropQuoteText();
    LastPageID = pageID;
    if (Annot == nullptr)
        return;
    std::vector<CXPLBaseUnit*> units;
    std::vector<const CXPLPieceStyle*> styles;
    __DK_BOX box;
    Annot->CollectUnits(page, nullptr, units, styles, box);
    // Also covers a null page, for which CollectUnits finds nothing; the page can be used below
    // without a test of its own.
    if (units.empty())
        return;
    if (loadContent)
        page->GetContent();
    std::vector<CXPLDispPiece*> built;
    XPLBuildFromUnits(units, &styles, pageID, loadContent, false, built, positions);
    for (CXPLDispPiece* piece : built) {
        // The reference is attached before the piece is handed over, so the caller can get from a
        // piece back to this annotation.
        piece->AddReference(&Reference);
        pieces.push_back(piece);
    }
}

const wchar_t* CXPLQuoteAnnot::GetQuoteText(CXPLDocument* document)
{
    if (document == nullptr)
        return nullptr;
    // One reader makes the text while the others wait: the lookups in the
    // quoted pages are not made by two readers at once. The mutex is taken
    // before the document's and the pages' locks, never after them.
    std::lock_guard<std::mutex> guard(QuoteTextLock);
    if (QuoteText != nullptr)
        return QuoteText->GetBuffer();
    // The empty text is stored before the lookup. If no unit is found, this call returns null, but
    // the next one finds the stored text and returns it without a new search.
    QuoteText = new CUnicodeString();
    if (Quotes.empty())
        return QuoteText->GetBuffer();
    CXPLPageHolder holder(document);
    std::vector<CXPLBaseUnit*> units;
    std::vector<const CXPLPieceStyle*> styles;
    CXPLPage* page = nullptr;
    int64_t pageID = 0;
    for (const XPL_REFPAGEOBJ* quote : Quotes) {
        // A page the reader may not view gives no text, as it gives no
        // pieces to the paragraphs.
        if (holder.IsPageAvailable(quote->PageID) == 0)
            continue;
        // Neighbouring quotes on one page share a lookup: page IDs 7, 7, 9 take two, while 7, 9, 7
        // take three. A page that came back null is asked for again by the next quote.
        if (page == nullptr || quote->PageID != pageID) {
            page = holder.GetPageByID(quote->PageID);
            pageID = quote->PageID;
            if (page != nullptr)
                page->GetContent();
        }
        if (page == nullptr)
            continue;
        // Units from all quoted pages gather in one list, in quote order, and that order becomes
        // the order of the text. No box is wanted, hence the last null.
        CXPLReferenceObjList::CollectGroupUnits(Context, *quote, page, nullptr, units, styles, nullptr);
    }
    if (units.empty())
        return nullptr;
    std::vector<CXPLDispPiece*> built;
    // The pieces exist just to yield their text and are deleted below. They carry the ID of the
    // page last built, not that of the quoted pages.
    XPLBuildFromUnits(units, &styles, LastPageID, true, false, built, nullptr);
    for (CXPLDispPiece* piece : built) {
        // The type test is what permits the cast; pieces of other types add nothing but are still
        // deleted.
        if (piece->GetType() == kXPLDispText)
            *QuoteText += static_cast<CXPLDispTextPiece*>(piece)->Text;
        delete piece;
    }
    return QuoteText->GetBuffer();
}

int CXPLQuoteAnnot::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    // Tested before the first element is opened, so this failure leaves no output. Later failures
    // return at once and leave the opened elements unclosed.
    if (Annot == nullptr)
        return kXPLQuoteWriteNoAnnot;
    auto* annot = static_cast<CXPLReferenceObjListEditor*>(Annot->GetEditor());
    if (annot == nullptr)
        return kXPLQuoteWriteAnnotNoEditor;
    int rc = writer->StartElement(L"Annot", nullptr);
    if (rc != 0)
        return QuoteStepCode(rc, kXPLQuoteWriteAnnotOpen);
    if ((rc = annot->Write(writer, subset, version)) != 0)
        return QuoteStepCode(rc, kXPLQuoteWriteAnnot);
    if ((rc = writer->EndElement(L"Annot", nullptr)) != 0)
        return QuoteStepCode(rc, kXPLQuoteWriteAnnotClose);
    for (const XPL_REFPAGEOBJ* quote : Quotes) {
        if ((rc = writer->StartElement(L"Quote", nullptr)) != 0)
            return QuoteStepCode(rc, kXPLQuoteWriteOpen);
        if ((rc = XPLWriteLongAttribute(writer, L"PageID", quote->PageID)) != 0)
            return QuoteStepCode(rc, kXPLQuoteWritePageID);
        DK_ARRAY ids;
        ids.items = quote->RefIDList;
        CUnicodeString text;
        LongVectorToText(ids, text);
        if ((rc = XPLWriteAttribute(writer, L"RefIDList", text)) != 0)
            return QuoteStepCode(rc, kXPLQuoteWriteIDs);
        // 0 means no style, so the attribute is left out.
        if (quote->StyleID > 0 && (rc = XPLWriteLongAttribute(writer, L"StyleID", quote->StyleID)) != 0)
            return QuoteStepCode(rc, kXPLQuoteWriteStyleID);
        if ((rc = writer->EndElement(L"Quote", nullptr)) != 0)
            return QuoteStepCode(rc, kXPLQuoteWriteClose);
    }
    return 0;
}

CXPLQuoteAnnot* CXPLQuoteAnnot::Copy(CXPLDocContext* target) const
{
    auto* copy = new CXPLQuoteAnnot();
    copy->Context = target;
    if (Annot != nullptr) {
        // The list's copy constructor duplicates the groups but not the context or the owner,
        // which are set by hand next.
        copy->Annot = new CXPLReferenceObjList(*Annot);
        copy->Annot->Context = target;
        copy->Annot->Owner = copy;
    }
    copy->Quotes.reserve(Quotes.size());
    // Quotes are owned through raw pointers and deleted by the destructor, so the copy needs
    // records of its own. The cached text and LastPageID are not carried over.
    for (const XPL_REFPAGEOBJ* quote : Quotes)
        copy->Quotes.push_back(new XPL_REFPAGEOBJ(*quote));
    return copy;
}

void CXPLQuoteAnnot::RemapIDs(const CXPLIDRemapTable& table)
{
    if (Annot != nullptr && Annot->ReferenceObjs != nullptr) {
        for (XPL_PIECEREFOBJ* group : *Annot->ReferenceObjs) {
            // 0 is the mark for no style rather than an ID, so it must not go through the table.
            if (group->StyleID != 0)
                group->StyleID = table.Lookup(group->StyleID);
            for (int64_t& id : group->RefIDList)
                id = table.Lookup(id);
        }
    }
    for (XPL_REFPAGEOBJ* quote : Quotes) {
        quote->PageID = table.Lookup(quote->PageID);
        if (quote->StyleID != 0)
            quote->StyleID = table.Lookup(quote->StyleID);
        for (int64_t& id : quote->RefIDList)
            id = table.Lookup(id);
    }
}
