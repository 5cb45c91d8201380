// Renders page 1 of the sample book, small, after the fuzzer's bytes took
// the place of its document part (first byte not 'P') or its page part
// (first byte 'P'), as the rest of the bytes: the book is opened through
// the kit from memory, as a reader opens it, and the page drawn through
// the Cairo output system, in the bundle's fonts with the reader's default
// fonts (so that the sample's text in a system face and its Chinese run in
// a font it does not carry draw their glyphs). The sample is written once;
// each input only stores its part anew in a copy of that package, so that
// the fuzzer's time goes to reading and drawing rather than to writing (and
// deflating the font of) the same book again.
#include "DruxFuzzSaving.h"
#include "DruxPageRender.h"
#include "MemoryFileOp.h"
#include "SampleBook.h"
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/kit/DruxKit.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20) || !druxfuzz::StartReadingKit())
        return 0;
    // The sample's package, with every part as druxgen writes it; empty
    // when it cannot be written.
    static const druxgen::Bytes sample = [] {
        druxgen::Bytes bytes;
        if (!druxgen::WriteBytes(lectrarender::SampleBook(), bytes).empty())
            bytes.clear();
        return bytes;
    }();
    if (sample.empty())
        return 0;
    // Nothing after the first byte leaves the sample as it is.
    druxgen::Bytes bytes = sample;
    if (size > 1) {
        const bool page = data[0] == 'P';
        if (!druxgen::ReplacePart(sample, page ? lectrarender::kSamplePagePart : lectrarender::kSampleDocumentPart,
                                  druxgen::Bytes(data + 1, data + size), bytes)
                 .empty())
            return 0;
    }
    druxgen::MemoryFileOp callback(std::move(bytes), true);
    IXEKDRUXFile* file = nullptr;
    if (DruxKitCreateFile(&file) != 0 || file == nullptr)
        return 0;
    IXEKDoc* document = nullptr;
    if (file->OpenFileOP(&callback, 0) == 0 && file->OpenDoc(&document, 0, nullptr) == 0 && document != nullptr) {
        lectrarender::SetReaderDefaultFonts(document);
        lectrarender::RenderOptions options;
        options.Scale = 0.1;
        lectrarender::PageBitmap bitmap;
        std::string error;
        lectrarender::RenderDocumentPage(document, options, &bitmap, &error);
    }
    DruxKitReleaseFile(file);
    return 0;
}
