// Opens arbitrary bytes as a DRUX book through a writable file-operation
// callback in memory, sets an extension part, deletes page 1 and inserts a
// blank page, saves the book in place as one more block, opens what was
// saved, then saves that as a new book and opens it too: a saved book must
// open, with its pages and its extension data.
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDRUXFileEditor.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/XEKDocEditor.h"
#include "drux/core/XPLDocument.h"
#include "drux/pages/XPLPage.h"
#include "foundation/EosFile.h"

#include "../../tools/druxgen/MemoryFileOp.h"
#include "DruxFuzzSaving.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kSaveFuzzNotes[] = "<Annotations><Note page=\"1\">fuzz</Note></Annotations>";

// Which pages of the document read.
std::vector<bool> ReadablePages(IXEKDoc* face)
{
    std::vector<bool> readable;
    for (uint32_t n = 1; n <= face->GetPageCountValue(); ++n) {
        CXPLPage* page = face->LoadPage(n);
        readable.push_back(page != nullptr);
        face->ReleasePage(page);
    }
    return readable;
}

// The opened book's first document must read the pages that read before
// the save (a damaged page of the input stays damaged) and the notes.
void CheckSaved(IXEKDRUXFile* file, const std::vector<bool>& readable)
{
    IXEKDoc* face = nullptr;
    if (file->OpenDoc(&face, 0, nullptr) != 0 || face == nullptr)
        std::abort();
    if (face->GetPageCountValue() != readable.size())
        std::abort();
    const std::vector<bool> now = ReadablePages(face);
    for (size_t i = 0; i < readable.size(); ++i) {
        if (readable[i] && !now[i])
            std::abort();
    }
    __XEK_EXTPARTINFO info{};
    info.PartID = L"ReadingData";
    if (face->GetExtensionByID(&info) != 0 ||
        std::string(info.Data.Data, info.Data.Data + info.Data.Length) != kSaveFuzzNotes)
        std::abort();
    face->FreeExtensionData(&info);
    file->CloseDoc(face);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20) || !druxfuzz::StartSavingKit())
        return 0;
    druxgen::MemoryFileOp callback(std::vector<uint8_t>(data, data + size));
    IXEKDRUXFile* file = nullptr;
    if (DruxKitCreateFile(&file) != 0)
        return 0;
    IXEKDoc* face = nullptr;
    bool saved = false;
    std::vector<bool> readable;
    if (file->OpenFileOP(&callback, 0) == 0 && file->OpenDoc(&face, 0, nullptr) == 0 && face != nullptr) {
        auto* editor = static_cast<IXEKDocEditor*>(face->QueryInterface(kXEKIIDDocEditor));
        __XEK_EXTPARTINFO info{};
        info.PartID = L"ReadingData";
        info.Name = L"Reading";
        info.Version = L"1.0";
        info.Data.Data = reinterpret_cast<uint8_t*>(const_cast<char*>(kSaveFuzzNotes));
        info.Data.Length = static_cast<int64_t>(std::strlen(kSaveFuzzNotes));
        if (editor != nullptr && editor->SetExtensionPart(&info) == 0) {
            if (face->GetPageCountValue() > 0)
                editor->DeletePages(1, 1);
            if (editor->InsertPage(1, nullptr, nullptr) == 0) {
                readable = ReadablePages(face);
                saved = editor->SaveWithFlags(1, 0, nullptr) == 0;
            }
        }
        file->CloseDoc(face);
    }
    DruxKitReleaseFile(file);
    if (!saved)
        return 0;

    // What was saved in place opens, and saves under a new path.
    druxgen::MemoryFileOp reread(callback.Bytes(), true);
    if (DruxKitCreateFile(&file) != 0)
        return 0;
    if (file->OpenFileOP(&reread, 0) != 0)
        std::abort();
    CheckSaved(file, readable);
    const std::wstring copy = druxfuzz::SaveWorkFolder() + L"/copy.drux";
    int32_t version = 0;
    int32_t subset = 0;
    auto* fileEditor = static_cast<IXEKDRUXFileEditor*>(file->QueryInterface(kXEKIIDDRUXFileEditor));
    const bool copied = file->GetVersion(&version, &subset) == 0 && fileEditor != nullptr &&
                        fileEditor->SaveAs(copy.c_str(), version, subset, nullptr) == 0;
    DruxKitReleaseFile(file);
    if (copied) {
        if (DruxKitCreateFile(&file) != 0)
            return 0;
        if (file->OpenFile(copy.c_str(), 0) != 0)
            std::abort();
        CheckSaved(file, readable);
        DruxKitReleaseFile(file);
    }
    EosRemoveFile(copy.c_str());
    return 0;
}
