// CMKPDFEngine: the SDK's engine of PDF books (type 1). It opens the file
// through the PDF kit, with the reader's password when the file is
// encrypted, installs CMKPDFFixed as its only strategy, draws page images
// for a view (the whole page, the page's width or a part of a zoomed page)
// through the shared page bitmap, gives positions and document
// information, makes the PDF annotation store and, on request, the table of
// contents from the outline. PDF books have no reflow, cover or publisher.
//
// Open answers 1 (opened), 0 (failed) or 3 (encrypted, and no password
// was given). A password is tried as its UTF-8 bytes, then, for an
// encrypted file it did not open and when every character has a byte in
// the PDF document encoding, as those bytes (how older files and writers
// store passwords); every copy is wiped after use.
//
// The kit's object model has no lock of its own, and the table of contents
// is built on the engine's outline thread while pages render: every call
// into the document other than rendering, releasing a page and searching
// (which lock for themselves) takes the kit's render lock. closeBook stops
// and joins the outline build before it releases catalogue and document.
#pragma once

#include <cstdint>
#include <memory>

#include "engines/base/CMKDocEngine.h"

class COVKFileOP;
class IDPKDoc;

class CMKPDFEngine : public CMKDocEngine {
public:
    // Pages whose parsed content the document keeps.
    static constexpr int32_t kPageCacheLimit = 3;
    // The page-drawing flags of every render: smoothed images and
    // anti-aliased paths and glyphs, never one-bit glyphs (value 8).
    static constexpr int32_t kRenderFlags = 6;

    CMKPDFEngine();
    ~CMKPDFEngine() override;

    int32_t openBookfromPathWithCode(const plat::Str& path, const plat::Secret* password) override;
    // Stops the background work, runs the base close (the annotation store
    // saves and goes), then releases strategy, catalogue, document and file
    // operation. False when the store's marks could not be saved into the
    // file (the file is then as it was); closing twice, or an engine that
    // never opened, does no harm.
    bool closeBook() override;

    // "author", "title" (empty when the document has none), "publisher"
    // (always empty) and "number" (the page count).
    void getDocInfo(const std::shared_ptr<plat::Dict>& info) override;
    // Registers the reader's Chinese font with the kit and makes it the
    // default of the Latin and Chinese character sets; without one, the
    // default font names again.
    void updateBookSettings() override;

    // The page image of the page data (its page, view rectangle rcPage, fit
    // type, and part rcPart when bDrawPart is set), at the screen's scale.
    std::shared_ptr<const plat::Image> getPageImage(const PageData& pageData) override;
    // The pixels of that image (width × height × 4 bytes, rows from the top,
    // blue, green, red, ignored), which the caller owns; null for a page
    // outside the book, a page the document cannot give, an empty or
    // unreasonable page rectangle, an empty part, or a size the shared page
    // bitmap cannot hold (32,767 pixels a side). A part is drawn at any zoom:
    // only its own size counts.
    CMKDocEngineBuilder::PixelBuffer getPageImageBytesToWidthToHeight(const PageData& pageData, int64_t* width,
                                                                        int64_t* height) override;
    // The size in points of the page fitted to the view: fit 0 the whole
    // page, any other fit the page's width; zero outside the book.
    plat::Size getPageSizeToViewFromRectFitType(int64_t pageNumber, plat::Rect viewRect, int32_t fitType) override;
    plat::Rect getPageRectFromCropsType(int64_t pageNumber, int32_t cropsType) override;
    // 0 the page before, 1 the page after (nil beyond the book), 2 the page
    // data itself.
    PageData getDocPageDatafromWithAction(const PageData& pageData, int32_t action) override;
    bool canPageNext(const PageData& pageData) override;
    bool canPagePrevious(const PageData& pageData) override;
    // The base's positions with "totalNumber".
    bool getPosfromPercentToPos(double fraction, const std::shared_ptr<plat::Dict>& position) override;
    bool getPositionfromDataToPosition(const PageData& pageData, const std::shared_ptr<plat::Dict>& position) override;
    // The page data goes to the position's "page".
    void gotoPositionWithPosition(const PageData& pageData, const std::shared_ptr<plat::Dict>& position) override;
    // Makes the catalog over the outline (once).
    void createDocCatalog() override;
    void deleteCatalog() override;
    // The annotation objects of the store; none for an encrypted document.
    std::shared_ptr<plat::Array> getAnnObjectsfromPage(const PageData& pageData) override;
    std::shared_ptr<CMKAnnotationObjects> getAnnObjectsfromPageNumberWithViewRect(int64_t pageNumber,
                                                                                  plat::Rect viewRect) override;

    IDPKDoc* document() const { return _pdfDoc; }
    COVKFileOP* fileOperation() const { return _fileOp.get(); }

private:
    // Opens the document with the password bytes (none: an empty password).
    int32_t openDocument(const wchar_t* path, const char* password, size_t length);
    // The annotation objects of the store for the page in the view.
    std::shared_ptr<CMKAnnotationObjects> annotationObjects(int64_t pageNumber, plat::Rect viewRect);
    // Releases the catalogue, the document and the file operation.
    void releaseDocument();

    IDPKDoc* _pdfDoc = nullptr;
    std::unique_ptr<COVKFileOP> _fileOp;
};
