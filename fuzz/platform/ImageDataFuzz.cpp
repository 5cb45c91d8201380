// Feeds arbitrary bytes to the platform's image decoding, as a book's EPUB
// cover or DRUX video poster reaches it: PNG or JPEG bytes give an image
// within the decoding's bounds, whose every corner reads, or none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "ui/Draw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto image = plat::Image::fromData(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!image) return 0;
    const int64_t width = image->pixelWidth();
    const int64_t height = image->pixelHeight();
    if (width < 1 || height < 1 || width > plat::Image::kMaxDecodedSide || height > plat::Image::kMaxDecodedSide ||
        width * height > plat::Image::kMaxDecodedPixels || image->stride() < width * 4)
        abort();
    // Reading each corner touches the first and the last row.
    uint32_t sum = 0;
    for (const auto& [x, y] : {std::pair<int64_t, int64_t>{0, 0}, {width - 1, 0}, {0, height - 1},
                               {width - 1, height - 1}})
        sum += image->pixel(static_cast<int>(x), static_cast<int>(y));
    (void)sum;
    return 0;
}
