// Tests of the CCITT fax filter: exact codes of small rows, round trips over
// every coding scheme and option, damaged streams, and cross-checks against
// strips made by libtiff (tests/data/filter/fax_*).
#include "filter/Header/Fax.h"

#include <gtest/gtest.h>

#include "FilterTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace filtertest;

FaxParams FaxParamsOf(int32_t k, int32_t columns, int32_t endOfLine = 0, int32_t byteAlign = 0,
                      int32_t endOfBlock = 1, int32_t blackIs1 = 0)
{
    return FaxParams{0, k, endOfLine, byteAlign, columns, 0, endOfBlock, blackIs1};
}

Bytes EncodeFax(const FaxParams* params, const Bytes& data, size_t piece = SIZE_MAX, int* eod = nullptr)
{
    return EncodeTwoWay<CFaxFilter>(params, data, piece, eod, 1);
}

TwoWayDecoded DecodeFax(const FaxParams* params, const Bytes& input, uint32_t capacity = 4096, uint32_t chunk = UINT32_MAX)
{
    return DecodeTwoWay<CFaxFilter>(params, input, capacity, chunk);
}

// Bytes from a string of 0 and 1 (other characters ignored), zero-padded.
Bytes Bits(const std::string& text)
{
    Bytes out;
    int n = 0;
    uint8_t acc = 0;
    for (char c : text) {
        if (c != '0' && c != '1')
            continue;
        acc = uint8_t(acc << 1 | (c == '1'));
        if (++n == 8) {
            out.push_back(acc);
            n = 0;
            acc = 0;
        }
    }
    if (n > 0)
        out.push_back(uint8_t(acc << (8 - n)));
    return out;
}

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

const std::string EOL = "000000000001";

// A bitmap of rows of ceil(columns / 8) bytes: rectangles, slanted strokes
// and noise. Padding bits hold what the decoder gives back for them.
Bytes MakeBitmap(int32_t columns, int32_t rows, uint32_t seed, bool blackIs1)
{
    const uint32_t rowBytes = (uint32_t(columns) + 7) / 8;
    Bytes out(rowBytes * uint32_t(rows), 0);
    uint32_t x = seed;
    auto next = [&] {
        x = x * 1103515245u + 12345u;
        return x >> 8;
    };
    const int32_t cx = int32_t(next() % uint32_t(columns));
    for (int32_t r = 0; r < rows; ++r) {
        const bool noisy = next() % 5 == 0;
        for (int32_t c = 0; c < columns; ++c) {
            bool black;
            if (noisy)
                black = next() % 3 == 0;
            else
                black = ((c + 2 * r) / 7) % 4 == 0 || (std::abs(c - cx) < r % 17) || c % 97 == 96;
            const bool bit = black == blackIs1;
            if (bit)
                out[uint32_t(r) * rowBytes + uint32_t(c) / 8] |= uint8_t(0x80 >> (c % 8));
        }
        if (blackIs1) {
            for (int32_t c = columns; c < int32_t(rowBytes * 8); ++c)
                out[uint32_t(r) * rowBytes + uint32_t(c) / 8] |= uint8_t(0x80 >> (c % 8));
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Exact codes

TEST(FaxEncode, AllWhiteRowWithDefaults)
{
    const Bytes row(216, 0xFF);
    // Make-up 1,728, terminating 0, six EOLs, zero bits to the byte.
    EXPECT_EQ(Bits("010011011" "00110101" + Repeat(EOL, 6)), EncodeFax(nullptr, row));
}

TEST(FaxEncode, RunCodes)
{
    struct Case {
        int32_t columns;
        Bytes row;
        std::string bits;
    } cases[] = {
        // A row that starts black begins with a white run of 0.
        {8, {0x0F}, "00110101" "011" "1011"},
        {2560, Bytes(320, 0xFF), "000000011111" "00110101"},
        {2561, Bytes(321, 0xFF), "000000011111" "000111"},
        {2561, Bytes(321, 0x00), "00110101" "000000011111" "010"},
        {1800, Bytes(225, 0xFF), "00000001000" "10011"},
        {200, Bytes(25, 0x00), "00110101" "000011001001" "000101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        const FaxParams params = FaxParamsOf(0, c.columns, 0, 0, 0);
        EXPECT_EQ(Bits(c.bits), EncodeFax(&params, c.row));
    }
}

TEST(FaxEncode, ByteAlignedEOLs)
{
    // The first EOL starts on a boundary and takes 16 bits; after the 4 bits
    // of a white run of 2 it takes 12.
    const FaxParams params = FaxParamsOf(0, 2, 1, 1, 0);
    EXPECT_EQ(Bits("0000" + EOL + "0111" + EOL + "0111"), EncodeFax(&params, {0xFF, 0xFF}));
    // Byte alignment without EOLs pads each row instead.
    const FaxParams pad = FaxParamsOf(0, 2, 0, 1, 0);
    EXPECT_EQ(Bits("0111 0000 0111"), EncodeFax(&pad, {0xFF, 0xFF}));
}

TEST(FaxEncode, MixedKWritesTaggedOneDimensionalRows)
{
    const FaxParams params = FaxParamsOf(5, 8, 1);
    EXPECT_EQ(Bits(EOL + "1" "10011" + EOL + "1" "00110101" "011" "1011" + EOL + "1" + Repeat(EOL + "1", 5)),
              EncodeFax(&params, {0xFF, 0x0F}));
}

TEST(FaxEncode, TwoDimensionalAgainstAWhiteRow)
{
    // Row 1 all white: V0. Row 2 black at 2 to 5: horizontal (white 2,
    // black 4), then V0 at the row end. Two EOLs end the block.
    const FaxParams params = FaxParamsOf(-1, 8);
    EXPECT_EQ(Bits("1" "001" "0111" "011" "1" + EOL + EOL), EncodeFax(&params, {0xFF, 0xC3}));
}

// ---------------------------------------------------------------------------
// Round trips

TEST(FaxFilter, RoundTripsEveryScheme)
{
    struct Case {
        int32_t k, endOfLine, byteAlign, endOfBlock, blackIs1;
    } cases[] = {
        {0, 0, 0, 1, 0}, {0, 1, 0, 1, 0}, {0, 0, 1, 1, 0}, {0, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, {0, 1, 1, 0, 0},
        {4, 0, 0, 1, 0}, {4, 1, 0, 1, 1}, {4, 1, 1, 1, 0}, {4, 0, 1, 1, 0}, {4, 0, 0, 0, 1}, {4, 1, 1, 0, 0},
        {-1, 0, 0, 1, 0}, {-1, 1, 0, 1, 0}, {-1, 0, 1, 1, 1}, {-1, 1, 1, 1, 0}, {-1, 0, 0, 0, 0}, {-1, 0, 1, 0, 1},
    };
    const int32_t widths[] = {1, 13, 100, 1728, 2600};
    for (const Case& c : cases) {
        for (int32_t columns : widths) {
            SCOPED_TRACE(testing::Message() << "K " << c.k << " EOL " << c.endOfLine << " align " << c.byteAlign
                                            << " EOB " << c.endOfBlock << " BlackIs1 " << c.blackIs1 << " columns "
                                            << columns);
            const FaxParams params = FaxParamsOf(c.k, columns, c.endOfLine, c.byteAlign, c.endOfBlock, c.blackIs1);
            const Bytes image = MakeBitmap(columns, 40, uint32_t(columns * 31 + c.k), c.blackIs1 != 0);
            const Bytes encoded = EncodeFax(&params, image, 50);
            const TwoWayDecoded d = DecodeFax(&params, encoded, 77, 5);
            EXPECT_EQ(int((columns + 7) / 8), d.setParams);
            EXPECT_EQ(0, d.last);
            EXPECT_EQ(image, d.data);
        }
    }
}

TEST(FaxFilter, NoRowsGiveOnlyTheEndOfBlock)
{
    // The end-of-block code alone must decode to no rows at all, not to rows
    // made of its EOLs.
    for (int32_t k : {0, 4, -1}) {
        for (int32_t flags = 0; flags < 4; ++flags) {
            SCOPED_TRACE(testing::Message() << "K " << k << " flags " << flags);
            const FaxParams params = FaxParamsOf(k, 201, flags & 1, flags >> 1);
            const Bytes encoded = EncodeFax(&params, {});
            EXPECT_FALSE(encoded.empty());
            const TwoWayDecoded d = DecodeFax(&params, encoded);
            EXPECT_EQ(0, d.last);
            EXPECT_TRUE(d.data.empty());
        }
    }
}

TEST(FaxFilter, ColumnsAbove32767UseWidePositions)
{
    const int32_t columns = 40000;
    for (int32_t k : {0, 3, -1}) {
        SCOPED_TRACE(k);
        const FaxParams params = FaxParamsOf(k, columns);
        const Bytes image = MakeBitmap(columns, 6, 99, false);
        const TwoWayDecoded d = DecodeFax(&params, EncodeFax(&params, image));
        EXPECT_EQ(0, d.last);
        EXPECT_EQ(image, d.data);
    }
    // Past the widest row accepted, both directions refuse the record.
    const FaxParams tooWide = FaxParamsOf(0, CFaxFilter::kMaxColumns + 1);
    CFaxFilter encoder;
    CEncoder* enc = &encoder;
    Sink sink;
    ASSERT_EQ(1, enc->Init(&sink, Sink::Write));
    EXPECT_EQ(-1, enc->SetParams(&tooWide));
    EXPECT_EQ(-1, DecodeFax(&tooWide, {0x00}).setParams);
}

// Byte-aligned one-dimensional rows without EOLs or the end-of-block code:
// fill bits before a last row of 23 white pixels (code 0000100) can make
// eleven 0 bits and a 1 that end inside a byte, and the data ends right
// after. The 0 bits past its end do not make that an EOL: the row is
// decoded. The first row holds one black run of every start and length,
// so the fill before the last row takes every length.
TEST(FaxFilter, ByteAlignedLastRowAfterFillIsNotTakenForAnEOL)
{
    const FaxParams params = FaxParamsOf(0, 23, 0, 1, 0);
    for (int32_t start = 0; start < 23; ++start) {
        for (int32_t end = start + 1; end <= 23; ++end) {
            SCOPED_TRACE(testing::Message() << "black from " << start << " to " << end);
            // White is 1; the bit after the last pixel comes back 0.
            Bytes image = {0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFE};
            for (int32_t c = start; c < end; ++c)
                image[uint32_t(c) / 8] &= uint8_t(~(0x80 >> (c % 8)));
            EXPECT_EQ(image, DecodeFax(&params, EncodeFax(&params, image)).data);
        }
    }
}

TEST(FaxFilter, ShortLastRowIsDropped)
{
    const FaxParams params = FaxParamsOf(0, 16);
    const Bytes data = {0xFF, 0x00, 0x0F};
    EXPECT_EQ((Bytes{0xFF, 0x00}), DecodeFax(&params, EncodeFax(&params, data)).data);
}

TEST(FaxFilter, InitAndWriteFailures)
{
    CFaxFilter filter;
    CEncoder* enc = &filter;
    Sink sink;
    EXPECT_EQ(0, enc->Init(nullptr, Sink::Write));
    EXPECT_EQ(-1, enc->SetParams(nullptr));
    ASSERT_EQ(1, enc->Init(&sink, Sink::Write));
    const FaxParams noColumns = FaxParamsOf(0, 0);
    EXPECT_EQ(-1, enc->SetParams(&noColumns));
    EXPECT_EQ(216, enc->SetParams(nullptr));

    CFaxFilter decoder;
    CDecoder* dec = &decoder;
    EXPECT_EQ(-1, dec->SetParams(nullptr));

    const FaxParams params = FaxParamsOf(0, 1728);
    const Bytes image = MakeBitmap(1728, 400, 3, false);
    Sink shortSink;
    shortSink.limit = 64;
    CFaxFilter writer;
    CEncoder* w = &writer;
    ASSERT_EQ(1, w->Init(&shortSink, Sink::Write));
    ASSERT_EQ(216, w->SetParams(&params));
    w->Encode(image.data(), int32_t(image.size()));
    EXPECT_EQ(-1, w->Encode_EOD());
}

// ---------------------------------------------------------------------------
// Decoding

TEST(FaxDecode, ColumnsZeroWorksAsOne)
{
    const FaxParams one = FaxParamsOf(0, 1);
    const Bytes stream = EncodeFax(&one, {0x80, 0x00, 0x80});
    const FaxParams zero = FaxParamsOf(0, 0);
    const TwoWayDecoded d = DecodeFax(&zero, stream);
    EXPECT_EQ(1, d.setParams);
    EXPECT_EQ((Bytes{0x80, 0x00, 0x80}), d.data);
}

TEST(FaxDecode, LeadingEOLAndMissingEndOfBlock)
{
    // EOL first, three rows, no end-of-block code: the data ends after the
    // last complete row, whatever EndOfLine and EndOfBlock say.
    const Bytes stream = Bits(EOL + "10011" + EOL + "00110101" "000101" + EOL + "1011" "011");
    for (int32_t endOfLine : {1, 0}) {
        for (int32_t endOfBlock : {1, 0}) {
            const FaxParams params = FaxParamsOf(0, 8, endOfLine, 0, endOfBlock);
            const TwoWayDecoded d = DecodeFax(&params, stream);
            EXPECT_EQ(0, d.last);
            EXPECT_EQ((Bytes{0xFF, 0x00, 0xF0}), d.data);
        }
    }
}

TEST(FaxDecode, RowCutOffByTheEndIsDropped)
{
    // Row 2 of 16 pixels stops after a white run of 4 (the zero bits that
    // pad the last byte count as runs of 1): only row 1 comes out.
    const FaxParams params = FaxParamsOf(0, 16, 1);
    const TwoWayDecoded d = DecodeFax(&params, Bits(EOL + "101010" + EOL + "1011"));
    EXPECT_EQ(0, d.last);
    EXPECT_EQ((Bytes{0xFF, 0xFF}), d.data);
}

TEST(FaxDecode, BlackIs1InvertsTheOutput)
{
    const Bytes stream = Bits("00110101" "0000010111" + Repeat(EOL, 6));  // white 0, black 16
    const FaxParams normal = FaxParamsOf(0, 16);
    EXPECT_EQ((Bytes{0x00, 0x00}), DecodeFax(&normal, stream).data);
    const FaxParams inverted = FaxParamsOf(0, 16, 0, 0, 1, 1);
    EXPECT_EQ((Bytes{0xFF, 0xFF}), DecodeFax(&inverted, stream).data);
}

TEST(FaxDecode, TwoDimensionalStreamEndsAtAnInvalidModeCode)
{
    const FaxParams params = FaxParamsOf(-1, 8);
    const TwoWayDecoded d = DecodeFax(&params, Bits("1" "1" "0000001" "1" "1"));
    EXPECT_EQ(0, d.last);
    EXPECT_EQ((Bytes{0xFF, 0xFF}), d.data);
}

TEST(FaxDecode, OvershootingRowIsCutAndDecodingResumesAtTheNextEOL)
{
    // Row 1: white 4, black 8 — 12 pixels of 8. Bits that are no EOL follow,
    // then an EOL and a sound row.
    const Bytes stream = Bits(EOL + "1011" "000101" "1011" "1011" + EOL + "10011" + Repeat(EOL, 6));
    const FaxParams params = FaxParamsOf(0, 8, 1);
    const TwoWayDecoded d = DecodeFax(&params, stream);
    EXPECT_EQ(0, d.last);
    EXPECT_EQ((Bytes{0xF0, 0xFF}), d.data);
}

TEST(FaxDecode, DamagedRowFollowedByAnEOLKeepsTheNextRow)
{
    // The EOL right after the damaged row already resynchronises; looking for
    // a further EOL would drop the sound row 2.
    const Bytes stream = Bits(EOL + "1011" "000101" + EOL + "10011" + EOL + "0111" "011" "0111");
    const FaxParams params = FaxParamsOf(0, 8, 1, 0, 0);
    const TwoWayDecoded d = DecodeFax(&params, stream);
    EXPECT_EQ((Bytes{0xF0, 0xFF, 0xC3}), d.data);
}

TEST(FaxDecode, RunsThatMakeNoProgressStayInsideTheRow)
{
    // One-dimensional: white 0 and black 0 over and over, then the real
    // runs. Two-dimensional: horizontal codes of white 0 and black 1, more
    // than the row has room for.
    const Bytes zeroRuns = Bits(Repeat("00110101" "0000110111", 40) + "10011" + Repeat(EOL, 6));
    const FaxParams oneD = FaxParamsOf(0, 8, 1);
    TwoWayDecoded d = DecodeFax(&oneD, zeroRuns);
    EXPECT_EQ(0, d.last);
    EXPECT_FALSE(d.data.empty());

    const Bytes horizontal = Bits(Repeat("001" "00110101" "010", 40) + EOL + EOL);
    const FaxParams twoD = FaxParamsOf(-1, 16);
    d = DecodeFax(&twoD, horizontal);
    EXPECT_EQ(0, d.last);
    EXPECT_EQ(0u, d.data.size() % 2);
}

TEST(FaxDecode, DamagedStreamsEndCleanly)
{
    uint32_t x = 12345;
    for (int round = 0; round < 300; ++round) {
        Bytes stream(200 + round);
        for (auto& b : stream) {
            x = x * 1103515245u + 12345u;
            b = uint8_t(x >> 24);
            if (round % 3 == 0)
                b &= 0x3F;  // more zero bits: more EOL-like patterns
        }
        const int32_t k = round % 3 == 0 ? -1 : (round % 3 == 1 ? 0 : 2);
        const FaxParams params = FaxParamsOf(k, 1 + (round * 37) % 300, round & 1, (round >> 1) & 1, (round >> 2) & 1);
        const TwoWayDecoded d = DecodeFax(&params, stream, 100);
        EXPECT_EQ(0, d.last);
        EXPECT_EQ(0u, d.data.size() % uint32_t(d.setParams));
    }
}

TEST(FaxDecode, FailingReadFails)
{
    auto filter = std::make_unique<CFaxFilter>();
    CDecoder* dec = filter.get();
    Source src{Bits(EOL + "10011")};
    src.fail = true;
    ASSERT_EQ(1, dec->Init(&src, Source::Read));
    const FaxParams params = FaxParamsOf(0, 8);
    ASSERT_EQ(1, dec->SetParams(&params));
    uint8_t buffer[4];
    uint32_t length = sizeof buffer;
    EXPECT_EQ(-1, dec->Decode(buffer, &length));
}

TEST(FaxDecode, ReadByteHandsOutRowsThenTheEnd)
{
    CFaxFilter filter;
    CDecoder* dec = &filter;
    Source src{Bits("10011" "00110101" "000101" + Repeat(EOL, 6))};
    ASSERT_EQ(1, dec->Init(&src, Source::Read));
    const FaxParams params = FaxParamsOf(0, 8);
    ASSERT_EQ(1, dec->SetParams(&params));
    EXPECT_EQ(0xFF, filter.ReadByte());
    EXPECT_EQ(0x00, filter.ReadByte());
    EXPECT_EQ(-1, filter.ReadByte());
    EXPECT_EQ(-1, filter.ReadByte());
}

// Bytes taken one at a time and blocks taken by Decode come from the same
// position: a row begun byte by byte is finished by Decode, and Decode then
// hands out whole rows and a row in part when the destination ends within
// it. Rows of 100 pixels (13 bytes, 4 padding bits) with BlackIs1 set and
// not.
TEST(FaxDecode, ReadByteAndDecodeShareTheirPosition)
{
    for (int32_t blackIs1 : {0, 1}) {
        const FaxParams params = FaxParamsOf(-1, 100, 0, 0, 1, blackIs1);
        const Bytes image = MakeBitmap(100, 30, 7, blackIs1 != 0);
        const Bytes encoded = EncodeFax(&params, image);
        for (size_t bytesFirst : {size_t(1), size_t(5), size_t(13), size_t(20)}) {
            SCOPED_TRACE(testing::Message() << "BlackIs1 " << blackIs1 << " bytes first " << bytesFirst);
            CFaxFilter filter;
            CDecoder* dec = &filter;
            Source src{encoded};
            ASSERT_EQ(1, dec->Init(&src, Source::Read));
            ASSERT_EQ(13, dec->SetParams(&params));
            Bytes out;
            for (size_t i = 0; i < bytesFirst; ++i)
                out.push_back(uint8_t(filter.ReadByte()));
            std::vector<int> results;
            DecodeRecorded(filter, 29, &out, &results);
            EXPECT_EQ(0, results.back());
            EXPECT_EQ(image, out);
        }
    }
}

// ---------------------------------------------------------------------------
// Cross-checks with libtiff

constexpr int32_t kFaxWidth = 2600;  // tests/data/filter/fax_image.raw

// Strips that libtiff wrote with tiffcp (G3 1-D, G3 2-D, G3 with byte-aligned
// EOLs, G4) from fax_image.raw (1 bits black). G3 strips carry EOLs before
// every row, so they decode with EndOfLine set or not.
TEST(FaxCrossCheck, DecodesLibtiffStrips)
{
    const Bytes image = LoadFixture("fax_image.raw");
    struct Case {
        const char* file;
        int32_t k, endOfLine, byteAlign;
    } cases[] = {
        {"fax_tiff_g3_1d.bin", 0, 1, 0},   {"fax_tiff_g3_1d.bin", 0, 0, 0},  {"fax_tiff_g3_2d.bin", 4, 1, 0},
        {"fax_tiff_g3_2d.bin", 1, 0, 0},   {"fax_tiff_g3_fill.bin", 0, 1, 1}, {"fax_tiff_g3_fill.bin", 0, 0, 1},
        {"fax_tiff_g4.bin", -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " EndOfLine " << c.endOfLine);
        const FaxParams params = FaxParamsOf(c.k, kFaxWidth, c.endOfLine, c.byteAlign, 1, 1);
        const TwoWayDecoded d = DecodeFax(&params, LoadFixture(c.file), 1000);
        EXPECT_EQ(0, d.last);
        EXPECT_EQ(image, d.data);
    }
}

// Our encoder's output for the same image, which libtiff decoded back to the
// image when the fixtures were made.
TEST(FaxCrossCheck, EncoderOutputThatLibtiffAccepted)
{
    const Bytes image = LoadFixture("fax_image.raw");
    struct Case {
        const char* file;
        int32_t k, endOfLine, byteAlign;
    } cases[] = {
        {"fax_ours_g3_1d.bin", 0, 1, 0},
        {"fax_ours_g3_fill.bin", 0, 1, 1},
        {"fax_ours_g3_2d.bin", 4, 1, 0},
        {"fax_ours_g4.bin", -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const FaxParams params = FaxParamsOf(c.k, kFaxWidth, c.endOfLine, c.byteAlign, 1, 1);
        const Bytes ours = EncodeFax(&params, image, 3000);
        OfferFixture(c.file, ours);
        EXPECT_EQ(LoadFixture(c.file), ours);
        EXPECT_EQ(image, DecodeFax(&params, ours).data);
    }
}

}  // namespace
