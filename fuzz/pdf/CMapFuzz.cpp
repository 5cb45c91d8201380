// Parses arbitrary bytes both as a ToUnicode CMap and as an embedded
// encoding CMap (usecmap names reach the CMap files of the resource bundle),
// then maps codes through the ToUnicode map and walks the input's own bytes
// through the encoding CMap as a shown string.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pdf/text/PDFCMap.h"
#include "pdf/text/PDFToUnicodeMap.h"
#include "pdf/text/TextResourceFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        SetTextResourceFolder(std::string(LECTRA_RESOURCE_BUNDLE) + "/");
        return true;
    }();
    (void)ready;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    CPDFToUnicodeMap* toUnicode = new CPDFToUnicodeMap(text);
    uint32_t values[CPDFToUnicodeMap::kMaxSequence];
    for (uint32_t code : {0u, 1u, 0x20u, 0x41u, 0xFFu, 0x100u, 0x1234u, 0xFFFFu})
        toUnicode->MapCode(code, values, CPDFToUnicodeMap::kMaxSequence);
    toUnicode->Release();

    // Made outside the cache, so that the CMap files that usecmap names stay
    // cached from one input to the next.
    CPDFCMap* cmap = CPDFCMap::Create(nullptr, "Adobe-GB1", "Fuzz-H", data, size);
    if (cmap) {
        size_t at = 0;
        while (at < size) {
            size_t consumed = 0;
            cmap->GetCID(data + at, size - at, consumed);
            at += consumed ? consumed : 1;
        }
        cmap->Release();
    }
    return 0;
}
