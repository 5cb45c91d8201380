// CMKEPubPage: the reflow strategy through which the EPUB engine serves an
// open EPUB book. Chapters are numbered from 1 in spine order and pages from
// 1 within each chapter; an EPUB page data (CMKEPubDocPageData) names a page
// by its chapter (nPageNumber), its page in the chapter and the kit's flow
// position there.
//
// It turns the reader's settings into the kit's layout records (through
// MapReaderSettings, for the page size the request is made for), keeps at
// most three chapters parsed (first in, first out), holds the book's percent
// table (each chapter's end as a fraction of the book, fixed when the
// strategy is made), draws pages over the reader's background into the
// shared page bitmap and hands out copies, finds the previous, next and
// re-located page across chapters, and converts between page data and the
// position dictionary (CMKDocDictKeys.h) by flow position, anchor, fraction
// of the book or page. It searches the book one page a step through the
// search dictionary, answers the reading view's selections through the
// select page (CMKEPubSelectPage), and finds the link under a tap. A
// chapter the book lists but cannot show is one page that says why.
//
// Locks: everything that may parse, lay out, release or draw a chapter, and
// the strategy's own state (the parsed-chapter list, the font names, the
// scale it snapped), runs under the SDK's EPUB lock; drawing takes the
// render lock before it. Public entry points take the locks and call bodies
// that expect them held (the "Locked" methods), so no entry point ever takes
// a lock its caller holds. The kit's book is the engine's: it is made before
// the strategy and released after it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engines/base/CMKDocStrategy.h"
#include "epub/book/EPKChapter.h"

class IEPKBook;
class IEPKPage;
class CMKEPubDocPageData;

class CMKEPubPage : public CMKDocFlow {
public:
    // Chapter → the share of the book up to and including the end of that
    // chapter (single precision, 0 to 1).
    using PercentTable = std::map<int64_t, float>;

    // The chapters kept parsed at most.
    static constexpr size_t kParsedChapters = 3;

    // initWith:withChapter: the book (not owned) and its chapter count; the
    // percent table is built at once from the chapters' size shares.
    CMKEPubPage(IEPKBook* book, int64_t chapterCount);
    ~CMKEPubPage() override;

    CMKEPubPage(const CMKEPubPage&) = delete;
    CMKEPubPage& operator=(const CMKEPubPage&) = delete;

    // ---- Settings and layout ------------------------------------------------------------
    // The value snapped to the nearest scale of scaleArray (a tie goes to
    // the larger), returned as that single-precision entry widened; the
    // value itself when it is an entry or the list is empty. The value must
    // lie within the list's range.
    double getCurrentReflowScale(double scale) const;
    // The layout for a paint box in device pixels at a requested scale
    // (clamped to 0.5 to 3 and snapped; not a number counts as 1): page
    // boxes and margins in millimetres at the settings' appDPI, the default
    // fonts (registered with the kit when the settings name new ones), the
    // reader's spacing, indent, alignment and hyphenation, and the forced
    // text colour, handed to the book. Nothing without a book.
    void setLayoutParamWithScale(const __DK_BOX& paintBox, double scale);
    // The settings' text colour and paragraph overrides, handed to the book.
    void updateCustomStyle();
    // The paint box of a page of `pageSize` view points (the engine
    // builder's rule for EPUB books) laid out at the current scale.
    void applyLayoutForSize(plat::Size pageSize);

    static double pixel2MMWithAppDPI(double pixels, double dpi);
    static double mm2PixelWithAppDPI(double millimetres, double dpi);

    // ---- Parsed chapters ----------------------------------------------------------------
    // Lays the book out for the page size and has the chapter parsed with
    // its first page laid out, keeping it in the parsed-chapter list; with
    // three chapters listed the oldest is released completely first. True
    // when the chapter is listed (now or before).
    bool setParsedChapterWithSize(int64_t chapter, plat::Size pageSize);
    // Releases a listed chapter completely and unlists it.
    void releaseChapter(int64_t chapter);
    // Empties the list and has the book release every chapter.
    void releaseParsedChapter();
    bool isChapterParsed(int64_t chapter);
    // The list, newest first (a copy).
    std::vector<int64_t> chapterParsed();

    // ---- The percent scale -----------------------------------------------------------------
    std::shared_ptr<const PercentTable> getPercentDic() const { return chapterPercentDic_; }
    // The chapter's share of the book; 0 without the chapter or when the
    // kit cannot size it.
    double getSizePercentOfChapter(int64_t chapter);
    // The chapter whose range of the book holds the fraction (a boundary
    // belongs to the earlier chapter; a chapter the kit cannot size counts
    // as 0); the chapter count past the end, 1 without a book.
    int64_t getChapterOfPercent(double fraction);
    // The same for any book of `chapters` chapters (the catalog's too).
    static int64_t chapterOfFraction(IEPKBook* book, int64_t chapters, double fraction);
    // The flow position at a fraction (0 to 1) of the chapter; (0, 0) when
    // the chapter gives no page there.
    __EKFLOWPOSITION getFlowOfChapterWithPercent(int64_t chapter, double fraction);
    // The table's value before the chapter (after chapter − 1; chapter 1
    // answers its own end, so callers take 0 for it). 1 without a book.
    double getPercentOfChapterWithPageWithSize(int64_t chapter, int64_t page, plat::Size pageSize);
    // The fraction of the book at the start of a page; 1 when there is no
    // such page.
    double getPercentOfChapterWithPageWithChapterSizeWithSize(int64_t chapter, int64_t page, double share,
                                                              plat::Size pageSize);
    // The fraction of the book at a flow position; 1 when the chapter has
    // no page there.
    double getPercentOfChapterWithFlowPositionWithSize(int64_t chapter, const __EKFLOWPOSITION& position,
                                                       plat::Size pageSize);
    // The fraction of the book at the page data's position; 1 for other
    // page data or without a book.
    double getPercentOfChapter(const PageData& pageData);

    // ---- Pages and positions -------------------------------------------------------------
    // A copy of the page drawn over the reader's background, width × height
    // pixels (written as soon as the page is found), or null.
    CMKDocEngineBuilder::PixelBuffer getPageImageBytesToWidthToHeight(const PageData& pageData, int64_t* width,
                                                                        int64_t* height) override;
    std::shared_ptr<const plat::Image> getPageImage(const PageData& pageData) override;
    bool canPageNext(const PageData& pageData) override;
    bool canPagePrevious(const PageData& pageData) override;
    // 0 previous, 1 next (across chapters), 2 the page that holds the page
    // data's flow position after a layout change; null for anything else or
    // when there is no such page. The given page data is not changed.
    PageData getDocPageDatafromWithAction(const PageData& pageData, int32_t action) override;
    // Moves the page data to the place a position dictionary names.
    void getDocPageDatafromWithPosition(const PageData& pageData, const std::shared_ptr<plat::Dict>& position);
    // Writes the page data's position into the dictionary; false without
    // chapters or page data.
    bool getPositionfromDataToPosition(const PageData& pageData, const std::shared_ptr<plat::Dict>& position);

    // ---- Search and selection -------------------------------------------------------------
    // One page of the search: the page the dictionary's "chapter" and
    // "page" name (1 and 1 by default) is searched for its "title" at the
    // settings' page size, its hits written as "searchResultsArray", and the
    // dictionary moved to the next page, the next chapter's first page or
    // "isEnd". A chapter the search parsed is released at its end. A
    // chapter whose parsed text cannot hold the title is passed in the step
    // that reaches its first page, without a layout.
    void searchingFor(const std::shared_ptr<plat::Dict>& search) override;
    // Whether the search reads a chapter's text before it lays the chapter
    // out (on by default): off, every page is laid out and searched, the
    // reference the tests compare the search with.
    void setTextCheckBeforeSearch(bool on) { textCheckBeforeSearch_ = on; }
    // The text between two view points of the page data's page; from its
    // start (0, 0) to a point; from a point to the bottom-right corner of
    // rcPage; the word at a point, or with selectAll the whole page.
    std::shared_ptr<CMKPageTextObject> hitTestByLineFromStartToEnd(const PageData& pageData, plat::Point start,
                                                                    plat::Point end) override;
    std::shared_ptr<CMKPageTextObject> selectTextFromPageStartToEnd(const PageData& pageData,
                                                                     plat::Point end) override;
    std::shared_ptr<CMKPageTextObject> selectTextToPageEndFromStart(const PageData& pageData,
                                                                     plat::Point start) override;
    std::shared_ptr<CMKPageTextObject> getWordByPoint(const PageData& pageData, plat::Point point, plat::Point* start,
                                                      plat::Point* end, bool selectAll) override;

    // The link under a view point of the page (CMKDocDictKeys.h: "type",
    // "chapter", "tag", "link"); null off the links, and for a link into
    // the book that names no chapter of its spine (a picture, say).
    std::shared_ptr<plat::Dict> linkAtPoint(const PageData& pageData, plat::Point point);

    // ---- Chapters the book cannot show -------------------------------------------------
    // A chapter the book lists but cannot show (its document missing from
    // the container, larger than a chapter may be, or damaged) has one
    // page, a notice that says why; paging, positions, search and the page
    // count go through it to the chapters after it.
    enum class ChapterTrouble { kNone, kMissing, kTooLarge, kDamaged };
    ChapterTrouble chapterTrouble(int64_t chapter);
    // The trouble of a chapter whose first page the kit refused with the
    // code.
    static ChapterTrouble troubleOfCode(int64_t code);
    // The notice of a trouble in the reader's language; empty for kNone.
    static plat::Str noticeOfTrouble(ChapterTrouble trouble);

    // The size in millimetres of a page laid out for a page size in view
    // points (its paint box at the settings' resolution).
    static plat::Size pageMillimetresOfSize(plat::Size pageSize);

    // ---- Properties --------------------------------------------------------------------------
    IEPKBook* book() const { return book_; }
    const std::vector<float>& scaleArray() const { return scaleArray_; }
    // The names of the fonts the layout uses for Latin (charset 0) and
    // Chinese (charset 134) text.
    plat::Str enFontName();
    plat::Str gbkFontName();
    // The reflow scale, read under the EPUB lock (the drawing threads set it
    // while they lay out).
    double lockedScale();

    // The settings' page-break list when it can number this book's pages:
    // one non-negative, non-decreasing entry per chapter and a last entry
    // (the book's page count) of at least 1; else null.
    std::shared_ptr<plat::Array> usablePagesBreakInfo() const;
    // Whether a page-break list can number the pages of a book of `chapters`
    // chapters (the rule above).
    static bool pagesBreakInfoFits(const plat::Array* info, int64_t chapters);
    // The dictionary's "percent" as single precision: 0 for what is not a
    // finite number, others kept within 0 to 1.
    static double percentOfDictionary(const plat::Dict& position);

private:
    // Bodies that expect the EPUB lock held.
    void setLayoutParamLocked(const __DK_BOX& paintBox, double scale);
    void updateCustomStyleLocked();
    void applyLayoutLocked(plat::Size pageSize);
    bool setParsedChapterLocked(int64_t chapter, plat::Size pageSize);
    bool isChapterParsedLocked(int64_t chapter) const;
    __EKFLOWPOSITION flowOfChapterLocked(int64_t chapter, double fraction);
    double percentBeforeChapterLocked(int64_t chapter, plat::Size pageSize);
    double percentOfPageLocked(int64_t chapter, int64_t page, double share, plat::Size pageSize);
    double percentOfPositionLocked(int64_t chapter, const __EKFLOWPOSITION& position, plat::Size pageSize);
    bool canPageNextLocked(int64_t chapter, int64_t page);
    bool canPagePreviousLocked(int64_t chapter, int64_t page);
    PageData neighbourLocked(const PageData& pageData, int32_t action);
    void positionToPageDataLocked(CMKEPubDocPageData& pageData, const plat::Dict& position);

    // The ways a selection request ends at the select page.
    enum class SelectKind { Between, Word, All };
    std::shared_ptr<CMKPageTextObject> selectOnPage(const PageData& pageData, SelectKind kind, plat::Point a,
                                                    plat::Point b, plat::Point* start, plat::Point* end);

    // The kit's chapter of a number, null outside 1 to the chapter count.
    IEPKChapter* chapterOf(int64_t chapter) const;
    // The chapter of the page data, the book laid out for its page size and
    // the chapter parsed; null when the book has no such chapter.
    IEPKChapter* laidOutChapterLocked(const CMKEPubDocPageData& pageData);
    // Draws the page into the shared bitmap over the reader's background
    // and copies it out (locks held); without a page, the notice of the
    // trouble of a chapter the book cannot show.
    CMKDocEngineBuilder::PixelBuffer drawPageLocked(IEPKPage* page, ChapterTrouble trouble,
                                                    CMKEPubDocPageData& pageData, int64_t* width, int64_t* height);
    // Draws the notice over a page's pixels (its paint box in pixels).
    void drawNoticeLocked(ChapterTrouble trouble, uint8_t* pixels, int64_t width, int64_t height,
                          const __DK_BOX& box);
    ChapterTrouble chapterTroubleLocked(int64_t chapter);
    // The chapter's text check for the search title (true when off).
    bool chapterMayHoldLocked(IEPKChapter* chapter, const plat::Str& title);

    IEPKBook* book_;
    std::vector<int64_t> chapterParsed_;  // newest first
    std::shared_ptr<const PercentTable> chapterPercentDic_;
    plat::Str enFontName_;
    plat::Str gbkFontName_;
    std::vector<float> scaleArray_;
    bool textCheckBeforeSearch_ = true;
};
