// Bitmaps: configuration within the caps, pixel storage, expansion of
// palette bitmaps.
#include "render/RenderBitmap.h"

#include <cstring>
#include <new>

#include "render/RenderLimits.h"

// Sets up a bitmap in two steps: a geometry is accepted first, which drops the old pixels, and
// storage is then allocated or lent. Configure, ConfigureTarget and InstallPixels all go through
// SetGeometry, so the side limits hold for each. m_pixels is what readers use, while m_owned is
// set just when the bitmap must free the memory. Conversion builds a second bitmap and swaps it
// in, so a failure leaves the target as it was.
bool CRenderBitmap::Configure(Format format, int32_t width, int32_t height) {
    // Multiplied in 64 bits, since two large sides would overflow 32. Two negative sides give a
    // positive product and pass here, but SetGeometry refuses them.
    if (int64_t(width) * height > GetImagePixelCap()) return false;
    return SetGeometry(format, width, height);
}

bool CRenderBitmap::SetGeometry(Format format, int32_t width, int32_t height) {
    if (format == kNone || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    m_owned.reset();
    m_pixels = nullptr;
    m_format = format;
    m_width = width;
    m_height = height;
    m_rowBytes = format == kARGB32 ? size_t(width) * 4 : size_t(width);
    std::memset(m_palette, 0, sizeof(m_palette));
    return true;
}

bool CRenderBitmap::ConfigureTarget(Format format, int32_t width, int32_t height) {
    return SetGeometry(format, width, height);
}

bool CRenderBitmap::AllocPixels() {
    if (m_format == kNone) return false;
    // On failure the format and size stay set, but the old pixels are gone and HasPixels answers
    // false.
    m_owned.reset(new (std::nothrow) uint8_t[m_rowBytes * size_t(m_height)]);
    m_pixels = m_owned.get();
    return m_pixels != nullptr;
}

bool CRenderBitmap::InstallPixels(Format format, int32_t width, int32_t height, uint8_t* pixels,
                                  size_t rowBytes) {
    size_t pixelBytes = format == kARGB32 ? 4 : 1;
    // Dividing avoids an overflow in width * 4: 399 bytes hold 99 ARGB32 pixels, so a width of 100
    // is refused.
    if (!pixels || width <= 0 || rowBytes / pixelBytes < size_t(width)) return false;
    if (!SetGeometry(format, width, height)) return false;
    // Must follow SetGeometry, which sets a tight stride and clears m_pixels.
    m_rowBytes = rowBytes;
    m_pixels = pixels;
    return true;
}

void CRenderBitmap::Reset() {
    m_owned.reset();
    m_pixels = nullptr;
    m_format = kNone;
    m_width = m_height = 0;
    m_rowBytes = 0;
    m_opaque = false;
}

bool CRenderBitmap::CopyToARGB32(CRenderBitmap& out) const {
    if (!m_pixels) return false;
    CRenderBitmap copy;
    if (!copy.Configure(kARGB32, m_width, m_height) || !copy.AllocPixels()) return false;
    for (int32_t y = 0; y < m_height; ++y) {
        uint32_t* dst = copy.Row32(y);
        if (m_format == kARGB32) {
            std::memcpy(dst, Row32(y), size_t(m_width) * 4);
        } else {
            const uint8_t* src = Row8(y);
            for (int32_t x = 0; x < m_width; ++x) dst[x] = m_palette[src[x]];
        }
    }
    copy.m_opaque = m_opaque;
    // Swapping last lets out be this same bitmap, as the source has been read by then.
    out.Swap(copy);
    return true;
}

bool CRenderBitmap::ExpandToARGB32() {
    if (m_format == kARGB32) return m_pixels != nullptr;
    CRenderBitmap copy;
    if (!CopyToARGB32(copy)) return false;
    Swap(copy);
    return true;
}

void CRenderBitmap::Swap(CRenderBitmap& other) {
    std::swap(m_format, other.m_format);
    std::swap(m_width, other.m_width);
    std::swap(m_height, other.m_height);
    std::swap(m_rowBytes, other.m_rowBytes);
    std::swap(m_opaque, other.m_opaque);
    m_owned.swap(other.m_owned);
    std::swap(m_pixels, other.m_pixels);
    uint32_t palette[256];
    std::memcpy(palette, m_palette, sizeof(palette));
    std::memcpy(m_palette, other.m_palette, sizeof(palette));
    std::memcpy(other.m_palette, palette, sizeof(palette));
}
