// Opens arbitrary bytes as a PDF document with an empty password, builds
// the annotation list of each of its first pages (every kind reads its
// keys), decodes the embedded files of attachments, movies and screens,
// draws their appearances with the page, marks every annotation
// changed, adds a highlight and a note with its popup and removes the first
// annotation (with the reading SDK's calls), and saves the document into
// memory. A file that opened without repair must open again after the save,
// still without repair, unless it opened as a linearized file: such a file
// opens through its first page's data, which an update ends, and then needs
// a page tree of its own that a damaged file may not have.
#include "PdfAnnotate.h"
#include "PdfGenFile.h"
#include "PdfFuzzLimits.h"

#include "pdf/annotations/DLAnnotList.h"
#include "pdf/annotations/DLAnnotationMedia.h"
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

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    pdffuzz::LimitContentForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kAnnotsFuzzMaxInput)
        return 0;
    pdfgen::MemoryFile file(std::string(reinterpret_cast<const char*>(data), size));
    CDLDoc document;
    if (!document.OpenFileOpWithPassword(&file, nullptr, 0))
        return 0;
    const bool repaired = document.GetParser()->WasRepaired() || document.GetParser()->IsLinearized();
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
        if (CDLAnnotList* list = page->GetAnnotListObject()) {
            for (const auto& annotation : list->GetAnnotations()) {
                IDPKFileSpecData* files[] = {
                    static_cast<IDPKFileAttAnnot*>(annotation->QueryInterface(kDPKInterfaceFileAttAnnot)),
                    static_cast<IDPKMovieAnnot*>(annotation->QueryInterface(kDPKInterfaceMovieAnnot)),
                    static_cast<IDPKScreenAnnot*>(annotation->QueryInterface(kDPKInterfaceScreenAnnot))};
                for (IDPKFileSpecData* file : files) {
                    DPKFileData data;
                    if (file && file->GetFileData(&data) && data.length > kDLFileDataCeiling)
                        std::abort();
                }
                annotation->MarkModified();
            }
        }
        if (IDPKAnnotList* list = i == 0 ? page->CreateAnnotList() : nullptr) {
            const lectrapdf::MarkStamp stamp{L"fuzz", L"D:20260101120000Z"};
            const double color[3] = {1, 1, 0};
            lectrapdf::AddTextMarkup(list, kDLAnnotHighlight, {10, 20, 30, 20, 10, 10, 30, 10}, color, {}, stamp);
            lectrapdf::AddNote(list, 40, 40, L"note", stamp);
            lectrapdf::DeleteAnnotation(list, 0);
        }
    }
    if (document.Save(1) != 1 || repaired)
        return 0;
    pdfgen::MemoryFile saved(file.Bytes());
    CDLDoc again;
    if (!again.OpenFileOpWithPassword(&saved, nullptr, 0) || again.GetParser()->WasRepaired())
        std::abort();
    return 0;
}
