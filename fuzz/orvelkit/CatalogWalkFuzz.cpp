// Walks a DRUX book's table of contents as the SDK's catalog builds it,
// after the fuzzer's bytes took the place of the book's document part: the
// book (ten pages) is opened through the kit from memory, as a reader opens
// it, the catalog walks the outline and looks titles up by page and by
// fraction, and a second walk must answer the entries of the first. The
// book is written once; each input only stores its part anew in a copy.
#include "DruxGen.h"
#include "MemoryFileOp.h"
#include "engines/drux/CMKDRUXCatalog.h"
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/kit/DruxKit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr int kCatalogFuzzPages = 10;

bool CatalogFuzzStartKit() {
    static std::string folder;
    static const bool started = [] {
        folder = "/tmp/lectra-catalog-XXXXXX";
        if (const char* tmp = getenv("TMPDIR"); tmp != nullptr && *tmp != 0)
            folder = std::string(tmp) + "/lectra-catalog-XXXXXX";
        if (mkdtemp(folder.data()) == nullptr) return false;
        std::atexit([] { rmdir(folder.c_str()); });
        const std::wstring work = std::wstring(folder.begin(), folder.end()) + L"/";
        return DruxKitInitialize(nullptr, work.c_str(), nullptr) == 0;
    }();
    return started;
}

// The book the inputs vary: ten pages, each its own part.
druxgen::Bytes CatalogFuzzSample() {
    druxgen::Book book;
    druxgen::Document document;
    for (int n = 1; n <= kCatalogFuzzPages; ++n) {
        const std::wstring path = L"Pages/Page_" + std::to_wstring(n) + L".xml";
        document.Pages.Children.push_back({false, std::to_wstring(1000 + n), path, {}, {}, {}});
        druxgen::Page page;
        page.Path = L"Doc_1/" + path;
        book.Pages.push_back(page);
    }
    document.Pages.Count = std::to_wstring(kCatalogFuzzPages);
    book.Documents = {document};
    druxgen::Bytes bytes;
    if (!druxgen::WriteBytes(book, bytes).empty()) bytes.clear();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20) || !CatalogFuzzStartKit()) return 0;
    static const druxgen::Bytes sample = CatalogFuzzSample();
    if (sample.empty()) return 0;
    druxgen::Bytes bytes;
    if (!druxgen::ReplacePart(sample, L"Doc_1/Document.xml", druxgen::Bytes(data, data + size), bytes).empty())
        return 0;
    druxgen::MemoryFileOp callback(std::move(bytes), true);
    IXEKDRUXFile* file = nullptr;
    if (DruxKitCreateFile(&file) != 0 || file == nullptr) return 0;
    IXEKDoc* document = nullptr;
    uint32_t pages = 0;
    if (file->OpenFileOP(&callback, 0) == 0 && file->OpenDoc(&document, 0, nullptr) == 0 && document != nullptr &&
        document->GetPageCount(&pages) == 0) {
        CMKDRUXCatalog catalog(document, pages);
        auto entries = catalog.getOutline();
        for (int64_t page = 0; page <= kCatalogFuzzPages + 1; ++page) catalog.getCatalogTextByNumber(page);
        for (double fraction : {-0.5, 0.0, 0.05, 0.55, 0.99, 1.0, 2.0}) catalog.getCatalogTextByPercent(fraction);
        // The page-by-page copy only of a book of ordinary length.
        if (pages <= 4096) catalog.titlesDictionary();
        // A walk that made entries answers them again without walking.
        if (entries && !entries->empty() && catalog.getOutline() != entries) abort();
    }
    DruxKitReleaseFile(file);
    return 0;
}
