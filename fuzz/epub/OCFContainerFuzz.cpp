// Opens arbitrary bytes as an EPUB's ZIP archive from memory and reads every
// entry: through its stream, whole under the document cap, with its sizes,
// and the first one extracted into the container's private folder, which
// goes with the container.
#include <cstdint>
#include <string>
#include <vector>

#include "EpubFuzzSupport.h"
#include "epub/container/EntryLoader.h"
#include "epub/container/OCFContainer.h"
#include "foundation/EosStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The stream and its clones read these bytes; they outlive the container.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    COCFContainer container(nullptr);
    if (!OpenInMemory(container, bytes))
        return 0;
    std::vector<CUnicodeString> names;
    container.GetEntryNames(names);
    std::vector<uint8_t> piece(1 << 16);
    for (size_t i = 0; i < names.size() && i < 64; ++i) {
        const wchar_t* name = names[i].GetBuffer();
        OCFEntryInfo info;
        container.GetEntryInfo(name, &info);
        IEosStream* entry = nullptr;
        if (container.GetEntryStream(name, &entry) == kEosOK && entry->Open(kEosModeRead) == kEosOK) {
            int64_t total = 0, got = 0;
            // A few MiB show the bound; reading a bomb to its end adds nothing.
            while (total < (int64_t(4) << 20) &&
                   entry->Read(piece.data(), static_cast<int64_t>(piece.size()), &got) == kEosOK && got > 0)
                total += got;
            if (total > static_cast<int64_t>(info.uncompressedSize))
                __builtin_trap();
            entry->Close();
        }
        container.ReleaseEntry(name);
        uint8_t* whole = nullptr;
        int64_t length = 0;
        if (container.LoadEntry(name, kOCFEntryDocument, &whole, &length) == kEosOK &&
            length > static_cast<int64_t>(info.uncompressedSize))
            __builtin_trap();
        delete[] whole;
        if (i == 0) {
            const wchar_t* path = nullptr;
            container.ExtractEntry(name, &path);
        }
    }
    return 0;
}
