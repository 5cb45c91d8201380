// Image fixtures of the reassembly, cluster and image tests: JPEG files
// written by libjpeg (and their tables and scan cut out), PNG files written
// by libpng (and the chunks after their header chunks), and the back end's
// decoding of a rebuilt file into 32-bit pixels.
#pragma once

#include <gtest/gtest.h>

#include "drux/pages/images/XPLImageReassembly.h"
#include "foundation/EosFile.h"
#include "render/DecoderStream.h"
#include "render/ImageDecoder.h"
#include "render/RenderBitmap.h"
#include "support/ImageFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <map>
#include <memory>
#include <png.h>
#include <string>
#include <vector>

namespace imagefixtures {

using Bytes = std::vector<uint8_t>;

// The decoded pixels as unpremultiplied-agnostic 32-bit words (palette
// images expanded), or empty when no decoder reads the bytes.
inline std::vector<uint32_t> Decode(const uint8_t* data, size_t length, int* width = nullptr)
{
    CMemoryDecoderStream stream(data, length);
    CRenderBitmap bitmap;
    // A failed decode returns before width is written, so the caller's variable then keeps its old
    // value.
    if (!DecodeImageStream(stream, bitmap, kDecodePixels, ImageSampling::Of(1, 1)))
        return {};
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            // Eight-bit bitmaps hold palette indexes; looking them up lets a palette image compare
            // equal to a 32-bit one of the same colours.
            pixels.push_back(bitmap.GetFormat() == CRenderBitmap::kIndex8 ? bitmap.Palette()[bitmap.Row8(y)[x]]
                                                                            : bitmap.Row32(y)[x]);
        }
    }
    if (width)
        *width = bitmap.Width();
    return pixels;
}

inline std::vector<uint32_t> Decode(const Bytes& bytes)
{
    return Decode(bytes.data(), bytes.size());
}

struct Rebuilt {
    // Starts as a failure code, so a result that was never filled in cannot pass for success.
    int rc = -1;
    Bytes bytes;
};

// Works with any class whose Reassemble takes a buffer and a length pointer, which is how the
// JPEG, PNG and BMP tests share it.
template <typename Reassembler>
Rebuilt Rebuild(Reassembler& reassembler)
{
    uint8_t* buffer = nullptr;
    uint64_t length = 0;
    Rebuilt out;
    out.rc = reassembler.Reassemble(&buffer, &length);
    // The buffer belongs to the caller once handed out, and delete[] requires it to come from
    // new[]. With no buffer, bytes stays empty, which the tests of refused pieces check.
    if (buffer) {
        out.bytes.assign(buffer, buffer + length);
        delete[] buffer;
    }
    return out;
}

// ---- JPEG ------------------------------------------------------------

constexpr int kJpegWidth = 40;
constexpr int kJpegHeight = 24;

inline Bytes EncodeJpeg(int quality, bool optimize, int restartRows)
{
    return rendertest::EncodeJpeg(
        kJpegWidth, kJpegHeight, 3,
        [](int x, int y, int c) {
            // The first two ramps stay within a byte (39 * 6 = 234, 23 * 10 = 230); the product
            // reaches 39 * 23 = 897 and is wrapped by the mask, to 129.
            return static_cast<uint8_t>(c == 0 ? x * 6 : c == 1 ? y * 10 : (x * y) & 0xFF);
        },
        rendertest::JpegOptions{quality, false, optimize, restartRows});
}

// The parts of a JPEG file the pieces are cut from.
struct JpegParts {
    std::map<int, Bytes> quant;    // table number -> 64 values, row-major
    std::map<int, Bytes> huffman;  // class * 16 + number -> counts and symbols
    uint32_t restartInterval = 0;
    Bytes scan;                    // after the scan header, before EOI
};

inline JpegParts Cut(const Bytes& file)
{
    // Maps a position in the file's zig-zag order to its row-major index: the third stored value
    // (k = 2) belongs at index 8, the start of the second row.
    static const uint8_t kZigZag[64] = {
        0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
        41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
        30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
    };
    JpegParts parts;
    // Skips the two-byte SOI marker, which has no length field.
    size_t at = 2;
    while (at + 4 <= file.size()) {
        const int marker = file[at + 1];
        // Big-endian, and it counts its own two bytes, so the body holds length - 2 bytes.
        const size_t length = (file[at + 2] << 8) | file[at + 3];
        const uint8_t* body = file.data() + at + 4;
        if (marker == 0xDB) {
            // Each table takes 65 bytes, one for precision and number plus 64 one-byte values. A
            // segment of length 132 thus holds two, at p = 0 and p = 65.
            for (size_t p = 0; p < length - 2; p += 65) {
                Bytes table(64);
                for (int k = 0; k < 64; ++k)
                    table[kZigZag[k]] = body[p + 1 + k];
                parts.quant[body[p] & 15] = table;
            }
        } else if (marker == 0xC4) {
            for (size_t p = 0; p < length - 2;) {
                const int selector = body[p];
                // The 16 counts give the number of symbols, hence the table's size: with 12
                // symbols, p moves on by 1 + 16 + 12 = 29.
                const int symbols = SumHuffmanBits(body + p + 1);
                parts.huffman[selector] = Bytes(body + p + 1, body + p + 17 + symbols);
                p += 17 + symbols;
            }
        } else if (marker == 0xDD) {
            parts.restartInterval = (body[0] << 8) | body[1];
        } else if (marker == 0xDA) {
            // Entropy-coded data has no segment lengths to walk by, so everything up to the last
            // two bytes is taken and the loop ends. Those two must be EOI, or scan data is cut
            // off.
            parts.scan.assign(file.begin() + at + 2 + length, file.end() - 2);
            break;
        }
        at += 2 + length;
    }
    return parts;
}

// Describes the scan without holding it: only its length goes into the piece, and callers pass
// parts.scan.data() to the reassembler separately. Tables are filled in for quantMode 4 and
// huffmanMode 2 alone; other modes leave them unset.
inline XPLJpegPiece Piece(const JpegParts& parts, int quantMode, int huffmanMode)
{
    XPLJpegPiece piece;
    piece.Width = kJpegWidth;
    piece.Height = kJpegHeight;
    piece.ComponentCount = 3;
    piece.BitsPerPixel = 24;
    piece.BitsPerComponent = 8;
    piece.CheckValue = 8;
    piece.ScanLength = static_cast<int64_t>(parts.scan.size());
    piece.RestartInterval = static_cast<int32_t>(parts.restartInterval);
    piece.QuantMode = quantMode;
    piece.HuffmanMode = huffmanMode;
    // Gives the piece its own copy of each table, so a test can replace one without touching
    // parts.
    auto copy = [](const Bytes& b) {
        std::unique_ptr<uint8_t[]> table(new uint8_t[b.size()]);
        std::memcpy(table.get(), b.data(), b.size());
        return table;
    };
    if (quantMode == 4) {
        for (const auto& [number, table] : parts.quant)
            piece.Tables[number] = copy(table);
    }
    if (huffmanMode == 2) {
        const std::pair<int, int> slots[] = {{0x00, kXPLJpegSlotDC0}, {0x10, kXPLJpegSlotAC0},
                                             {0x01, kXPLJpegSlotDC1}, {0x11, kXPLJpegSlotAC1}};
        // at() throws if the file lacks one of the four tables, rather than leaving its slot
        // unset.
        for (const auto& [selector, slot] : slots)
            piece.Tables[slot] = copy(parts.huffman.at(selector));
    }
    return piece;
}

// ---- PNG -------------------------------------------------------------

struct PngSource {
    int colorType;
    int bitDepth;
    int colorKind;  // the engine's
    std::vector<png_color> palette;
    // Parallel to palette: the PNG test reads one alpha value for each palette entry.
    std::vector<png_byte> alpha;
    bool transparentColour = false;
};

constexpr int kPngWidth = 13;
constexpr int kPngHeight = 7;

inline Bytes EncodePng(const PngSource& source)
{
    const int channels = source.colorType == 2 ? 3 : source.colorType == 6 ? 4 : source.colorType == 4 ? 2 : 1;
    // Rounds up to whole bytes: 13 palette pixels of 2 bits are 26 bits, so a row takes 4 bytes.
    const size_t rowBytes = (static_cast<size_t>(kPngWidth) * channels * source.bitDepth + 7) / 8;
    std::vector<Bytes> rows(kPngHeight, Bytes(rowBytes));
    for (int y = 0; y < kPngHeight; ++y) {
        for (size_t i = 0; i < rowBytes; ++i)
            rows[y][i] = static_cast<uint8_t>(i * 37 + y * 11);
        // Only RGB images get this pixel. The PNG test looks for it at index 2 * kPngWidth, the
        // first pixel of row 2, and expects alpha 0.
        if (y == 2 && source.transparentColour && source.colorType == 2) {
            rows[y][0] = 10;  // one pixel of the transparent colour
            rows[y][1] = 20;
            rows[y][2] = 30;
        }
    }
    std::vector<uint8_t> paletteRGB;
    for (const png_color& c : source.palette)
        paletteRGB.insert(paletteRGB.end(), {c.red, c.green, c.blue});
    // The first three values must equal the bytes planted in row 2 and the TransparentColor packed
    // by the PNG test.
    const rendertest::PngKeyColour key{10, 20, 30, 10};
    return rendertest::EncodePng(kPngWidth, kPngHeight, source.colorType, source.bitDepth, false, rows, paletteRGB,
                                 source.alpha, source.transparentColour ? &key : nullptr);
}

// The chunks after the signature, IHDR, PLTE and tRNS.
inline Bytes StoredChunks(const Bytes& file)
{
    size_t at = 8;
    while (at + 8 <= file.size()) {
        const uint32_t length = (file[at] << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
        const std::string type(file.begin() + at + 4, file.begin() + at + 8);
        // Stops at the first other chunk with at still on its length field, so the result starts
        // with a complete chunk.
        if (type != "IHDR" && type != "PLTE" && type != "tRNS")
            break;
        // Length, type and CRC add 12 bytes to the data: IHDR with its 13 bytes moves at from 8 to
        // 33.
        at += 12 + length;
    }
    return Bytes(file.begin() + at, file.end());
}

}  // namespace imagefixtures
