// IEPKChapter, one chapter of an open book as the SDK reaches it, and
// CEPKChapter, the kit's chapter: one spine item, parsed on first use and
// laid out lazily a batch of pages at a time. It hands out pages by number,
// flow position, anchor or fraction of the chapter, keeps recently released
// pages in a small cache, owns the items of every laid-out page and the
// decorations the layout records for it, and paints backgrounds and strokes
// borders when a page is drawn.
//
// A chapter marks its spine position as using the record's parsed content
// while it holds it, so that a chapter listed twice in the spine keeps its
// content while the other position releases it.
//
// The chapter has no lock of its own: every operation but GetIndex and
// GetSizeShare holds the book's lock for writing. The callback's services
// (EnsurePageSlots, AppendPageItem, AppendPlacedPageItem, the store) run
// inside a layout that the chapter started, under that hold.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "epub/book/EKPageSlot.h"
#include "epub/layout/EKChapterLayout.h"
#include "epub/layout/EKDecorationStore.h"

class CEPKBook;
class CEPKMPFontEngine;
class CEPKPage;
class ICPKOutputSystem;
class IEPKPage;
struct EKChapterContent;

// Result codes of the chapter.
enum : int {
    kEPKChapterPageZero = 52030123,
    kEPKChapterParseFailed = 52030389,
    kEPKChapterPageBeyond = 52030162,
    kEPKChapterPageFromEnd = 52030168,
    kEPKChapterNoPageRecord = 52030289,
    kEPKChapterPositionFailed = 52030056,
    kEPKChapterAnchorResolve = 52030076,
    kEPKChapterAnchorLocate = 52030079,
    kEPKChapterNoPercentPosition = 52030102,
    kEPKChapterPercentLocate = 52030105,
    kEPKChapterOtherChapter = 52030257,
    kEPKChapterNoContent = 52030266,
    kEPKChapterSizesFailed = 52030199,
    kEPKChapterCountFailed = 52030212,
    kEPKChapterAnchorPosition = 52030224,
};

// States of a chapter.
enum : int32_t {
    kEPKChapterNotParsed = 0,
    kEPKChapterLayingOut = 1,
    kEPKChapterLaidOut = 2,
};

// What the page getters report.
struct __EKPAGELOCATION {
    int64_t result = 0;
    int32_t pageCount = -1;  // -1 while the layout is incomplete
    __EKFLOWPOSITION position;
    int32_t pageNumber = 0;
    double percent = 0;      // 0 to 1
};

struct EKSizeShare {
    double share = 0;
    int32_t size = 0;
};

struct EKAnchorPosition {
    __EKFLOWPOSITION position;
    double percent = 0;
};

class IEPKChapter {
public:
    virtual int32_t GetIndex() = 0;
    // n >= 1 a page number, n < 0 from the end (-1 the last); 0 is refused.
    virtual IEPKPage* GetPageByNumber(int32_t n, __EKPAGELOCATION* location) = 0;
    virtual IEPKPage* GetPageByPosition(const __EKFLOWPOSITION& position, __EKPAGELOCATION* location) = 0;
    // A fragment identifier, or the in-book link form with this chapter's
    // number and an optional "#" and identifier.
    virtual IEPKPage* GetPageByAnchor(const wchar_t* anchor, __EKPAGELOCATION* location) = 0;
    virtual IEPKPage* GetPageByPercent(__EKPAGELOCATION* location, double fraction) = 0;
    // Gives a page back; pages of other chapters and null are ignored.
    virtual void ReleasePage(IEPKPage* page) = 0;
    // Drops every page and the layout; unless keepParsed the parsed content
    // too. Pages handed out before are gone.
    virtual void Release(bool keepParsed) = 0;
    virtual int GetSizeShare(EKSizeShare* out) = 0;
    virtual int GetAnchorPosition(const wchar_t* anchor, EKAnchorPosition* out) = 0;
    // Lays the whole chapter out to count its pages, then drops the layout.
    virtual int CountPages(int32_t* count) = 0;
    // Whether a page's search for the text (case folded, no other switch)
    // may find it on some page of the chapter, judged from the chapter's
    // parsed text without laying it out: *may is false only when no page
    // can hold a match. A chapter that was not parsed is parsed for it, and
    // its content released again when nothing can match. 0, or a code with
    // *may true.
    virtual int MayFindText(const wchar_t* text, bool* may) = 0;
    virtual ~IEPKChapter() = default;
};

class CEPKChapter : public IEPKChapter {
public:
    CEPKChapter(CEPKBook* book, int32_t number);
    ~CEPKChapter() override;

    CEPKChapter(const CEPKChapter&) = delete;
    CEPKChapter& operator=(const CEPKChapter&) = delete;

    int32_t GetIndex() override { return m_number; }
    IEPKPage* GetPageByNumber(int32_t n, __EKPAGELOCATION* location) override;
    IEPKPage* GetPageByPosition(const __EKFLOWPOSITION& position, __EKPAGELOCATION* location) override;
    IEPKPage* GetPageByAnchor(const wchar_t* anchor, __EKPAGELOCATION* location) override;
    IEPKPage* GetPageByPercent(__EKPAGELOCATION* location, double fraction) override;
    void ReleasePage(IEPKPage* page) override;
    void Release(bool keepParsed) override;
    int GetSizeShare(EKSizeShare* out) override;
    int GetAnchorPosition(const wchar_t* anchor, EKAnchorPosition* out) override;
    int CountPages(int32_t* count) override;
    int MayFindText(const wchar_t* text, bool* may) override;

    // Parses the chapter when it is not parsed, under the book's write
    // lock: 0 or a code. The chapter then holds the content.
    int EnsureParsed();
    // Release for a caller that holds the book's lock already.
    void ReleaseLocked(bool keepParsed);
    // Frees what the pages up to `last` hold (their items, decorations and
    // page objects), for a caller done with them that goes on with later
    // pages: they stay numbered but draw nothing; the layout goes on. Pages
    // handed out and not given back are kept.
    void ReleasePagesThrough(int32_t last);
    // The parsed content while the chapter holds it, else null.
    const EKChapterContent* GetContent() const;

    // ---- Services of the callback and the pages ------------------------------
    // Makes at least n page slots; false for n <= 0.
    bool EnsurePageSlots(int32_t n);
    // Appends to page number page, taking the item; false (the item stays
    // the caller's) for a page outside the slots or a null item.
    bool AppendPageItem(int32_t page, EKPageItem* item);
    bool AppendPlacedPageItem(int32_t page, const void* object, const float placement[6]);
    EKDecorationStore* GetDecorationStore() { return &m_store; }
    // Paints the backgrounds recorded for the page (none while the book
    // forces a text colour), larger boxes first.
    void DrawBackgrounds(ICPKOutputSystem* output, int32_t page);
    // Strokes the borders of one page: layer 3 those over the items, any
    // other those under them.
    void DrawDecorations(ICPKOutputSystem* output, int32_t page, const EKPageSlot* slot, int32_t layer);
    CEPKMPFontEngine* GetFontEngine() const;
    CEPKBook* GetBook() const { return m_book; }

    int32_t GetNumber() const { return m_number; }
    int64_t GetSize() const { return m_size; }
    void SetSize(int64_t size) { m_size = size; }
    int32_t GetState() const { return m_state; }
    int32_t GetPagesLaidOut() const { return m_pagesLaidOut; }
    int32_t GetSlotCount() const { return static_cast<int32_t>(m_slots.size()); }
    const EKPageSlot* GetSlot(int32_t page) const;
    size_t GetCachedPageCount() const { return m_cache.size(); }

private:
    int ParseOnDemand();
    void ContinueLayout(int32_t pageTarget, int32_t elementTarget);
    // State 2 once the layout has no flow left for the chapter.
    void FinishIfLaidOut();
    int ResolveAnchor(const wchar_t* anchor, __EKFLOWPOSITION* position);
    // Finds the page of a position and hands it out; 0 or a code. With
    // `content`, the page of the first content at or after the position.
    int LocatePosition(const __EKFLOWPOSITION& position, CEPKPage** page, __EKPAGELOCATION* location,
                       bool content = false);
    CEPKPage* MakePage(int32_t n);
    void ReleaseLayout();
    void FreeSlots();
    void FillLocationCount(__EKPAGELOCATION* location) const;

    CEPKBook* m_book;  // the owner
    int32_t m_number;
    int64_t m_size = 0;
    uint32_t m_accessCounter = 0;
    int32_t m_state = kEPKChapterNotParsed;
    int32_t m_pagesLaidOut = 0;
    std::vector<std::unique_ptr<EKPageSlot>> m_slots;
    EKDecorationStore m_store;
    std::list<EKPageSlot*> m_cache;  // released pages kept, oldest first
    bool m_holdsContent = false;
};
