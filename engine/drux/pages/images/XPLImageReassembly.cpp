/*
 * Rebuilds complete BMP, JPEG and PNG files from stored pieces: a header description and the raw
 * picture bytes. Each Reassemble checks its piece, works out the size, allocates one new[] buffer,
 * fills it and hands it to the caller. The outputs are set to null and 0 first and filled only on
 * success. Since the size is computed before anything is written, the size formula and the writing
 * code must be changed together.
 */
#include "drux/pages/images/XPLImageReassembly.h"

#include "foundation/EosByteOrder.h"
#include "foundation/EosFile.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The quantisation tables of the JPEG standard's Annex K (K.1 luminance,
// K.2 chrominance), row-major.
constexpr uint8_t kLuminanceQuant[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,  //
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,  //
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,  //
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99,
};
constexpr uint8_t kChrominanceQuant[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,  //
    24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
};
// The row-major position of each zig-zag position.
constexpr uint8_t kZigZag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// The cast to signed matters for bitmap heights, which are negative when the rows are stored
// top-down.
int32_t GetLE32(const uint8_t* p)
{
    return static_cast<int32_t>(EosGetLE32(p));
}

// The JPEG header as it is written, byte by byte.
class JpegWriter {
public:
    // The writer checks no bounds; the buffer must already be large enough for the whole header.
    explicit JpegWriter(uint8_t* out) : m_out(out) {}
    void Byte(uint32_t v) { m_out[m_at++] = static_cast<uint8_t>(v); }
    void BE16(uint32_t v)
    {
        // JPEG stores its numbers high byte first. Byte keeps the low 8 bits, so 0xFFD8 goes out
        // as FF, then D8.
        Byte(v >> 8);
        Byte(v);
    }
    void Bytes(const uint8_t* p, size_t n)
    {
        std::memcpy(m_out + m_at, p, n);
        m_at += n;
    }
    size_t Size() const { return m_at; }

private:
    uint8_t* m_out;
    size_t m_at = 0;
};

// The quantisation table written for table number `number`: the piece's,
// or the one its mode stands for.
void QuantTable(const XPLJpegPiece& piece, int number, uint8_t table[64])
{
    // A stored table wins over the mode. Tables are row-major here; the caller puts them into
    // zig-zag order.
    if (piece.Tables[number]) {
        std::memcpy(table, piece.Tables[number].get(), 64);
        return;
    }
    const uint8_t* standard = number == 0 ? kLuminanceQuant : kChrominanceQuant;
    for (int i = 0; i < 64; ++i) {
        switch (piece.QuantMode) {
        case 1:
            table[i] = standard[i];
            break;
        case 2:
            table[i] = 1;
            break;
        case 3:
            // Five times the standard value, capped at the largest byte: 16 becomes 80, while 61
            // would be 305 and becomes 255.
            table[i] = static_cast<uint8_t>(standard[i] * 5 > 255 ? 255 : standard[i] * 5);
            break;
        default:
            table[i] = 0;
            break;
        }
    }
}

// The Huffman table of a slot: the piece's, or the standard one of its
// selector with Huffman mode 1; null when there is none.
const uint8_t* HuffmanTable(const XPLJpegPiece& piece, int slot, int selector)
{
    // A table is 16 counts, one for each code length, followed by that many symbols. The selector
    // has the class in its high digit (0 DC, 1 AC) and the table number in its low one.
    if (piece.Tables[slot])
        return piece.Tables[slot].get();
    if (piece.HuffmanMode == 1)
        return GetStandardHuffmanTable(&kEosStandardHuffmanTables, selector);
    return nullptr;
}

// The PNG write sink: a buffer sized in advance, which a write may not pass.
struct PngSink {
    uint8_t* data = nullptr;
    size_t size = 0;
    size_t used = 0;
};

void PngWrite(png_structp png, png_bytep bytes, png_size_t length)
{
    PngSink* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    // Since used never exceeds size, the subtraction cannot wrap. png_error does not return, so
    // the copy runs only when the bytes fit.
    if (length > sink->size - sink->used)
        png_error(png, "PNG Write Error");
    std::memcpy(sink->data + sink->used, bytes, length);
    sink->used += length;
}

void PngFlush(png_structp) {}

void PngFail(png_structp png, png_const_charp)
{
    // libpng requires that its error handler does not return; the jump ends at the setjmp in
    // WritePng.
    png_longjmp(png, 1);
}

void PngWarn(png_structp, png_const_charp) {}

}  // namespace

int32_t XPLPngColorType(int32_t colorKind)
{
    // The values are PNG colour types: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGB with
    // alpha. Kind 1 gives 0 and kind 7 gives 3; a kind outside 1 to 9 counts as RGB.
    static constexpr int32_t kTypes[9] = {0, 2, 6, 2, 2, 2, 3, 2, 4};
    return colorKind >= 1 && colorKind <= 9 ? kTypes[colorKind - 1] : 2;
}

// ---- BMP -------------------------------------------------------------

int32_t XPLBitmapHeader::Width() const
{
    // Bytes holds a 40-byte BITMAPINFOHEADER with the palette behind it. The getters answer 0 for
    // a shorter one instead of reading past its end.
    return Bytes.size() >= 40 ? GetLE32(Bytes.data() + 4) : 0;
}

int32_t XPLBitmapHeader::Height() const
{
    return Bytes.size() >= 40 ? GetLE32(Bytes.data() + 8) : 0;
}

uint32_t XPLBitmapHeader::BitsPerPixel() const
{
    return Bytes.size() >= 40 ? static_cast<uint32_t>(Bytes[14] | (Bytes[15] << 8)) : 0;
}

uint64_t XPLBitmapHeader::PaletteBytes() const
{
    const uint32_t bits = BitsPerPixel();
    if (bits >= 24 || Bytes.size() < 40)
        return 0;
    // A count of 0 in the header means the full palette for the depth: 8 bits give 256 entries of
    // 4 bytes, 1024 in all, and 4 bits give 64 bytes.
    const uint32_t used = static_cast<uint32_t>(GetLE32(Bytes.data() + 32));
    return 4 * static_cast<uint64_t>(used != 0 ? used : (bits < 32 ? 1u << bits : 0));
}

int64_t XPLBitmapHeader::PixelBytes() const
{
    const int64_t width = Width();
    // The height is widened before the sign is turned, because the smallest 32-bit value has no
    // positive counterpart in 32 bits.
    int64_t height = Height();
    if (height < 0)
        height = -height;
    if (width < 0 || width > kXPLBmpMaxSide || height > kXPLBmpMaxSide)
        return -1;
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which round up to 4
    // words or 16 bytes.
    const int64_t rowBytes = ((static_cast<int64_t>(BitsPerPixel()) * width + 31) / 32) * 4;
    return rowBytes * height;
}

XPLBitmapHeader XPLBitmapHeader::Make(int32_t width, int32_t height, uint32_t bitsPerPixel, uint32_t paletteSize)
{
    XPLBitmapHeader header;
    // The palette entries start as zero for the caller to fill. The colour count in the header
    // stays 0 too, so PaletteBytes assumes the full palette: with 8 bits, paletteSize must be 256
    // unless the caller also sets that count.
    header.Bytes.assign(40 + 4 * static_cast<size_t>(paletteSize), 0);
    uint8_t* p = header.Bytes.data();
    EosPutLE32(p, 40);
    EosPutLE32(p + 4, static_cast<uint32_t>(width));
    EosPutLE32(p + 8, static_cast<uint32_t>(height));
    // The plane count, which is 1 in each BMP.
    EosPutLE16(p + 12, static_cast<uint16_t>(1));
    EosPutLE16(p + 14, static_cast<uint16_t>(bitsPerPixel));
    return header;
}

int BmpReassemble::Reassemble(uint8_t** buffer, uint64_t* length)
{
    *buffer = nullptr;
    *length = 0;
    if (m_header == nullptr || m_bytes == nullptr || m_header->Bytes.size() < 40)
        return kXPLBmpReassembleNoData;
    const uint64_t paletteBytes = m_header->PaletteBytes();
    const int64_t pixelBytes = m_header->PixelBytes();
    // The rows must all be there, and the palette must be the header's.
    if (pixelBytes < 0 || m_length < static_cast<uint64_t>(pixelBytes) ||
        paletteBytes > m_header->Bytes.size() - 40)
        return kXPLBmpReassembleNoData;
    // The file holds exactly the rows the header describes; its size and
    // pixel offset are those of the bytes written.
    const uint64_t fileSize = 54 + paletteBytes + static_cast<uint64_t>(pixelBytes);
    if (fileSize > UINT32_MAX)
        return kXPLBmpReassembleNoData;
    uint8_t* out = new (std::nothrow) uint8_t[fileSize];
    if (out == nullptr)
        return kXPLBmpReassembleNoData;
    out[0] = 'B';
    out[1] = 'M';
    EosPutLE32(out + 2, static_cast<uint32_t>(fileSize));
    EosPutLE32(out + 6, 0);
    EosPutLE32(out + 10, static_cast<uint32_t>(54 + paletteBytes));
    std::memcpy(out + 14, m_header->Bytes.data(), 40 + paletteBytes);
    // Only the rows the header describes are copied; stored bytes beyond them are left out.
    std::memcpy(out + 54 + paletteBytes, m_bytes, static_cast<size_t>(pixelBytes));
    *buffer = out;
    *length = fileSize;
    return 0;
}

// ---- JPEG ------------------------------------------------------------

int JpegReassemble::Reassemble(uint8_t** buffer, uint64_t* length)
{
    *buffer = nullptr;
    *length = 0;
    if (m_piece == nullptr || m_bytes == nullptr || m_piece->ScanLength < 0)
        return kXPLJpegReassembleNoData;
    const XPLJpegPiece& piece = *m_piece;
    if (piece.FrameType < 0)
        return kXPLJpegReassembleBadFrame;
    // The frame and scan headers below are fixed tables for three components, so no other count
    // can be written.
    if (piece.ComponentCount != 3)
        return kXPLJpegReassembleComponents;
    if (piece.CheckValue != 8)
        return kXPLJpegReassembleCheck;
    if (piece.BitsPerComponent != 8)
        return kXPLJpegReassembleBits;

    // The four Huffman tables in the order they are written.
    struct Dht {
        // The slot picks the piece's own table; the selector both picks the standard one and is
        // the byte written into the DHT segment.
        int slot;
        int selector;
        const uint8_t* table;
    } dhts[4] = {{kXPLJpegSlotDC0, 0x00, nullptr},
                 {kXPLJpegSlotAC0, 0x10, nullptr},
                 {kXPLJpegSlotDC1, 0x01, nullptr},
                 {kXPLJpegSlotAC1, 0x11, nullptr}};
    // The header's length is known before anything is written: SOI, APP0,
    // two DQT, SOF, the DHTs, DRI and SOS.
    uint64_t headerSize = 2 + 18 + 2 * 69 + 19 + 14 + (piece.RestartInterval != 0 ? 6 : 0);
    // The fixed segments take 191 bytes, or 197 with a restart interval. Each Huffman table adds a
    // marker of 2, a length of 2, a selector, 16 counts and its symbols; tables of 12, 162, 12 and
    // 162 symbols make 191 + 84 + 348 = 623 bytes. A missing table ends the work before anything
    // is allocated.
    for (Dht& dht : dhts) {
        dht.table = HuffmanTable(piece, dht.slot, dht.selector);
        if (dht.table == nullptr)
            return kXPLJpegReassembleNoData;
        headerSize += 2 + 19 + static_cast<uint64_t>(SumHuffmanBits(dht.table));
    }
    if (headerSize > kXPLJpegMaxHeader)
        return kXPLJpegReassembleHeaderSize;

    const uint64_t total = headerSize + static_cast<uint64_t>(piece.ScanLength);
    uint8_t* out = new (std::nothrow) uint8_t[total];
    if (out == nullptr)
        return kXPLJpegReassembleNoData;
    JpegWriter w(out);
    w.BE16(0xFFD8);
    // APP0: JFIF 1.1, dots per inch, no density, no thumbnail.
    w.BE16(0xFFE0);
    w.BE16(16);
    // Five bytes, because the identifier includes its closing zero.
    w.Bytes(reinterpret_cast<const uint8_t*>("JFIF"), 5);
    w.Byte(1);
    w.Byte(1);
    w.Byte(1);
    w.BE16(0);
    w.BE16(0);
    w.Byte(0);
    w.Byte(0);
    for (int number = 0; number < 2; ++number) {
        uint8_t table[64];
        QuantTable(piece, number, table);
        w.BE16(0xFFDB);
        // Segment lengths count themselves but not the marker: 2 for the length, 1 for the table
        // number and 64 values.
        w.BE16(67);
        w.Byte(static_cast<uint32_t>(number));
        // The entries go out in zig-zag order. With the standard luminance table that is 16, 11,
        // 12, 14, 12, 10, taken from row-major positions 0, 1, 8, 16, 9 and 2.
        for (int k = 0; k < 64; ++k)
            w.Byte(table[kZigZag[k]]);
    }
    w.Byte(0xFF);
    // Frame type 0 gives the marker FFC0, baseline; higher types count on from there.
    w.Byte(0xC0 + static_cast<uint32_t>(piece.FrameType));
    w.BE16(17);
    w.Byte(8);
    // The frame header has the height before the width.
    w.BE16(static_cast<uint32_t>(piece.Height));
    w.BE16(static_cast<uint32_t>(piece.Width));
    w.Byte(3);
    // Three bytes for each component: its number, its sampling and its quantisation table.
    // Component 1 is sampled 2 by 2 and uses table 0; the others are sampled 1 by 1 and share
    // table 1.
    const uint8_t components[9] = {1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
    w.Bytes(components, sizeof components);
    for (const Dht& dht : dhts) {
        const int symbols = SumHuffmanBits(dht.table);
        w.BE16(0xFFC4);
        w.BE16(static_cast<uint32_t>(19 + symbols));
        w.Byte(static_cast<uint32_t>(dht.selector));
        w.Bytes(dht.table, 16 + static_cast<size_t>(symbols));
    }
    if (piece.RestartInterval != 0) {
        w.BE16(0xFFDD);
        w.BE16(4);
        w.BE16(static_cast<uint32_t>(piece.RestartInterval));
    }
    w.BE16(0xFFDA);
    w.BE16(12);
    // Component 1 decodes with the Huffman tables numbered 0, components 2 and 3 with those
    // numbered 1. The closing 0, 63, 0 covers all coefficients at full precision.
    const uint8_t scan[10] = {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0};
    w.Bytes(scan, sizeof scan);
    // The writer stands exactly at the end of the header here, and the scan bytes fill the rest of
    // the buffer. No end marker is added.
    std::memcpy(out + w.Size(), m_bytes, static_cast<size_t>(piece.ScanLength));
    *buffer = out;
    *length = total;
    return 0;
}

// ---- PNG -------------------------------------------------------------

namespace {

// Writes the header chunks through libpng and appends the stored chunks.
// Kept apart from anything with a destructor, since a libpng error jumps
// back into it.
int WritePng(const XPLPngPiece& piece, const uint8_t* stored, PngSink* sink)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngWarn);
    if (png == nullptr)
        return kXPLPngReassembleNoWriter;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return kXPLPngReassembleWriteFailed;
    }
    // Declared before the setjmp, so a jump back does not cross their declarations.
    png_color palette[256];
    png_byte alpha[256];
    // An error in the libpng calls below, or a full sink, comes back here. The pointers png and
    // info are not changed after this point before a jump, so their values are still valid.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return kXPLPngReassembleWriteFailed;
    }
    png_set_write_fn(png, sink, PngWrite, PngFlush);
    png_set_IHDR(png, info, piece.Width, piece.Height, static_cast<int>(piece.BitDepth),
                 XPLPngColorType(piece.ColorKind), piece.InterlaceMethod, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const uint32_t paletteCount = piece.Palette ? piece.PaletteCount : 0;
    for (uint32_t i = 0; i < paletteCount; ++i) {
        // Entries are ARGB with alpha on top: 0x80FF0000 is pure red with alpha 128.
        const uint32_t argb = piece.Palette[i];
        palette[i].red = static_cast<png_byte>(argb >> 16);
        palette[i].green = static_cast<png_byte>(argb >> 8);
        palette[i].blue = static_cast<png_byte>(argb);
        alpha[i] = static_cast<png_byte>(argb >> 24);
    }
    if (paletteCount > 0)
        png_set_PLTE(png, info, palette, static_cast<int>(paletteCount));
    if (piece.TransparencyCount > 0) {
        png_color_16 colour{};
        png_color_16* trans = nullptr;
        // Kinds 1 and 2 mark one colour as transparent instead of giving alpha per palette entry.
        // Grey is taken from the bits where red lies: 0x00FF8040 means grey 255, or red 255, green
        // 128 and blue 64.
        if (piece.ColorKind == 1) {
            colour.gray = static_cast<png_uint_16>((piece.TransparentColor >> 16) & 0xFF);
            trans = &colour;
        } else if (piece.ColorKind == 2) {
            colour.red = static_cast<png_uint_16>((piece.TransparentColor >> 16) & 0xFF);
            colour.green = static_cast<png_uint_16>((piece.TransparentColor >> 8) & 0xFF);
            colour.blue = static_cast<png_uint_16>(piece.TransparentColor & 0xFF);
            trans = &colour;
        }
        png_set_tRNS(png, info, alpha, static_cast<int>(piece.TransparencyCount), trans);
    }
    png_write_info(png, info);
    // The stored chunks go straight into the sink behind the header chunks, still under the setjmp
    // above. png_write_end is not called, so the stored bytes must bring the image data and the
    // end chunk themselves.
    PngWrite(png, const_cast<png_bytep>(stored), static_cast<png_size_t>(piece.Length));
    png_destroy_write_struct(&png, &info);
    return 0;
}

}  // namespace

int PngReassemble::Reassemble(uint8_t** buffer, uint64_t* length)
{
    *buffer = nullptr;
    *length = 0;
    if (m_piece == nullptr || m_bytes == nullptr || m_piece->Length < 0)
        return kXPLPngReassembleNoData;
    const XPLPngPiece& piece = *m_piece;
    const uint32_t paletteCount = piece.Palette ? piece.PaletteCount : 0;
    // A palette beyond 256 entries, or an alpha count beyond the palette,
    // has no PNG form.
    if (paletteCount > 256 || (piece.TransparencyCount > 1 && piece.TransparencyCount > paletteCount))
        return kXPLPngReassembleWriteFailed;
    // Exactly the bytes that will be written: signature, IHDR, PLTE, tRNS
    // and the stored chunks.
    uint64_t size = 8 + 25 + static_cast<uint64_t>(piece.Length);
    // A chunk costs 12 bytes besides its data: length, type and checksum. With 16 colours and 4
    // alpha values the header part takes 33 + 60 + 16 = 109 bytes.
    if (paletteCount > 0)
        size += 12 + 3 * static_cast<uint64_t>(paletteCount);
    if (piece.TransparencyCount > 0) {
        uint64_t data = 0;
        // The data size follows the colour type: one byte for each alpha value of a palette, one
        // 16-bit sample for grey, three for RGB.
        if (XPLPngColorType(piece.ColorKind) == 3)
            data = piece.TransparencyCount;
        else if (piece.ColorKind == 1)
            data = 2;
        else if (piece.ColorKind == 2)
            data = 6;
        size += 12 + data;
    }
    PngSink sink;
    sink.data = new (std::nothrow) uint8_t[size];
    if (sink.data == nullptr)
        return kXPLPngReassembleWriteFailed;
    sink.size = static_cast<size_t>(size);
    // The sink's buffer is a plain pointer, so a failure must free it here; on success it passes
    // to the caller, with the number of bytes really written as its length.
    const int rc = WritePng(piece, m_bytes, &sink);
    if (rc != 0) {
        delete[] sink.data;
        return rc;
    }
    *buffer = sink.data;
    *length = sink.used;
    return 0;
}
