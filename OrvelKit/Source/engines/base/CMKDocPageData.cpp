// Page data: construction by book type and the copy rules.
#include "engines/base/CMKDocPageData.h"

// Makes page data of the class that fits a book type and copies it without losing the subclass
// fields. A copy runs in two virtual steps: makeEmpty picks the source's class, then copyDatafrom
// fills the new object, with the base part first and the subclass part after it. A new subclass
// has to override both, or its copies lose their class or their own fields.
CMKDocPageData::CMKDocPageData() = default;
CMKDocPageData::~CMKDocPageData() = default;

std::shared_ptr<CMKDocPageData> CMKDocPageData::sharedWithDocFormatWithPageSize(int32_t format, plat::Size size) {
    std::shared_ptr<CMKDocPageData> data;
    switch (format) {
        case kDocFormatDRUX: data = std::make_shared<CMKDRUXDocPageData>(); break;
        case kDocFormatPDF: data = std::make_shared<CMKDocPageData>(); break;
        case kDocFormatTXT: data = std::make_shared<CMKTXTDocPageData>(); break;
        case kDocFormatEPUB: data = std::make_shared<CMKEPubDocPageData>(); break;
        // Returns before the shared setup below, which would otherwise dereference a null pointer.
        default: return nullptr;
    }
    data->setRcPage(plat::Rect(plat::Point{0, 0}, size));
    data->setRcViewMinimumPage(data->rcPage());
    data->setBDrawPart(false);
    return data;
}

// Both calls are virtual, so a source passed as the base type still gives a full copy: an EPUB
// page yields an EPUB page with its chapter page and flow position.
std::shared_ptr<CMKDocPageData> CMKDocPageData::initWithPageData(const CMKDocPageData& source) {
    std::shared_ptr<CMKDocPageData> data = source.makeEmpty();
    data->copyDatafrom(source);
    return data;
}

std::shared_ptr<CMKDocPageData> CMKDocPageData::makeEmpty() const { return std::make_shared<CMKDocPageData>(); }

void CMKDocPageData::copyDatafrom(const CMKDocPageData& source) {
    nPageNumber_ = source.nPageNumber_;
    rcPage_ = source.rcPage_;
    rcViewMinimumPage_ = source.rcViewMinimumPage_;
    dDocZoomScale_ = source.dDocZoomScale_;
    nFitType_ = source.nFitType_;
    nClipType_ = source.nClipType_;
    szClip_ = source.szClip_;
    // The part rectangle stays the receiver's own, and a copy draws whole.
    bDrawPart_ = false;
    // A source without a folder or prefix does not clear the receiver's. This shows only when
    // copying into an object already in use, as a fresh one has neither.
    if (source.pathOfImage_) pathOfImage_ = source.pathOfImage_;
    if (source.prefixOfImage_) prefixOfImage_ = source.prefixOfImage_;
}

void CMKDRUXDocPageData::copyDatafrom(const CMKDocPageData& source) {
    CMKDocPageData::copyDatafrom(source);
    // A source of another class fails the cast. The receiver then takes just the base fields and
    // keeps its own positions and render result.
    if (const auto* drux = dynamic_cast<const CMKDRUXDocPageData*>(&source)) {
        posStart_ = drux->posStart_;
        posEnd_ = drux->posEnd_;
        renderResult_ = drux->renderResult_;
    }
}

std::shared_ptr<CMKDocPageData> CMKDRUXDocPageData::makeEmpty() const {
    return std::make_shared<CMKDRUXDocPageData>();
}

void CMKTXTDocPageData::copyDatafrom(const CMKDocPageData& source) {
    CMKDocPageData::copyDatafrom(source);
    if (const auto* text = dynamic_cast<const CMKTXTDocPageData*>(&source)) {
        currentOffset_ = text->currentOffset_;
        startOffset_ = text->startOffset_;
        // Copies the pointer, not the text block, so a change made through one page data is seen
        // by its copies.
        pageTextData_ = text->pageTextData_;
    }
}

std::shared_ptr<CMKDocPageData> CMKTXTDocPageData::makeEmpty() const { return std::make_shared<CMKTXTDocPageData>(); }

void CMKEPubDocPageData::copyDatafrom(const CMKDocPageData& source) {
    CMKDocPageData::copyDatafrom(source);
    if (const auto* epub = dynamic_cast<const CMKEPubDocPageData*>(&source)) {
        // The base copy has already brought the chapter in nPageNumber. Page 5 of chapter 3 needs
        // this field too, or the copy would stand on another page of chapter 3.
        nPageNumberOfChapter_ = epub->nPageNumberOfChapter_;
        flowPos_ = epub->flowPos_;
    }
}

std::shared_ptr<CMKDocPageData> CMKEPubDocPageData::makeEmpty() const {
    return std::make_shared<CMKEPubDocPageData>();
}
