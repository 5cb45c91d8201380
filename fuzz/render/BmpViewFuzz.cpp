// Feeds arbitrary device-independent bitmaps to both systems' images, as
// books and PDF files hand them over: a header with its palette or masks in
// one block of memory, and pixel data of a stated length.
//
// Input: one byte of options (bit 0: decode through a transform that
// samples down, bit 1: the PDF side with its rows flipped), the 40-byte
// header, the palette or masks the header asks for (at most 1,036 bytes),
// then the pixel data.
#include <algorithm>
#include <cstring>
#include <vector>

#include "RenderFuzzSupport.h"
#include "render/CPKSkiaOutputImage.h"
#include "render/DPKSkiaOutputImage.h"
#include "render/SkBitmapInfoStream.h"

namespace {

constexpr size_t kHeaderArea = 40 + 256 * 4 + 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    renderfuzz::LimitForFuzzing();
    if (size < 1 + 40) return 0;
    uint8_t options = data[0];
    // The header lives in memory as long as the largest palette it may name,
    // as a caller's header block would.
    std::vector<uint8_t> header(kHeaderArea, 0);
    std::memcpy(header.data(), data + 1, 40);
    const auto* h = reinterpret_cast<const DKBitmapInfoHeader*>(header.data());
    int32_t entries = std::max(0, SkBitmapInfoStream::PaletteEntries(*h));
    size_t extra = std::min<size_t>(size_t(entries) * 4 + (h->compression == kDKCompressionBitFields ? 12 : 0),
                                    kHeaderArea - 40);
    size_t at = 1 + 40;
    extra = std::min(extra, size - at);
    std::memcpy(header.data() + 40, data + at, extra);
    at += extra;
    std::vector<uint8_t> pixels(data + at, data + size);  // exactly as long as stated

    __DK_MATRIX small{0.25f, 0, 0, 0.125f, 3, 4};
    const __DK_MATRIX* transform = (options & 1) ? &small : nullptr;
    if (options & 2) {
        CDPKSkiaOutputImage image(h, pixels.data(), pixels.size(), 1, transform);
        if (image.GetBitmap() && !image.GetBitmap()->HasPixels()) __builtin_trap();
    } else {
        CCPKSkiaOutputImage image(h, pixels.data(), pixels.size(), transform);
        if (image.GetBitmap() && !image.GetBitmap()->HasPixels()) __builtin_trap();
    }
    return 0;
}
