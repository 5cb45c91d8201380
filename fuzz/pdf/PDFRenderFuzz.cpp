// Opens arbitrary bytes as a PDF document with an empty password and renders
// its first page into a small white buffer through the kit's render call,
// twice, the second time from the content the page cache kept; then reads
// the page's text, selects between two points and inside a rectangle,
// searches it and asks the distiller what lies under a point.
#include "PdfGenFile.h"
#include "PdfPageRender.h"
#include "PdfFuzzLimits.h"

#include "pdf/document/DLDoc.h"
#include "pdf/document/DPKPage.h"
#include "pdf/document/DPKPageDistiller.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr size_t kMaxInput = 1 << 20;
// A US Letter page is 51 x 66 pixels at this resolution; larger pages are
// refused past the pixel cap instead of drawn.
constexpr double kDpi = 6;
constexpr int64_t kMaxPixels = 256 * 256;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    pdffuzz::LimitContentForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    pdfgen::MemoryFile file(std::string(reinterpret_cast<const char*>(data), size));
    CDLDoc document;
    if (!document.OpenFileOpWithPassword(&file, nullptr, 0))
        return 0;
    document.SetPageCacheLimit(1);
    for (int pass = 0; pass < 2; ++pass) {
        lectrapdf::PageBitmap bitmap;
        lectrapdf::RenderDocumentPage(&document, 1, kDpi, lectrapdf::kDefaultFlags, &bitmap, kMaxPixels);
    }
    IDPKPage* page = document.GetPage(1);
    if (!page)
        return 0;
    const wchar_t* text = nullptr;
    int32_t length = 0;
    page->GetText(&text, &length, 1, kDPKTextWholePage);
    page->GetText(&text, &length, 0, kDPKTextInPageBox);
    const DPKBox* rects = nullptr;
    int32_t count = 0;
    page->GetSelectedText(10, 700, 300, 100, 1, 0, &rects, &count, &text, &length);
    page->GetSelectedText(300, 100, 10, 700, 1, 0, &rects, &count, &text, &length);
    page->GetSelectedText(0, 800, 600, 0, 2, 0, &rects, &count, &text, &length);
    DPKSearchRequest request;
    request.text = L"e t";
    request.splitWords = 1;
    request.contextLength = 20;
    const DPKSearchResult* results = nullptr;
    page->Search(&request, &results, &count);
    if (auto* distiller = static_cast<IDPKPageDistiller*>(page->GetDistiller())) {
        distiller->IsNearText(100, 400, 200, 400);
        distiller->GetSelectionDirection(100, 400, 20, 300);
        DPKLinkRecord link;
        distiller->GetLinkAt(100, 400, &link);
        DPKImageCopy image;
        distiller->GetImageAt(100, 400, &image);
    }
    document.ReleasePage(page, 1);
    return 0;
}
