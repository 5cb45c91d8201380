// CMKDRUXEngine: the SDK's engine of DRUX books. It opens document 0 of a
// package through the DRUX kit (with the reader's password when the
// document is protected), serves it through the fixed-layout strategy
// CMKDRUXFixed (and a reflow strategy when the document has a logical
// structure), picks the strategy to start with from the device class and
// the document's preferred reading modes, decides whether the book takes
// annotations, counts the kit pages callers hold, and closes everything.
// It also gives document 0's cover and information (also to an engine
// opened only for them) and copies a tapped video into the caches folder
// for the movie player.
//
// Opening answers 1 (opened), 0 (failed; nothing kept open) or 3 (the
// document needs a password and none was given: the package stays open,
// but no document, strategy or annotation store is made and the base open
// does not run; the scene opens the book again with the password).
//
// Kit pages: every caller takes a page with getPage and gives it back with
// releasePage of the same number; the engine counts the holds and gives
// the page back to the kit when the last one ends. One engine lock guards
// the counts and the kit's page calls, which the main thread, the drawing
// queue and the search queue all reach.
//
// Closing stops the background work first (the outline walk reads the
// document's outline, so it is joined before anything goes), then the
// base close, then the catalog, the strategies and the package file with
// its document.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engines/base/CMKDocEngine.h"
#include "core/Threads.h"
#include "drux/pages/XPLPageDistiller.h"
#include "foundation/DKTypes.h"

class CXPLPage;
class CXPLStructureRoot;
class IXEKDRUXFile;
class IXEKDoc;
class CMKDRUXFixed;

// One character on a fixed DRUX page: the identifier of the graphic
// reference that places its text unit, the text piece within the unit and
// the character within the piece, both from 0.
using __DK_GREFELEMPOS = __XEK_TEXTPOSITION;

class CMKDRUXEngine : public CMKDocEngine {
public:
    // The reflow scale a tablet and a phone start with.
    static constexpr double kFlowScaleTablet = 1.25;
    static constexpr double kFlowScalePhone = 0.85;
    // Kit pages the document keeps loaded.
    static constexpr uint32_t kPageCacheSize = 3;
    // The charsets of the two default fonts.
    static constexpr uint32_t kAnsiCharset = 0;
    static constexpr uint32_t kGBCharset = 134;

    CMKDRUXEngine() = default;
    ~CMKDRUXEngine() override;

    // 1 opened, 0 failed, 3 password needed (see above). The DRUX kit must
    // be started.
    int32_t openBookfromPathWithCode(const plat::Str& path, const plat::Secret* password) override;
    bool closeBook() override;
    // The current strategy: without a document none; the fixed one without a
    // reflow strategy; else a preferred reading mode of the device's screen
    // size (0 phone, 1 tablet) decides, and without one the device's default
    // (fixed on a tablet, reflow on a phone).
    void getFitReadingMode();
    // Whether the package takes annotations: the full format (subset 16)
    // with both version bytes at least 1.
    bool getIsAnnotation();
    // The shared settings' default fonts become the document's defaults
    // (registered with the kit first when the settings name a file).
    void updateBookSettings() override;
    // The DRUX catalog of the open document, made once.
    void createDocCatalog() override;
    // Stops a running build and forgets the catalog.
    void deleteCatalog() override;

    // ---- Kit pages ----------------------------------------------------------------
    // The page (1-based) held for the caller, or null; each page given must
    // be given back with releasePage.
    CXPLPage* getPage(int64_t pageNumber);
    // Ends one hold; the last one gives the page back to the kit. Nothing
    // for a page not held.
    void releasePage(int64_t pageNumber);
    bool isParsedPage(int64_t pageNumber) const;
    // The number of holds of a page (0 when none).
    int64_t parsedPageCount(int64_t pageNumber) const;
    // A page held for a scope: given back on every path.
    class PageHold {
    public:
        PageHold(CMKDRUXEngine* engine, int64_t pageNumber)
            : engine_(engine), number_(pageNumber), page_(engine ? engine->getPage(pageNumber) : nullptr) {}
        ~PageHold() {
            if (page_) engine_->releasePage(number_);
        }
        PageHold(const PageHold&) = delete;
        PageHold& operator=(const PageHold&) = delete;
        CXPLPage* page() const { return page_; }

    private:
        CMKDRUXEngine* engine_;
        int64_t number_;
        CXPLPage* page_;
    };

    // ---- Page text through the page's distiller ------------------------------------
    // The code a page answers when its document does not let text be read.
    static constexpr int kTextRefused = 51;
    // The page's distiller, or null.
    static IXEKPageDistiller* distillerOf(CXPLPage* page);
    // Whether the document lets the page's text be read.
    static bool pageAllowsText(CXPLPage* page);
    // The text between two document points in reading order and its boxes
    // (page units, one per run of a line), lines joined by a line break or,
    // without, as running text; 0, 51 when the page refuses text access, or
    // the distiller's code.
    static int getTextBetween(CXPLPage* page, __DK_POS from, __DK_POS to, bool lineBreaks,
                              std::vector<__DK_BOX>* boxes, plat::Str* text);
    // The positions of the first and last character between two document
    // points; 0, 51 or the distiller's code.
    static int hitTestByLine(CXPLPage* page, __DK_POS from, __DK_POS to, __DK_GREFELEMPOS* start,
                             __DK_GREFELEMPOS* end);

    // ---- Anchors, text info and annotation geometry ----------------------------------
    // The text info of the text from character S to character E of page n:
    // its anchor range (the fixed positions and, in a structured book, the
    // reflow positions: from page n's start and up to page n + 1's with the
    // whole-page flag), its rectangles (view points at k page units a point,
    // from the crop rectangle's origin, in order of their tops) and its text,
    // read between the two document points. Nil without the page; anchors
    // only when the page refuses its text or the reading fails.
    std::shared_ptr<CMKPageTextObject> getTextInfofromElemPos(const __DK_GREFELEMPOS& start,
                                                              const __DK_GREFELEMPOS& end, int64_t pageNumber,
                                                              double scale, __DK_POS startPoint, __DK_POS endPoint,
                                                              plat::Rect rcOriginal, bool isAll);
    // The character's index over its whole text unit (the pieces before its
    // own summed); 0 when the page, reference or visible text is missing.
    uint64_t getRefElemObjIndexPage(const __DK_GREFELEMPOS& position, int64_t pageNumber);
    // The centre of an anchored character on its page (page units), (0, 0)
    // when it is not found. An index past the unit's text counts as its
    // last character.
    __DK_POS getPosfromRefPosObject(const std::shared_ptr<CMKRefPosObject>& anchor);
    // The DRUX merge: the first part's text followed by the second's (a
    // part without text counts as empty), the range from the first part's
    // start to the second's end, no rectangles.
    std::shared_ptr<CMKPageTextObject> mergeTextInfoWithTextInfo(
        const std::shared_ptr<CMKPageTextObject>& first, const std::shared_ptr<CMKPageTextObject>& second) override;
    // The text an annotation covers in the current layout, with its range;
    // nil without a text range or text.
    std::shared_ptr<CMKPageTextObject> getContentTextforAnnObject(
        const std::shared_ptr<CMKAnnotationObject>& annotation) override;
    // The same in the fixed layout: read from the start anchor's page and
    // the end anchor's page only.
    std::shared_ptr<CMKPageTextObject> getContentOfAnnObject(const std::shared_ptr<CMKAnnotationObject>& annotation);
    // The rectangles (view points) of an anchor range on the page shown in
    // the page view, converted into the target view when both are given;
    // in reflow the page is laid out again first, under the same hold of
    // the render lock as the rectangle query.
    std::shared_ptr<plat::Array> getRectsfromRefContentDocPageViewPageDataToView(
        const std::shared_ptr<CMKRefContentObject>& range, const std::shared_ptr<plat::View>& pageView,
        const PageData& pageData, const std::shared_ptr<plat::View>& view) override;
    // The reflow strategy's rectangle of a note on its page; false without a
    // reflow strategy.
    bool getRectfromAnnWithPageDataToRcValue(const std::shared_ptr<CMKAnnotationObject>& annotation,
                                             const PageData& pageData, plat::Rect* rect) override;
    // The annotation store's objects of the page (the rectangle is unused).
    std::shared_ptr<CMKAnnotationObjects> getAnnObjectsfromPageNumberWithViewRect(int64_t pageNumber,
                                                                                    plat::Rect viewRect) override;
    // The audio ("type" 1) or video ("type" 2) object under a view point of
    // a fixed page, with its unit's "id"; nil for anything else.
    std::shared_ptr<plat::Dict> hitTestObjectByPos(const PageData& pageData, plat::Point point) override;
    // The box (page units) of the object under a view point, else the null
    // rectangle.
    plat::Rect hitTestObjectBoxByPos(const PageData& pageData, plat::Point point) override;

    // ---- Cover, information and video ------------------------------------------------
    // The cover of document 0, decoded; null without one, for bytes the
    // platform cannot decode and for a cover whose header declares more
    // pixels than images in books are decoded to.
    std::shared_ptr<const plat::Image> getCover() override;
    // "title", "author" and "publisher" from the custom items of document
    // 0's information (names compared lower-cased: "书名" or "title",
    // "作者" or "author", "出版社" or "publisher"; the last item of a field
    // with a value wins), the title and the author else from the
    // information's own fields, each empty when none is found; "number" the
    // page count. Nothing is written without a package file or information.
    void getDocInfo(const std::shared_ptr<plat::Dict>& info) override;
    // The video under a view point of a fixed page copied into the caches
    // folder as "<unit ID>.<extension>" (see writeVideoFile): the file's
    // path, or nothing without a video there, without its data, or when the
    // file could not be written.
    std::optional<plat::Str> createVideoDataFileByPos(const PageData& pageData, plat::Point point) override;
    // The extension a video's type name gives its file: the name itself when
    // it is 1 to 8 ASCII letters or digits, else "mp4".
    static std::string videoFileExtension(const wchar_t* typeName);
    // Writes the bytes atomically (beside, then renamed over an earlier copy)
    // to "<unit ID>.<extension>" in the caches folder, made when missing:
    // the path, or nothing when the file would not lie inside the folder or
    // the write failed (no file is then left).
    static std::optional<std::string> writeVideoFile(const std::string& caches, int64_t unitID,
                                                     const wchar_t* typeName, std::string_view bytes);

    // ---- Positions ----------------------------------------------------------------------
    // A position dictionary is written with "page" (the fixed page; in
    // reflow the one that holds the page's first element), "para" and
    // "elem" (the page data's reflow start, in both layouts), "percent",
    // "catalogInfo", "flowScale" with a reflow strategy and, while the fixed
    // strategy is current, "totalNumber". False, writing nothing, for a book
    // without pages.
    bool getPosfromPercentToPos(double fraction, const std::shared_ptr<plat::Dict>& position) override;
    bool getPositionfromDataToPosition(const PageData& pageData, const std::shared_ptr<plat::Dict>& position) override;
    // The page data shows the position: in the fixed layout its "page"; in
    // reflow the page laid out around the point ("xpos", "ypos") of fixed
    // page "page", else the page that starts at ("para", "elem"), else the
    // first page of fixed page "page" (whose position is then written back).
    // A reflow position that lies on another fixed page than a "page" the
    // dictionary names (one the fixed layout stored) goes by that page. When
    // the page cannot be laid out, or would hold nothing (a position past
    // the book's end), the page data stays as it was.
    void gotoPositionWithPosition(const PageData& pageData, const std::shared_ptr<plat::Dict>& position) override;
    // The page data's reflow start; 0 without a structure.
    int64_t getReflowParaIndex(const PageData& pageData) override;
    int64_t getReflowElemIndex(const PageData& pageData) override;
    // The fixed page and the point on it (page units) where the reflow
    // position of a note or bookmark (nParaIndex, nElemIndex) lies: the left edge
    // of its character at the top of its text piece. The page number is
    // written as soon as the structure has placed the position. A character
    // past the piece read counts as its last one. The page data is not read.
    bool getPointfromAnnWithPageDataToPageNumberToPoint(const std::shared_ptr<CMKAnnotationObject>& annotation,
                                                        const PageData& pageData, int64_t* pageNumber,
                                                        plat::Point* point) override;

    // ---- Page requests, passed to the current strategy -------------------------------
    std::shared_ptr<const plat::Image> getPageImage(const PageData& pageData) override;
    CMKDocEngineBuilder::PixelBuffer getPageImageBytesToWidthToHeight(const PageData& pageData, int64_t* width,
                                                                        int64_t* height) override;
    PageData getDocPageDatafromWithAction(const PageData& pageData, int32_t action) override;
    bool canPageNext(const PageData& pageData) override;
    bool canPagePrevious(const PageData& pageData) override;
    plat::Size getPageSizeToViewFromRectFitType(int64_t pageNumber, plat::Rect viewRect, int32_t fitType) override;
    // The fixed strategy's page rectangle when it is current, else zero.
    plat::Rect getPageRectFromCropsType(int64_t pageNumber, int32_t cropsType) override;

    // The open package file and document, null before the open and after
    // the close (the file stays while a password is awaited).
    IXEKDRUXFile* file() const { return file_; }
    IXEKDoc* document() const { return doc_; }
    CXPLStructureRoot* structure() const { return structure_; }

protected:
    // The kit's new package file (null when the kit refuses one) and its
    // give-back; an engine over other kit objects overrides both.
    virtual IXEKDRUXFile* createKitFile();
    virtual void releaseKitFile(IXEKDRUXFile* file);
    // The reflow strategy (CMKDRUXFlow) of a document with a logical
    // structure, null when the structure has no content.
    virtual std::shared_ptr<CMKDocFlow> createFlowStrategy(CXPLStructureRoot* structure);

private:
    // Releases the package file with its documents.
    void releaseFile();
    // The fixed strategy when it is current.
    std::shared_ptr<CMKDRUXFixed> currentFixed() const;
    // Hands the scene's crop settings to the fixed strategy.
    void handCropsTo(CMKDRUXFixed& fixed) const;
    // A page's crop box (page units) for the scene's crop type, through the
    // fixed strategy whether or not it is current; zero without one.
    plat::Rect fixedPageBox(int64_t pageNumber) const;
    void setDefaultFonts();

    IXEKDRUXFile* file_ = nullptr;
    IXEKDoc* doc_ = nullptr;
    CXPLStructureRoot* structure_ = nullptr;

    // Holds of kit pages by page number, under the page lock.
    mutable plat::Lock pageLock_;
    std::map<int64_t, int64_t> parsedPages_;
};
