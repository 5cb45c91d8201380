/*
 * Runs one chapter from parsing to drawing. A request for a page, by number, position, anchor or
 * fraction, parses the chapter if needed, continues the layout just far enough, then makes or
 * reuses the page object of the slot concerned. The state goes from not parsed through laying out
 * to laid out, and releasing the layout takes it back to the start. The slots own the items and
 * pages, while a cache list remembers pages that were given back. Entry points take the book's
 * write lock, which is not recursive, so the helpers beneath them rely on the caller's hold.
 */
#include "epub/book/EPKChapter.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <new>

#include "epub/book/EPKBook.h"
#include "epub/layout/EKLayoutProcessor.h"
#include "epub/package/EpubPackage.h"
#include "epub/render/EPKPage.h"
#include "epub/xhtml/EKChapterContent.h"
#include "foundation/EosStream.h"
#include "foundation/TextForms.h"
#include "render/CPKOutputSystem.h"

namespace {

// Pages asked for beyond those laid out when a page number needs more.
constexpr int32_t kLayoutBatch = 8;
// A border whose decoded width is no larger than this is not drawn.
constexpr double kNoWidth = 1e-4;
constexpr int kDashStyleSolid = 0;
constexpr int kDashStyleCustom = 3;

}  // namespace

EKPageSlot::EKPageSlot() = default;
EKPageSlot::~EKPageSlot() = default;

CEPKChapter::CEPKChapter(CEPKBook* book, int32_t number) : m_book(book), m_number(number) {}

CEPKChapter::~CEPKChapter()
{
    // The book destroys its layout processor before its chapters: only the
    // chapter's own pages and items go here.
    FreeSlots();
}

// ---- Parsing and layout -------------------------------------------------------------

int CEPKChapter::EnsureParsed()
{
    // The methods that already hold the lock call ParseOnDemand directly, since taking this lock
    // twice would block.
    CEosAutoRWLock hold(m_book->GetLock(), CEosAutoRWLock::kWrite);
    return ParseOnDemand();
}

// Does nothing once the chapter is parsed. On failure the state stays at not parsed, so the next
// request tries again.
int CEPKChapter::ParseOnDemand()
{
    if (m_state != kEPKChapterNotParsed)
        return 0;
    int32_t laidOut = 0;
    const int rc = m_book->ParseChapter(m_number, nullptr, &laidOut);
    if (rc != 0)
        return EosSiteCode(rc, kEPKChapterParseFailed);
    // The spine position now draws on the record's content: a second
    // position of the same document must not free it.
    EpubPackageSetChapterInUse(m_book->GetPackage(), m_number, true);
    // Kept apart from the state: ReleaseLayout resets the state but not this flag, so
    // ReleaseLocked still knows that there is content to give up.
    m_holdsContent = true;
    m_state = kEPKChapterLayingOut;
    m_pagesLaidOut = laidOut;
    // A short chapter can be complete after its first step, and would otherwise stay in the
    // laying-out state until the next request.
    FinishIfLaidOut();
    return 0;
}

// The chapter is finished when the layout holds no more flow for it. Only then does the number of
// slots stand for the number of pages.
void CEPKChapter::FinishIfLaidOut()
{
    CEKLayoutProcessor* layout = m_book->GetLayout();
    if (layout && layout->HasFlow(m_number))
        return;
    m_state = kEPKChapterLaidOut;
    // Every page the layout counted has its slot, items or not; a chapter
    // that placed nothing keeps none and shows one empty page.
    const EKChapterLayout* record = layout ? layout->GetChapterLayout(m_number) : nullptr;
    if (record && !m_slots.empty())
        EnsurePageSlots(record->pageCount);
}

// Both targets at 0 is how GetPageByNumber asks for the rest of the chapter. Outside the
// laying-out state the call has no effect, so callers need not check first.
void CEPKChapter::ContinueLayout(int32_t pageTarget, int32_t elementTarget)
{
    if (m_state != kEPKChapterLayingOut)
        return;
    m_book->ContinueLayout(m_number, pageTarget, elementTarget, &m_pagesLaidOut);
    FinishIfLaidOut();
}

// Null until a parse has succeeded, and again after ReleaseLocked. The spine is indexed from 0,
// the chapter number from 1.
const EKChapterContent* CEPKChapter::GetContent() const
{
    EpubPackage* package = m_book->GetPackage();
    if (!m_holdsContent || !package || m_number < 1 || static_cast<size_t>(m_number) > package->spine.size())
        return nullptr;
    return package->spine[static_cast<size_t>(m_number) - 1]->content;
}

CEPKMPFontEngine* CEPKChapter::GetFontEngine() const
{
    return m_book->GetFontEngine();
}

// ---- Page getters -----------------------------------------------------------------

void CEPKChapter::FillLocationCount(__EKPAGELOCATION* location) const
{
    // The count is -1 until the layout has finished, because the number of slots may still grow.
    if (location)
        location->pageCount = m_state == kEPKChapterLaidOut ? static_cast<int32_t>(m_slots.size()) : -1;
}

// A positive number counts from the first page, a negative one from the last, and 0 is refused. On
// failure the location, when given, still receives the code and the page count.
IEPKPage* CEPKChapter::GetPageByNumber(int32_t n, __EKPAGELOCATION* location)
{
    CEosAutoRWLock hold(m_book->GetLock(), CEosAutoRWLock::kWrite);
    const auto fail = [&](int code) -> IEPKPage* {
        if (location) {
            location->result = code;
            FillLocationCount(location);
        }
        return nullptr;
    };
    if (n == 0)
        return fail(kEPKChapterPageZero);
    const int rc = ParseOnDemand();
    if (rc != 0)
        return fail(rc);
    if (m_state == kEPKChapterLayingOut) {
        // Lays out at least a batch ahead, so that paging forward does not resume the layout for
        // each page. With 3 pages done, asking for page 5 sets the target at 11, and asking for
        // page 20 sets it at 20.
        if (n > 0 && m_pagesLaidOut < n)
            ContinueLayout(std::max(m_pagesLaidOut + kLayoutBatch, n), 0);
        else if (n < 0)
            ContinueLayout(0, 0);
    }
    // A chapter that placed nothing answers every non-zero number with its single empty page.
    if (m_slots.empty()) {
        EnsurePageSlots(1);
        n = 1;
    } else {
        // During layout the slots may already include a page that is still being filled, so the
        // layout's own count of finished pages is the limit.
        const int32_t count = m_state == kEPKChapterLayingOut ? m_pagesLaidOut : static_cast<int32_t>(m_slots.size());
        if (n > 0 && n > count)
            return fail(kEPKChapterPageBeyond);
        if (n < 0) {
            // Counting from the end needs the final count. The negation is done in 64 bits because
            // the smallest 32-bit number has no positive counterpart.
            if (m_state != kEPKChapterLaidOut || -static_cast<int64_t>(n) > count)
                return fail(kEPKChapterPageFromEnd);
            // With 10 pages, -1 gives page 10 and -10 gives page 1; -11 was refused above.
            n = count + n + 1;
        }
        // While the layout is running, a finished page that received no item may not have a slot
        // yet.
        EnsurePageSlots(n);
    }
    CEPKPage* page = MakePage(n);
    if (!page)
        return fail(kEPKChapterParseFailed);
    if (location) {
        location->result = 0;
        FillLocationCount(location);
        location->pageNumber = n;
        const CEKLayoutProcessor* layout = m_book->GetLayout();
        __EKFLOWPOSITION position;
        if (layout && layout->GetPositionOfPage(m_number, n, &position)) {
            location->position = position;
            double fraction = 0;
            if (layout->GetPercentOfPosition(m_number, position, &fraction))
                location->percent = fraction;
        }
    }
    return page;
}

// Finds the page of a position for a caller that holds the write lock and has parsed the chapter.
// With content set, the page where content from that position on appears is tried first, and the
// page of the position itself is the fallback.
int CEPKChapter::LocatePosition(const __EKFLOWPOSITION& position, CEPKPage** page, __EKPAGELOCATION* location,
                                bool content)
{
    *page = nullptr;
    if (m_state == kEPKChapterLayingOut) {
        // Indices start at 0, so reaching element 4 takes 5 elements. The largest index is not
        // incremented, to avoid overflow, and the target is kept at 1 or more, because 0 with a
        // page target of 0 is the request for the whole chapter.
        const int32_t element = position.lMainIndex < INT32_MAX ? position.lMainIndex + 1 : INT32_MAX;
        ContinueLayout(0, std::max(element, 1));
    }
    const CEKLayoutProcessor* layout = m_book->GetLayout();
    int32_t number = 0;
    if (!layout || !((content && layout->GetPageOfContentFrom(m_number, position, &number)) ||
                     layout->GetPageOfPosition(m_number, position, &number)))
        return kEPKChapterNoPageRecord;
    // A chapter without slots, or a page number below 1, falls back to page 1, which the next step
    // creates.
    if (m_slots.empty() || number < 1)
        number = 1;
    EnsurePageSlots(number);
    *page = MakePage(number);
    // The slot exists by now, so a null page means that memory ran out.
    if (!*page)
        return 1;
    if (location) {
        location->position = position;
        location->pageNumber = number;
        double fraction = 0;
        if (layout->GetPercentOfPosition(m_number, position, &fraction))
            location->percent = fraction;
    }
    return 0;
}

IEPKPage* CEPKChapter::GetPageByPosition(const __EKFLOWPOSITION& position, __EKPAGELOCATION* location)
{
    CEosAutoRWLock hold(m_book->GetLock(), CEosAutoRWLock::kWrite);
    int rc = ParseOnDemand();
    CEPKPage* page = nullptr;
    if (rc == 0)
        rc = EosSiteCode(LocatePosition(position, &page, location), kEPKChapterPositionFailed);
    if (location) {
        location->result = rc;
        FillLocationCount(location);
    }
    return rc == 0 ? page : nullptr;
}

// There is no separate parse step here: ResolveAnchor parses on demand before it looks anything
// up.
IEPKPage* CEPKChapter::GetPageByAnchor(const wchar_t* anchor, __EKPAGELOCATION* location)
{
    CEosAutoRWLock hold(m_book->GetLock(), CEosAutoRWLock::kWrite);
    __EKFLOWPOSITION position;
    int rc = EosSiteCode(ResolveAnchor(anchor, &position), kEPKChapterAnchorResolve);
    CEPKPage* page = nullptr;
    // The page where the anchor's content shows: the anchor's element (a
    // paragraph's start, say) may begin after the last content of a page.
    if (rc == 0)
        rc = EosSiteCode(LocatePosition(position, &page, location, true), kEPKChapterAnchorLocate);
    if (location) {
        location->result = rc;
        FillLocationCount(location);
    }
    return rc == 0 ? page : nullptr;
}

// The fraction is turned into a flow position first, and the search for the page is then the same
// as for a position.
IEPKPage* CEPKChapter::GetPageByPercent(__EKPAGELOCATION* location, double fraction)
{
    CEosAutoRWLock hold(m_book->GetLock(), CEosAutoRWLock::kWrite);
    int rc = ParseOnDemand();
    CEPKPage* page = nullptr;
    if (rc == 0) {
        __EKFLOWPOSITION position;
        const CEKLayoutProcessor* layout = m_book->GetLayout();
        if (!layout || !layout->GetPositionOfPercent(m_number, &position, fraction))
            rc = kEPKChapterNoPercentPosition;
        else
            rc = EosSiteCode(LocatePosition(position, &page, location), kEPKChapterPercentLocate);
    }
    if (location) {
        location->result = rc;
        FillLocationCount(location);
    }
    return rc == 0 ? page : nullptr;
}

// Accepts a bare identifier or an in-book link. An empty or unknown identifier still returns 0 and
// leaves the position as the caller passed it, so only a found anchor changes the main index.
int CEPKChapter::ResolveAnchor(const wchar_t* anchor, __EKFLOWPOSITION* position)
{
    const int rc = ParseOnDemand();
    if (rc != 0)
        return rc;
    CUnicodeString identifier(anchor);
    const CUnicodeString prefix(kEPKLinkPrefix);
    if (identifier.GetLength() >= prefix.GetLength() && identifier.Left(prefix.GetLength()) == prefix) {
        // For the prefix followed by 3#note, the rest is 6 characters long with the hash at 1: the
        // number is "3" and the identifier the 4 characters "note". Without a hash the identifier
        // is empty and the link means the chapter alone.
        CUnicodeString rest = identifier.Mid(prefix.GetLength(), identifier.GetLength() - prefix.GetLength());
        const int32_t hash = rest.Find(L'#');
        CUnicodeString number = hash >= 0 ? rest.Left(static_cast<uint32_t>(hash)) : rest;
        identifier = hash >= 0 ? rest.Mid(static_cast<uint32_t>(hash) + 1, rest.GetLength() - uint32_t(hash) - 1)
                               : CUnicodeString();
        // A link to another chapter is refused, because its anchor would be looked up in the wrong
        // content.
        if (ParseUInt(number.GetBuffer()) != static_cast<uint32_t>(m_number))
            return kEPKChapterOtherChapter;
    }
    if (identifier.IsEmpty())
        return 0;
    const EKChapterContent* content = GetContent();
    if (!content)
        return kEPKChapterNoContent;
    const auto found = content->anchors.find(identifier);
    if (found != content->anchors.end())
        position->lMainIndex = found->second;
    return 0;
}

// A position whose fraction cannot be computed is reported as 0, not as an error; only a failed
// anchor resolution returns a code.
int CEPKChapter::GetAnchorPosition(const wchar_t* anchor, EKAnchorPosition* out)
{
    if (!out)
        return 5;
    CEosAutoRWLock hold(m_book->GetLock(), CEosAutoRWLock::kWrite);
    const int rc = EosSiteCode(ResolveAnchor(anchor, &out->position), kEPKChapterAnchorPosition);
    if (rc != 0)
        return rc;
    double fraction = 0;
    const CEKLayoutProcessor* layout = m_book->GetLayout();
    if (!layout || !layout->GetPercentOfPosition(m_number, out->position, &fraction))
        fraction = 0;
    out->percent = std::clamp(fraction, 0.0, 1.0);
    return 0;
}

// ---- Pages and the cache ---------------------------------------------------------------

CEPKPage* CEPKChapter::MakePage(int32_t n)
{
    // Does not add slots: callers run EnsurePageSlots first, and a number beyond the slots gives
    // null.
    if (n < 1 || static_cast<size_t>(n) > m_slots.size())
        return nullptr;
    EKPageSlot& slot = *m_slots[static_cast<size_t>(n) - 1];
    if (!slot.page) {
        slot.page.reset(new (std::nothrow) CEPKPage(this, n, &slot));
        if (!slot.page)
            return nullptr;
    }
    // Taking a page back into use clears its released mark, which keeps the cache sweep in
    // ReleasePage from freeing it even if its old entry is still listed. The stamp records how
    // recent this use is.
    slot.released = 0;
    ++m_accessCounter;
    slot.stamp = m_accessCounter;
    return slot.page.get();
}

void CEPKChapter::ReleasePage(IEPKPage* page)
{
    if (!page)
        return;
    CEosAutoRWLock hold(m_book->GetLock(), CEosAutoRWLock::kWrite);
    EKPageSlot* slot = nullptr;
    // Slots are searched by address and the page itself is not read, so a pointer that matches no
    // slot is simply ignored.
    for (const auto& candidate : m_slots)
        if (candidate->page.get() == page)
            slot = candidate.get();
    if (!slot)
        return;
    const uint32_t cacheSize = m_book->GetLayoutParam().pageCacheSize;
    // With no cache the page goes at once, and its slot keeps the items from which MakePage can
    // build it again.
    if (cacheSize == 0) {
        m_cache.remove(slot);
        slot->page.reset();
        slot->released = 1;
        return;
    }
    // A second release of the same page changes nothing.
    if (slot->released)
        return;
    // The list holds a slot once: a page taken out of the cache and given
    // back leaves its earlier entry, which goes here before the new one.
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        EKPageSlot* cached = *it;
        if (cached == slot || !cached->page) {
            it = m_cache.erase(it);
        } else if (!cached->released) {
            // A listed page that is in use again stays alive, and its entry waits for a later
            // sweep.
            ++it;
        } else if (m_accessCounter >= cached->stamp + cacheSize) {
            // Age is counted in page requests, not in cached pages: with a cache size of 3, a page
            // stamped 5 is freed by the first release after the counter reaches 8.
            cached->page.reset();
            it = m_cache.erase(it);
        } else {
            ++it;
        }
    }
    slot->released = 1;
    m_cache.push_back(slot);
}

void CEPKChapter::FreeSlots()
{
    // The cache holds plain pointers to the slots, so it is emptied before they are destroyed.
    m_cache.clear();
    // Pages first (they read their slots), from the last slot to the first.
    for (auto it = m_slots.rbegin(); it != m_slots.rend(); ++it)
        (*it)->page.reset();
    while (!m_slots.empty())
        m_slots.pop_back();
}

// Drops everything the layout made for this chapter, and the caller holds the write lock. Pages
// and their entries go before the kept records. The parsed content stays held, since giving it up
// is left to ReleaseLocked.
void CEPKChapter::ReleaseLayout()
{
    if (m_state == kEPKChapterNotParsed)
        return;
    FreeSlots();
    m_pagesLaidOut = 0;
    m_accessCounter = 0;
    ClearDecorations(m_store);
    if (m_number >= 1 && static_cast<size_t>(m_number) <= m_book->m_chapterKept.size())
        ClearKeptRecord(m_book->m_chapterKept[static_cast<size_t>(m_number) - 1]);
    if (CEKLayoutProcessor* layout = m_book->GetLayout())
        layout->ResetChapterLayout(m_number, true);
    // The next request for a page starts again at ParseOnDemand.
    m_state = kEPKChapterNotParsed;
}

void CEPKChapter::ReleasePagesThrough(int32_t last)
{
    CEosAutoRWLock hold(m_book->GetLock(), CEosAutoRWLock::kWrite);
    // A negative number becomes 0 and frees nothing; a number past the end is cut to the slots
    // present.
    const size_t end = std::min(m_slots.size(), static_cast<size_t>(std::max(last, 0)));
    for (size_t i = 0; i < end; ++i) {
        EKPageSlot& slot = *m_slots[i];
        // A page still in a caller's hands keeps its page object and its items.
        if (!slot.released)
            continue;
        m_cache.remove(&slot);
        slot.page.reset();
        // The slot itself stays, empty, so that the numbers of later pages do not shift. Clearing
        // alone would keep the vector's memory, hence the shrink.
        slot.entries.clear();
        slot.entries.shrink_to_fit();
    }
    ClearDecorationsThrough(m_store, static_cast<int32_t>(end));
}

void CEPKChapter::Release(bool keepParsed)
{
    CEosAutoRWLock hold(m_book->GetLock(), CEosAutoRWLock::kWrite);
    ReleaseLocked(keepParsed);
}

// For callers that already hold the write lock. The in-use mark is taken off before the content is
// released, so this spine position no longer claims what is about to go. With keepParsed the
// content stays.
void CEPKChapter::ReleaseLocked(bool keepParsed)
{
    ReleaseLayout();
    if (!m_holdsContent)
        return;
    EpubPackageSetChapterInUse(m_book->GetPackage(), m_number, false);
    m_holdsContent = false;
    if (!keepParsed)
        m_book->ReleaseParsedContent(m_number);
}

// Lays out the whole chapter to get the count. Page pointers obtained earlier are invalid
// afterwards, as the chapter's pages are freed.
int CEPKChapter::CountPages(int32_t* count)
{
    if (!count)
        return 5;
    CEosAutoRWLock hold(m_book->GetLock(), CEosAutoRWLock::kWrite);
    *count = 0;
    const int rc = m_book->ParseChapter(m_number, count, nullptr);
    // Counting reset the chapter's layout: its pages go.
    ReleaseLayout();
    return EosSiteCode(rc, kEPKChapterCountFailed);
}

int CEPKChapter::GetSizeShare(EKSizeShare* out)
{
    if (!out)
        return 5;
    // A total of 0 means that the sizes are not computed yet. No lock is held here because
    // ComputeChapterSizes takes the write lock itself.
    if (m_book->GetTotalSize() == 0) {
        const int rc = m_book->ComputeChapterSizes();
        if (rc != 0)
            return EosSiteCode(rc, kEPKChapterSizesFailed);
    }
    const int64_t total = m_book->GetTotalSize();
    out->size = static_cast<int32_t>(std::clamp<int64_t>(m_size, 0, INT32_MAX));
    // The share uses the full 64-bit size, not the value cut to 32 bits above: 250 of 1000 gives
    // 0.25. A total of 0 gives a share of 0.
    out->share = total > 0 ? double(m_size) / double(total) : 0.0;
    return 0;
}

// ---- Services of the callback --------------------------------------------------------------

bool CEPKChapter::EnsurePageSlots(int32_t n)
{
    if (n <= 0)
        return false;
    // Slots are only added here: with 2 present and n at 5, three are made. Each is allocated
    // separately, so the slot pointers held by pages and by the cache stay valid when the vector
    // moves.
    while (m_slots.size() < static_cast<size_t>(n))
        m_slots.push_back(std::make_unique<EKPageSlot>());
    return true;
}

const EKPageSlot* CEPKChapter::GetSlot(int32_t page) const
{
    if (page < 1 || static_cast<size_t>(page) > m_slots.size())
        return nullptr;
    return m_slots[static_cast<size_t>(page) - 1].get();
}

// The slot takes ownership of the item only when this returns true; on false it stays with the
// caller. Missing slots are not made here.
bool CEPKChapter::AppendPageItem(int32_t page, EKPageItem* item)
{
    if (page <= 0 || static_cast<size_t>(page) > m_slots.size() || !item)
        return false;
    EKPageEntry entry;
    entry.item.reset(item);
    m_slots[static_cast<size_t>(page) - 1]->entries.push_back(std::move(entry));
    return true;
}

bool CEPKChapter::AppendPlacedPageItem(int32_t page, const void* object, const float placement[6])
{
    if (page <= 0 || static_cast<size_t>(page) > m_slots.size() || !object || !placement)
        return false;
    EKPageEntry entry;
    // Only the pointer is kept, without ownership, while the six placement numbers are copied.
    entry.placedObject = object;
    std::copy(placement, placement + 6, entry.placement);
    m_slots[static_cast<size_t>(page) - 1]->entries.push_back(std::move(entry));
    return true;
}

// ---- Drawing --------------------------------------------------------------------------------

void CEPKChapter::DrawBackgrounds(ICPKOutputSystem* output, int32_t page)
{
    // Backgrounds are left out when the forced colour has kind 2, the same test by which
    // DrawDecorations replaces the border colours.
    if (!output || m_book->GetForcedTextColor().kind == 2)
        return;
    std::vector<const EKBackgroundBox*> boxes;
    // Boxes from both maps go into one list before sorting, so the size order holds across them.
    for (const EKBackgroundMap* map : {&m_store.backgroundsOver, &m_store.backgroundsUnder}) {
        const auto found = map->find(page);
        if (found == map->end())
            continue;
        for (const EKBackgroundBox& box : found->second)
            if (box.color.kind == kEKColorRGB && box.x1 > box.x0 && box.y1 > box.y0)
                boxes.push_back(&box);
    }
    if (boxes.empty())
        return;
    // A box inside another is smaller: larger boxes first keeps nested
    // backgrounds visible, the page's own first of all.
    std::stable_sort(boxes.begin(), boxes.end(), [](const EKBackgroundBox* a, const EKBackgroundBox* b) {
        // A box of 100 by 50 has area 5000 and is painted before one of 20 by 10 with area 200.
        // The stable sort leaves boxes of equal area in the order they were gathered.
        return (a->x1 - a->x0) * (a->y1 - a->y0) > (b->x1 - b->x0) * (b->y1 - b->y0);
    });
    IDKOutputBrush* brush = output->GetBrush();
    if (!brush)
        return;
    // The brush belongs to the output and is used by other drawing, so its colour is put back
    // after the last box.
    const uint32_t remembered = brush->GetColor();
    for (const EKBackgroundBox* box : boxes) {
        IDKOutputPath* path = output->CreatePath(nullptr);
        if (!path)
            continue;
        path->AddRect(box->x0, box->y0, box->x1 - box->x0, box->y1 - box->y0);
        brush->SetColor(KitColorToArgb(box->color.alpha, box->color.red, box->color.green, box->color.blue));
        output->FillPath(path);
        output->ReleaseObject(path);
    }
    brush->SetColor(remembered);
}

namespace {

// Lays one box's drawn sides into the path as polylines from the side that
// breaks them least, inset by offset.
void TraceBorderBox(IDKOutputPath* path, const EKBorderBox& box, double o)
{
    // The sides are in walking order, left, top, right, bottom, and from and to below use the same
    // order, so each side ends where the next one begins.
    const uint8_t flags[4] = {box.left, box.top, box.right, box.bottom};
    int start = 0;
    int fewest = 5;
    for (int s = 0; s < 4; ++s) {
        int changes = 0;
        // Counts the changes between drawn and missing sides over the four sides from s. With only
        // the right side missing, starting at the left gives 2 changes, but starting at the right
        // gives 1: bottom, left and top then form one unbroken line.
        for (int k = 0; k < 3; ++k)
            if ((flags[(s + k) % 4] != 0) != (flags[(s + k + 1) % 4] != 0))
                ++changes;
        if (changes < fewest) {
            fewest = changes;
            start = s;
        }
    }
    // A positive offset moves all four sides inward and a negative one outward.
    const double x0 = box.x0 + o, y0 = box.y0 + o, x1 = box.x1 - o, y1 = box.y1 - o;
    const __DK_POS from[4] = {{x0, y1}, {x0, y0}, {x1, y0}, {x1, y1}};
    const __DK_POS to[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    bool open = false;
    for (int k = 0; k < 4; ++k) {
        const int side = (start + k) % 4;
        if (!flags[side]) {
            open = false;
            continue;
        }
        // A new line starts only after a gap, so neighbouring sides share a line and are joined at
        // the corner.
        if (!open)
            path->MoveTo(from[side].x, from[side].y);
        path->LineTo(to[side].x, to[side].y);
        open = true;
    }
    if (box.middle) {
        // The middle line is shifted down by the offset as well: for y from 10 to 50 and an offset
        // of 2 it lies at 32. The two traces of a double border thus give two middle lines.
        const double middle = (box.y0 + box.y1) / 2 + o;
        path->MoveTo(x0, middle);
        path->LineTo(x1, middle);
    }
}

}  // namespace

// Draws one page's borders for one layer: 3 selects the borders stored as over, any other value
// those under. Boxes that share an appearance go into one path and are stroked together, so the
// pen is set up once per appearance.
void CEPKChapter::DrawDecorations(ICPKOutputSystem* output, int32_t page, const EKPageSlot*, int32_t layer)
{
    const CEKLayoutProcessor* layout = m_book->GetLayout();
    if (!output || !layout)
        return;
    const EKBorderMap& borders = layer == 3 ? m_store.bordersOver : m_store.bordersUnder;
    const EKColorValue& forced = m_book->GetForcedTextColor();
    for (const auto& [appearance, pages] : borders) {
        const auto found = pages.find(page);
        if (found == pages.end() || found->second.empty())
            continue;
        EKBorderSide side;
        side.widthKind = appearance.widthKind;
        side.width = appearance.widthLength;
        side.style = appearance.borderStyle;
        side.color = appearance.color;
        int32_t lineKind = kEKBorderLineNone;
        double width = 0;
        // Turns the style's kind, length and line style into a line kind and a width to draw with.
        layout->DecodeBorderSide(side, &lineKind, &width);
        if (width < 0 || std::fabs(width) <= kNoWidth)
            continue;
        IDKOutputPath* path = output->CreatePath(nullptr);
        IDKOutputPen* pen = output->GetPen();
        if (!path || !pen) {
            // The path may exist when the pen does not, and has to be given back before moving on.
            if (path)
                output->ReleaseObject(path);
            continue;
        }
        const EKColor& color = appearance.color;
        pen->SetColor(forced.kind == 2 ? KitColorToArgb(forced.alpha, forced.red, forced.green, forced.blue)
                                       : KitColorToArgb(color.alpha, color.red, color.green, color.blue));
        double offsets[2] = {0, 0};
        int traces = 1;
        if (lineKind == kEKBorderLineDouble) {
            // A double border splits its width into line, gap and line. A width of 6 gives a pen
            // of 2 at offsets -2 and 2, covering -3 to -1 and 1 to 3, with a gap of 2 between.
            width /= 3;
            offsets[0] = -width;
            offsets[1] = width;
            traces = 2;
        }
        pen->SetWidth(width);
        if (lineKind == kEKBorderLineDashed || lineKind == kEKBorderLineDotted) {
            // Dash and gap are equally long: at width 2, a dashed line has 6 on and 6 off, a
            // dotted one 2 and 2.
            const double length = lineKind == kEKBorderLineDashed ? 3 * width : width;
            const double pattern[2] = {length, length};
            pen->SetDashPattern(pattern, 2, 0);
            pen->SetDashStyle(kDashStyleCustom);
        } else {
            pen->SetDashStyle(kDashStyleSolid);
        }
        for (const EKBorderBox& box : found->second)
            for (int t = 0; t < traces; ++t)
                TraceBorderBox(path, box, offsets[t]);
        output->StrokePath(path);
        output->ReleaseObject(path);
        // The pen is shared through the output, so a dash pattern must not carry over to whatever
        // is drawn next.
        pen->SetDashStyle(kDashStyleSolid);
    }
}
