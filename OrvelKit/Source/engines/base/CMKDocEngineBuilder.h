// CMKDocEngineBuilder: the toolbox every SDK document engine and strategy
// uses between the kits and the views. It makes page images from 32-bit
// pixel buffers, fills the render-target record the kits draw into, paints a
// page buffer's background, works out a page's pixel size and paint box from
// the view size, the reader's margins and the screen scale, converts strings
// to and from the kits' 32-bit wide text, classifies characters for word
// selection, and fronts the shared page bitmap (CMKBitMap). It has no
// instances and keeps no state.
//
// Pixel buffers: rows from top to bottom, width × 4 bytes a row with no
// padding, each pixel one little-endian 32-bit word with an ignored alpha
// byte above red, green and blue (blue, green, red, ignored in memory). A
// buffer of 0xFF bytes is white.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "core/Geometry.h"
#include "core/Value.h"
#include "foundation/DKTypes.h"

struct __DK_BITMAPBUFFER_DEV;
namespace plat {
class Image;
struct Color;
}  // namespace plat

class CMKDocEngineBuilder {
public:
    // A page buffer that its holder owns (allocated as an array).
    using PixelBuffer = std::unique_ptr<uint8_t[]>;

    // An image over the buffer itself, which it takes over and frees when
    // the image goes; the image's scale is the screen's. Null for no buffer
    // or a size below one pixel (the buffer is freed then too).
    static std::shared_ptr<const plat::Image> createImageByARGBDataWidthHeight(PixelBuffer buffer, int64_t width,
                                                                               int64_t height);
    // An image of a copy of the buffer, which stays the caller's; null when
    // the image cannot be made.
    static std::shared_ptr<const plat::Image> createImageByARGBDataWithContextWidthHeight(const uint8_t* buffer,
                                                                                          int64_t width,
                                                                                          int64_t height);
    // createImageByARGBDataWidthHeight; the image starts at the buffer's
    // first pixel whatever the position.
    static std::shared_ptr<const plat::Image> generateBMPDatafromBytes(PixelBuffer buffer, int64_t x, int64_t y,
                                                                       int64_t width, int64_t height);
    // Keeps nothing: no part of the system reads stored tiles.
    static void saveTilesOfSize(plat::Size tileSize, const uint8_t* buffer, plat::Size imageSize,
                                const plat::Str& directory, const plat::Str& prefix);

    // The intersection of two boxes; touching edges overlap (in a box of zero
    // width or height); boxes apart give (0, 0, 0, 0).
    static __DK_BOX getBoxIntersectWith(const __DK_BOX& a, const __DK_BOX& b);

    // Fills a render target: size, row bytes width × 4, the settings' appDPI,
    // pixel kind 1, and the buffer when one is given (null leaves it).
    static void setBaseDevOptionWidthHeightImageData(__DK_BITMAPBUFFER_DEV* device, int64_t width, int64_t height,
                                                     uint8_t* buffer);
    // The same; with `withImage` the buffer is the shared page bitmap, which
    // the calling thread must hold (CMKBitMap::Hold) and which must hold at
    // least width × height pixels: otherwise the buffer is null, so the
    // target is refused rather than drawn past the bitmap's end.
    static void setBaseDevOptionWidthHeightWithImage(__DK_BITMAPBUFFER_DEV* device, int64_t width, int64_t height,
                                                     bool withImage);

    // Paints a page buffer of width × height pixels and `size` bytes: with
    // neither colour nor image, `size` bytes of 0xFF; else the colour over
    // the whole page, or without one the image, stretched over the page or
    // repeated at its own size from the page's bottom-left corner. A size
    // below width × height × 4 only gets the 0xFF fill.
    static void setEnvironmentBackgroundImageData(uint8_t** buffer, int64_t width, int64_t height, int64_t size,
                                                  const plat::Color* color,
                                                  const std::shared_ptr<const plat::Image>& image, bool stretch);

    // The settings' margins times the screen scale.
    static void getRenderOffset(__DK_POS* offset);
    // A page of viewSize points: its size in pixels (the view size times the
    // screen scale, cut to whole pixels) and its paint box, inside the
    // margins, except for EPUB books (type 3), whose box adds the margins at
    // the far edges.
    static void getRenderPageSizeRcPaintWidthHeightWithBookType(plat::Size viewSize, __DK_BOX* rcPaint,
                                                                int64_t* width, int64_t* height, int32_t bookType);

    // Zero-terminated kit text to a string, characters above U+FFFF as
    // surrogate pairs; nullopt for a null array.
    static std::optional<plat::Str> WCharArrayToNSString(const wchar_t* array);
    // A string to new zero-terminated kit text (surrogate pairs joined), to
    // be freed with deleteWChar; null for an empty string.
    static wchar_t* NSStringToWCharArray(std::u16string_view string);
    static void deleteWChar(wchar_t* array);

    // Character classes of word selection.
    static bool isAlphaOrNumber(uint32_t c);  // ASCII letters and digits
    static bool isPunct(uint32_t c);
    static bool isSpecial(uint32_t c);  // tab and space
    // The part of a path after its last "/" (the whole path without one).
    static plat::Str getFileNameByExt(const plat::Str& path);

    // The shared page bitmap's pixels; the calling thread must hold it.
    static uint8_t* getPageImageByte();
    // Frees the shared page bitmap; the calling thread must hold it.
    static void releasePageImageByte();
};
