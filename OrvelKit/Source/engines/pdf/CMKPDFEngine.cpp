// The PDF engine: opening with a password, page images through the shared
// page bitmap, page sizes and navigation, positions, document information,
// the table of contents and the annotation store.
#include "engines/pdf/CMKPDFEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "support/CMKBitMap.h"
#include "engines/pdf/CMKPDFAnnotation.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/pdf/CMKPDFCatalog.h"
#include "engines/pdf/CMKPDFFixed.h"
#include "engines/pdf/COVKFileOP.h"
#include "shared/CMKScreen.h"
#include "shared/CMKSettingData.h"
#include "core/Text.h"
#include "pdf/content/SLKitServices.h"
#include "pdf/document/DPKDoc.h"
#include "pdf/document/DPKPage.h"
#include "pdf/document/PdfKit.h"
#include "pdf/parser/PDFParser.h"
#include "pdf/text/PDFDocEncoding.h"
#include "render/DKBitmapBuffer.h"
#include "render/RenderRequest.h"

namespace {

// The names under which the SDK's start-up registers its default fonts,
// and the Windows character sets the document's defaults are set for.
constexpr wchar_t kPDFEngineAnsiFont[] = L"DefaultAnsiFontName";
constexpr wchar_t kPDFEngineGBKFont[] = L"DefaultGBKFontName";
constexpr uint32_t kPDFEngineAnsiCharset = 0;
constexpr uint32_t kPDFEngineGBCharset = 134;
constexpr uint32_t kPDFEngineCJKCharsets[] = {134, 128, 130, 136};

// The resolution of the render target: page units are points, so one unit
// is one pixel at render scale 1.
constexpr int32_t kPDFEngineResolution = 72;

void PDFEngineWipe(std::string& bytes) {
    if (!bytes.empty()) explicit_bzero(bytes.data(), bytes.size());
    bytes.clear();
}

// The password in the PDF document encoding (one byte per character),
// which files of the older security revisions are keyed by; false when a
// character has no byte there, or the encoding's table is missing.
bool PDFEngineDocEncoded(const plat::Secret& password, std::string* out) {
    wchar_t* characters = CMKDocEngine::allocWCharWithString(password);
    bool ok = characters && characters[0] != 0;
    {
        // The kit's table loads on first use and is shared by every
        // document: read under the kit's lock.
        CSLRenderLock render;
        CPDFDocEncoding* table = GetPDFDocEncoding();
        for (size_t i = 0; ok && characters[i]; ++i) {
            uint32_t byte = 1;
            while (byte <= 0xFF && table->Map(byte) != static_cast<uint32_t>(characters[i])) ++byte;
            if (byte > 0xFF) ok = false;
            else out->push_back(static_cast<char>(byte));
        }
    }
    CMKDocEngine::deallocWChar(characters);
    if (!ok) PDFEngineWipe(*out);
    return ok;
}

// A page fitted to a view: the page rectangle's size, the fit scale
// (single precision, as the page images are measured) and the fitted size
// in points.
struct PDFEngineFit {
    float fpw = 0, fph = 0;
    float k = 1.0f;
    int32_t outW = 0, outH = 0;
};

// A double that truncates to a 32-bit integer.
bool PDFEngineFits32(double value) { return value > -2147483648.0 && value < 2147483648.0; }

// Fits the page rectangle to the view: fit 0 fills the view's width when
// the page is wider than the view in proportion, else its height; any other
// fit the width. False for a rectangle or view that gives no size.
bool PDFEngineFitPage(const plat::Rect& page, const plat::Rect& view, int32_t fitType, double zoom,
                      PDFEngineFit* fit) {
    if (!PDFEngineFits32(page.size.width) || !PDFEngineFits32(page.size.height)) return false;
    // The page's own size, fractions kept: a page of a few points cut to its
    // whole points would be drawn larger than the image made for it.
    fit->fpw = static_cast<float>(page.size.width);
    fit->fph = static_cast<float>(page.size.height);
    if (!(fit->fpw > 0 && fit->fph > 0)) return false;
    const double vw = view.width(), vh = view.height();
    double outW = 0, outH = 0;
    if (fitType == 0 && !(static_cast<double>(fit->fpw / fit->fph) > vw / vh)) {
        fit->k = static_cast<float>(vh / fit->fph);
        outH = vh * zoom;
        outW = static_cast<double>(fit->fpw / fit->fph) * vh * zoom;
    } else {
        fit->k = static_cast<float>(vw / fit->fpw);
        outW = vw * zoom;
        outH = static_cast<double>(fit->fph / fit->fpw) * vw * zoom;
    }
    if (!PDFEngineFits32(outW) || !PDFEngineFits32(outH)) return false;
    fit->outW = static_cast<int32_t>(outW);
    fit->outH = static_cast<int32_t>(outH);
    return fit->outW > 0 && fit->outH > 0 && std::isfinite(fit->k);
}

// A float that truncates to a 32-bit integer.
bool PDFEngineFitsFloat32(float value) { return value > -2147483648.0f && value < 2147483648.0f; }

}  // namespace

CMKPDFEngine::CMKPDFEngine() = default;

CMKPDFEngine::~CMKPDFEngine() {
    stopBackgroundWork();
    annotation_.reset();
    releaseDocument();
}

// ---- Opening and closing ---------------------------------------------------------------

int32_t CMKPDFEngine::openDocument(const wchar_t* path, const char* password, size_t length) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(password ? password : "");
    const auto count = static_cast<int32_t>(std::min<size_t>(length, std::numeric_limits<int32_t>::max()));
    return _pdfDoc->Open(path, bytes, count);
}

int32_t CMKPDFEngine::openBookfromPathWithCode(const plat::Str& path, const plat::Secret* password) {
    // One book per engine: an engine that opened one refuses another; what
    // a failed open left is let go first.
    if (fixed_) return kOpenFailed;
    releaseDocument();

    int32_t result = kOpenFailed;
    wchar_t* widePath = allocWCharWithString(path);
    _fileOp = std::make_unique<COVKFileOP>(widePath, 0);
    IDPKDoc* document = nullptr;
    if (PdfKitCreateDocument(&document) != kPdfKitOK || !document) {
        deallocWChar(widePath);
        return kOpenFailed;
    }
    _pdfDoc = document;

    // The password as its UTF-8 bytes with their count.
    char* utf8 = password ? allocCharWithString(*password) : nullptr;
    int32_t opened = openDocument(widePath, utf8, utf8 ? std::strlen(utf8) : 0);
    if (!opened && password && _pdfDoc->IsEncrypted()) {
        // The same characters in the document encoding, when that differs.
        std::string encoded;
        if (PDFEngineDocEncoded(*password, &encoded) && encoded != utf8)
            opened = openDocument(widePath, encoded.c_str(), encoded.size());
        PDFEngineWipe(encoded);
    }
    deallocChar(utf8);

    if (opened) {
        result = kOpenDone;
    } else if (_pdfDoc->IsEncrypted() && !password) {
        result = kOpenNeedsPassword;
    }
    if (result == kOpenDone) {
        const int32_t pages = _pdfDoc->GetPageCount();
        setNTotalPageNumber(static_cast<uint64_t>(pages > 0 ? pages : 0));
        _pdfDoc->SetPageCacheLimit(kPageCacheLimit);
        auto fixed = std::make_shared<CMKPDFFixed>(_pdfDoc, static_cast<int64_t>(nTotalPageNumber()));
        fixed_ = fixed;
        currentStrategy_ = fixed;
    }
    if (result == kOpenDone && !isPreOpenBook()) {
        _pdfDoc->SetDefaultFont(kPDFEngineAnsiFont, kPDFEngineAnsiCharset);
        for (uint32_t charset : kPDFEngineCJKCharsets) _pdfDoc->SetDefaultFont(kPDFEngineGBKFont, charset);
        if (!annotation_) {
            annotation_ = std::make_shared<CMKPDFAnnotation>(_pdfDoc);
            annotation_->setFilePath(path);
        }
        CMKDocEngine::openBookfromPathWithCode(path, nullptr);
        setEnableAnnotation(!_pdfDoc->IsEncrypted());
    }
    deallocWChar(widePath);
    return result;
}

bool CMKPDFEngine::closeBook() {
    // The outline build is stopped and joined before anything it reads goes.
    stopBackgroundWork();
    // The annotation store saves into the document before it goes.
    const bool kept = CMKDocEngine::closeBook();
    releaseDocument();
    return kept;
}

void CMKPDFEngine::releaseDocument() {
    if (!_fileOp && !_pdfDoc) return;
    currentStrategy_.reset();
    fixed_.reset();
    setDocCatalog(nullptr);
    if (_pdfDoc) {
        _pdfDoc->Close();
        PdfKitReleaseDocument(&_pdfDoc);
    }
    _pdfDoc = nullptr;
    _fileOp.reset();
}

// ---- Information and settings ----------------------------------------------------------

void CMKPDFEngine::getDocInfo(const std::shared_ptr<plat::Dict>& info) {
    if (!_pdfDoc || !info) return;
    std::optional<plat::Str> title, author;
    {
        CSLRenderLock render;
        const CPDFDocInfo* record = nullptr;
        if (_pdfDoc->GetDocInfo(&record) && record) {
            title = CMKDocEngineBuilder::WCharArrayToNSString(record->fields[CPDFDocInfo::kTitle].get());
            author = CMKDocEngineBuilder::WCharArrayToNSString(record->fields[CPDFDocInfo::kAuthor].get());
        }
    }
    info->set(kCMKInfoAuthor, author.value_or(plat::Str()));
    info->set(kCMKInfoTitle, title.value_or(plat::Str()));
    info->set(kCMKInfoPublisher, plat::Str());
    info->set(kCMKInfoNumber, static_cast<int64_t>(nTotalPageNumber()));
}

void CMKPDFEngine::updateBookSettings() {
    if (!_pdfDoc) return;
    auto settings = CMKSettingData::sharedSetting();
    if (settings->defaultGBFontFilePath().empty()) {
        CSLRenderLock render;
        _pdfDoc->SetDefaultFont(kPDFEngineAnsiFont, kPDFEngineAnsiCharset);
        _pdfDoc->SetDefaultFont(kPDFEngineGBKFont, kPDFEngineGBCharset);
        return;
    }
    std::u32string name = plat::str::toKit(settings->defaultGBFontFileName());
    std::u32string file = plat::str::toKit(settings->defaultGBFontFilePath());
    const auto* wideName = reinterpret_cast<const wchar_t*>(name.c_str());
    PdfKitRegisterFont(wideName, reinterpret_cast<const wchar_t*>(file.c_str()));
    CSLRenderLock render;
    _pdfDoc->SetDefaultFont(wideName, kPDFEngineAnsiCharset);
    _pdfDoc->SetDefaultFont(wideName, kPDFEngineGBCharset);
}

// ---- Page images ------------------------------------------------------------------------

std::shared_ptr<const plat::Image> CMKPDFEngine::getPageImage(const PageData& pageData) {
    if (fixed_) fixed_->setCropsInfo(cropsInfo());
    int64_t width = 0, height = 0;
    CMKDocEngineBuilder::PixelBuffer buffer = getPageImageBytesToWidthToHeight(pageData, &width, &height);
    if (!buffer) return nullptr;
    return CMKDocEngineBuilder::generateBMPDatafromBytes(std::move(buffer), 0, 0, width, height);
}

CMKDocEngineBuilder::PixelBuffer CMKPDFEngine::getPageImageBytesToWidthToHeight(const PageData& pageData,
                                                                                int64_t* width, int64_t* height) {
    if (!_pdfDoc || !fixed_ || !pageData) return nullptr;
    const int64_t number = pageData->nPageNumber();
    const plat::Rect view = pageData->rcPage(), part = pageData->rcPart();
    const bool drawPart = pageData->bDrawPart();
    if (number < 1 || (drawPart && !(part.size.width > 0 && part.size.height > 0)) ||
        static_cast<uint64_t>(number) > nTotalPageNumber())
        return nullptr;

    const int32_t crops = fixed_->cropsInfo() ? fixed_->cropsInfo()->eCropsType() : 0;
    const plat::Rect box = fixed_->getPageRectByPageNumberPageNumber(crops, number);
    const double zoom = 1.0;
    PDFEngineFit fit;
    if (!PDFEngineFitPage(box, view, pageData->nFitType(), zoom, &fit)) return nullptr;

    // The whole page on the screen, in pixels (single precision).
    const auto screen = static_cast<float>(CMKMainScreenScale());
    const float screenW = screen * static_cast<float>(fit.outW), screenH = screen * static_cast<float>(fit.outH);
    if (!PDFEngineFitsFloat32(screenW) || !PDFEngineFitsFloat32(screenH)) return nullptr;
    const auto outW = static_cast<int32_t>(screenW), outH = static_cast<int32_t>(screenH);
    double pixelsW = outW, pixelsH = outH;
    if (drawPart) {
        pixelsW = part.size.width * screen;
        pixelsH = part.size.height * screen;
    }
    // Only the image drawn counts against the bitmap's limit, so a part of
    // a page zoomed far beyond it still draws.
    if (!(pixelsW >= 1 && pixelsH >= 1 && pixelsW < CMKBitMap::kMaxSide + 1 && pixelsH < CMKBitMap::kMaxSide + 1))
        return nullptr;
    const auto w = static_cast<int64_t>(pixelsW), h = static_cast<int64_t>(pixelsH);

    double dx = 0, dy = 0;
    if (drawPart) {
        const double kx = static_cast<double>(static_cast<float>(outW) / fit.fpw);
        const double ky = static_cast<double>(static_cast<float>(outH) / fit.fph);
        if (!(kx > 0 && ky > 0)) return nullptr;
        dx = part.origin.x * screen / kx;
        dy = part.origin.y * screen / ky;
    }

    IDPKPage* page = nullptr;
    double unit = 1;
    {
        CSLRenderLock render;
        page = _pdfDoc->GetPage(static_cast<int32_t>(number));
        if (page) unit = 72.0 * page->GetUnitSize();
    }
    // A page the document cannot give is not drawn as a white page.
    if (!page) return nullptr;
    if (!(unit > 0) || !std::isfinite(unit)) unit = 1;
    if (annotation_) annotation_->hiddenAnnot(number);

    CMKDocEngineBuilder::PixelBuffer pixels(new (std::nothrow) uint8_t[static_cast<size_t>(w * h * 4)]);
    int32_t rendered = 0;
    if (pixels) {
        CMKBitMap::Hold hold;
        if (CMKBitMap::reSizeMap(plat::Size{static_cast<double>(w), static_cast<double>(h)})) {
            CMKBitMap::eraseMap();
            __DK_BITMAPBUFFER_DEV device;
            CMKDocEngineBuilder::setBaseDevOptionWidthHeightWithImage(&device, w, h, true);
            device.nDPI = kPDFEngineResolution;
            // Erased to opaque white above: the canvas need not set its alpha.
            device.bOpaque = true;
            DPKRenderRequest request;
            request.pageNumber = static_cast<int32_t>(number);
            request.deviceKind = kDKPixelKindRGB32;
            request.device = &device;
            // The area the image shows, in page units with top the larger y.
            request.area = DPKBox{box.origin.x + dx, box.origin.y + box.size.height - dy,
                                  box.origin.x + box.size.width + dx, box.origin.y - dy};
            // The page-drawing job divides the scale by the page's user unit
            // (it measures pages in inches): given back here, so that the
            // page fills the image whatever its unit.
            request.scaleX = request.scaleY = static_cast<double>(fit.k) * zoom * screen * unit;
            request.flags = kRenderFlags;
            request.gamma = 1.0;
            if (device.pbyBuffer) rendered = _pdfDoc->RenderPage(&request, nullptr);
            if (rendered == kDPKRenderDone)
                std::memcpy(pixels.get(), CMKDocEngineBuilder::getPageImageByte(), static_cast<size_t>(w * h * 4));
        }
    }
    _pdfDoc->ReleasePage(page, 0);
    if (rendered != kDPKRenderDone) return nullptr;
    if (width) *width = w;
    if (height) *height = h;
    return pixels;
}

plat::Size CMKPDFEngine::getPageSizeToViewFromRectFitType(int64_t pageNumber, plat::Rect viewRect,
                                                           int32_t fitType) {
    if (!fixed_ || pageNumber < 1 || static_cast<uint64_t>(pageNumber) > nTotalPageNumber()) return plat::Size();
    if (auto crops = cropsInfo()) fixed_->setCropsInfo(crops);
    const int32_t crops = fixed_->cropsInfo() ? fixed_->cropsInfo()->eCropsType() : 0;
    PDFEngineFit fit;
    if (!PDFEngineFitPage(fixed_->getPageRectByPageNumberPageNumber(crops, pageNumber), viewRect, fitType, 1.0, &fit))
        return plat::Size();
    return plat::Size{static_cast<double>(fit.outW), static_cast<double>(fit.outH)};
}

plat::Rect CMKPDFEngine::getPageRectFromCropsType(int64_t pageNumber, int32_t cropsType) {
    auto fixed = std::dynamic_pointer_cast<CMKDocFixed>(currentStrategy_);
    return fixed ? fixed->getPageRectByPageNumberPageNumber(cropsType, pageNumber) : plat::Rect::zero();
}

// ---- Navigation and positions ---------------------------------------------------------

CMKDocEngine::PageData CMKPDFEngine::getDocPageDatafromWithAction(const PageData& pageData, int32_t action) {
    if (!pageData) return nullptr;
    const int64_t number = pageData->nPageNumber();
    switch (action) {
        case 0: {
            if (number < 2) return nullptr;
            auto previous = CMKDocPageData::initWithPageData(*pageData);
            previous->setNPageNumber(number - 1);
            return previous;
        }
        case 1: {
            if (number < 0 || static_cast<uint64_t>(number) >= nTotalPageNumber()) return nullptr;
            auto next = CMKDocPageData::initWithPageData(*pageData);
            next->setNPageNumber(number + 1);
            return next;
        }
        case 2: return pageData;
        default: return nullptr;
    }
}

bool CMKPDFEngine::canPageNext(const PageData& pageData) {
    return currentStrategy_ && currentStrategy_->canPageNext(pageData);
}

bool CMKPDFEngine::canPagePrevious(const PageData& pageData) {
    return currentStrategy_ && currentStrategy_->canPagePrevious(pageData);
}

bool CMKPDFEngine::getPosfromPercentToPos(double fraction, const std::shared_ptr<plat::Dict>& position) {
    if (position) position->set(kCMKPosTotalNumber, static_cast<int64_t>(nTotalPageNumber()));
    return CMKDocEngine::getPosfromPercentToPos(fraction, position);
}

bool CMKPDFEngine::getPositionfromDataToPosition(const PageData& pageData,
                                                 const std::shared_ptr<plat::Dict>& position) {
    if (position) position->set(kCMKPosTotalNumber, static_cast<int64_t>(nTotalPageNumber()));
    return CMKDocEngine::getPositionfromDataToPosition(pageData, position);
}

void CMKPDFEngine::gotoPositionWithPosition(const PageData& pageData, const std::shared_ptr<plat::Dict>& position) {
    if (!position || nTotalPageNumber() == 0 || !pageData) return;
    // A page off the book (a damaged record or bookmark) goes to the
    // nearest of its pages.
    const int64_t last = static_cast<int64_t>(nTotalPageNumber());
    pageData->setNPageNumber(std::clamp<int64_t>(position->get(kCMKPosPage).toInt(), 1, last));
}

// ---- Table of contents and annotations ---------------------------------------------

void CMKPDFEngine::createDocCatalog() {
    if (!getDocCatalog() && _pdfDoc)
        setDocCatalog(std::make_shared<CMKPDFCatalog>(_pdfDoc, static_cast<int64_t>(nTotalPageNumber())));
}

void CMKPDFEngine::deleteCatalog() {
    cancelGenerateOutline();
    setDocCatalog(nullptr);
}

std::shared_ptr<CMKAnnotationObjects> CMKPDFEngine::annotationObjects(int64_t pageNumber, plat::Rect viewRect) {
    auto store = std::dynamic_pointer_cast<CMKPDFAnnotation>(annotation_);
    if (!_pdfDoc || _pdfDoc->IsEncrypted() || !store || !fixed_) return nullptr;
    const int32_t crops = fixed_->cropsInfo() ? fixed_->cropsInfo()->eCropsType() : 0;
    plat::Rect pageRect = fixed_->getPageRectByPageNumberPageNumber(crops, pageNumber);
    return store->getAnnObjectsfromPageWithViewRectWithPageRect(pageNumber, viewRect, pageRect);
}

std::shared_ptr<plat::Array> CMKPDFEngine::getAnnObjectsfromPage(const PageData& pageData) {
    if (!pageData) return nullptr;
    auto objects = annotationObjects(pageData->nPageNumber(), pageData->rcPage());
    return objects ? objects->annObjects() : nullptr;
}

std::shared_ptr<CMKAnnotationObjects> CMKPDFEngine::getAnnObjectsfromPageNumberWithViewRect(int64_t pageNumber,
                                                                                            plat::Rect viewRect) {
    return annotationObjects(pageNumber, viewRect);
}
