// Opens arbitrary bytes as a PDF document with an empty password and renders
// its first page into a small white buffer through the kit's render call,
// twice, the second time from the content the page cache kept.
#include "PdfGenFile.h"
#include "PdfPageRender.h"

#include "pdf/document/DLDoc.h"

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
    return 0;
}
