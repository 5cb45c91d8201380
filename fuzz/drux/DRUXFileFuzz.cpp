// Opens arbitrary bytes as a DRUX book through a file-operation callback in
// memory, as a caller of the kit would, and asks everything the package file
// tells without the page model: version, revisions, every document's
// information (texts, creator, modifier, custom items, cover) and
// protection, opening, test-loading and closing each document, and a
// duplicate at the first revision.
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/XEKDocInfo.h"
#include "drux/core/kit/DruxKit.h"

#include "../../tools/druxgen/MemoryFileOp.h"

#include <cstddef>
#include <cstdint>
#include <cwchar>

namespace {

// Every character of the texts handed out is touched.
volatile size_t g_characters = 0;

void Walk(const wchar_t* text)
{
    if (text != nullptr)
        g_characters = g_characters + std::wcslen(text);
}

void ReadInfo(IXEKDocInfo* info)
{
    if (info == nullptr)
        return;
    uint8_t bytes[16];
    info->GetDocIDBytes(bytes);
    info->GetRevisionIDBytes(bytes);
    Walk(info->GetDocID());
    Walk(info->GetRevisionID());
    Walk(info->GetTitle());
    Walk(info->GetAuthor());
    Walk(info->GetSubject());
    Walk(info->GetKeywords());
    Walk(info->GetModDate());
    Walk(info->GetDocType());
    __XEK_DOCCREATORINFO creator = {};
    if (info->GetCreatorInfo(&creator) == 0) {
        for (const wchar_t* text : {creator.Creator, creator.CreationDate, creator.Version, creator.CreatorID})
            Walk(text);
    }
    __XEK_DOCMODIFIERINFO modifier = {};
    if (info->GetModifierInfo(&modifier) == 0) {
        for (const wchar_t* text : {modifier.Modifier, modifier.ModDate, modifier.Version, modifier.ModifierID})
            Walk(text);
    }
    for (int32_t i = 0; i < info->GetCustomInfoCount(); ++i) {
        __XEK_DOCCUSTOMINFO item = {};
        if (info->GetCustomInfo(i, &item) == 0) {
            Walk(item.ItemName);
            Walk(item.ItemValue);
        }
    }
    __XEK_DATABUFFER cover = {};
    if (info->GetCover(&cover) == 0)
        info->FreeCover(&cover);
}

void ReadBook(IXEKDRUXFile* file)
{
    int32_t version = 0;
    int32_t subset = 0;
    int32_t count = 0;
    file->GetVersion(&version, &subset);
    file->GetRevisionCount(&count);
    if (file->GetDocCount(&count) != 0)
        return;
    for (int32_t i = 0; i < count; ++i) {
        IXEKDocInfo* info = file->GetDocInfo(i);
        ReadInfo(info);
        if (info != nullptr) {
            int32_t found = -1;
            file->FindDoc(info->GetDocID(), &found);
        }
        file->IsDocProtected(i);
        file->GetDocProtectionKind(i);
        __XEK_VALIDATIONENTRY* entries = nullptr;
        int32_t entryCount = 0;
        file->ValidateDoc(i, &entries, &entryCount, nullptr);
        for (int32_t e = 0; e < entryCount; ++e) {
            Walk(entries[e].Part);
            Walk(entries[e].Message);
        }
        file->FreeValidateResult(entries, entryCount);
        IXEKDoc* document = nullptr;
        if (file->OpenDoc(&document, i, nullptr) == 0)
            file->CloseDoc(document);
    }
    if (IXEKDRUXFile* earlier = file->Duplicate(1))
        DruxKitReleaseFile(earlier);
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
    if (file->OpenFileOP(&callback, 0) == 0)
        ReadBook(file);
    DruxKitReleaseFile(file);
    return 0;
}
