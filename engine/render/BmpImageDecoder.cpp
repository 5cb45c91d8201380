// The BMP decoder: 1, 2, 4, 8, 16, 24 and 32 bits per pixel, rows bottom-up or
// top-down, plain rows and bit fields, with the 12-byte core header and the
// 40-byte and longer info headers. Palette images come out as Index8, the
// others as ARGB32.
//
// 32-bit plain rows carry a fourth byte that most writers leave at 0: it is
// taken as alpha only when some pixel has it non-zero, else the image is
// opaque.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "foundation/EosByteOrder.h"
#include "render/DecoderStream.h"
#include "render/ImageDecoder.h"
#include "render/PixelMath.h"
#include "render/RenderBitmap.h"

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
// Longest header accepted; it also sizes the buffer that onDecode reads headers into.
constexpr uint32_t kMaxHeaderSize = 124;

// One colour channel of a bit-field mask.
struct BmpChannel {
    uint32_t mask = 0;
    int shift = 0;
    // The mask moved down to bit 0, which is the channel's largest value.
    uint32_t max = 0;
    bool Set(uint32_t m) {
        mask = m;
        // A zero mask means the channel is absent. It must leave here, because countr_zero would
        // give 32 and a shift by 32 is undefined.
        if (!m) return true;
        shift = std::countr_zero(m);
        uint32_t bits = m >> shift;
        // Adding 1 to a single run of ones clears it: 0x07E0 gives bits 0x3F, and 0x3F & 0x40 is
        // 0. A mask of 0x0500 gives 5, and 5 & 6 is 4, so it is refused.
        if ((bits & (bits + 1)) != 0) return false;  // not one run of ones
        max = bits;
        return true;
    }
    uint8_t Of(uint32_t px) const {
        if (!mask) return 0;
        // Scales to 0..255 with rounding: 16 in a five-bit channel gives (16 * 255 + 15) / 31 =
        // 132. The product is 64-bit because a mask may be up to 32 bits wide.
        return static_cast<uint8_t>((uint64_t((px & mask) >> shift) * 255 + max / 2) / max);
    }
};

class BmpImageDecoder : public CImageDecoder {
public:
    ImageFormat GetFormat() const override { return kImageFormatBMP; }
    bool onDecode(CDecoderStream& stream, CRenderBitmap& bitmap, ImageDecodeMode mode,
                  const ImageSampling& sampling) override;
};

// Reads strictly forward: headers, masks, palette, gap, then rows. Any short read fails the
// decode, even after some rows have been stored.
bool BmpImageDecoder::onDecode(CDecoderStream& stream, CRenderBitmap& bitmap, ImageDecodeMode mode,
                             const ImageSampling& sampling) {
    uint8_t head[kFileHeaderSize + kMaxHeaderSize] = {};
    // The four extra bytes are the info header's own size, needed to know how much more to read.
    if (!stream.ReadFully(head, kFileHeaderSize + 4)) return false;
    uint32_t offset = EosGetLE32(head + 10);
    uint32_t headerSize = EosGetLE32(head + kFileHeaderSize);
    // The upper limit keeps the next read inside head, and the lower ones keep headerSize - 4 from
    // wrapping.
    if (headerSize != kCoreHeaderSize && (headerSize < kInfoHeaderSize || headerSize > kMaxHeaderSize)) return false;
    if (!stream.ReadFully(head + kFileHeaderSize + 4, headerSize - 4)) return false;
    const uint8_t* h = head + kFileHeaderSize;

    // 64-bit, so that negating a height of -2147483648 below does not overflow.
    int64_t width, height;
    uint16_t bpp;
    uint32_t compression = 0, colorsUsed = 0;
    bool core = headerSize == kCoreHeaderSize;
    if (core) {
        width = EosGetLE16(h + 4);
        height = int16_t(EosGetLE16(h + 6));
        bpp = EosGetLE16(h + 10);
    } else {
        width = int32_t(EosGetLE32(h + 4));
        height = int32_t(EosGetLE32(h + 8));
        bpp = EosGetLE16(h + 14);
        compression = EosGetLE32(h + 16);
        colorsUsed = EosGetLE32(h + 32);
    }
    bool topDown = height < 0;
    height = height < 0 ? -height : height;
    if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    bool bitFields = compression == 3;
    if (compression != 0 && !(bitFields && (bpp == 16 || bpp == 32))) return false;
    if (width < 1 || height < 1 || width > CRenderBitmap::kMaxSide || height > CRenderBitmap::kMaxSide) return false;

    // Counts the bytes taken from the stream so far, to find the gap before the pixels.
    uint32_t consumed = kFileHeaderSize + headerSize;
    BmpChannel r, g, b, a;
    if (bitFields) {
        uint8_t masks[16];
        const uint8_t* m = h + kInfoHeaderSize;
        // A 40-byte header is followed by three separate masks; longer headers hold them inside,
        // at the same distance from the header's start.
        if (headerSize == kInfoHeaderSize) {
            if (!stream.ReadFully(masks, 12)) return false;
            consumed += 12;
            m = masks;
        }
        // The alpha mask fills header bytes 52 to 55, so only a header of 56 bytes or more has it.
        bool alpha = headerSize >= 56;
        if (!r.Set(EosGetLE32(m)) || !g.Set(EosGetLE32(m + 4)) || !b.Set(EosGetLE32(m + 8)) ||
            !a.Set(alpha ? EosGetLE32(h + 52) : 0)) {
            return false;
        }
    } else if (bpp == 16) {
        // Without masks, 16-bit pixels are five bits per channel and the top bit is ignored.
        r.Set(0x7C00);
        g.Set(0x03E0);
        b.Set(0x001F);
    }

    bool palette = bpp <= 8;
    int32_t outW = sampling.OutWidth(static_cast<int32_t>(width));
    int32_t outH = sampling.OutHeight(static_cast<int32_t>(height));
    if (!bitmap.Configure(palette ? CRenderBitmap::kIndex8 : CRenderBitmap::kARGB32, outW, outH)) return false;
    if (palette) {
        // A count of 0 or one too large means the full palette: at 4 bits, 0 and 300 both give 16
        // while 10 stays 10. The cap also keeps the read within table.
        uint32_t entries = colorsUsed == 0 || colorsUsed > (1u << bpp) ? 1u << bpp : colorsUsed;
        uint32_t entrySize = core ? 3 : 4;
        uint8_t table[256 * 4];
        if (!stream.ReadFully(table, entries * entrySize)) return false;
        consumed += entries * entrySize;
        uint32_t* pal = bitmap.Palette();
        for (uint32_t i = 0; i < 256; ++i) {
            const uint8_t* e = table + i * entrySize;
            // Entries are stored blue, green, red. Slots past the file's entries become opaque
            // black, so every index a pixel can hold has a defined colour.
            pal[i] = i < entries ? PixelMath::Pack(255, e[2], e[1], e[0]) : 0xFF000000u;
        }
        bitmap.SetOpaque(true);
    }
    // A bounds request ends with size, format and palette set but no pixels allocated.
    if (mode == kDecodeBounds) return true;
    // The stream cannot go back, so pixel data said to start inside the bytes already read is
    // refused; the test also keeps the subtraction from wrapping.
    if (offset < consumed || stream.Skip(offset - consumed) != offset - consumed) return false;
    if (!bitmap.AllocPixels()) return false;

    // Rows are padded to four bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
    // so 16 bytes for 15 used.
    size_t rowBytes = (size_t(bpp) * size_t(width) + 31) / 32 * 4;
    std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[rowBytes]);
    if (!row) return false;
    bool anyAlpha = false;
    int32_t w = static_cast<int32_t>(width), hgt = static_cast<int32_t>(height);
    // The source column of each output column, worked out once for all rows.
    std::vector<int32_t> columns(static_cast<size_t>(outW));
    for (int32_t ox = 0; ox < outW; ++ox) columns[size_t(ox)] = sampling.SourceX(ox, w);
    const int32_t* sx = columns.data();
    for (int32_t fileRow = 0; fileRow < hgt; ++fileRow) {
        if (!stream.ReadFully(row.get(), rowBytes)) return false;
        // The first file row of a bottom-up image of height 10 is y 9. Rows that sampling drops
        // are still read, to keep the stream in step.
        int32_t y = topDown ? fileRow : hgt - 1 - fileRow, outY;
        if (!sampling.SampledRow(y, hgt, &outY)) continue;
        const uint8_t* src = row.get();
        uint8_t* out8 = palette ? bitmap.Row8(outY) : nullptr;
        uint32_t* out32 = palette ? nullptr : bitmap.Row32(outY);
        switch (bpp) {
        case 1:
            // The leftmost pixel is in the highest bit: column 10 is byte 1, shifted by 7 - 2 = 5.
            for (int32_t ox = 0; ox < outW; ++ox) out8[ox] = (src[sx[ox] >> 3] >> (7 - (sx[ox] & 7))) & 1;
            break;
        case 2:
            // Four pixels a byte, leftmost highest: column 5 is byte 1, shifted by 6 - 2 = 4.
            for (int32_t ox = 0; ox < outW; ++ox) out8[ox] = (src[sx[ox] >> 2] >> (6 - 2 * (sx[ox] & 3))) & 3;
            break;
        case 4:
            // Even columns take the high half of the byte, odd ones the low half.
            for (int32_t ox = 0; ox < outW; ++ox) out8[ox] = (src[sx[ox] >> 1] >> (sx[ox] & 1 ? 0 : 4)) & 0xF;
            break;
        case 8:
            for (int32_t ox = 0; ox < outW; ++ox) out8[ox] = src[sx[ox]];
            break;
        case 16:
            for (int32_t ox = 0; ox < outW; ++ox) {
                uint32_t px = EosGetLE16(src + 2 * sx[ox]);
                // Without an alpha mask the pixel is opaque.
                out32[ox] = PixelMath::Pack(a.mask ? a.Of(px) : 255, r.Of(px), g.Of(px), b.Of(px));
            }
            break;
        case 24:
            for (int32_t ox = 0; ox < outW; ++ox) {
                const uint8_t* p = src + 3 * size_t(sx[ox]);
                out32[ox] = PixelMath::Pack(255, p[2], p[1], p[0]);
            }
            break;
        case 32:
            for (int32_t ox = 0; ox < outW; ++ox) {
                uint32_t px = EosGetLE32(src + 4 * size_t(sx[ox]));
                if (bitFields) {
                    out32[ox] = PixelMath::Pack(a.mask ? a.Of(px) : 255, r.Of(px), g.Of(px), b.Of(px));
                } else {
                    // Stored unchanged, because whether the top byte is alpha is known only after
                    // the last row. Only sampled pixels count towards that.
                    out32[ox] = px;
                    anyAlpha = anyAlpha || (px >> 24) != 0;
                }
            }
            break;
        }
    }
    // Runs after all rows. With alpha set to 255 the colours need no premultiplying; images with
    // real alpha are premultiplied in place in the other branch.
    if (bpp == 32 && !bitFields && !anyAlpha) {
        for (int32_t y = 0; y < outH; ++y)
            for (int32_t x = 0; x < outW; ++x) bitmap.Row32(y)[x] |= 0xFF000000u;
        bitmap.SetOpaque(true);
    } else if (!palette && !(bpp == 24 || (bpp == 16 && !a.mask))) {
        // 24-bit pixels, and 16-bit ones without an alpha mask, are opaque:
        // premultiplying leaves them as they are.
        for (int32_t y = 0; y < outH; ++y)
            for (int32_t x = 0; x < outW; ++x) bitmap.Row32(y)[x] = PixelMath::Premultiply(bitmap.Row32(y)[x]);
    }
    return true;
}

}  // namespace

CImageDecoder* BmpImageDecoderFactory(CDecoderStream& stream) {
    // The test uses up two bytes, while onDecode reads the file header from its first byte, so the
    // stream must be back at the start before decoding.
    uint8_t magic[2];
    if (!stream.ReadFully(magic, 2) || magic[0] != 'B' || magic[1] != 'M') return nullptr;
    return new (std::nothrow) BmpImageDecoder();
}
