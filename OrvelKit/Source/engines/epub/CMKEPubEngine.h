// CMKEPubEngine: the SDK's engine of EPUB books (book type 3). It opens the
// book through the EPUB kit and serves it through one reflow strategy,
// CMKEPubPage (an EPUB book has no fixed pages), to which page images, page
// turning and positions go; it completes positions with the chapter's title
// from its table of contents (CMKEPubCatalog, built on the engine's outline
// thread), gives the cover and the document information, and counts the
// pages of every chapter in the background so that the application can
// number pages across the book (getPagesBreak).
//
// nTotalPageNumber is the number of chapters. A page data of this engine
// names a chapter (nPageNumber) and a page in it.
//
// Page breaks: a list of integers, entry i the pages of chapters 1 to i + 1
// together, the last the book's page count; the application stores it and
// hands it back through the settings (pagesBreakInfo). The count runs on a
// thread of the page controller over a second book object of its own, as
// counted background work of the engine: it starts only while the engine
// is open, and closeBook switches page breaks off and waits until it has
// left before it frees the strategy, the catalog and the book.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engines/base/CMKDocEngine.h"

class CMKEPubPage;
class IEPKBook;

class CMKEPubEngine : public CMKDocEngine {
public:
    CMKEPubEngine() = default;
    ~CMKEPubEngine() override;

    // 1 opened, 0 failed (the engine then keeps no book). The password is
    // not used: EPUB books have none.
    int32_t openBookfromPathWithCode(const plat::Str& path, const plat::Secret* password) override;
    // Opens a book object for the file and makes its strategy: 1 with both
    // handed out (the caller gives the book back with EpubKitReleaseBook
    // after the strategy goes) and the chapter count, 0 with neither.
    static int32_t openBookfromPathWithCodeWithBookWithBookStrategy(const plat::Str& path, IEPKBook** book,
                                                                   std::shared_ptr<CMKEPubPage>* strategy,
                                                                   int64_t* chapterCount);
    // Waits until no background work is inside, then releases the
    // strategy's chapters, the strategy, the catalog and the book. True.
    bool closeBook() override;

    // ---- Pages, forwarded to the strategy ---------------------------------------------
    std::shared_ptr<const plat::Image> getPageImage(const PageData& pageData) override;
    CMKDocEngineBuilder::PixelBuffer getPageImageBytesToWidthToHeight(const PageData& pageData, int64_t* width,
                                                                        int64_t* height) override;
    PageData getDocPageDatafromWithAction(const PageData& pageData, int32_t action) override;
    bool canPageNext(const PageData& pageData) override;
    bool canPagePrevious(const PageData& pageData) override;
    int64_t getReflowParaIndex(const PageData& pageData) override;
    int64_t getReflowElemIndex(const PageData& pageData) override;
    // The link under a point of the page (view points of its cell): the
    // strategy's answer (CMKDocDictKeys.h), null off the links.
    std::shared_ptr<plat::Dict> hitTestObjectByPos(const PageData& pageData, plat::Point point) override;

    // ---- Positions -----------------------------------------------------------------------
    // The strategy's position with "flowScale" and the chapter's title
    // ("catalogInfo"); false without chapters or page data.
    bool getPositionfromDataToPosition(const PageData& pageData, const std::shared_ptr<plat::Dict>& position) override;
    // A bookmark is titled by the contents entry of its page's chapter, the
    // entry its position names (the base's fraction of pages would name the
    // next chapter's entry on a chapter's first page).
    std::optional<plat::Str> getBookMarkContentfromPage(const PageData& pageData) override;
    // Moves the page data to the position.
    void gotoPositionWithPosition(const PageData& pageData, const std::shared_ptr<plat::Dict>& position) override;
    // A page of the whole book ("page", from 1) as chapter, page and
    // fraction, with the book's page count; through the fraction of the
    // book when the page-break list cannot number this book's pages.
    void getPosfromPagesInfoToPos(const std::shared_ptr<plat::Array>& pagesInfo,
                                  const std::shared_ptr<plat::Dict>& position) override;
    // "percent" and, for 0 and 1, the first chapter's first page or the
    // last chapter (page 0); other fractions leave chapter and page to the
    // strategy. True.
    bool getPosfromPercentToPos(double fraction, const std::shared_ptr<plat::Dict>& position) override;
    // The index of the first entry not below the value in an ascending
    // list (one holding it when several do); the count when all are below.
    static int64_t queryIndexValue(const std::vector<int64_t>& values, int64_t value);

    // ---- Page breaks ----------------------------------------------------------------------
    // Counts the pages of every chapter on a second book and hands the list
    // to the delegate (see above); nothing once closing has begun.
    void getPagesBreak(const PageData& pageData) override;
    // Switches page breaks off and forgets the settings' list; a count
    // under way stops before its next chapter and reports -1002.
    void cancelProcessPagesBreak() override;

    // ---- The book --------------------------------------------------------------------------
    // The cover image, or null (also for one of more than 64 megapixels,
    // which is not decoded).
    std::shared_ptr<const plat::Image> getCover() override;
    // "title", "author", "publisher" (always empty) and "number" (chapters).
    void getDocInfo(const std::shared_ptr<plat::Dict>& info) override;
    void createDocCatalog() override;
    // Releases the strategy's parsed chapters.
    void cleanCacheData() override;

    IEPKBook* book() const { return book_; }
    std::shared_ptr<CMKEPubPage> epubStrategy() const;

private:
    IEPKBook* book_ = nullptr;
};
