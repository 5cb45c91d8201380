// IEPKPage, one laid-out page of an EPUB chapter as the SDK borrows it, and
// CEPKPage, the kit's page: it draws the page items that the layout stored
// in its chapter's page slot (text runs, images, placed SVG drawings) with
// the chapter's backgrounds and borders into a caller's bitmap through an
// output system, answers hit tests for links and items, and hands out
// enumerators over its items. The chapter makes it on the first request
// for its page number and owns it; callers give it back with the chapter's
// ReleasePage.
//
// Coordinates: items hold millimetres from the page's top-left corner;
// drawing converts them to pixels at the layout resolution; hit tests,
// selections and search take and give points and boxes in millimetres.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/DKTypes.h"
#include "foundation/EosSync.h"
#include "render/RenderRequest.h"

class CEPKBook;
class CEPKChapter;
struct EKSVGGroup;
class ICPKOutputSystem;
class IEPKLayoutEnumerator;
struct EKPageEntry;
struct EKPageItem;
struct EKPageSlot;

// The render request of an EPUB page: the output kind, the device, the
// render flags and the gamma are read.
using EKRenderRequest = DPKRenderRequest;

// Result codes of the page.
enum : int {
    kEPKPageNoSlot = 7214,
    kEPKPageOutputFailed = 9990027,
    kEPKPageBeginRefused = 9990028,
    kEPKPageNotDrawing = 7701,
    kEPKPageNoBook = 7702,
    kEPKPageNoChapter = 7703,
    kEPKPageNoTextItem = 7704,
    kEPKPageNoImageItem = 7707,
    kEPKPageNoShape = 7708,
    kEPKPageNoLayout = 7709,
};

// Object kinds of a hit test.
enum : int32_t {
    kEPKHitLinkInBook = 1,   // an item with a link target
    kEPKHitLinkOutside = 4,  // an item with only a link text
};

// Result codes of the text operations.
enum : int {
    kEPKSelectFirstPointNoRun = 9990274,
    kEPKSelectSecondPointNoRun = 9990279,
    kEPKSelectNoRecord = 9990286,
};
enum : int {
    kEPKFindFound = 1,
    kEPKFindNothing = 2,
    kEPKFindUnusable = 4,
};

// One piece of a selection: its box, a value that is always 0 here, and
// its characters.
struct EKTextSegment {
    __DK_BOX box{0, 0, 0, 0};
    int32_t value = 0;
    std::wstring text;
};

// The page's selection: the segments of the last GetTextBetweenPoints, and
// the rectangles and text of the last assembly, which the page hands out.
struct EKTextSelection {
    std::vector<EKTextSegment> segments;
    std::vector<__DK_BOX> rectangles;
    std::wstring text;
};

// A search on one page.
struct EKSearchQuery {
    const wchar_t* text = nullptr;  // zero-terminated
    uint8_t matchCase = 0;          // 0 folds both sides to lower case
    uint8_t folding = 0;            // no effect on the text
    uint8_t wholeWords = 0;         // only for a query of ASCII letters and digits
    uint8_t splitWords = 0;         // blank-separated words, the earliest found first
    int32_t contextLength = -1;     // characters each side; negative: no context
};

// The search's case folding of one character when the case need not match
// (lower case under a fixed UTF-8 locale, whatever the user's locale).
wchar_t EPKTextFoldCase(wchar_t c);

// One match: its rectangles and, with a context, the text around it with
// the match's place in it. The page owns everything until its next search.
struct EKSearchResult {
    const __DK_BOX* rects = nullptr;
    int32_t rectCount = 0;
    const wchar_t* contextText = nullptr;
    int32_t matchStart = 0;
    int32_t matchLength = 0;
};

// What HitTestObject fills when a linked item is hit.
struct EKHitTestRecord {
    int32_t found = 0;  // 1 when hit
    int32_t kind = 0;   // 3 when hit
    int32_t objectKind = 0;
    const EKPageItem* item = nullptr;
};

class IEPKPage {
public:
    virtual ~IEPKPage() = default;
    // Draws the page into a new output system over the request's device:
    // 0 or a code.
    virtual int Render(const EKRenderRequest* request) = 0;
    // The text between two points and the rectangles to highlight, in
    // reading order from the earlier point; when neither point is near
    // text, the runs inside the rectangle the points span. lineBreaks puts
    // "\n" between lines (else a blank after a letter or digit);
    // mergeLines gives one rectangle a line. The outputs stay valid until
    // the page's next selection or search. 0 or a code.
    virtual int GetTextBetweenPoints(const __DK_BOX** rects, uint32_t* rectCount, const wchar_t** text,
                                     uint32_t* textLength, int32_t lineBreaks, int32_t mergeLines, double x0,
                                     double y0, double x1, double y1) = 0;
    // Every match of the query on the page with its rectangles and
    // context: kEPKFindFound, kEPKFindNothing or kEPKFindUnusable. The
    // results stay valid until the page's next search.
    virtual int FindText(const EKSearchQuery* query, const EKSearchResult** results, int32_t* count) = 0;
    // 1 when an item with a link lies under the point (record filled).
    virtual int HitTestObject(EKHitTestRecord* out, double x, double y) = 0;
    // The character index under the point in a text run, 0 for an image,
    // -1 when nothing is hit; *out gets the item when something is.
    virtual int32_t GetItemAtPoint(EKPageItem** out, double x, double y) = 0;
    virtual IEPKLayoutEnumerator* CreateLayoutEnumerators() = 0;
    virtual void ReleaseLayoutEnumerators(IEPKLayoutEnumerator* enumerator) = 0;
    // Meant for Render only: without a drawing under way they answer 7701.
    virtual int DrawTextRun(EKPageItem* item) = 0;
    virtual int DrawImage(EKPageItem* item) = 0;
    virtual int DrawShape(const EKPageEntry* object) = 0;
};

class CEPKPage : public IEPKPage {
public:
    CEPKPage(CEPKChapter* chapter, int32_t pageNumber, EKPageSlot* slot);
    ~CEPKPage() override;

    CEPKPage(const CEPKPage&) = delete;
    CEPKPage& operator=(const CEPKPage&) = delete;

    int Render(const EKRenderRequest* request) override;
    int GetTextBetweenPoints(const __DK_BOX** rects, uint32_t* rectCount, const wchar_t** text, uint32_t* textLength,
                             int32_t lineBreaks, int32_t mergeLines, double x0, double y0, double x1,
                             double y1) override;
    int FindText(const EKSearchQuery* query, const EKSearchResult** results, int32_t* count) override;
    int HitTestObject(EKHitTestRecord* out, double x, double y) override;
    int32_t GetItemAtPoint(EKPageItem** out, double x, double y) override;
    IEPKLayoutEnumerator* CreateLayoutEnumerators() override;
    void ReleaseLayoutEnumerators(IEPKLayoutEnumerator* enumerator) override;
    int DrawTextRun(EKPageItem* item) override;
    int DrawImage(EKPageItem* item) override;
    int DrawShape(const EKPageEntry* object) override;

    int32_t GetPageNumber() const { return m_pageNumber; }
    CEPKChapter* GetChapter() const { return m_chapter; }
    const EKPageSlot* GetSlot() const { return m_slot; }

    // The smallest box (x0, y0, x1, y1) holding the character boxes from..to
    // of a text run (to -1 or beyond the end: the last); false when the run
    // has no character at from.
    static bool GetCharBoxUnion(const EKPageItem& item, int32_t from, int32_t to, double box[4]);

    const EKTextSelection* GetSelection() const { return m_selection.get(); }

private:
    double ToPixels(double millimetres) const;
    // The checks every draw operation makes, in order: the item (noItem
    // without one), the chapter, its book, the layout when asked, and a
    // drawing under way; 0 with the book when they pass.
    int CheckDrawing(const void* item, int noItem, bool needsLayout, CEPKBook** book) const;
    // The text elements of a drawing, through its placement.
    void DrawDrawingText(const EKSVGGroup& drawing, const float* placement);

    // Owned copies of the last search's matches, behind m_results.
    struct StoredResult {
        std::vector<__DK_BOX> rects;
        std::wstring context;
        bool hasContext = false;
        int32_t matchStart = 0;
        int32_t matchLength = 0;
    };

    EosRWLockHandle m_lock = nullptr;
    EKPageSlot* m_slot;  // the chapter's
    ICPKOutputSystem* m_output = nullptr;  // only while Render draws
    CEPKChapter* m_chapter;  // the owner
    int32_t m_pageNumber;
    std::unique_ptr<EKTextSelection> m_selection;
    std::vector<StoredResult> m_stored;
    std::vector<EKSearchResult> m_results;
};
