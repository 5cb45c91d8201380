// CMKDRUXEngine: the SDK's engine of DRUX books. It opens document 0 of a
// package through the DRUX kit (with the reader's password when the
// document is protected), serves it through the fixed-layout strategy
// CMKDRUXFixed (and a reflow strategy when the document has a logical
// structure), picks the strategy to start with from the device class and
// the document's preferred reading modes, decides whether the book takes
// annotations, counts the kit pages callers hold, and closes everything.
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

#include "Scene/DocEngine/CMKDocEngine.h"
#include "core/Threads.h"

class CXPLPage;
class CXPLStructureRoot;
class IXEKDRUXFile;
class IXEKDoc;
class CMKDRUXFixed;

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
    void setDefaultFonts();

    IXEKDRUXFile* file_ = nullptr;
    IXEKDoc* doc_ = nullptr;
    CXPLStructureRoot* structure_ = nullptr;

    // Holds of kit pages by page number, under the page lock.
    mutable plat::Lock pageLock_;
    std::map<int64_t, int64_t> parsedPages_;
};
