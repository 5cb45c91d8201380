// Opens arbitrary bytes as a PDF document with an empty password, builds
// the annotation list of each of its first pages, draws their appearances
// with the page, marks every annotation changed and saves the document into
// memory. A file that opened without repair must open again after the save,
// still without repair.
#include "PdfGenFile.h"

#include "pdf/annotations/DLAnnotList.h"
#include "pdf/content/SLKitServices.h"
#include "pdf/document/DLCatalog.h"
#include "pdf/document/DLDoc.h"
#include "pdf/document/DLPage.h"
#include "pdf/parser/PDFParser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr size_t kAnnotsFuzzMaxInput = 1 << 20;
constexpr int32_t kAnnotsFuzzMaxPages = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kAnnotsFuzzMaxInput)
        return 0;
    pdfgen::MemoryFile file(std::string(reinterpret_cast<const char*>(data), size));
    CDLDoc document;
    if (!document.OpenFileOpWithPassword(&file, nullptr, 0))
        return 0;
    const bool repaired = document.GetParser()->WasRepaired();
    const int32_t pages = std::min(document.GetPageCount(), kAnnotsFuzzMaxPages);
    for (int32_t i = 0; i < pages; ++i) {
        CDLPage* page = document.GetCatalog()->GetPage(i);
        if (!page)
            continue;
        {
            CSLRenderLock render;
            page->LoadContent(0);
        }
        DPKAnnotationInfo* infos = nullptr;
        int32_t count = 0;
        if (page->GetAnnotationInfos(&infos, &count))
            page->FreeAnnotationInfos(infos, count);
        if (CDLAnnotList* list = page->GetAnnotListObject())
            for (const auto& annotation : list->GetAnnotations())
                annotation->MarkModified();
    }
    if (document.Save(1) != 1 || repaired)
        return 0;
    pdfgen::MemoryFile saved(file.Bytes());
    CDLDoc again;
    if (!again.OpenFileOpWithPassword(&saved, nullptr, 0) || again.GetParser()->WasRepaired())
        std::abort();
    return 0;
}
