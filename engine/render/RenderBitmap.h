// CRenderBitmap: the pixels of output images and decoders. Either ARGB32,
// premultiplied, one 32-bit word per pixel with alpha in the top byte (bytes
// B, G, R, A in memory: Cairo's CAIRO_FORMAT_ARGB32 on little-endian
// machines), or Index8, one byte per pixel indexing a 256-entry palette of
// such words, which Cairo lacks and which is expanded only when drawn.
//
// A bitmap may be configured (format and size) without pixels: decoders do
// that when only the bounds are asked for. It may also lend itself to pixels
// it does not own (a caller's render target), with their own row stride.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CRenderBitmap {
public:
    enum Format : uint8_t { kNone = 0, kARGB32 = 1, kIndex8 = 2 };
    // Neither side may exceed this: Cairo's image surfaces stop there.
    static constexpr int32_t kMaxSide = 32767;

    CRenderBitmap() = default;
    CRenderBitmap(const CRenderBitmap&) = delete;
    CRenderBitmap& operator=(const CRenderBitmap&) = delete;

    // Sets format and size and drops any pixels; false (and nothing set) for
    // a size that is not positive, a side above kMaxSide or more pixels than
    // the image pixel cap.
    bool Configure(Format format, int32_t width, int32_t height);
    // The same without the image pixel cap, for the drawing surfaces of the
    // output systems, which are as large as the caller's render target.
    bool ConfigureTarget(Format format, int32_t width, int32_t height);
    // Allocates the pixels of the configured size (contents undefined; the
    // palette of an Index8 bitmap starts all zero). False without a format
    // or when memory runs out.
    bool AllocPixels();
    void Reset();
    // Uses the caller's pixels, rowBytes apart, without owning them; false
    // (and nothing set) for a size ConfigureTarget refuses, a null buffer or
    // rows shorter than the format needs.
    bool InstallPixels(Format format, int32_t width, int32_t height, uint8_t* pixels, size_t rowBytes);

    Format GetFormat() const { return m_format; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    size_t RowBytes() const { return m_rowBytes; }
    bool HasPixels() const { return m_pixels != nullptr; }
    uint8_t* Pixels() { return m_pixels; }
    const uint8_t* Pixels() const { return m_pixels; }
    uint32_t* Row32(int32_t y) { return reinterpret_cast<uint32_t*>(m_pixels + y * m_rowBytes); }
    const uint32_t* Row32(int32_t y) const { return reinterpret_cast<const uint32_t*>(m_pixels + y * m_rowBytes); }
    uint8_t* Row8(int32_t y) { return m_pixels + y * m_rowBytes; }
    const uint8_t* Row8(int32_t y) const { return m_pixels + y * m_rowBytes; }

    // The 256 premultiplied palette words of an Index8 bitmap.
    uint32_t* Palette() { return m_palette; }
    const uint32_t* Palette() const { return m_palette; }

    bool IsOpaque() const { return m_opaque; }
    void SetOpaque(bool opaque) { m_opaque = opaque; }

    // The premultiplied colour of a pixel in either format (no bounds check).
    uint32_t PixelAt(int32_t x, int32_t y) const {
        return m_format == kIndex8 ? m_palette[Row8(y)[x]] : Row32(y)[x];
    }

    // Copies into another bitmap as ARGB32 (an Index8 bitmap expanded);
    // false when this has no pixels or memory runs out.
    bool CopyToARGB32(CRenderBitmap& out) const;
    // Turns an Index8 bitmap into ARGB32 in place; true when the bitmap is
    // ARGB32 with pixels afterwards.
    bool ExpandToARGB32();
    // Takes over another bitmap's pixels and settings, leaving it empty.
    void Swap(CRenderBitmap& other);

private:
    bool SetGeometry(Format format, int32_t width, int32_t height);

    Format m_format = kNone;
    int32_t m_width = 0;
    int32_t m_height = 0;
    size_t m_rowBytes = 0;
    bool m_opaque = false;
    std::unique_ptr<uint8_t[]> m_owned;  // null for pixels lent by a caller
    uint8_t* m_pixels = nullptr;
    uint32_t m_palette[256] = {};
};
