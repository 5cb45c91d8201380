// The DRUX fixed-layout strategy: crop boxes, fit zoom, page and part
// rendering with video posters, page sizes and stepping.
#include "engines/drux/CMKDRUXFixed.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string_view>

#include "support/CMKBitMap.h"
#include "annotations/CMKDataBase.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/drux/CMKDRUXEngine.h"
#include "shared/CMKScreen.h"
#include "shared/CMKSettingData.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/XPLFileData.h"
#include "drux/core/kit/XEKEnumerators.h"
#include "drux/pages/XEKGraphicRef.h"
#include "drux/pages/XEKGraphicUnit.h"
#include "drux/pages/XEKMedia.h"
#include "drux/pages/XEKPage.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/images/XEKImage.h"
#include "core/Text.h"
#include "render/DKBitmapBuffer.h"
#include "ui/Draw.h"

namespace {

// Page boxes by kind.
constexpr int32_t kDRUXFixedPhysicalBox = 0;
constexpr int32_t kDRUXFixedApplicationBox = 1;
constexpr int32_t kDRUXFixedContentBox = 2;

// Callers test this before doing arithmetic or drawing, because one NaN or infinite edge would
// spread into the zoom and the buffer size.
bool DRUXFixedFinite(const __DK_BOX& box) {
    return std::isfinite(box.x0) && std::isfinite(box.y0) && std::isfinite(box.x1) && std::isfinite(box.y1);
}

// Finiteness comes first because an infinite x1 would pass the comparisons. A box with equal or
// swapped edges has no area.
bool DRUXFixedHasArea(const __DK_BOX& box) { return DRUXFixedFinite(box) && box.x1 > box.x0 && box.y1 > box.y0; }

// The result is used as a divisor when pixels become points, so a zero, negative or non-finite
// screen scale counts as 1.
double DRUXFixedScreenScale() {
    const double scale = CMKMainScreenScale();
    return std::isfinite(scale) && scale > 0 ? scale : 1;
}

// A pixel count that a page buffer can have on one side.
bool DRUXFixedSideFits(double side) { return side >= 1 && side < double(CMKBitMap::kMaxSide) + 1; }

}  // namespace

// The page count stored here is the upper bound for stepping to the next page and decides when a
// search has reached its end.
CMKDRUXFixed::CMKDRUXFixed(IXEKDRUXFile* file, IXEKDoc* doc, CXPLStructureRoot* structure, int64_t pageCount)
    : file_(file), doc_(doc), structure_(structure) {
    setNTotalNumber(pageCount);
}

CMKDRUXFixed::~CMKDRUXFixed() = default;

// Without crop information the type is 0, which cuts the ApplicationBox by the PhysicalBox and
// nothing more.
int32_t CMKDRUXFixed::cropsType() const { return cropsInfo() ? cropsInfo()->eCropsType() : 0; }

// A page that is not null must be paired with releaseHeldPage for the same number. It also proves
// that doc_ is set, which the drawing code relies on when it uses doc_ without a test of its own.
CXPLPage* CMKDRUXFixed::holdPage(int64_t pageNumber) {
    auto* engine = dynamic_cast<CMKDRUXEngine*>(docEngine_);
    return engine && doc_ ? engine->getPage(pageNumber) : nullptr;
}

void CMKDRUXFixed::releaseHeldPage(int64_t pageNumber) {
    if (auto* engine = dynamic_cast<CMKDRUXEngine*>(docEngine_)) engine->releasePage(pageNumber);
}

// ---- Geometry ------------------------------------------------------------------------

bool CMKDRUXFixed::cropBoxOfPage(CXPLPage* page, int32_t cropsType, int64_t pageNumber, __DK_BOX* box) {
    __DK_BOX application{}, physical{};
    // Both boxes are required: if either cannot be read there is no crop box, and box is left
    // unwritten.
    if (!page || page->GetPageArea(kDRUXFixedApplicationBox, &application) != 0 ||
        page->GetPageArea(kDRUXFixedPhysicalBox, &physical) != 0)
        return false;
    __DK_BOX crop = CMKDocEngineBuilder::getBoxIntersectWith(application, physical);
    if (cropsType == 1) {
        __DK_BOX content{};
        // The ContentBox is optional. When it cannot be read, the crop stays as it is for type 0
        // and the call still succeeds.
        if (page->GetPageArea(kDRUXFixedContentBox, &content) == 0)
            crop = CMKDocEngineBuilder::getBoxIntersectWith(crop, content);
    } else if (cropsType == 2) {
        if (auto crops = cropsInfo()) {
            // With parity on, page 4 takes the even rectangle and page 3 the odd one. With parity
            // off, both take the odd one.
            const plat::Rect r =
                crops->isParityEnabled() && pageNumber % 2 == 0 ? crops->rcCropsEven() : crops->rcCropsOdd();
            // The reader's rectangle is an origin and a size, while page boxes are two corners: x
            // 10 with width 200 becomes x0 10, x1 210.
            const __DK_BOX user{r.origin.x, r.origin.y, r.origin.x + r.size.width, r.origin.y + r.size.height};
            crop = CMKDocEngineBuilder::getBoxIntersectWith(crop, user);
        }
    }
    *box = crop;
    // Only finiteness is tested here, so success does not promise a box with area; fitZoom makes
    // that test.
    return DRUXFixedFinite(crop);
}

// Holds the page just long enough to read its boxes. The result is plain numbers, so it stays
// valid after the release.
bool CMKDRUXFixed::cropBox(int32_t cropsType, int64_t pageNumber, __DK_BOX* box) {
    CXPLPage* page = holdPage(pageNumber);
    if (!page) return false;
    const bool found = cropBoxOfPage(page, cropsType, pageNumber, box);
    releaseHeldPage(pageNumber);
    return found;
}

// Writes zoom, width and height only on success; width and height are the crop's pixels at zoom 1,
// not yet zoomed. Example: a crop of 6 × 9 inches at an appDPI of 100 is 600 × 900. A view of 300
// × 400 points at screen scale 2 gives 600 ÷ 600 = 1 across and 800 ÷ 900 ≈ 0.889 down, so fit
// type 1 yields 1 and other types 0.889.
bool CMKDRUXFixed::fitZoom(const __DK_BOX& crop, plat::Size view, int32_t fitType, double screenScale, double* zoom,
                           double* width, double* height) {
    if (!doc_ || !DRUXFixedHasArea(crop)) return false;
    // BoxToInch converts in place, so it works on a copy and the caller's crop stays in page
    // units.
    __DK_BOX inches = crop;
    doc_->BoxToInch(&inches);
    const double dpi = static_cast<double>(CMKSettingData::sharedSetting()->appDPI());
    const double w = (inches.x1 - inches.x0) * dpi, h = (inches.y1 - inches.y0) * dpi;
    // An empty box or view has no zoom (never a division by zero).
    if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h) && view.width > 0 && view.height > 0)) return false;
    double z = view.width * screenScale / w;
    if (fitType != 1) z = std::min(z, view.height * screenScale / h);
    // The quotient is tested again because finite, positive inputs can still overflow to infinity
    // or underflow to zero.
    if (!(z > 0 && std::isfinite(z))) return false;
    *zoom = z;
    *width = w;
    *height = h;
    return true;
}

void CMKDRUXFixed::setDocZoomScale(const PageData& pageData) {
    if (!doc_ || !pageData) return;
    __DK_BOX crop{};
    if (!cropBox(cropsType(), pageData->nPageNumber(), &crop)) return;
    double scale = CMKMainScreenScale();
    // Written as a negated comparison so that NaN also becomes 1. Scales below 1 are raised to 1
    // here, whereas DRUXFixedScreenScale keeps them.
    if (!(scale > 1)) scale = 1;
    double z = 0, w = 0, h = 0;
    if (fitZoom(crop, pageData->rcPage().size, pageData->nFitType(), scale, &z, &w, &h)) pageData->setDDocZoomScale(z);
}

plat::Size CMKDRUXFixed::getPageSizeToViewFromRectFitType(int64_t pageNumber, plat::Rect viewRect, int32_t fitType) {
    __DK_BOX crop{};
    if (!doc_ || !cropBox(cropsType(), pageNumber, &crop)) return plat::Size();
    const double s = DRUXFixedScreenScale();
    double z = 0, w = 0, h = 0;
    if (!fitZoom(crop, viewRect.size, fitType, s, &z, &w, &h)) return plat::Size();
    // Dividing by s turns screen pixels back into points; adding 0.5 before truncating rounds to
    // the nearest. For 600 × 900 at zoom 0.889 and s = 2, that is 266.7 → 267 by 400.
    return plat::Size{std::trunc(w * z / s + 0.5), std::trunc(h * z / s + 0.5)};
}

plat::Rect CMKDRUXFixed::getPageRectByPageNumberPageNumber(int32_t cropsType, int64_t pageNumber) {
    __DK_BOX crop{};
    if (!doc_ || !cropBox(cropsType, pageNumber, &crop))
        return CMKDocFixed::getPageRectByPageNumberPageNumber(cropsType, pageNumber);
    return plat::Rect(crop.x0, crop.y0, crop.x1 - crop.x0, crop.y1 - crop.y0);
}

// ---- Stepping ------------------------------------------------------------------------

CMKDocStrategy::PageData CMKDRUXFixed::getDocPageDatafromWithAction(const PageData& pageData, int32_t action) {
    if (!pageData) return nullptr;
    const int64_t number = pageData->nPageNumber();
    switch (action) {
    case 0: {
        // Pages count from 1, so page 1 has no previous page.
        if (number < 2) return nullptr;
        auto previous = CMKDocPageData::initWithPageData(*pageData);
        previous->setNPageNumber(number - 1);
        return previous;
    }
    case 1: {
        if (number >= nTotalNumber()) return nullptr;
        // A new page data is made so that the caller's own keeps its page number.
        auto next = CMKDocPageData::initWithPageData(*pageData);
        next->setNPageNumber(number + 1);
        return next;
    }
    case 2:
        // This is the caller's own object, not a new one, so a change made through the result
        // shows in both.
        return pageData;
    default:
        return nullptr;
    }
}

std::shared_ptr<plat::Array> CMKDRUXFixed::getAnnObjectsfromPage(const PageData& pageData) {
    auto database = CMKDataBase::sharedDatabase();
    if (!pageData || !database) return nullptr;
    auto objects = database->getAnnotationsfromPageNumber(pageData->nPageNumber());
    return objects ? objects->annObjects() : nullptr;
}

// ---- Search --------------------------------------------------------------------------

void CMKDRUXFixed::searchResultText(const wchar_t* excerpt, int32_t prefix, int32_t length, plat::Str* content,
                                    int64_t* begin, int64_t* length16) {
    // The kit's wchar_t text is read as UTF-32, which requires a four-byte wchar_t. A null excerpt
    // becomes an empty text.
    const std::u32string text = excerpt ? std::u32string(reinterpret_cast<const char32_t*>(excerpt)) : std::u32string();
    const plat::Str context = plat::str::fromUtf32(text);
    // The kit's offsets are clamped: a negative one counts as 0, and neither the prefix nor the
    // match can run past the excerpt's end.
    const size_t before = std::min<size_t>(static_cast<size_t>(std::max(prefix, 0)), text.size());
    const size_t match = std::min<size_t>(static_cast<size_t>(std::max(length, 0)), text.size() - before);
    // The kit counts whole characters, but the result counts UTF-16 units. If one of 20 characters
    // before the match needs a surrogate pair, this index is 21, and the front mark then moves the
    // begin to 24.
    const size_t begin16 = plat::str::utf16Index(context, before);
    const bool front = prefix == kSearchContext;
    content->clear();
    if (front) *content = u"...";
    *content += context;
    // The tail mark counts the characters of the text so far, the front
    // mark's three among them.
    const int64_t characters = static_cast<int64_t>(text.size()) + (front ? 3 : 0);
    if (characters - length - prefix == kSearchContext) *content += u"...";
    *begin = static_cast<int64_t>(begin16) + (front ? 3 : 0);
    *length16 = static_cast<int64_t>(plat::str::utf16Index(context, before + match) - begin16);
}

void CMKDRUXFixed::searchingFor(const std::shared_ptr<plat::Dict>& search) {
    if (!search) return;
    const int64_t number = search->has(kCMKPosPage) ? search->get(kCMKPosPage).toInt(1) : 1;
    auto results = plat::Array::make();
    // The page counter moves on whatever the page gives; the list is written
    // in every case.
    auto finish = [&]() {
        // In a book of 12 pages, a step on page 11 stores 12; a step on page 12 leaves 12 and sets
        // the end flag. A number past the end also ends the search.
        if (number < nTotalNumber()) {
            search->set(kCMKPosPage, number + 1);
        } else {
            search->set(kCMKPosPage, number);
            search->set(kCMKSearchIsEnd, true);
        }
        search->set(kCMKSearchResultsArray, results);
    };
    CXPLPage* page = number >= 1 ? holdPage(number) : nullptr;
    if (!page || !search->has(kCMKSearchTitle)) {
        // The page may have loaded although the title is absent, so it is given back on this early
        // exit too.
        if (page) releaseHeldPage(number);
        finish();
        return;
    }
    // The title belongs to the page, so it is asked for once and shared by the page's hits.
    const std::optional<plat::Str> catalog =
        docEngineDelegate() ? docEngineDelegate()->getCatalogTextByNumber(number) : std::nullopt;
    // The query points into this string, so it must live until Search returns.
    const std::u32string sought = plat::str::toKit(search->get(kCMKSearchTitle).toStr());  // ends in U+0000
    __XEK_SEARCHQUERY query;
    // The closing U+0000 counts in the size, so a size of 1 means there is nothing to look for;
    // the null text then skips the search.
    query.Text = sought.size() > 1 ? reinterpret_cast<const wchar_t*>(sought.c_str()) : nullptr;
    query.Context = kSearchContext;
    __XEK_SEARCHRESULT* hits = nullptr;
    uint64_t count = 0;
    if (query.Text && page->Search(&query, &hits, &count) == kXEKSearchFound && hits) {
        const plat::Str pageText = plat::str::fromUtf8(std::to_string(number));
        for (uint64_t i = 0; i < count; ++i) {
            const __XEK_SEARCHRESULT& hit = hits[i];
            auto result = plat::Dict::make();
            auto rects = plat::Array::make();
            // A hit without rectangles is still reported, with an empty rectangle list.
            for (uint64_t r = 0; hit.Rects && r < hit.RectCount; ++r) {
                const __DK_BOX& box = hit.Rects[r];
                rects->push(plat::Rect(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0));
            }
            result->set(kCMKResultRects, rects);
            // The key is left out when there is no catalog title, so readers must allow for its
            // absence.
            if (catalog) result->set(kCMKPosCatalogInfo, *catalog);
            plat::Str content;
            int64_t begin = 0, length = 0;
            searchResultText(hit.Excerpt, hit.MatchOffset, hit.MatchLength, &content, &begin, &length);
            result->set(kCMKResultContentText, content);
            result->set(kCMKResultMatchBegin, begin);
            result->set(kCMKResultMatchLength, length);
            result->set(kCMKPosPage, pageText);
            results->push(result);
        }
    }
    // The hits have been turned into dictionary entries by now; finish touches only the dictionary
    // and needs no page.
    releaseHeldPage(number);
    finish();
}

// ---- Rendering -----------------------------------------------------------------------

std::shared_ptr<const plat::Image> CMKDRUXFixed::getPageImage(const PageData& pageData) {
    int64_t width = 0, height = 0;
    CMKDocEngineBuilder::PixelBuffer pixels = getPageImageBytesToWidthToHeight(pageData, &width, &height);
    // This test also covers a null page data, which yields no pixels, so pageData can be
    // dereferenced below.
    if (!pixels) return nullptr;
    // A clipped drawing is not shown as a page image (the buffer goes here).
    if (pageData->nClipType() != 0) return nullptr;
    return CMKDocEngineBuilder::generateBMPDatafromBytes(std::move(pixels), 0, 0, width, height);
}

CMKDocEngineBuilder::PixelBuffer CMKDRUXFixed::getPageImageBytesToWidthToHeight(const PageData& pageData,
                                                                                int64_t* width, int64_t* height) {
    if (!pageData || pageData->nPageNumber() <= 0) return nullptr;
    const bool drawPart = pageData->bDrawPart();
    const plat::Rect part = pageData->rcPart();
    // An empty part is refused before a page is taken, so this exit has nothing to release.
    if (drawPart && !(part.size.width > 0 && part.size.height > 0)) return nullptr;
    const int64_t number = pageData->nPageNumber();
    CXPLPage* page = holdPage(number);
    if (!page) return nullptr;

    CMKDocEngineBuilder::PixelBuffer pixels;
    int64_t w = 0, h = 0;
    __DK_BOX crop{}, area{};
    const double s = DRUXFixedScreenScale();
    double z = 0, pageW = 0, pageH = 0;
    bool drawn = false;
    // The block runs once. Each failure breaks out of it, so every path after holdPage reaches the
    // single release below, and the bitmap hold has ended by then.
    do {
        if (!cropBoxOfPage(page, cropsType(), number, &crop) ||
            !fitZoom(crop, pageData->rcPage().size, pageData->nFitType(), s, &z, &pageW, &pageH))
            break;
        // The zoom is stored before the size limit is tested, so page data for a page too large to
        // draw whole still carries its fit zoom.
        pageData->setDDocZoomScale(z);
        double pixelsW = static_cast<double>(std::lround(pageW * z));
        double pixelsH = static_cast<double>(std::lround(pageH * z));
        area = crop;
        if (drawPart) {
            // For a part, the buffer takes the part's size instead of the page's; fractions of a
            // pixel are dropped.
            pixelsW = std::trunc(part.size.width * s);
            pixelsH = std::trunc(part.size.height * s);
        }
        // A buffer past the bitmap's limit is not made: the caller draws the
        // visible part instead.
        if (!DRUXFixedSideFits(pixelsW) || !DRUXFixedSideFits(pixelsH)) break;
        w = static_cast<int64_t>(pixelsW);
        h = static_cast<int64_t>(pixelsH);
        if (drawPart) {
            // k is pixels per inch at the drawn zoom. With appDPI 100, zoom 1.5 and s = 2, k is
            // 150: a part at x = 75 points and 150 wide covers pixels 150 to 450, which is inches
            // 1 to 3.
            const double k = static_cast<double>(CMKSettingData::sharedSetting()->appDPI()) * z;
            const double x = part.origin.x * s, y = part.origin.y * s;
            __DK_BOX inches{x / k, y / k, (x + pixelsW) / k, (y + pixelsH) / k};
            doc_->BoxFromInch(&inches);
            // The part is measured from the crop's corner, so that corner is added to get page
            // coordinates. This must follow BoxFromInch, because crop is in page units, not
            // inches.
            area = __DK_BOX{inches.x0 + crop.x0, inches.y0 + crop.y0, inches.x1 + crop.x0, inches.y1 + crop.y0};
            if (!DRUXFixedFinite(area)) break;
        }
        // The nothrow form turns a failed allocation into null, so the function can still release
        // the page and return.
        pixels.reset(new (std::nothrow) uint8_t[static_cast<size_t>(w * h * 4)]);
        if (!pixels) break;
        // The bitmap is shared, so the hold has to span resizing, erasing, rendering and copying;
        // otherwise another drawing could replace the pixels before they are copied.
        CMKBitMap::Hold hold;
        if (!CMKBitMap::reSizeMap(plat::Size{pixelsW, pixelsH})) break;
        CMKBitMap::eraseMap();
        __DK_BITMAPBUFFER_DEV device;
        CMKDocEngineBuilder::setBaseDevOptionWidthHeightWithImage(&device, w, h, true);
        if (!device.pbyBuffer) break;
        __DK_PAGERENDEROPTION request;
        // The request takes a 32-bit page number, so a larger one is capped rather than wrapped to
        // another page.
        request.PageNumber = static_cast<int32_t>(std::min<int64_t>(number, INT32_MAX));
        request.OutputKind = 1;
        request.Target = &device;
        request.Area = area;
        request.ScaleX = request.ScaleY = z;
        request.RenderFlags = kRenderFlags;
        if (doc_->RenderPage(&request, nullptr) != 0) break;
        // Four bytes a pixel, rows without padding: the buffer has exactly w × h × 4 bytes, and
        // posters are later drawn with the same row length.
        std::memcpy(pixels.get(), CMKDocEngineBuilder::getPageImageByte(), static_cast<size_t>(w * h * 4));
        // Set before the posters are drawn, so a poster that fails does not cost the page its
        // image.
        drawn = true;
        // Still under the hold: the page's content and the book's parts are
        // read by one drawing at a time. Posters go at the page units a
        // pixel the page was drawn at.
        drawPosters(page, pageData, crop, area, (crop.x1 - crop.x0) / (pageW * z), pixels.get(), w, h);
    } while (false);

    releaseHeldPage(number);
    if (!drawn) return nullptr;
    // Either pointer may be null, and both are written only when a page was drawn.
    if (width) *width = w;
    if (height) *height = h;
    return pixels;
}

// Draws straight into the finished pixels. unitsPerPixel comes from the crop's width and serves
// both axes: 600 units drawn 1200 pixels wide give 0.5.
void CMKDRUXFixed::drawPosters(CXPLPage* page, const PageData& pageData, const __DK_BOX& crop, const __DK_BOX& area,
                               double unitsPerPixel, uint8_t* pixels, int64_t width, int64_t height) {
    // The enumerator belongs to the page and must go back to it on every exit once obtained.
    IXEKGraphicRefEnumerator* refs = page->CreateGraphicRefEnumerator(kVideoUnitKind);
    if (!refs) return;
    const bool drawPart = pageData->bDrawPart();
    // Posters are placed at the zoom the page was drawn at, also when the
    // page fits the view's width only and is taller or shorter than it.
    if (!(unitsPerPixel > 0) || !std::isfinite(unitsPerPixel)) {
        page->ReleaseGraphicRefEnumerator(refs);
        return;
    }
    // The buffer's top-left corner in page units.
    const double originX = drawPart ? area.x0 : crop.x0, originY = drawPart ? area.y0 : crop.y0;
    std::unique_ptr<plat::ImageContext> context;
    while (refs->MoveNext()) {
        IXEKGraphicRef* ref = refs->GetCurrentRef();
        const __DK_BOX* box = ref ? ref->GetRefBoundary() : nullptr;
        IXEKGraphicUnit* unit = ref ? ref->GetGraphicUnit() : nullptr;
        auto* video = unit ? static_cast<IXEKVideo*>(unit->QueryInterface(kXEKIIDVideo)) : nullptr;
        IXEKImage* poster = video ? video->GetPosterImage() : nullptr;
        // Each link from reference to poster may be missing; such an entry is skipped and the loop
        // goes on.
        if (!box || !DRUXFixedFinite(*box) || !poster) continue;
        XPLFileData data;
        if (poster->GetImageData(&data) != 0 || data.IsEmpty() ||
            static_cast<uint64_t>(data.Length) > kMaxPosterBytes) {
            // The data is released even when reading it failed, so each GetImageData has one
            // matching release.
            poster->ReleaseImageData(&data);
            continue;
        }
        // The string view only borrows the poster's bytes, so decoding is started before they are
        // released.
        auto image = plat::Image::fromData(
            std::string_view(reinterpret_cast<const char*>(data.Data), static_cast<size_t>(data.Length)));
        poster->ReleaseImageData(&data);
        // A poster that does not decode is skipped; drawing is clipped to
        // the buffer.
        if (!image) continue;
        // Page units become buffer pixels. With origin 10 and 0.5 units a pixel, a box from x 60
        // to 160 starts at pixel 100 and is 200 wide. A box that begins before a drawn part gets a
        // negative start.
        const plat::Rect rect((box->x0 - originX) / unitsPerPixel, (box->y0 - originY) / unitsPerPixel,
                              (box->x1 - box->x0) / unitsPerPixel, (box->y1 - box->y0) / unitsPerPixel);
        if (!context)
            context = std::make_unique<plat::ImageContext>(pixels, static_cast<int>(width), static_cast<int>(height),
                                                           static_cast<int>(width * 4), true, false);
        // The context is made at the first poster that decodes and reused for later ones, so a
        // page without posters never creates one.
        context->gc().drawImage(rect, *image);
    }
    page->ReleaseGraphicRefEnumerator(refs);
}
