// Rebuilding image files from cluster pieces: JPEG scans cut from files
// that libjpeg wrote, PNG chunk streams cut from files that libpng wrote,
// and synthesised BMP rows are reassembled, decoded by the back end's
// decoders and compared with the source pixels.
#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "drux/pages/images/XPLImageReassembly.h"
#include "foundation/EosFile.h"
#include "render/DecoderStream.h"
#include "render/ImageDecoder.h"
#include "render/RenderBitmap.h"
#include "support/ImageFixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <map>
#include <memory>
#include <png.h>
#include <vector>

namespace {

using namespace imagefixtures;

// The scan of a quality-50 file written with the standard tables rebuilds
// from the quantisation and Huffman modes alone; an optimised quality-80
// file with a restart interval rebuilds from its stored tables. Either way
// the rebuilt file decodes to the source file's pixels.
TEST(ImageReassembly, JpegScansDecodeAsTheirSourceFiles)
{
    struct Case {
        const char* what;
        int quality;
        bool optimize;
        int restartRows;
        int quantMode;
        int huffmanMode;
    } cases[] = {
        {"standard tables", 50, false, 0, 1, 1},
        {"stored tables", 80, true, 0, 4, 2},
        {"stored tables, restarts", 80, true, 1, 4, 2},
        {"standard tables, restarts", 50, false, 1, 1, 1},
    };
    for (const Case& c : cases) {
        const Bytes source = EncodeJpeg(c.quality, c.optimize, c.restartRows);
        const JpegParts parts = Cut(source);
        ASSERT_FALSE(parts.scan.empty()) << c.what;
        EXPECT_EQ(parts.restartInterval != 0, c.restartRows != 0) << c.what;
        const XPLJpegPiece piece = Piece(parts, c.quantMode, c.huffmanMode);
        JpegReassemble reassembler(&piece, parts.scan.data());
        const Rebuilt rebuilt = Rebuild(reassembler);
        ASSERT_EQ(rebuilt.rc, 0) << c.what;
        EXPECT_LE(rebuilt.bytes.size(), parts.scan.size() + kXPLJpegMaxHeader);
        const std::vector<uint32_t> expected = Decode(source);
        ASSERT_EQ(expected.size(), size_t(kJpegWidth * kJpegHeight));
        EXPECT_EQ(Decode(rebuilt.bytes), expected) << c.what;
    }
}

TEST(ImageReassembly, JpegPiecesThatCannotBeRebuiltGiveTheirCodes)
{
    const JpegParts parts = Cut(EncodeJpeg(50, false, 0));
    struct Case {
        const char* what;
        void (*spoil)(XPLJpegPiece&);
        int code;
    } cases[] = {
        {"negative frame", [](XPLJpegPiece& p) { p.FrameType = -1; }, kXPLJpegReassembleBadFrame},
        {"two components", [](XPLJpegPiece& p) { p.ComponentCount = 2; }, kXPLJpegReassembleComponents},
        {"check value", [](XPLJpegPiece& p) { p.CheckValue = 7; }, kXPLJpegReassembleCheck},
        {"twelve bits", [](XPLJpegPiece& p) { p.BitsPerComponent = 12; }, kXPLJpegReassembleBits},
        {"no Huffman table", [](XPLJpegPiece& p) { p.HuffmanMode = 2; }, kXPLJpegReassembleNoData},
        {"oversized Huffman table",
         [](XPLJpegPiece& p) {
             // 16 counts of 255 claim 4080 symbols: the header passes 1315 bytes.
             p.Tables[kXPLJpegSlotDC0].reset(new uint8_t[16 + 4080]());
             std::memset(p.Tables[kXPLJpegSlotDC0].get(), 255, 16);
         },
         kXPLJpegReassembleHeaderSize},
    };
    for (const Case& c : cases) {
        XPLJpegPiece piece = Piece(parts, 1, 1);
        c.spoil(piece);
        JpegReassemble reassembler(&piece, parts.scan.data());
        const Rebuilt rebuilt = Rebuild(reassembler);
        EXPECT_EQ(rebuilt.rc, c.code) << c.what;
        EXPECT_TRUE(rebuilt.bytes.empty()) << c.what;
    }
    JpegReassemble none(nullptr, parts.scan.data());
    EXPECT_EQ(Rebuild(none).rc, kXPLJpegReassembleNoData);
}

// Quantisation modes 2 and 3 stand for tables of ones and of the standard
// tables times five (capped at 255); the written DQT holds them in zig-zag
// order.
TEST(ImageReassembly, JpegQuantisationModesWriteTheirTables)
{
    const JpegParts parts = Cut(EncodeJpeg(50, false, 0));
    for (int mode : {2, 3}) {
        XPLJpegPiece piece = Piece(parts, mode, 1);
        JpegReassemble reassembler(&piece, parts.scan.data());
        const Rebuilt rebuilt = Rebuild(reassembler);
        ASSERT_EQ(rebuilt.rc, 0);
        const JpegParts written = Cut(rebuilt.bytes);
        ASSERT_EQ(written.quant.size(), 2u);
        if (mode == 2) {
            EXPECT_EQ(written.quant.at(0), Bytes(64, 1));
            EXPECT_EQ(written.quant.at(1), Bytes(64, 1));
        } else {
            EXPECT_EQ(written.quant.at(0)[0], 80);       // 16 x 5
            EXPECT_EQ(written.quant.at(0)[63], 255);     // 99 x 5, capped
            EXPECT_EQ(written.quant.at(1)[1], 90);       // 18 x 5
        }
        // The scan follows the header unchanged, with no end marker after it.
        ASSERT_GE(rebuilt.bytes.size(), parts.scan.size());
        EXPECT_TRUE(std::equal(parts.scan.begin(), parts.scan.end(), rebuilt.bytes.end() - parts.scan.size()));
    }
}

TEST(ImageReassembly, PngChunkStreamsRebuildTheSourceFile)
{
    std::vector<png_color> four = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    const PngSource sources[] = {
        {PNG_COLOR_TYPE_GRAY, 8, 1, {}, {}, false},
        {PNG_COLOR_TYPE_RGB, 8, 2, {}, {}, false},
        {PNG_COLOR_TYPE_RGB_ALPHA, 8, 3, {}, {}, false},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 8, 9, {}, {}, false},
        {PNG_COLOR_TYPE_PALETTE, 2, 7, four, {255, 128, 0, 255}, false},
        {PNG_COLOR_TYPE_RGB, 8, 2, {}, {}, true},
        {PNG_COLOR_TYPE_GRAY, 8, 1, {}, {}, true},
    };
    for (const PngSource& source : sources) {
        SCOPED_TRACE(testing::Message() << "colour type " << source.colorType << " transparent "
                                        << source.transparentColour);
        const Bytes file = EncodePng(source);
        const Bytes stored = StoredChunks(file);
        XPLPngPiece piece;
        piece.Width = kPngWidth;
        piece.Height = kPngHeight;
        piece.BitDepth = static_cast<uint32_t>(source.bitDepth);
        piece.Length = static_cast<int64_t>(stored.size());
        piece.ColorKind = source.colorKind;
        if (!source.palette.empty()) {
            piece.PaletteCount = static_cast<uint32_t>(source.palette.size());
            piece.TransparencyCount = piece.PaletteCount;
            piece.Palette.reset(new uint32_t[piece.PaletteCount]);
            for (uint32_t i = 0; i < piece.PaletteCount; ++i) {
                const png_color& c = source.palette[i];
                piece.Palette[i] = (uint32_t(source.alpha[i]) << 24) | (c.red << 16) | (c.green << 8) | c.blue;
            }
        } else if (source.transparentColour) {
            piece.TransparencyCount = 1;
            piece.TransparentColor = (10u << 16) | (20u << 8) | 30u;
        }
        PngReassemble reassembler(&piece, stored.data());
        const Rebuilt rebuilt = Rebuild(reassembler);
        ASSERT_EQ(rebuilt.rc, 0);
        // libpng writes the same header chunks again: the file comes back
        // byte for byte, and so do its pixels.
        EXPECT_EQ(rebuilt.bytes, file);
        const std::vector<uint32_t> pixels = Decode(rebuilt.bytes);
        ASSERT_EQ(pixels.size(), size_t(kPngWidth * kPngHeight));
        EXPECT_EQ(pixels, Decode(file));
        if (source.transparentColour && source.colorType == PNG_COLOR_TYPE_RGB) {
            EXPECT_EQ(pixels[2 * kPngWidth] >> 24, 0u);  // the transparent pixel
        }
    }
}

TEST(ImageReassembly, PngPiecesLibpngRefusesFailCleanly)
{
    const Bytes stored = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    XPLPngPiece bad;
    bad.Width = 4;
    bad.Height = 4;
    bad.BitDepth = 16;
    bad.ColorKind = 7;  // a palette image cannot have 16 bits
    bad.Length = static_cast<int64_t>(stored.size());
    PngReassemble reassembler(&bad, stored.data());
    EXPECT_EQ(Rebuild(reassembler).rc, kXPLPngReassembleWriteFailed);

    XPLPngPiece big;
    big.Width = 4;
    big.Height = 4;
    big.BitDepth = 8;
    big.ColorKind = 7;
    big.PaletteCount = 300;
    big.Palette.reset(new uint32_t[300]());
    big.Length = static_cast<int64_t>(stored.size());
    PngReassemble bigPalette(&big, stored.data());
    EXPECT_EQ(Rebuild(bigPalette).rc, kXPLPngReassembleWriteFailed);

    PngReassemble none(nullptr, stored.data());
    EXPECT_EQ(Rebuild(none).rc, kXPLPngReassembleNoData);
}

// ---- BMP -------------------------------------------------------------

// Rows of every depth, bottom-up, with a grey ramp palette below 16 bits:
// each pixel decodes to the colour its bits name.
TEST(ImageReassembly, BmpRowsOfEveryDepthDecode)
{
    constexpr int32_t kWidth = 9;
    constexpr int32_t kHeight = 5;
    for (uint32_t bits : {1u, 2u, 4u, 8u, 24u, 32u}) {
        SCOPED_TRACE(testing::Message() << bits << " bits");
        const uint32_t paletteSize = bits <= 8 ? 1u << bits : 0;
        XPLBitmapHeader header = XPLBitmapHeader::Make(kWidth, kHeight, bits, paletteSize);
        for (uint32_t i = 0; i < paletteSize; ++i) {
            const uint8_t level = static_cast<uint8_t>(255 * i / (paletteSize - 1));
            uint8_t* entry = header.Bytes.data() + 40 + 4 * i;
            entry[0] = entry[1] = entry[2] = level;
            entry[3] = 255;
        }
        const size_t rowBytes = (bits * kWidth + 31) / 32 * 4;
        Bytes rows(rowBytes * kHeight, 0);
        std::vector<uint32_t> expected(kWidth * kHeight);
        for (int32_t fileRow = 0; fileRow < kHeight; ++fileRow) {
            const int32_t y = kHeight - 1 - fileRow;
            uint8_t* row = rows.data() + fileRow * rowBytes;
            for (int32_t x = 0; x < kWidth; ++x) {
                const uint32_t value = static_cast<uint32_t>(x * 7 + y * 3);
                uint32_t colour;
                if (bits <= 8) {
                    const uint32_t index = value & (paletteSize - 1);
                    const uint32_t bitAt = x * bits;
                    row[bitAt / 8] |= static_cast<uint8_t>(index << (8 - bits - bitAt % 8));
                    const uint32_t level = 255 * index / (paletteSize - 1);
                    colour = 0xFF000000u | (level << 16) | (level << 8) | level;
                } else {
                    const uint8_t b = static_cast<uint8_t>(value * 5), g = static_cast<uint8_t>(value * 9),
                                  r = static_cast<uint8_t>(value * 13);
                    uint8_t* p = row + x * (bits / 8);
                    p[0] = b;
                    p[1] = g;
                    p[2] = r;
                    colour = 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
                }
                expected[y * kWidth + x] = colour;
            }
        }
        // An entry longer than the rows: the file still holds exactly the
        // rows, and its size and pixel offset say so.
        Bytes entry = rows;
        entry.push_back(0xEE);
        BmpReassemble reassembler(&header, entry.data(), entry.size());
        const Rebuilt rebuilt = Rebuild(reassembler);
        ASSERT_EQ(rebuilt.rc, 0);
        const uint64_t paletteBytes = 4ull * paletteSize;
        ASSERT_EQ(rebuilt.bytes.size(), 54 + paletteBytes + rows.size());
        EXPECT_EQ(rebuilt.bytes[2] | (rebuilt.bytes[3] << 8), int(rebuilt.bytes.size()));
        EXPECT_EQ(rebuilt.bytes[10] | (rebuilt.bytes[11] << 8), int(54 + paletteBytes));
        EXPECT_EQ(Decode(rebuilt.bytes), expected);

        // One byte short of the rows is refused.
        BmpReassemble shortEntry(&header, rows.data(), rows.size() - 1);
        EXPECT_EQ(Rebuild(shortEntry).rc, kXPLBmpReassembleNoData);
    }
    // No header, and a side beyond the cap.
    const uint8_t byte = 0;
    BmpReassemble none(nullptr, &byte, 1);
    EXPECT_EQ(Rebuild(none).rc, kXPLBmpReassembleNoData);
    const XPLBitmapHeader huge = XPLBitmapHeader::Make(1 << 20, 1 << 20, 32, 0);
    BmpReassemble tooBig(&huge, &byte, UINT64_MAX);
    EXPECT_EQ(Rebuild(tooBig).rc, kXPLBmpReassembleNoData);
}

}  // namespace
