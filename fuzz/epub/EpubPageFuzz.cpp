// Opens arbitrary bytes as an EPUB book through the kit, as the reader
// does, lays out the first page of chapter 1 and draws it into a small
// bitmap. The kit is started once; the bytes go into a file of a private
// folder, which is removed at exit.
#include <cstdint>
#include <string>

#include "EpubKitFuzzState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EpubKitFuzzState& state = EpubKitFuzzState::Get();
    if (!state.Ready())
        return 0;
    lectraepub::EpubDocument document;
    if (!state.Open(std::string(reinterpret_cast<const char*>(data), size), document))
        return 0;
    lectraepub::PageBitmap bitmap;
    document.RenderPage(1, 1, &bitmap);
    return 0;
}
