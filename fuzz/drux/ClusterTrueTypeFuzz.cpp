// Hands arbitrary bytes to an embedded font cluster entry as its subset and
// asks for the standalone TrueType file (BuildTrueTypeFile), as a font of a
// book's cluster is handed out. A file it makes must load in the subset
// builder; its temporary files go with each input.
#include "drux/text/fonts/XPLFontDescription.h"
#include "drux/text/truetype/TTFSubsetter.h"
#include "drux/text/truetype/XPLEmbeddedFontEntry.h"
#include "drux/text/truetype/XPLFontWorkFolder.h"
#include "foundation/EosFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace {

void Require(bool holds)
{
    if (!holds)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    XSLCodeRecord records[] = {{0x41, 3}, {0x42, 4}, {0x4E00, 5}, {0x1F600, 3}};
    CXPLEmbeddedFontEntry entry(records, 4, data, uint32_t(size));
    XPL_FONTDATA font;
    if (entry.BuildTrueTypeFile(&font) != 0) {
        Require(font.Data == nullptr);
        return 0;
    }
    Require(font.Data != nullptr && font.Count > 12);
    CXPLFontWorkFolder folder;
    CUnicodeString path;
    if (folder.NewFile(path)) {
        FILE* file = EosOpenFile(path.GetBuffer(), kEosOpenWrite, kEosFileNoLock);
        if (file != nullptr) {
            fwrite(font.Data, 1, size_t(font.Count), file);
            EosCloseFile(file, kEosFileNoLock);
            CTTFSubsetter again;
            Require(again.Load(path.GetBuffer()) == 0);
        }
    }
    delete[] font.Data;
    return 0;
}
