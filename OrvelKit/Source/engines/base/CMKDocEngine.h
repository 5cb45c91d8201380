// CMKDocEngine: the SDK's format-neutral document engine. One engine serves
// one open book: the reading scene asks the factory for the engine of the
// book's type, opens the book through it, asks it for everything it shows
// and closes it. Each format has a subclass (CMKDRUXEngine, CMKPDFEngine,
// CMKTXTEngine, CMKEPubEngine) that opens its book, makes its layout
// strategies and then runs the base open.
//
// The engine holds up to two layout strategies, a fixed one and a reflow
// one, of which one is current; selection, search and coordinate requests
// go to the current one. It owns the book's table of contents (a catalog,
// built on a background thread the engine owns), its annotation store
// (bookmarks and annotations) and its background work: the outline build
// and the page-break computation, which the page controller runs on a
// thread of its own, each counted as an entry while it runs. Closing
// refuses new entries, stops the running ones and waits, holding no lock,
// until none is inside (stopBackgroundWork): closeBook and the destructor
// do it first, and every subclass's closeBook and destructor do it before
// they free anything the background work reads. The scene does it too
// before it takes the render lock.
//
// Positions and search steps travel in the dictionaries of
// CMKDocDictKeys.h. Reports of background work reach the delegate (the
// scene) on the background thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "annotations/CMKAnnotationObject.h"
#include "annotations/CMKPageObject.h"
#include "engines/base/CMKDocCatalog.h"
#include "engines/base/CMKDocEngineBuilder.h"
#include "engines/base/CMKDocPageData.h"
#include "engines/base/CMKDocStrategy.h"
#include "core/Secret.h"
#include "core/Threads.h"
#include "core/Value.h"

class CMKDocAnnotation;
namespace plat {
class Image;
class View;
}  // namespace plat

// The scene's side of the engine's background work. Every message may
// arrive on a background thread.
class CMKDocEngineDelegate {
public:
    virtual ~CMKDocEngineDelegate() = default;
    // Progress of the table of contents, 0 to 1.
    virtual void generatingProcess(double progress) = 0;
    // The table of contents is built (also when the build failed).
    virtual void completedCatalog() = 0;
    // Whether the application already keeps the page breaks of the layout
    // at this reflow scale.
    virtual bool isPageBreakExists(double scale) = 0;
    virtual void startingProcessPages() = 0;
    // The share of the book paged so far, 0 to 1.
    virtual void processingPages(double done) = 0;
    // The page breaks, or a one-element array holding a negative status
    // (CMKDocEngine::kPagesBreak...).
    virtual void savePagesBreakInfo(const std::shared_ptr<plat::Array>& info) = 0;
};

class CMKDocEngine : public plat::Object, public CMKDocCatalogDelegate, public CMKDocStrategyDelegate {
public:
    using PageData = std::shared_ptr<CMKDocPageData>;

    // Book types: the factory's argument and docType.
    enum : int32_t { kDocTypeDRUX = 0, kDocTypePDF = 1, kDocTypeTXT = 2, kDocTypeEPUB = 3 };
    // Results of openBookfromPathWithCode.
    enum : int32_t { kOpenFailed = 0, kOpenDone = 1, kOpenNeedsPassword = 3 };
    // The strategy getCurrentStrategy reports.
    enum : int64_t { kStrategyFixed = 0, kStrategyFlow = 1 };
    // Table-of-contents states (eGenerateOutLine).
    enum : int32_t { kOutlineNotBuilt = 0, kOutlineBuilding = 1, kOutlineBuilt = 2 };
    // Page-break states (eGeneratePageBreak).
    enum : int32_t { kPagesBreakNotStarted = 0, kPagesBreakRunning = 1, kPagesBreakDone = 2 };
    // Statuses savePagesBreakInfo carries instead of a list.
    enum : int64_t { kPagesBreakExist = -1003, kPagesBreakSwitchedOff = -1002, kPagesBreakTextStatus = -1001 };

    // A new engine of the type's class with docType set; null for any other
    // type.
    static std::shared_ptr<CMKDocEngine> createEngineWithType(int32_t type);

    // Kit text: a new zero-terminated array of 32-bit characters (surrogate
    // pairs joined), ending at the string's end or at its first U+0000.
    // Freed with deallocWChar, which wipes it first and ignores null.
    static wchar_t* allocWCharWithString(std::u16string_view string);
    // The same of a password (UTF-8 inside; a bad sequence becomes U+FFFD).
    static wchar_t* allocWCharWithString(const plat::Secret& password);
    static void deallocWChar(wchar_t* text);
    // A new zero-terminated UTF-8 copy, ending at the first U+0000; freed
    // with deallocChar, which wipes it first and ignores null. The PDF and
    // EPUB kits take passwords so.
    static char* allocCharWithString(std::u16string_view string);
    static char* allocCharWithString(const plat::Secret& password);
    static void deallocChar(char* text);

    // No strategies, no catalog, no store; nothing built; the shared word
    // segmenter made.
    CMKDocEngine();
    // Stops the background work first. A subclass's destructor does the same
    // before it frees its own members.
    ~CMKDocEngine() override;

    // ---- Opening and closing ---------------------------------------------------------
    // openBookfromPathWithCode without a password.
    int32_t openBookfromPath(const plat::Str& path);
    // A subclass opens its book, makes its strategies, picks the current one
    // and then runs this base open, whose answer (1) it ignores. The base:
    // the engine becomes its strategies' delegate, keeps the first path and
    // password it is given (the password only while the book is open), makes
    // the generic annotation store when there is none, and has the store
    // load annotations and bookmarks.
    virtual int32_t openBookfromPathWithCode(const plat::Str& path, const plat::Secret* password);
    // Stops the background work; saves and releases the annotation store,
    // forgets the path, the password (wiped) and the scales; frees the
    // shared page bitmap. False when the store could not keep the reader's
    // changes (its save failed, or it would not write over marks it could
    // not read), true otherwise. A subclass calls it first, then frees its
    // document.
    virtual bool closeBook();

    // ---- Background work ---------------------------------------------------------------
    // Enters one piece of background work (the page-break computation, the
    // outline build): false, entering nothing, once closing has begun.
    bool enterBackgroundWork();
    // Leaves an entry made by enterBackgroundWork.
    void leaveBackgroundWork();
    // An entry held for a scope.
    class BackgroundWork {
    public:
        explicit BackgroundWork(CMKDocEngine& engine) : engine_(engine), entered_(engine.enterBackgroundWork()) {}
        ~BackgroundWork() {
            if (entered_) engine_.leaveBackgroundWork();
        }
        BackgroundWork(const BackgroundWork&) = delete;
        BackgroundWork& operator=(const BackgroundWork&) = delete;
        bool entered() const { return entered_; }

    private:
        CMKDocEngine& engine_;
        bool entered_;
    };
    // Refuses new entries from now on, stops the outline build
    // (cancelGenerateOutline) and the page breaks (cancelProcessPagesBreak),
    // and waits until no entry is inside. The caller holds no lock; it is
    // never the engine's own background work. Repeating it does no harm.
    void stopBackgroundWork();
    // Whether stopBackgroundWork has begun.
    bool isClosing() const;

    // ---- Positions ------------------------------------------------------------------------
    // "page" = trunc(fraction × pages) within 1 to pages, "percent" (0 on
    // page 1, else page ÷ pages) and "catalogInfo" when the catalog has a
    // title at the fraction. False, writing nothing, without pages or
    // dictionary.
    virtual bool getPosfromPercentToPos(double fraction, const std::shared_ptr<plat::Dict>& position);
    // "flowScale" with a reflow strategy, "percent" and "page" of the page
    // data, and "catalogInfo". False, writing nothing, without pages, page
    // data or dictionary.
    virtual bool getPositionfromDataToPosition(const PageData& pageData, const std::shared_ptr<plat::Dict>& position);
    std::optional<plat::Str> getCatalogTextByNumber(int64_t pageNumber) override;

    // ---- Requests the formats answer (neutral answers here) ---------------------------
    virtual void gotoPositionWithPosition(const PageData& pageData, const std::shared_ptr<plat::Dict>& position);
    virtual void getPosfromPagesInfoToPos(const std::shared_ptr<plat::Array>& pagesInfo,
                                          const std::shared_ptr<plat::Dict>& position);
    virtual void getDocInfo(const std::shared_ptr<plat::Dict>& info);
    virtual void getPagesBreak(const PageData& pageData);
    virtual void updateBookSettings();
    virtual void cleanCacheData();
    // Stops the page-break computation; the engines that run one say how.
    virtual void cancelProcessPagesBreak();
    virtual void stopSearching();
    virtual std::shared_ptr<const plat::Image> getCover();
    virtual std::shared_ptr<const plat::Bytes> getExtentionData();
    virtual std::shared_ptr<const plat::Image> getPageImage(const PageData& pageData);
    virtual CMKDocEngineBuilder::PixelBuffer getPageImageBytesToWidthToHeight(const PageData& pageData,
                                                                                int64_t* width, int64_t* height);
    virtual PageData getDocPageDatafromWithAction(const PageData& pageData, int32_t action);
    virtual bool canPageNext(const PageData& pageData);
    virtual bool canPagePrevious(const PageData& pageData);
    virtual std::shared_ptr<plat::Dict> hitTestObjectByPos(const PageData& pageData, plat::Point point);
    // The null rectangle.
    virtual plat::Rect hitTestObjectBoxByPos(const PageData& pageData, plat::Point point);
    virtual std::optional<plat::Str> createVideoDataFileByPos(const PageData& pageData, plat::Point point);
    virtual std::shared_ptr<plat::Array> getRectsfromRefContentDocPageViewPageDataToView(
        const std::shared_ptr<CMKRefContentObject>& range, const std::shared_ptr<plat::View>& pageView,
        const PageData& pageData, const std::shared_ptr<plat::View>& view);
    virtual std::shared_ptr<CMKAnnotationObjects> getAnnObjectsfromPageNumberWithViewRect(int64_t pageNumber,
                                                                                            plat::Rect viewRect);
    // The zero rectangle.
    virtual plat::Rect getPageRectFromCropsType(int64_t pageNumber, int32_t cropsType);
    // The size of the view rectangle.
    virtual plat::Size getPageSizeToViewFromRectFitType(int64_t pageNumber, plat::Rect viewRect, int32_t fitType);
    virtual int64_t getReflowParaIndex(const PageData& pageData);
    virtual int64_t getReflowElemIndex(const PageData& pageData);
    virtual bool getRectfromAnnWithPageDataToRcValue(const std::shared_ptr<CMKAnnotationObject>& annotation,
                                                     const PageData& pageData, plat::Rect* rect);
    virtual bool getPointfromAnnWithPageDataToPageNumberToPoint(const std::shared_ptr<CMKAnnotationObject>& annotation,
                                                                const PageData& pageData, int64_t* pageNumber,
                                                                plat::Point* point);

    // ---- Requests of the current strategy (nil, false or zero without one) --------
    std::shared_ptr<CMKPageTextObject> hitTestByLineFromStartToEnd(const PageData& pageData, plat::Point start,
                                                                    plat::Point end);
    std::shared_ptr<CMKPageTextObject> selectTextFromPageStartToEnd(const PageData& pageData, plat::Point end);
    std::shared_ptr<CMKPageTextObject> selectTextToPageEndFromStart(const PageData& pageData, plat::Point start);
    virtual std::shared_ptr<CMKPageTextObject> mergeTextInfoWithTextInfo(
        const std::shared_ptr<CMKPageTextObject>& first, const std::shared_ptr<CMKPageTextObject>& second);
    std::shared_ptr<CMKPageTextObject> getWordByPoint(const PageData& pageData, plat::Point point, plat::Point* start,
                                                      plat::Point* end, bool selectAll);
    void searchingFor(const std::shared_ptr<plat::Dict>& search);
    std::shared_ptr<plat::Array> getRectsfromPosition(const std::shared_ptr<plat::Dict>& position);
    virtual std::shared_ptr<plat::Array> getAnnObjectsfromPage(const PageData& pageData);
    plat::Point logicalToDevicePointWithViewRectAndPageNumber(plat::Point point, plat::Rect viewRect,
                                                              int64_t pageNumber);
    plat::Rect logicalToDeviceRectWithViewRectAndPageNumber(plat::Rect rect, plat::Rect viewRect,
                                                            int64_t pageNumber);
    plat::Point deviceToLogicalPointWithViewRectAndPageNumber(plat::Point point, plat::Rect viewRect,
                                                              int64_t pageNumber);
    plat::Rect deviceToLogicalRectWithViewRectAndPageNumber(plat::Rect rect, plat::Rect viewRect,
                                                            int64_t pageNumber);
    void setDocZoomScale(double zoom);
    // The current strategy stores the page's fit zoom in the page data.
    void setDocZoomScale(const PageData& pageData);

    // ---- Scales and strategies ------------------------------------------------------------
    // The current strategy's scale becomes the value; is multiplied by it.
    void setStrategyScale(double scale);
    void setCurrentPageScale(double factor);
    // That strategy's scale, when it exists.
    void setFlowScale(double scale);
    void setFixedScale(double scale);
    bool hasFixedStrategy() const;
    bool hasReflowStrategy() const;
    // Whether the open book holds anything to read: false only for a
    // plain-text book that is empty or of which nothing decodes to a
    // character that shows.
    virtual bool holdsText() const { return true; }
    // 0 when the fixed strategy is current, else 1 (also without strategies).
    int64_t getCurrentStrategy() const;
    // 0 the fixed, 1 the reflow strategy, when it exists; anything else is
    // ignored.
    void setCurrentStrategy(int64_t strategy);
    // With both strategies: the current one works out where the other opens
    // for the page data, and the other becomes current; true. Else false,
    // nothing changed.
    bool switchStrategy(const PageData& pageData);
    std::shared_ptr<CMKDocStrategy> currentStrategy() const { return currentStrategy_; }
    std::shared_ptr<CMKDocFixed> fixedStrategy() const { return fixed_; }
    std::shared_ptr<CMKDocFlow> flowStrategy() const { return flow_; }

    // ---- Table of contents -------------------------------------------------------------------
    // The catalog's entries (null without a catalog). A plain-text book's
    // catalog is made here and, when it has its chapters, built in place.
    std::shared_ptr<plat::Array> getOutline();
    // Starts the build on the engine's outline thread; nothing while a build
    // runs or once closing has begun.
    void performOutlineInBackground();
    // The build itself: the catalog is made (createDocCatalog) and builds its
    // entries with the engine as its delegate; completedCatalog reaches the
    // delegate before the state becomes 2, also after a failed build.
    void getOutlineInBackground();
    std::shared_ptr<CMKDocCatalog> getDocCatalog() const;
    std::optional<plat::Str> getCatalogTextByPercent(double fraction);
    // The title at nPageNumber ÷ pages; none for a book without pages.
    virtual std::optional<plat::Str> getBookMarkContentfromPage(const PageData& pageData);
    // The catalog's reports, passed on to the delegate unchanged.
    void generatingProcess(double progress) override;
    void completedCatalog() override;
    // A format engine makes its catalog here (once).
    virtual void createDocCatalog();
    virtual void deleteCatalog();
    // Sets the catalog's stop flag and joins the outline thread.
    virtual void cancelGenerateOutline();

    // ---- Bookmarks and annotations (the store's; nothing without one) -----------------
    std::shared_ptr<plat::Array> getBookMark();
    // Replaces every bookmark by the array's, in order.
    void writeBookMarks(const std::shared_ptr<plat::Array>& bookMarks);
    void addBookMark(const std::shared_ptr<plat::Dict>& bookMark);
    void updateBookMark(const std::shared_ptr<plat::Array>& bookMarks);
    void updateBookMarkTitleWithIndex(const plat::Str& title, int64_t index);
    void deleteBookMark(int64_t index);
    // By page, paragraph and element; in a DRUX book's fixed layout by page
    // alone (deleting removes every bookmark of the page).
    bool hasBookMarkWithParaIndexWithElemIndex(int64_t pageNumber, int64_t paraIndex, int64_t elemIndex);
    void deleteBookMarkWithParaIndexWithElemIndex(int64_t pageNumber, int64_t paraIndex, int64_t elemIndex);
    void loadAnnotation();
    // The store's save: false when its changes could not be kept.
    bool saveAnnotation();
    void updateAnnObject(const std::shared_ptr<CMKAnnotationObject>& annotation);
    bool addAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation);
    bool deleteAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation);
    virtual std::shared_ptr<CMKPageTextObject> getContentTextforAnnObject(
        const std::shared_ptr<CMKAnnotationObject>& annotation);
    std::shared_ptr<CMKDocAnnotation> annotationStore() const { return annotation_; }

    // ---- Properties ------------------------------------------------------------------------------
    // The crop settings the scene hands over; not kept alive by the engine.
    std::shared_ptr<CMKBookCropsInfo> cropsInfo() const { return cropsInfo_.lock(); }
    void setCropsInfo(const std::shared_ptr<CMKBookCropsInfo>& cropsInfo) { cropsInfo_ = cropsInfo; }
    uint64_t nTotalPageNumber() const { return nTotalPageNumber_; }
    void setNTotalPageNumber(uint64_t pages) { nTotalPageNumber_ = pages; }
    uint64_t getTotalPageNum() const { return nTotalPageNumber_; }
    int32_t docType() const { return docType_; }
    void setDocType(int32_t type) { docType_ = type; }
    const std::optional<plat::Str>& filePath() const { return filePath_; }
    // The password of the open book, null when none was given or the book
    // is closed.
    const plat::Secret* passCode() const { return passCode_ ? &*passCode_ : nullptr; }
    bool enableAnnotation() const { return enableAnnotation_; }
    void setEnableAnnotation(bool enable) { enableAnnotation_ = enable; }
    bool isPreOpenBook() const { return isPreOpenBook_; }
    void setIsPreOpenBook(bool preOpen) { isPreOpenBook_ = preOpen; }
    int32_t eGenerateOutLine() const { return eGenerateOutLine_.load(); }
    void setEGenerateOutLine(int32_t state) { eGenerateOutLine_.store(state); }
    int32_t eGeneratePageBreak() const { return eGeneratePageBreak_.load(); }
    void setEGeneratePageBreak(int32_t state) { eGeneratePageBreak_.store(state); }
    // The scene; not kept alive by the engine.
    std::shared_ptr<CMKDocEngineDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<CMKDocEngineDelegate>& delegate) { delegate_ = delegate; }
    const std::shared_ptr<plat::Array>& scaleArray() const { return scaleArray_; }
    void setScaleArray(std::shared_ptr<plat::Array> scales) { scaleArray_ = std::move(scales); }
    // Typography the plain-text engine copies from the shared settings.
    double firstLineIndent() const { return firstLineIndent_; }
    void setFirstLineIndent(double value) { firstLineIndent_ = value; }
    double paraSpace() const { return paraSpace_; }
    void setParaSpace(double value) { paraSpace_ = value; }
    double lineSpace() const { return lineSpace_; }
    void setLineSpace(double value) { lineSpace_ = value; }
    int32_t textAlign() const { return textAlign_; }
    void setTextAlign(int32_t value) { textAlign_ = value; }
    int32_t nHyphenationLanguage() const { return nHyphenationLanguage_; }
    void setNHyphenationLanguage(int32_t value) { nHyphenationLanguage_ = value; }
    int32_t blanklineStrategy() const { return blanklineStrategy_; }
    void setBlanklineStrategy(int32_t value) { blanklineStrategy_ = value; }
    const plat::Str& defaultAnsiFontFileName() const { return defaultAnsiFontFileName_; }
    void setDefaultAnsiFontFileName(const plat::Str& value) { defaultAnsiFontFileName_ = value; }
    const plat::Str& defaultGBFontFileName() const { return defaultGBFontFileName_; }
    void setDefaultGBFontFileName(const plat::Str& value) { defaultGBFontFileName_ = value; }
    const plat::Str& defaultAnsiFontFilePath() const { return defaultAnsiFontFilePath_; }
    void setDefaultAnsiFontFilePath(const plat::Str& value) { defaultAnsiFontFilePath_ = value; }
    const plat::Str& defaultGBFontFilePath() const { return defaultGBFontFilePath_; }
    void setDefaultGBFontFilePath(const plat::Str& value) { defaultGBFontFilePath_ = value; }

protected:
    // The catalog is made by the background build and read by other threads:
    // it is set and read under a lock of its own.
    void setDocCatalog(std::shared_ptr<CMKDocCatalog> catalog);

    // Set by the format engines when they open their book.
    std::shared_ptr<CMKDocStrategy> currentStrategy_;
    std::shared_ptr<CMKDocFlow> flow_;
    std::shared_ptr<CMKDocFixed> fixed_;
    std::shared_ptr<CMKDocAnnotation> annotation_;

private:
    // Answers whether the calling thread is this engine's outline build.
    bool onOutlineThread() const;
    bool reflowIsCurrent() const;

    std::weak_ptr<CMKBookCropsInfo> cropsInfo_;
    uint64_t nTotalPageNumber_ = 0;
    int32_t docType_ = 0;
    std::optional<plat::Str> filePath_;
    std::optional<plat::Secret> passCode_;
    bool enableAnnotation_ = false;
    bool isPreOpenBook_ = false;
    std::atomic<int32_t> eGenerateOutLine_{kOutlineNotBuilt};
    std::atomic<int32_t> eGeneratePageBreak_{kPagesBreakNotStarted};
    std::weak_ptr<CMKDocEngineDelegate> delegate_;
    std::shared_ptr<plat::Array> scaleArray_;
    double firstLineIndent_ = 0, paraSpace_ = 0, lineSpace_ = 0;
    int32_t textAlign_ = 0, nHyphenationLanguage_ = 0, blanklineStrategy_ = 0;
    plat::Str defaultAnsiFontFileName_, defaultGBFontFileName_, defaultAnsiFontFilePath_, defaultGBFontFilePath_;

    mutable plat::Lock catalogLock_;
    std::shared_ptr<CMKDocCatalog> catalog_;

    // Background work: the entries inside and whether closing has begun,
    // under the condition; the outline thread under its own lock (never
    // joined while it is held).
    mutable plat::Condition workCondition_;
    int64_t backgroundEntries_ = 0;
    bool closing_ = false;
    plat::Lock threadLock_;
    plat::BackgroundThread outlineThread_;
    std::atomic<bool> outlineStopRequested_{false};
};
