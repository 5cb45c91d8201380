/*
 * Sizes and draws one page of a PDF through the kit. A request passes the resolution and page
 * number checks, has its page box measured in unrounded pixels, then rounded under a pixel limit,
 * and only then is a bitmap allocated and handed to the kit as its drawing device. Size queries
 * and rendering share the measuring and rounding, so they agree on width and height. Failures
 * travel as a status, which the file-level entry point turns into a message.
 */
#include "PdfPageRender.h"

#include "pdf/document/DPKDoc.h"
#include "pdf/document/DPKPage.h"
#include "pdf/document/PdfKit.h"
#include "render/DKBitmapBuffer.h"


#include <cmath>
#include <cstdlib>
#include <vector>

namespace lectrapdf {

namespace {

// StatusText spells this limit out as 4800, so the two must change together.
constexpr double kMaxDpi = 4800;

// Page units to pixels: the user unit scales the page, dpi / 72 the units.
struct PageGeometry {
    DPKBox box;
    double unit = 1;
    double width = 0;  // pixels, before rounding
    double height = 0;
};

// A null page yields kNoSuchPage, so callers can pass the result of GetPage unchecked. A 612 x 792
// box with a user unit of 1 at 150 dpi measures 1275 x 1650 pixels.
RenderStatus Measure(IDPKPage* page, double dpi, PageGeometry* geometry)
{
    if (!page || !page->GetBox(kDPKBoxPageSize, &geometry->box))
        return RenderStatus::kNoSuchPage;
    double unit = 72.0 * page->GetUnitSize();
    // Zero, negative, NaN and infinite units fall back to 1.
    if (!(unit > 0) || !std::isfinite(unit))
        unit = 1;
    geometry->unit = unit;
    const double scale = unit * dpi / 72.0;
    geometry->width = std::fabs(geometry->box.right - geometry->box.left) * scale;
    geometry->height = std::fabs(geometry->box.top - geometry->box.bottom) * scale;
    // The negated comparisons also catch NaN, which <= 0 would let through.
    if (!(geometry->width > 0) || !(geometry->height > 0))
        return RenderStatus::kEmptyPage;
    return RenderStatus::kRendered;
}

RenderStatus Round(const PageGeometry& geometry, int64_t maxPixels, int32_t* width, int32_t* height)
{
    // Checked while still doubles, because llround gives no usable result for NaN, infinity or
    // values beyond its range.
    if (!std::isfinite(geometry.width) || !std::isfinite(geometry.height) || geometry.width > maxPixels ||
        geometry.height > maxPixels)
        return RenderStatus::kTooLarge;
    const int64_t w = std::max<int64_t>(1, std::llround(geometry.width));
    const int64_t h = std::max<int64_t>(1, std::llround(geometry.height));
    // Both sides are held to INT32_MAX before they are multiplied, so the product fits int64_t
    // whatever maxPixels is.
    if (w > INT32_MAX || h > INT32_MAX || w * h > maxPixels)
        return RenderStatus::kTooLarge;
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return RenderStatus::kRendered;
}

// NaN fails the comparisons and is refused.
bool GoodDpi(double dpi) { return dpi > 0 && dpi <= kMaxDpi; }

}  // namespace

RenderStatus PagePixelSize(IDPKDoc* document, int32_t pageNumber, double dpi, int32_t* width, int32_t* height,
                           int64_t maxPixels)
{
    if (!GoodDpi(dpi))
        return RenderStatus::kBadResolution;
    if (!document || pageNumber < 1 || pageNumber > document->GetPageCount())
        return RenderStatus::kNoSuchPage;
    IDPKPage* page = document->GetPage(pageNumber);
    PageGeometry geometry;
    RenderStatus status = Measure(page, dpi, &geometry);
    if (status == RenderStatus::kRendered)
        status = Round(geometry, maxPixels, width, height);
    if (page)
        document->ReleasePage(page, 0);
    return status;
}

RenderStatus RenderDocumentPage(IDPKDoc* document, int32_t pageNumber, double dpi, int32_t flags,
                                PageBitmap* out, int64_t maxPixels)
{
    if (!GoodDpi(dpi))
        return RenderStatus::kBadResolution;
    if (!document || !out || pageNumber < 1 || pageNumber > document->GetPageCount())
        return RenderStatus::kNoSuchPage;
    IDPKPage* page = document->GetPage(pageNumber);
    PageGeometry geometry;
    RenderStatus status = Measure(page, dpi, &geometry);
    int32_t width = 0, height = 0;
    if (status == RenderStatus::kRendered)
        status = Round(geometry, maxPixels, &width, &height);
    if (status != RenderStatus::kRendered) {
        // A page that loaded but is empty or too large must still be handed back.
        if (page)
            document->ReleasePage(page, 0);
        return status;
    }
    // Nothing is written to out before this point, so a refused request leaves the caller's bitmap
    // as it was.
    out->width = width;
    out->height = height;
    out->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0xFF);

    __DK_BITMAPBUFFER_DEV device;
    device.lWidth = width;
    device.lHeight = height;
    device.nKind = kDKPixelKindRGB32;
    device.lStride = static_cast<int64_t>(width) * 4;
    // The minimum of 1 keeps the division for the exact resolution away from zero: 0.4 dpi gives 1
    // here.
    device.nDPI = static_cast<int32_t>(std::lround(std::max(1.0, dpi)));
    // The device borrows the vector's storage, so out->pixels must not be resized while drawing.
    device.pbyBuffer = out->pixels.data();
    device.bOpaque = true;  // cleared to white above

    DPKRenderRequest request;
    request.pageNumber = pageNumber;
    request.deviceKind = kDKPixelKindRGB32;
    request.device = &device;
    request.area = geometry.box;
    // The job scales by the device's resolution over (user unit x 72) and
    // the page's pixels grow with the user unit: the scale brings in the
    // unit twice, and the exact resolution where the device's is rounded.
    const double exact = dpi / device.nDPI;
    // With a user unit of 2 at 100.4 dpi, nDPI is 100 and this is 4 x 1.004 = 4.016; the job's 100
    // / 144 turns it into 2.789, the same 2 x 100.4 / 72 that sized the bitmap.
    request.scaleX = request.scaleY = geometry.unit * geometry.unit * exact;
    request.flags = flags;
    document->RenderPage(&request, nullptr);
    document->ReleasePage(page, 0);
    return RenderStatus::kRendered;
}

bool RenderFilePage(const std::string& path, const std::string& password, int32_t pageNumber, double dpi,
                    int32_t flags, PageBitmap* out, std::string* error)
{
    const auto fail = [error](const std::string& message) {
        if (error)
            *error = message;
        return false;
    };
    if (!GoodDpi(dpi))
        return fail(StatusText(RenderStatus::kBadResolution));
    // Only counts the wide characters, under the current LC_CTYPE locale, which the caller must
    // have set beforehand.
    const size_t length = std::mbstowcs(nullptr, path.c_str(), 0);
    if (length == static_cast<size_t>(-1))
        return fail("the path is not text of this locale");
    std::vector<wchar_t> wide(length + 1);
    std::mbstowcs(wide.data(), path.c_str(), wide.size());

    const std::wstring resources = lectrapage::ResourceFolder();
    if (PdfKitInitialize(resources.empty() ? nullptr : resources.c_str(), nullptr, nullptr) != kPdfKitOK)
        return fail("the PDF kit could not start");
    // No early return from here on: each outcome must reach the document's release and then the
    // kit's termination.
    bool done = false;
    IDPKDoc* document = nullptr;
    if (PdfKitCreateDocument(&document) != kPdfKitOK || !document) {
        fail("the PDF kit made no document");
    } else if (!document->Open(wide.data(), reinterpret_cast<const uint8_t*>(password.data()),
                               static_cast<int32_t>(password.size()))) {
        fail(document->IsEncrypted() ? "the file is encrypted and the password does not open it"
                                     : "the file cannot be opened as a PDF document");
    } else {
        const RenderStatus status = RenderDocumentPage(document, pageNumber, dpi, flags, out);
        done = status == RenderStatus::kRendered;
        if (!done)
            fail(StatusText(status));
    }
    PdfKitReleaseDocument(&document);
    PdfKitTerminate();
    return done;
}

const char* StatusText(RenderStatus status)
{
    switch (status) {
    case RenderStatus::kRendered: return "rendered";
    case RenderStatus::kNoSuchPage: return "the document has no such page";
    case RenderStatus::kEmptyPage: return "the page has no area";
    case RenderStatus::kTooLarge: return "the page is too large at this resolution";
    case RenderStatus::kBadResolution: return "the resolution must be above 0 and at most 4800 dpi";
    }
    // Reached only by a value outside the enumerators, since each has its case.
    return "unknown status";
}

}  // namespace lectrapdf
