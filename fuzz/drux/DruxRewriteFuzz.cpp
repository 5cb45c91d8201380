// Opens arbitrary bytes as a DRUX book through a file-operation callback in
// memory, marks every unit of every public resource part changed, writes
// every part back into the book's package (as deflated text, the form that
// needs no schema file, else as binary XML) and reads each written part
// again: it must not hold more units than were written.
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/core/XPLResourceEditor.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/core/kit/DruxKit.h"

#include "../../tools/druxgen/MemoryFileOp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Every unit of the part is marked for writing, then the part is saved; a
// saved part is read again and must hold as many units as were written.
void RewritePart(CXPLDocument& document, CXPLSingleResource& part)
{
    auto* editor = dynamic_cast<CXPLSingleResourceEditor*>(part.GetEditor());
    if (editor == nullptr || part.Units == nullptr)
        return;
    for (const auto& [id, unit] : *part.Units)
        editor->AddPendingUnit(unit);
    editor->Guard.MarkModified(editor);
    // The text subset refuses some parts (fonts without embedded data): the
    // full subset is tried then, which needs the binary schema.
    if (editor->SavePart(kXPLSubsetA, document.Context->Version, nullptr) != 0 &&
        editor->SavePart(kXPLSubsetFull, document.Context->Version, nullptr) != 0)
        return;
    CXPLSingleResource reread(&document, part.PartPath, nullptr);
    if (reread.LoadPart() != 0)
        return;
    if (reread.Units == nullptr || reread.Units->size() > part.Units->size())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static const bool started = DruxKitInitialize(L"/nonexistent-resources/", nullptr, nullptr) == 0;
    if (!started)
        return 0;
    druxgen::MemoryFileOp callback(std::vector<uint8_t>(data, data + size));
    IXEKDRUXFile* file = nullptr;
    if (DruxKitCreateFile(&file) != 0)
        return 0;
    IXEKDoc* face = nullptr;
    if (file->OpenFileOP(&callback, 0) == 0 && file->OpenDoc(&face, 0, nullptr) == 0 && face != nullptr) {
        auto* document = static_cast<CXPLDocument*>(face->QueryInterface(kXEKSelf));
        if (document != nullptr && document->Context != nullptr && document->PublicResources != nullptr) {
            const std::vector<CXPLSingleResource*> parts = document->PublicResources->Resources;
            for (CXPLSingleResource* part : parts) {
                if (part != nullptr)
                    RewritePart(*document, *part);
            }
        }
        file->CloseDoc(face);
    }
    DruxKitReleaseFile(file);
    return 0;
}
