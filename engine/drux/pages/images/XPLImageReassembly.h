// Rebuilding complete image files from the pieces a tiny image keeps. An
// entry of an image file cluster holds only a picture's pixel stream (the
// entropy-coded JPEG scan, the PNG chunks after the header chunks, or raw
// BMP rows); the values that describe it live in a piece record, and the
// three reassemblers here write the file around the stream so that the
// output system's decoders can read it:
//   - BMP: the 14-byte file header, the 40-byte information header with
//     its palette, then the rows;
//   - JPEG: SOI, a JFIF APP0, two quantisation tables, a baseline (or
//     extended or progressive) frame of three components sampled 2x2, 1x1,
//     1x1, four Huffman tables, an optional restart interval and the scan
//     header, then the scan; tables the piece lacks come from the standard
//     tables the quantisation and Huffman modes name. No end-of-image
//     marker is added;
//   - PNG: the signature, IHDR, PLTE and tRNS written by libpng, then the
//     stored chunks.
// Each reassembler is made on the caller's stack over a piece and the
// entry's bytes, which it does not own, and writes one new buffer (array
// new; the caller frees it with array delete).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Result codes of the reassemblers' call sites.
enum : int {
    kXPLBmpReassembleNoData = 9990182,       // no header or bytes, or too few bytes for the rows
    kXPLJpegReassembleNoData = 9990229,      // no piece or bytes, or a Huffman table missing
    kXPLJpegReassembleBadFrame = 9990230,    // a negative frame type
    kXPLJpegReassembleComponents = 9990231,  // not three components
    kXPLJpegReassembleCheck = 9990232,       // the check value is not 8
    kXPLJpegReassembleBits = 9990233,        // not 8 bits per component
    kXPLJpegReassembleHeaderSize = 9990294,  // the header would pass 1315 bytes
    kXPLPngReassembleNoData = 9990347,
    kXPLPngReassembleNoWriter = 9990352,
    // libpng refused what it was asked to write, or its info structure
    // could not be made.
    kXPLPngReassembleWriteFailed = 9990360,
};

// The most bytes a rebuilt JPEG header may take.
constexpr uint32_t kXPLJpegMaxHeader = 1315;
// The widest and tallest picture a BMP is rebuilt for.
constexpr int64_t kXPLBmpMaxSide = 1 << 16;

// Table slots of a JPEG piece: quantisation tables 0 to 3, then the DHT
// tables of DC 0, DC 1 (4, 5) and AC 0, AC 1 (8, 9); 6, 7, 10, 11 stay
// empty.
enum : int {
    kXPLJpegSlotDC0 = 4,
    kXPLJpegSlotDC1 = 5,
    kXPLJpegSlotAC0 = 8,
    kXPLJpegSlotAC1 = 9,
    kXPLJpegSlotCount = 12,
};

// What a JPEG file is rebuilt from. Quantisation tables are 64 bytes in
// row-major order; Huffman tables are in DHT layout (16 code-length counts
// and as many symbol bytes as they add up to, at most 256).
struct XPLJpegPiece {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t ComponentCount = 0;  // 3
    int32_t BitsPerPixel = 0;
    int32_t BitsPerComponent = 0;  // 8
    int64_t ScanLength = 0;
    int32_t CheckValue = 0;  // 8
    int32_t RestartInterval = 0;
    int32_t FrameType = 0;  // 0 baseline, 1 extended, 2 progressive
    int32_t QuantMode = 0;    // 1 standard, 2 ones, 3 standard x 5, 4 stored
    int32_t HuffmanMode = 0;  // 1 standard, 2 stored
    std::unique_ptr<uint8_t[]> Tables[kXPLJpegSlotCount];
};

// What a PNG file is rebuilt from.
struct XPLPngPiece {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t BitsPerPixel = 0;
    uint32_t BitDepth = 0;
    int64_t Length = 0;  // the stored chunk stream
    int32_t ColorKind = 0;
    int32_t InterlaceMethod = 0;
    uint32_t PaletteCount = 0;
    // 0 none, 1 the transparent colour, otherwise the palette's alpha count.
    uint32_t TransparencyCount = 0;
    std::unique_ptr<uint32_t[]> Palette;  // 0xAARRGGBB
    uint32_t TransparentColor = 0;        // 0x00RRGGBB; grey uses the red byte
};

// The 40-byte BMP information header followed by its palette (4 bytes per
// entry: blue, green, red, alpha).
struct XPLBitmapHeader {
    std::vector<uint8_t> Bytes;

    int32_t Width() const;
    int32_t Height() const;
    uint32_t BitsPerPixel() const;
    // The palette's bytes as a BMP file holds them: 4 x (colours used, or
    // 2^bits when that is 0) below 24 bits, else 0.
    uint64_t PaletteBytes() const;
    // Bytes of the rows: ((bits x width + 31) / 32) x 4 x |height|; -1 when
    // a side is beyond kXPLBmpMaxSide.
    int64_t PixelBytes() const;
    // A header for the size and depth with a palette of `paletteSize`
    // entries, all zero.
    static XPLBitmapHeader Make(int32_t width, int32_t height, uint32_t bitsPerPixel, uint32_t paletteSize);
};

// The PNG colour type of an engine colour kind (2 outside 1 to 9).
int32_t XPLPngColorType(int32_t colorKind);

class BmpReassemble {
public:
    BmpReassemble(const XPLBitmapHeader* header, const uint8_t* bytes, uint64_t length)
        : m_header(header), m_bytes(bytes), m_length(length)
    {
    }
    virtual ~BmpReassemble() = default;

    // The BMP file: 0 or 9990182 (no header or bytes, a side beyond the
    // cap, or fewer bytes than the rows take).
    int Reassemble(uint8_t** buffer, uint64_t* length);

private:
    const XPLBitmapHeader* m_header;
    const uint8_t* m_bytes;
    uint64_t m_length;
};

class JpegReassemble {
public:
    JpegReassemble(const XPLJpegPiece* piece, const uint8_t* bytes) : m_piece(piece), m_bytes(bytes) {}
    virtual ~JpegReassemble() = default;

    // The JPEG file of the piece's header and its scan: 0 or a code above.
    int Reassemble(uint8_t** buffer, uint64_t* length);

private:
    const XPLJpegPiece* m_piece;
    const uint8_t* m_bytes;
};

class PngReassemble {
public:
    PngReassemble(const XPLPngPiece* piece, const uint8_t* bytes) : m_piece(piece), m_bytes(bytes) {}
    virtual ~PngReassemble() = default;

    // The PNG file of libpng's header chunks and the stored chunks: 0 or a
    // code above.
    int Reassemble(uint8_t** buffer, uint64_t* length);

private:
    const XPLPngPiece* m_piece;
    const uint8_t* m_bytes;
};
