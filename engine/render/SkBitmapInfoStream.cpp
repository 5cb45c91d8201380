// The BMP view of a device-independent bitmap, with its header checks.
#include "render/SkBitmapInfoStream.h"

#include <algorithm>
#include <cstring>

#include "foundation/EosByteOrder.h"
#include "render/RenderBitmap.h"

// The constructor checks the caller's header, works out where the pixel rows begin and fills in
// the 14 file-header bytes; Read then serves those bytes, the caller's header with its palette or
// masks, and the rows as one continuous run. Only pointers to the caller's two blocks are kept, so
// both must outlive the object. Reading changes nothing but m_position.
int32_t SkBitmapInfoStream::PaletteEntries(const DKBitmapInfoHeader& h) {
    if (h.bitCount > 8) return 0;
    uint32_t most = 1u << h.bitCount;
    if (h.colorsUsed == 0) return static_cast<int32_t>(most);
    // Too many colours is an error, not clamped: 4 bits index 16 entries, so a count of 20 gives
    // -1 and the view stays invalid.
    return h.colorsUsed <= most ? static_cast<int32_t>(h.colorsUsed) : -1;
}

SkBitmapInfoStream::SkBitmapInfoStream(const DKBitmapInfoHeader* header, const void* data, uint64_t dataLength)
    : m_header(reinterpret_cast<const uint8_t*>(header)), m_data(static_cast<const uint8_t*>(data)) {
    if (!header || !data) return;
    const DKBitmapInfoHeader& h = *header;
    uint16_t bpp = h.bitCount;
    if (h.size != kInfoHeaderSize) return;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return;
    bool bitFields = h.compression == kDKCompressionBitFields;
    if (h.compression != kDKCompressionRGB && !(bitFields && (bpp == 16 || bpp == 32))) return;
    // Widened before negating, since the lowest 32-bit height has no positive 32-bit counterpart.
    int64_t width = h.width, height = h.height < 0 ? -int64_t(h.height) : int64_t(h.height);
    if (width < 1 || height < 1 || width > CRenderBitmap::kMaxSide || height > CRenderBitmap::kMaxSide) return;
    int32_t palette = PaletteEntries(h);
    if (palette < 0) return;
    uint64_t offset = kFileHeaderSize + kInfoHeaderSize + uint64_t(palette) * 4 + (bitFields ? 12 : 0);
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 is 3 words, so
    // 12 bytes.
    uint64_t rowBytes = (uint64_t(bpp) * uint64_t(width) + 31) / 32 * 4;
    uint64_t image = rowBytes * uint64_t(height);
    uint64_t fileSize = offset + image;
    if (image > dataLength || fileSize > UINT32_MAX) return;

    m_offset = static_cast<uint32_t>(offset);
    m_fileSize = static_cast<uint32_t>(fileSize);
    m_fileHeader[0] = 'B';
    m_fileHeader[1] = 'M';
    EosPutLE32(m_fileHeader + 2, m_fileSize);
    EosPutLE32(m_fileHeader + 10, m_offset);
    m_valid = true;
}

size_t SkBitmapInfoStream::Read(void* buffer, size_t size) {
    if (!m_valid) return 0;
    size_t left = m_fileSize - m_position;
    if (!buffer) {
        // This query leaves the position alone; a null buffer with a size skips instead.
        if (size == 0) return left;
        size_t n = std::min(size, left);
        m_position += static_cast<uint32_t>(n);
        return n;
    }
    size_t n = std::min(size, left);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    // Each pass copies from one of the three sources and stops at its end, so a read may straddle
    // them.
    while (done < n) {
        uint32_t pos = m_position;
        size_t chunk;
        if (pos < kFileHeaderSize) {
            chunk = std::min<size_t>(n - done, kFileHeaderSize - pos);
            std::memcpy(out + done, m_fileHeader + pos, chunk);
        } else if (pos < m_offset) {
            chunk = std::min<size_t>(n - done, m_offset - pos);
            std::memcpy(out + done, m_header + (pos - kFileHeaderSize), chunk);
        } else {
            chunk = n - done;
            std::memcpy(out + done, m_data + (pos - m_offset), chunk);
        }
        done += chunk;
        m_position += static_cast<uint32_t>(chunk);
    }
    return n;
}
