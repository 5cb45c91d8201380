// Opens arbitrary bytes as a PDF file the way a document does, then loads
// every object the file parser lists, reads the document information, and
// decodes every stream up to a size cap, alternating byte and block reads,
// with the image sample reader over the first streams. Then the same bytes
// open as the kit's document with an empty password, and the whole page
// tree is walked: every page with its boxes (the first 8 drawn, since a
// file may give thousands of pages one content stream), the page lookups
// by object number, named destinations, and the outline with each item's
// title, destination page and action target, and the item for some pages.
#include "PdfGenFile.h"
#include "PdfFuzzLimits.h"

#include "pdf/document/DLCatalog.h"
#include "pdf/document/DLDoc.h"
#include "pdf/document/DLPage.h"
#include "pdf/document/DPKAction.h"
#include "pdf/document/DPKOutline.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/PDFImageStream.h"
#include "pdf/parser/PDFParser.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxInput = 1 << 20;
constexpr int32_t kMaxObjects = 2000;
constexpr int32_t kMaxStreamBytes = 1 << 20;
constexpr int32_t kMaxPages = 2000;
constexpr int32_t kMaxDrawnPages = 8;
constexpr int32_t kMaxOutlineItems = 3000;

void Decode(COLStream* stream, bool image)
{
    ICommonStream* data = stream->GetDecodedStream();
    if (!data)
        return;
    data->Reset();
    if (image) {
        // A small image over whatever the data holds.
        CPDFImageStream samples(data, 13, 3, 4);
        uint8_t line[64];
        for (int row = 0; row < 8; ++row)
            samples.GetPixels(line, sizeof line);
        data->Reset();
    }
    uint8_t buffer[4096];
    int32_t total = 0;
    for (bool bytes = true; total < kMaxStreamBytes; bytes = !bytes) {
        int32_t got = 0;
        if (bytes) {
            for (; got < 37; ++got) {
                const int32_t c = got % 2 ? data->GetChar() : (data->PeekChar() == -1 ? -1 : data->GetChar());
                if (c == -1)
                    break;
            }
        } else {
            data->Read(buffer, sizeof buffer, &got);
        }
        if (got <= 0)
            break;
        total += got;
    }
    data->Close();
    data->Release();
}

void WalkParser(const std::string& bytes)
{
    pdfgen::MemoryDocument document(bytes);
    CPDFParser* parser = document.Parser();
    if (!parser || !parser->IsValid())
        return;
    CPDFDocInfo info;
    parser->GetDocInfo(info);
    if (const int32_t* pages = parser->GetFirstObjectTable()) {
        for (int32_t i = 0; i < parser->GetLinearizedPageCount(); ++i)
            parser->GetObject(pages[i], 0);
    }
    int32_t streams = 0;
    for (int32_t n = 0; n < parser->GetSize() && n < kMaxObjects; ++n) {
        const CPDFXRefEntry* entry = parser->GetEntry(n);
        const CDPKObjectHandle object = parser->GetObject(n, entry->generation);
        if (object.GetKind() == kOLKindStream + 1 && object.GetObject())
            Decode(static_cast<COLStream*>(object.GetObject()), streams++ < 4);
    }
}

// Every item of the outline, depth first without recursion, with the
// target record of its action's kind.
void WalkOutline(IDPKOutline* outline, int32_t pages)
{
    outline->GetCount();
    auto goTo = std::make_unique<DPK_GOTOTARGET>();
    auto remote = std::make_unique<DPK_GOTORTARGET>();
    auto launch = std::make_unique<DPK_LAUNCHTARGET>();
    auto uri = std::make_unique<DPK_URITARGET>();
    std::vector<int32_t> pending = {0};
    int32_t visited = 0;
    while (!pending.empty() && visited < kMaxOutlineItems) {
        const int32_t id = pending.back();
        pending.pop_back();
        ++visited;
        DPK_OUTLINEITEM item;
        outline->GetItem(id, &item);
        outline->GetDestPageNumber(id);
        int32_t type = -1;
        if (outline->HasAction(id) && outline->GetAction(id, 0, &type, nullptr)) {
            void* records[] = {nullptr, goTo.get(), remote.get(), launch.get(), uri.get()};
            if (type >= 0 && type <= 4 && records[type])
                outline->GetAction(id, 0, nullptr, records[type]);
        }
        for (int32_t found = outline->GetRelative(id, &item, kDPKOutlineFirstChild);
             found && pending.size() < size_t(kMaxOutlineItems);
             found = outline->GetRelative(item.id, &item, kDPKOutlineNextSibling))
            pending.push_back(item.id);
    }
    for (int32_t page : {1, 2, pages / 2, pages})
        outline->FindItemForPage(page);
}

void WalkDocument(const std::string& bytes)
{
    pdfgen::MemoryFile file(bytes);
    CDLDoc document;
    if (!document.OpenFileOpWithPassword(&file, nullptr, 0))
        return;
    document.SetPageCacheLimit(3);
    const CPDFDocInfo* info = nullptr;
    document.GetDocInfo(&info);
    const int32_t count = document.GetPageCount();
    for (int32_t n = 1; n <= count && n <= kMaxPages; ++n) {
        IDPKPage* found = document.GetPage(n);
        auto* page = found ? static_cast<CDLPage*>(found->QueryInterface(kDPKInterfaceObject)) : nullptr;
        if (!page)
            continue;
        DPKBox box;
        for (int32_t kind = 0; kind <= 2; ++kind)
            page->GetBox(kind, &box);
        double value = 1;
        page->InchesToUnits(&value);
        if (n <= kMaxDrawnPages) {
            DPKRenderRequest request;
            request.pageNumber = n;
            request.area = DPKBox{0, 100, 100, 0};
            document.RenderPage(&request, nullptr);
        }
        int32_t number = 0, generation = 0;
        if (page->GetObjectRef(&number, &generation))
            document.GetCatalog()->FindPageIndex(number, generation);
        document.ReleasePage(page, n % 2);
    }
    document.GetCatalog()->GetDisplayBox(count - 1);
    for (const char* name : {"chapter", "a", "", "section.1"})
        document.GetCatalog()->LookupDestination(name);
    if (IDPKOutline* outline = document.GetOutline())
        WalkOutline(outline, count);
}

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
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    WalkParser(bytes);
    WalkDocument(bytes);
    return 0;
}
