// The structure root's positions: fixed pages mapped to reflow positions
// and back, positions stepped one element forward or back, the built state
// of a page dropped, the text between two positions, the search of a
// paragraph's text and the component under a position.
#include "drux/core/XPLDocument.h"
#include "drux/core/kit/XEKTextSearch.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/reflow/XPLFlowLayoutEngine.h"
#include "drux/text/flow/XPLFragment.h"
#include "drux/text/structure/XPLParagraph.h"
#include "drux/text/structure/XPLStructureParser.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "drux/security/XPLPermission.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>

namespace {

// As an element index it stands for the end of a paragraph, whatever its length; NextPosition
// takes it in both fields as the end of the structure.
constexpr uint32_t kPositionEnd = 0xFFFFFFFFu;

enum : int {
    kRootPagePositionNoSource = 21451237,
    kRootPagePositionNoPage = 21451240,
    kRootPagePositionEnd = 21451261,
    kRootPointPositionNoSource = 21451276,
    kRootPointPositionNoPage = 21451279,
    kRootPointPositionNone = 21451320,
    kRootUnitPositionNoSource = 21451339,
    kRootUnitPositionNoPage = 21451344,
    kRootUnitPositionNoUnit = 21451346,
    kRootUnitPositionEnd = 21451365,
    kRootObjectPositionNoSource = 21451380,
    kRootObjectPositionNoPage = 21451383,
    kRootObjectPositionUnavailable = 21451389,
    kRootObjectPositionNoUnit = 21451391,
    kRootObjectPositionLocation = 21451392,
    kRootObjectPositionEnd = 21451424,
    kRootPositionPageNoSource = 21451442,
    kRootPositionPageMissing = 21451454,
    kRootPositionPageChar = 21451467,
    kRootPositionPageNumber = 21451469,
    kRootPositionPageNone = 21451473,
    kRootPositionPointNoSource = 21451492,
    kRootPositionPointNoPieces = 21451505,
    kRootPositionPointChar = 21451507,
    kRootPositionPointNumber = 21451509,
    kRootPrevAtStart = 21451531,
    kRootPrevMissing = 21451540,
    kRootPrevNone = 21451552,
    kRootNextAtEnd = 21451561,
    kRootNextMissing = 21451565,
    kRootNextPrepare = 21451576,
    kRootNextNone = 21451579,
    kRootResetNoSource = 21451592,
    kRootResetNoPage = 21451595,
    // Text the document does not let a reader take.
    kRootTextRefused = 51,
};

// The fixed page of an ID with its content read; null when the holder
// cannot give it.
CXPLPage* StructurePositionsLoadedPage(CXPLPageHolder* holder, int64_t pageID)
{
    CXPLPage* fixed = holder->IsPageAvailable(pageID) != 0 ? holder->GetPageByID(pageID) : nullptr;
    if (fixed != nullptr)
        fixed->GetContent();
    return fixed;
}

}  // namespace

wchar_t* CXPLStructureRoot::NewWideText(const CUnicodeString& text)
{
    // The array belongs to the caller and is freed with delete[]. Empty text gives an array
    // holding just the closing zero, not null.
    const size_t length = static_cast<size_t>(text.GetLength());
    auto* out = new wchar_t[length + 1];
    std::copy_n(text.GetBuffer(), length, out);
    out[length] = 0;
    return out;
}

bool CXPLStructureRoot::MayExtractText() const
{
    return Document == nullptr || Document->CheckPermission(0, kXPLPermissionExport, kXPLTargetText) != 0;
}

bool CXPLStructureRoot::MayTakeTextOf(CXPLPageHolder* holder, CXPLDispPiece* piece)
{
    // AppendTo puts the pieces to judge into a flat list, and one refusal refuses the whole piece.
    // Pieces that are neither text nor image do not refuse, and an empty list counts as allowed.
    std::vector<CXPLDispPiece*> flat;
    piece->AppendTo(flat);
    return std::all_of(flat.begin(), flat.end(), [holder](CXPLDispPiece* each) {
        if (each->GetType() == kXPLDispText)
            return holder->MayTakeTextOf(static_cast<CXPLDispTextPiece*>(each)->PageRef);
        if (each->GetType() == kXPLDispImage)
            return holder->MayTakeTextOf(static_cast<CXPLDispImagePiece*>(each)->PageRef);
        return true;
    });
}

// ---- Fixed pages to positions -------------------------------------------------------------------

int CXPLStructureRoot::PageIDOfNumber(int32_t page, int noSource, int noPage, int64_t& pageID)
{
    // Page numbers run from 1: in a document of 10 pages, 0 and 11 both give 5, as does a missing
    // document. The other two codes are passed in, so that a failure carries the number of the
    // calling operation.
    if (Document == nullptr || page <= 0 || uint32_t(page) > Document->GetPageCountValue())
        return 5;
    if (Parser == nullptr)
        return noSource;
    pageID = Document->GetPageID(uint32_t(page));
    return pageID == 0 ? noPage : 0;
}

int CXPLStructureRoot::GetPagePosition(int32_t page, __DK_FLOWPOSITION* position)
{
    if (position == nullptr)
        return 5;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    int64_t pageID = 0;
    if (int rc = PageIDOfNumber(page, kRootPagePositionNoSource, kRootPagePositionNoPage, pageID); rc != 0)
        return rc;
    *position = {0, 0};
    std::unique_ptr<CXPLPageHolder> holder = MakePageHolder();
    for (uint32_t i = 0; Parser->Prepare(i, holder.get()) == 0; ++i) {
        // The listed paragraph is asked about the page before GetParagraph is called, so pieces
        // are built just for paragraphs that touch this page. Prepare moves on one index at a
        // time, so nothing past the answer is requested.
        IXPLParagraph* source = Parser->GetParagraph(i);
        if (source == nullptr || !source->ContainsPage(pageID))
            continue;
        IXPLParagraph* paragraph = GetParagraph(holder.get(), i);
        uint32_t offset = 0;
        // If page 4 begins inside paragraph 12 at element 30, the answer is {12, 30}. A paragraph
        // that lists the page but has no offset for it is passed over.
        if (paragraph != nullptr && paragraph->GetPageCharOffset(pageID, &offset)) {
            *position = {i, offset};
            return 0;
        }
    }
    return kRootPagePositionEnd;
}

// A hit ends the search; otherwise the paragraph with the smallest distance wins. The caller's
// position is written as candidates turn up and stays untouched when none does.
int CXPLStructureRoot::GetPagePointPosition(int32_t page, double x, double y, __DK_FLOWPOSITION* position)
{
    if (position == nullptr)
        return 5;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    int64_t pageID = 0;
    if (int rc = PageIDOfNumber(page, kRootPointPositionNoSource, kRootPointPositionNoPage, pageID); rc != 0)
        return rc;
    std::unique_ptr<CXPLPageHolder> holder = MakePageHolder();
    bool found = false;
    double nearest = 0;
    for (uint32_t i = 0; Parser->Prepare(i, holder.get()) == 0; ++i) {
        IXPLParagraph* source = Parser->GetParagraph(i);
        if (source == nullptr || !source->ContainsPage(pageID)) {
            // Paragraphs of one page are taken to follow one another, so after a candidate the
            // first paragraph off the page ends the walk and the rest is not requested.
            if (found)
                break;
            continue;
        }
        IXPLParagraph* paragraph = GetParagraph(holder.get(), i);
        double distance = 0;
        uint32_t element = 0;
        if (paragraph == nullptr || !paragraph->HitTest(pageID, &distance, &element, x, y))
            continue;
        if (std::fabs(distance) <= 1e-4) {
            *position = {i, element};
            return 0;
        }
        // With distances 12, 5 and 5 the second paragraph is kept, since an equal distance does
        // not replace an earlier one.
        if (!found || distance < nearest) {
            nearest = distance;
            *position = {i, element};
            found = true;
        }
    }
    return found ? 0 : kRootPointPositionNone;
}

int CXPLStructureRoot::GetUnitPosition(int32_t page, const wchar_t* unitName, __DK_FLOWPOSITION* position)
{
    if (position == nullptr || unitName == nullptr)
        return 5;
    if (Mode == 1)
        return 1;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    int64_t pageID = 0;
    if (int rc = PageIDOfNumber(page, kRootUnitPositionNoSource, kRootUnitPositionNoPage, pageID); rc != 0)
        return rc;
    std::unique_ptr<CXPLPageHolder> holder = MakePageHolder();
    CXPLPage* fixed = StructurePositionsLoadedPage(holder.get(), pageID);
    if (fixed == nullptr)
        return kRootUnitPositionNoPage;
    CXPLGraphicRef* unit = fixed->FindGraphicRefByAnchorName(unitName);
    if (unit == nullptr)
        return kRootUnitPositionNoUnit;
    int64_t blockID = 0;
    int32_t layer = 0;
    fixed->LocateGraphicRef(unit, &blockID, &layer);
    for (uint32_t i = 0; Parser->Prepare(i, holder.get()) == 0; ++i) {
        // Fragments are read through CXPLParagraph, hence the cast; a paragraph of another class
        // is passed over. Matching on fragments needs no pieces built, but it finds the paragraph
        // and not the place in it, so the element in the answer is 0.
        auto* paragraph = dynamic_cast<CXPLParagraph*>(Parser->GetParagraph(i));
        if (paragraph == nullptr || !paragraph->ContainsPage(pageID))
            continue;
        for (const CXPLFragment* fragment : paragraph->Fragments) {
            if (fragment->PageID != pageID)
                continue;
            for (const CXPLFragmentComponent* component : fragment->Components) {
                if (component->HoldsUnit(blockID, unit->ID)) {
                    *position = {i, 0};
                    return 0;
                }
            }
        }
    }
    return kRootUnitPositionEnd;
}

int CXPLStructureRoot::GetObjectPosition(int32_t page, const void* object, __DK_FLOWPOSITION* position)
{
    if (position == nullptr || object == nullptr)
        return 5;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    int64_t pageID = 0;
    if (int rc = PageIDOfNumber(page, kRootObjectPositionNoSource, kRootObjectPositionNoPage, pageID); rc != 0)
        return rc;
    std::unique_ptr<CXPLPageHolder> holder = MakePageHolder();
    CXPLPage* fixed = StructurePositionsLoadedPage(holder.get(), pageID);
    if (fixed == nullptr)
        return kRootObjectPositionUnavailable;
    // The opaque object must be an XPLDispSourceRef, the struct GetPositionUnit fills in, so a
    // unit obtained there can be passed back with its page.
    const auto* where = static_cast<const XPLDispSourceRef*>(object);
    CXPLGraphicRef* unit = fixed->FindGraphicRef(where->UnitID);
    if (unit == nullptr)
        return kRootObjectPositionNoUnit;
    int64_t blockID = 0;
    int32_t layer = 0;
    // Block ID 0 is treated as no location, because LocateUnit is given the block as well as the
    // unit.
    if (fixed->LocateGraphicRef(unit, &blockID, &layer) != 0 || blockID == 0)
        return kRootObjectPositionLocation;
    bool onPage = false;
    for (uint32_t i = 0; Parser->Prepare(i, holder.get()) == 0; ++i) {
        IXPLParagraph* source = Parser->GetParagraph(i);
        if (source == nullptr || !source->ContainsPage(pageID)) {
            if (onPage)
                break;
            continue;
        }
        // Set for belonging to the page, not for a match: the walk stops after the page's run of
        // paragraphs even when none of them holds the unit.
        onPage = true;
        IXPLParagraph* paragraph = GetParagraph(holder.get(), i);
        uint32_t element = 0;
        if (paragraph != nullptr && paragraph->LocateUnit(fixed, pageID, blockID, where, &element)) {
            *position = {i, element};
            return 0;
        }
    }
    return kRootObjectPositionEnd;
}

// ---- Positions to fixed pages -------------------------------------------------------------------

int CXPLStructureRoot::GetPositionPage(const __DK_FLOWPOSITION* position, int32_t* page, __DK_POS* point)
{
    if (position == nullptr || page == nullptr || point == nullptr)
        return 5;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    *page = 1;
    *point = {0, 0};
    if (Parser == nullptr || Document == nullptr)
        return kRootPositionPageNoSource;
    std::unique_ptr<CXPLPageHolder> holder = MakePageHolder();
    __DK_FLOWPOSITION where = *position;
    // An index past the end is moved to the end of the last paragraph: with 40 paragraphs, {50, 3}
    // becomes {39, end}. Learning the count takes a full read of the part. Without paragraphs it
    // becomes {0, end}, and the loop's Prepare then fails.
    if (Parser->Prepare(where.nParaIndex, holder.get()) != 0 || Parser->GetParagraph(where.nParaIndex) == nullptr) {
        Parser->PrepareAll(holder.get());
        const uint32_t count = Parser->GetCount();
        where = {count > 0 ? count - 1 : 0, kPositionEnd};
    }
    // Paragraphs without pieces have no place on a page, so the walk goes back to one that has.
    // The signed 64-bit index can pass below 0 and end the loop; an unsigned one would wrap round.
    for (int64_t i = where.nParaIndex; i >= 0; --i) {
        if (Parser->Prepare(uint32_t(i), holder.get()) != 0)
            return kRootPositionPageMissing;
        IXPLParagraph* paragraph = GetParagraph(holder.get(), uint32_t(i));
        if (paragraph == nullptr)
            return kRootPositionPageMissing;
        if (paragraph->GetDispPieces() == nullptr || paragraph->GetDispPieces()->empty())
            continue;
        int64_t pageID = 0;
        if (paragraph->GetCharPosition(where.nElemIndex, &pageID, point) != 0)
            return kRootPositionPageChar;
        const uint32_t number = Document->GetPageNum(pageID);
        if (number == 0)
            return kRootPositionPageNumber;
        *page = static_cast<int32_t>(number);
        return 0;
    }
    return kRootPositionPageNone;
}

// Unit and point are optional. Unlike in GetPositionPage, a paragraph without pieces is an error
// here, because the unit has to come from the paragraph asked about.
int CXPLStructureRoot::GetPositionUnit(const __DK_FLOWPOSITION* position, int32_t* page, XPLDispSourceRef* unit,
                                       __DK_POS* point)
{
    if (position == nullptr || page == nullptr)
        return 5;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    *page = 1;
    if (point != nullptr)
        *point = {0, 0};
    if (Parser == nullptr || Document == nullptr)
        return kRootPositionPointNoSource;
    std::unique_ptr<CXPLPageHolder> holder = MakePageHolder();
    __DK_FLOWPOSITION where = *position;
    if (Parser->Prepare(where.nParaIndex, holder.get()) != 0 || Parser->GetParagraph(where.nParaIndex) == nullptr) {
        Parser->PrepareAll(holder.get());
        const uint32_t count = Parser->GetCount();
        where = {count > 0 ? count - 1 : 0, kPositionEnd};
        if (Parser->Prepare(where.nParaIndex, holder.get()) != 0)
            return kRootPositionPointNoPieces;
    }
    IXPLParagraph* paragraph = GetParagraph(holder.get(), where.nParaIndex);
    if (paragraph == nullptr || paragraph->GetDispPieces() == nullptr || paragraph->GetDispPieces()->empty())
        return kRootPositionPointNoPieces;
    int64_t pageID = 0;
    XPLDispSourceRef found;
    const int rc = paragraph->LocateChar(holder.get(), where.nElemIndex, &pageID, &found);
    if (rc != 0)
        return rc == 1 ? kRootPositionPointChar : rc;
    const uint32_t number = Document->GetPageNum(pageID);
    if (number == 0)
        return kRootPositionPointNumber;
    *page = static_cast<int32_t>(number);
    if (unit != nullptr)
        *unit = found;
    if (point != nullptr) {
        int64_t ignored = 0;
        paragraph->GetCharPosition(where.nElemIndex, &ignored, point);
    }
    return 0;
}

int CXPLStructureRoot::GetPositionPoint(const __DK_FLOWPOSITION* position, int32_t* page, __DK_POS* point)
{
    // Goes through the unit lookup without taking the unit, so it also refuses a paragraph without
    // pieces, where GetPositionPage would step back.
    return GetPositionUnit(position, page, nullptr, point);
}

// ---- Stepping ---------------------------------------------------------------------------------------

int CXPLStructureRoot::PrevPosition(__DK_FLOWPOSITION* position)
{
    if (position == nullptr)
        return 5;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    // Within a paragraph the step needs no parser and no built pieces: {4, 9} becomes {4, 8}.
    if (position->nElemIndex > 0 && position->nElemIndex != kPositionEnd) {
        --position->nElemIndex;
        return 0;
    }
    if (position->nParaIndex == 0)
        return kRootPrevAtStart;
    std::unique_ptr<CXPLPageHolder> holder = MakePageHolder();
    // Goes to the last element of the nearest earlier paragraph that has elements: from {4, 0},
    // with paragraph 3 empty and 10 elements in paragraph 2, to {2, 9}. The position is left
    // unchanged when this fails.
    for (int64_t i = int64_t(position->nParaIndex) - 1; i >= 0; --i) {
        uint32_t elements = 0;
        if (!ParagraphElements(holder.get(), uint32_t(i), elements))
            return kRootPrevMissing;
        if (elements > 0) {
            *position = {uint32_t(i), elements - 1};
            return 0;
        }
    }
    return kRootPrevNone;
}

int CXPLStructureRoot::NextPosition(__DK_FLOWPOSITION* position)
{
    if (position == nullptr)
        return 5;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    if (position->nParaIndex == kPositionEnd && position->nElemIndex == kPositionEnd)
        return kRootNextAtEnd;
    std::unique_ptr<CXPLPageHolder> holder = MakePageHolder();
    uint32_t elements = 0;
    if (!ParagraphElements(holder.get(), position->nParaIndex, elements))
        return kRootNextMissing;
    // The end mark is tested first because adding 1 to it wraps to 0, which could pass the
    // comparison. With 10 elements, 8 steps to 9, and 9 goes on to the next paragraph.
    if (position->nElemIndex != kPositionEnd && position->nElemIndex + 1 < elements) {
        ++position->nElemIndex;
        return 0;
    }
    for (uint64_t i = uint64_t(position->nParaIndex) + 1; i < kPositionEnd; ++i) {
        *position = {uint32_t(i), 0};
        // The position is written before it is known to exist: stepping past the last of 5
        // paragraphs leaves {5, 0} along with the error.
        const int rc = Parser->Prepare(uint32_t(i), holder.get());
        if (rc != 0)
            return rc == 1 ? kRootNextPrepare : rc;
        IXPLParagraph* paragraph = GetParagraph(holder.get(), uint32_t(i));
        if (paragraph == nullptr)
            return kRootNextNone;
        if (paragraph->GetCharCount() > 0)
            return 0;
    }
    return kRootNextNone;
}

// ---- Pages dropped ---------------------------------------------------------------------------------

int CXPLStructureRoot::ResetPage(int32_t page)
{
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    if (Parser == nullptr)
        return kRootResetNoSource;
    const int64_t pageID = Document != nullptr && page > 0 ? Document->GetPageID(uint32_t(page)) : 0;
    if (pageID == 0)
        return kRootResetNoPage;
    bool dropped = false;
    // Counts what has been listed so far and requests no more: a paragraph not yet read has no
    // pieces to drop.
    const uint32_t count = Parser->GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        IXPLParagraph* paragraph = Parser->GetParagraph(i);
        if (paragraph == nullptr || !paragraph->ContainsPage(pageID))
            continue;
        // All pieces of the paragraph go, so one that spans pages 3 and 4 loses those of both when
        // either is reset. Its cache entry goes with them, so the cache keeps none for a paragraph
        // without pieces.
        paragraph->FreeDispPieces();
        Cache.Forget(paragraph);
        dropped = true;
    }
    if (dropped)
        ForgetCurrentPage();
    return 0;
}

// ---- Text ----------------------------------------------------------------------------------------

int CXPLStructureRoot::GetText(const __DK_FLOWPOSITION* start, const __DK_FLOWPOSITION* end, wchar_t** text,
                               int32_t* length)
{
    if (text != nullptr)
        *text = nullptr;
    if (length != nullptr)
        *length = 0;
    if (start == nullptr || end == nullptr || text == nullptr)
        return 5;
    // The end is exclusive and must lie after the start: {2, 9} to {3, 0} passes, {2, 5} to {2, 5}
    // gives 5.
    if (!(start->nParaIndex < end->nParaIndex ||
          (start->nParaIndex == end->nParaIndex && start->nElemIndex < end->nElemIndex)))
        return 5;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    if (Parser == nullptr)
        return 1;
    if (!MayExtractText())
        return kRootTextRefused;
    std::unique_ptr<CXPLPageHolder> holder = MakePageHolder();
    // The pieces of each paragraph in turn: a paragraph's list stays while
    // it is walked, whatever a later build trims.
    int64_t offset = 0;
    // Offsets count elements from the beginning of the start paragraph and run on through the
    // following ones, so the start's element index can be compared with them directly.
    const int64_t first = start->nElemIndex;
    bool ended = false;
    bool structureEnded = false;
    bool taking = false;
    CUnicodeString gathered;
    for (uint32_t i = start->nParaIndex; i <= end->nParaIndex && !ended; ++i) {
        uint32_t elements = 0;
        // The part may end before the requested end; what was gathered up to there is still
        // returned.
        if (!ParagraphElements(holder.get(), i, elements)) {
            structureEnded = true;
            break;
        }
        IXPLParagraph* paragraph = Parser->GetParagraph(i);
        // Take start {2, 4} and end {3, 6}, with one text piece of 10 elements in paragraph 2 and
        // one of 20 in paragraph 3: first is 4 and last is 10 + 6 = 16. The first piece gives its
        // characters 4 to 9. The second covers 10 to 29, reaches 16 and gives its first 6, so the
        // text has 12 characters. Before the end paragraph, last is INT64_MAX, which no piece
        // reaches.
        const int64_t last = i == end->nParaIndex ? offset + int64_t(end->nElemIndex) : INT64_MAX;
        std::vector<CXPLDispPiece*> flat;
        if (paragraph != nullptr && paragraph->GetDispPieces() != nullptr) {
            for (CXPLDispPiece* piece : *paragraph->GetDispPieces()) {
                if (piece != nullptr)
                    piece->AppendTo(flat);
            }
        }
        for (CXPLDispPiece* piece : flat) {
            const int64_t count = std::max(piece->GetCharCount(), 0);
            const int64_t pieceStart = offset;
            offset += count;
            if (offset <= first)
                continue;
            // A piece of a page whose text the reader may not take gives
            // none, and still counts its elements.
            CUnicodeString part;
            if (!MayTakeTextOf(holder.get(), piece))
                part.Empty();
            else if (piece->GetType() == kXPLDispText)
                part = static_cast<CXPLDispTextPiece*>(piece)->Text;
            else if (piece->GetType() == kXPLDispImage)
                part = static_cast<CXPLDispImagePiece*>(piece)->GetSourceText(holder.get());
            // Text pieces can be cut because their characters are their elements; the text of an
            // image is taken whole or not at all.
            const bool textual = piece->GetType() == kXPLDispText;
            int64_t from = 0;
            if (!taking && textual)
                from = std::max<int64_t>(first - pieceStart, 0);
            int64_t to = part.GetLength();
            const bool reachesEnd = offset >= last;
            if (reachesEnd && textual)
                to = std::clamp<int64_t>(last - pieceStart, from, part.GetLength());
            // A piece that begins right at the end gives nothing: with an end of {3, 0} the first
            // piece of paragraph 3 adds no text. The text of an image standing there would
            // otherwise be taken whole.
            if (!reachesEnd || pieceStart < last)
                gathered += part.Mid(static_cast<int32_t>(from), static_cast<int32_t>(to - from));
            taking = true;
            if (reachesEnd) {
                ended = true;
                break;
            }
        }
    }
    // Nothing gathered counts as failure just when the structure ended early; otherwise a range
    // without text returns an empty string and 0.
    if (structureEnded && gathered.IsEmpty())
        return 1;
    *text = NewWideText(gathered);
    if (length != nullptr)
        *length = static_cast<int32_t>(gathered.GetLength());
    return 0;
}

// ---- Search --------------------------------------------------------------------------------------

int CXPLStructureRoot::SearchParagraph(const XEK_STRUCTSEARCH* search, __DK_FLOWPOSITION* position,
                                       XEK_STRUCTSEARCHHIT** hits, int32_t* count)
{
    if (hits != nullptr)
        *hits = nullptr;
    if (count != nullptr)
        *count = 0;
    // Returns 3 without a pattern, 5 without an output, 2 when the paragraph cannot be had, 1 when
    // it has no hit and 0 with hits. After 0 or 1 the position is the start of the next paragraph,
    // so a caller can repeat the call with it until 2 comes back.
    if (search == nullptr || search->Pattern == nullptr || search->Pattern[0] == 0)
        return 3;
    if (position == nullptr || hits == nullptr || count == nullptr)
        return 5;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    std::unique_ptr<CXPLPageHolder> holder = MakePageHolder();
    uint32_t elements = 0;
    if (Parser == nullptr || !ParagraphElements(holder.get(), position->nParaIndex, elements)) {
        *position = {0, 0};
        return 2;
    }
    const uint32_t index = position->nParaIndex;
    const int64_t fromElement = position->nElemIndex;
    IXPLParagraph* paragraph = Parser->GetParagraph(index);
    const CUnicodeString pattern(search->Pattern);
    std::vector<CUnicodeString> patterns;
    if (search->AnyWord)
        SplitAtSpaces(pattern, patterns);
    else
        patterns.push_back(pattern);
    // The whole-word test applies when the pattern consists of ASCII letters and digits; a single
    // space or accented letter turns it off for this call.
    bool wholeWord = search->WholeWord;
    for (uint32_t i = 0; wholeWord && i < pattern.GetLength(); ++i)
        wholeWord = IsAsciiAlnum(pattern.GetBuffer()[i]);
    // The paragraph's text, with the elements of the other pieces before
    // each text index.
    // Gathered in a growing buffer and taken into the string once: a string
    // appended piece by piece is copied whole at each piece.
    std::wstring joined;
    // For text abc, an image of 1 element and text def, the joined text is abcdef and the gaps are
    // (0, 0) and (3, 1). This relies on text pieces having one element per character.
    std::vector<std::pair<int64_t, int64_t>> gaps;  // (text index, elements of other pieces before it)
    int64_t others = 0;
    std::vector<CXPLDispPiece*> flat;
    if (paragraph != nullptr && paragraph->GetDispPieces() != nullptr) {
        for (CXPLDispPiece* piece : *paragraph->GetDispPieces()) {
            if (piece != nullptr)
                piece->AppendTo(flat);
        }
    }
    // Hits in text of a page whose text the reader may not take give no
    // context.
    bool mayTakeText = MayExtractText();
    for (CXPLDispPiece* piece : flat) {
        // One refused piece withholds the context of all hits in the paragraph, since a context
        // can reach across pieces. The hits themselves are still reported.
        if (mayTakeText && !MayTakeTextOf(holder.get(), piece))
            mayTakeText = false;
        if (piece->GetType() == kXPLDispText) {
            gaps.emplace_back(static_cast<int64_t>(joined.size()), others);
            joined += static_cast<CXPLDispTextPiece*>(piece)->Text.GetBuffer();
        } else {
            others += std::max(piece->GetCharCount(), 0);
        }
    }
    const CUnicodeString text(joined.c_str());
    joined = std::wstring();
    *position = {index + 1, 0};
    if (text.IsEmpty())
        return 1;
    CUnicodeString haystack = text;
    // Lowering is done on a copy, because contexts are cut from the original text. Indexes found
    // in the copy are used in the original, so lowering must keep the length.
    if (!search->MatchCase) {
        ToLowerWide(haystack);
        for (CUnicodeString& each : patterns)
            ToLowerWide(each);
    }
    // The gaps are in text order: a hit's elements of other pieces are those
    // of the last gap before its index (an end does not take a gap at its
    // index). A search of the gaps from the first for each hit made a
    // paragraph of many pieces and hits quadratic.
    auto elementOf = [&](int64_t textIndex, bool isEnd) {
        // With the gaps (0, 0) and (3, 1), a hit starting at index 3 takes the second gap and
        // becomes element 4, after the image. A hit on bc ends at index 3, takes the first gap and
        // ends at element 3, before the image.
        auto after = std::partition_point(gaps.begin(), gaps.end(), [&](const std::pair<int64_t, int64_t>& gap) {
            return gap.first < textIndex || (!isEnd && gap.first == textIndex);
        });
        return textIndex + (after == gaps.begin() ? 0 : std::prev(after)->second);
    };
    const wchar_t* chars = text.GetBuffer();
    const int64_t textLength = text.GetLength();
    std::vector<XEK_STRUCTSEARCHHIT> found;
    for (uint64_t from = 0;;) {
        const CUnicodeString* which = nullptr;
        const uint64_t at = FindFirstPattern(haystack, patterns, from, &which);
        if (at == kXEKPatternNotFound || which == nullptr)
            break;
        // Moves on before the tests below, whose continue would otherwise find the same place
        // again for ever. Stepping by 1 also finds overlapping hits: aa occurs in aaa at 0 and 1.
        from = at + 1;
        const int64_t matchLength = which->GetLength();
        if (wholeWord) {
            // For the pattern cat, cats is refused and cat followed by a comma is accepted. The
            // index checks come first, so nothing is read before or past the text.
            const bool before = at > 0 && IsAsciiAlnum(chars[at - 1]);
            const bool after = int64_t(at) + matchLength < textLength && IsAsciiAlnum(chars[at + matchLength]);
            if (before || after)
                continue;
        }
        const int64_t startElement = elementOf(int64_t(at), false);
        const int64_t endElement = elementOf(int64_t(at) + matchLength, true);
        if (startElement < fromElement)
            continue;
        XEK_STRUCTSEARCHHIT hit;
        hit.StartParagraph = index;
        hit.StartElement = static_cast<uint32_t>(startElement);
        hit.EndParagraph = index;
        hit.EndElement = static_cast<uint32_t>(endElement);
        int64_t contextStart = int64_t(at);
        int64_t contextEnd = int64_t(at) + matchLength;
        // A hit at 2 of length 3 with ContextLength 5 in 20 characters gets the context from 0 up
        // to 10, clipped at the front, and Offset 2. A negative length leaves just the hit itself.
        if (search->ContextLength >= 0) {
            contextStart = std::max<int64_t>(int64_t(at) - search->ContextLength, 0);
            contextEnd = std::min<int64_t>(int64_t(at) + matchLength + search->ContextLength, textLength);
        }
        // Text the document keeps to itself gives no context.
        const CUnicodeString context = mayTakeText ? text.Mid(static_cast<int32_t>(contextStart),
                                                              static_cast<int32_t>(contextEnd - contextStart))
                                                   : CUnicodeString();
        hit.Context = NewWideText(context);
        hit.Offset = mayTakeText ? static_cast<int32_t>(int64_t(at) - contextStart) : 0;
        hit.Length = static_cast<int32_t>(matchLength);
        found.push_back(hit);
    }
    if (found.empty())
        return 1;
    // The copy passes the Context pointers to the caller's array, which from then on is their
    // owner; the vector frees none of them.
    auto* out = new XEK_STRUCTSEARCHHIT[found.size()];
    std::copy(found.begin(), found.end(), out);
    *hits = out;
    *count = static_cast<int32_t>(found.size());
    return 0;
}

void CXPLStructureRoot::FreeSearchHits(XEK_STRUCTSEARCHHIT* hits, int32_t count)
{
    if (hits == nullptr)
        return;
    // The count must be the one SearchParagraph returned, as the array does not carry its own
    // length.
    for (int32_t i = 0; i < count; ++i)
        delete[] hits[i].Context;
    delete[] hits;
}

// ---- Components -----------------------------------------------------------------------------------

IXEKFragmentComp* CXPLStructureRoot::GetComponentAtPosition(const __DK_FLOWPOSITION* position)
{
    if (position == nullptr)
        return nullptr;
    // Building the paragraph trims the cache: the write lock, as for every
    // other operation that builds paragraphs.
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    if (Parser == nullptr)
        return nullptr;
    std::unique_ptr<CXPLPageHolder> holder = MakePageHolder();
    // There is no move to the last paragraph here, as GetPositionUnit makes: an index past the end
    // gives null.
    if (Parser->Prepare(position->nParaIndex, holder.get()) != 0)
        return nullptr;
    IXPLParagraph* paragraph = GetParagraph(holder.get(), position->nParaIndex);
    if (paragraph == nullptr || paragraph->GetDispPieces() == nullptr)
        return nullptr;
    return paragraph->GetComponentAtChar(position->nElemIndex);
}
