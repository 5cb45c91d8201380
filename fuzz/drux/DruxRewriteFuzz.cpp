// Opens arbitrary bytes as a DRUX book through a file-operation callback in
// memory and writes every part of its first document (every page, template
// page, resource part and unit, as a save under a new path does) with the
// main entry into a package of its own, commits it and opens that package
// again: a written document must open and read every page it was written
// with.
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/XPLDRUXFile.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLDocumentEditor.h"
#include "drux/core/XPLMainEntry.h"
#include "package/xda/XDAContainer.h"

#include "../../tools/druxgen/MemoryFileOp.h"
#include "DruxFuzzSaving.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The document written into a new package; its bytes, empty when any step
// refused (a book that cannot be written is no fault).
std::vector<uint8_t> RewriteDocument(CXPLDRUXFile& file, CXPLDocument& document, int32_t version, int32_t subset)
{
    std::vector<uint8_t> bytes;
    auto* editor = dynamic_cast<CXPLDocumentEditor*>(document.GetEditor());
    auto* entryEditor =
        file.MainEntry != nullptr ? dynamic_cast<CXPLMainEntryEditor*>(file.MainEntry->GetEditor()) : nullptr;
    if (editor == nullptr || entryEditor == nullptr || document.Context == nullptr)
        return bytes;
    const __XDA_SETTINGS settings = {druxfuzz::SaveWorkFolder().c_str(), file.ResourceFolder.GetBuffer(), 3, 0, 1};
    druxns::IEosContainer* made = nullptr;
    if (CreateXDAContainer(1, &settings, &made) != 0 || made == nullptr)
        return bytes;
    std::unique_ptr<druxns::IEosContainer> target(made);
    if (target->Create(nullptr, subset, version, 0, 0) != 0 ||
        entryEditor->Save(target.get(), true, version, static_cast<uint32_t>(subset)) != 0)
        return bytes;
    CXPLDocContext* context = document.Context;
    context->SaveTarget = target.get();
    context->SetRewriteAll(true);
    const int rc = editor->SaveTo(static_cast<uint32_t>(subset), version, false, false, false, nullptr);
    context->SaveTarget = nullptr;
    context->SetRewriteAll(false);
    int64_t length = 0;
    if (rc != 0 || target->Save(0, 0) != 0 || target->GetPackageBytes(nullptr, &length) != 0 || length <= 0)
        return bytes;
    bytes.resize(static_cast<size_t>(length));
    if (target->GetPackageBytes(bytes.data(), &length) != 0)
        bytes.clear();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20) || !druxfuzz::StartSavingKit())
        return 0;
    druxgen::MemoryFileOp callback(std::vector<uint8_t>(data, data + size), true);
    IXEKDRUXFile* face = nullptr;
    if (DruxKitCreateFile(&face) != 0)
        return 0;
    std::vector<uint8_t> written;
    uint32_t pages = 0;
    IXEKDoc* documentFace = nullptr;
    int32_t version = 0;
    int32_t subset = 0;
    if (face->OpenFileOP(&callback, 0) == 0 && face->GetVersion(&version, &subset) == 0 &&
        face->OpenDoc(&documentFace, 0, nullptr) == 0 && documentFace != nullptr) {
        auto* file = static_cast<CXPLDRUXFile*>(face->QueryInterface(kXEKSelf));
        auto* document = static_cast<CXPLDocument*>(documentFace->QueryInterface(kXEKSelf));
        pages = document->PageCount;
        written = RewriteDocument(*file, *document, version, subset);
        face->CloseDoc(documentFace);
    }
    DruxKitReleaseFile(face);
    if (written.empty())
        return 0;

    druxgen::MemoryFileOp reread(written, true);
    if (DruxKitCreateFile(&face) != 0)
        return 0;
    IXEKDoc* again = nullptr;
    if (face->OpenFileOP(&reread, 0) != 0 || face->OpenDoc(&again, 0, nullptr) != 0 || again == nullptr)
        std::abort();
    auto* document = static_cast<CXPLDocument*>(again->QueryInterface(kXEKSelf));
    if (document->PageCount != pages || document->LoadAllPages() != 0)
        std::abort();
    face->CloseDoc(again);
    DruxKitReleaseFile(face);
    return 0;
}
