// Tests of the LZW filter: the byte examples, code-length growth, symbol
// sizes, the TIFF predictor, damaged code streams, and cross-checks against
// strips made by libtiff (tests/data/filter/lzw_*).
#include "filter/Header/Lzw.h"

#include <gtest/gtest.h>

#include "FilterTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace filtertest;

LzwParams LzwParamsOf(int32_t earlyChange = 1, int32_t unitSize = 8)
{
    return LzwParams{1, 0, 1, 8, earlyChange, unitSize, 0};
}

LzwParams PredictorParams(int32_t columns, int32_t colors, int32_t bpc)
{
    return LzwParams{2, columns, colors, bpc, 1, 8, 0};
}

// Encodes data in pieces of `piece` bytes; the result of Encode_EOD in *eod.
Bytes EncodeLzw(const LzwParams* params, const Bytes& data, size_t piece = SIZE_MAX, int* eod = nullptr)
{
    return EncodeTwoWay<CLzwFilter>(params, data, piece, eod, 0);
}

TwoWayDecoded DecodeLzw(const LzwParams* params, const Bytes& input, uint32_t capacity = 4096, uint32_t chunk = UINT32_MAX)
{
    return DecodeTwoWay<CLzwFilter>(params, input, capacity, chunk);
}

// Packs codes of the given widths, most significant bit first, zero-padded.
Bytes PackCodes(const std::vector<std::pair<uint32_t, int>>& codes)
{
    Bytes out;
    uint64_t acc = 0;
    int bits = 0;
    for (auto [code, width] : codes) {
        acc = (acc << width) | code;
        bits += width;
        while (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(acc >> bits));
        }
    }
    if (bits > 0)
        out.push_back(uint8_t(acc << (8 - bits)));
    return out;
}

Bytes Nine(std::initializer_list<uint32_t> codes)
{
    std::vector<std::pair<uint32_t, int>> list;
    for (uint32_t c : codes)
        list.push_back({c, 9});
    return PackCodes(list);
}

Bytes Text(const char* s)
{
    return Bytes(s, s + std::strlen(s));
}

Bytes Pattern(size_t n, uint32_t seed)
{
    Bytes out(n);
    uint32_t x = seed;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        // Runs and repeats mixed with noise, so strings grow long.
        out[i] = (i / 37) % 3 == 0 ? uint8_t(x >> 24) : uint8_t((i / 5) & 0x0F);
    }
    return out;
}

// A byte sequence in which no two consecutive pairs repeat (a prefix of a
// de Bruijn sequence over bytes), so an LZW coder never extends a string
// and every code it writes is one of the input bytes.
Bytes DistinctPairs(size_t n)
{
    Bytes seq;
    std::vector<int> a(3, 0);
    std::function<void(int, int)> db = [&](int t, int p) {
        if (seq.size() > n)
            return;
        if (t > 2) {
            if (2 % p == 0)
                for (int j = 1; j <= p; ++j)
                    seq.push_back(uint8_t(a[j]));
            return;
        }
        a[t] = a[t - p];
        db(t + 1, p);
        for (int j = a[t - p] + 1; j < 256; ++j) {
            a[t] = j;
            db(t + 1, t);
        }
    };
    db(1, 1);
    seq.resize(n);
    return seq;
}

// ---------------------------------------------------------------------------

TEST(LzwEncode, EmptyInputIsClearAndEndCodes)
{
    EXPECT_EQ((Bytes{0x80, 0x40, 0x40}), EncodeLzw(nullptr, {}));
    // A first Encode of 0 bytes takes nothing and changes nothing.
    EXPECT_EQ((Bytes{0x80, 0x40, 0x40}), EncodeLzw(nullptr, Bytes{}, 1));
    const LzwParams noEarly = LzwParamsOf(0);
    EXPECT_EQ((Bytes{0x80, 0x40, 0x40}), EncodeLzw(&noEarly, {}));
}

TEST(LzwEncode, CodesOfShortInputs)
{
    // A B: the clear code, 65, 66 and the end code, 9 bits each.
    EXPECT_EQ(Nine({256, 65, 66, 257}), EncodeLzw(nullptr, Text("AB")));
    // A A A: 65, then the new entry 258 for "AA".
    EXPECT_EQ(Nine({256, 65, 258, 257}), EncodeLzw(nullptr, Text("AAA")));
    // ABABABA: the classic sequence 65 66 258 260.
    EXPECT_EQ(Nine({256, 65, 66, 258, 260, 257}), EncodeLzw(nullptr, Text("ABABABA")));
}

// With input whose consecutive pairs never repeat, the codes are the input
// bytes themselves and only their widths and the clear codes depend on the
// growth rules: 9 bits up to the code that makes the next free code 512
// (EarlyChange 1) or 513 (EarlyChange 0), and so on, and a clear code in 12
// bits when the next code would pass the table.
TEST(LzwEncode, CodeWidthsAndClearCodesFollowEarlyChange)
{
    const Bytes input = DistinctPairs(9000);
    for (int early : {1, 0}) {
        SCOPED_TRACE(early);
        const uint32_t shift = early ? 0 : 1;
        auto width = [&](uint32_t k) {  // the width of the code after k codes
            return 9 + int(k >= 254 + shift) + int(k >= 766 + shift) + int(k >= 1790 + shift);
        };
        std::vector<std::pair<uint32_t, int>> codes{{256, 9}};
        uint32_t k = 0;
        int clears = 0;
        for (size_t i = 0; i + 1 < input.size(); ++i) {
            codes.push_back({input[i], width(k)});
            if (++k == 3838 + shift) {
                codes.push_back({256, 12});
                k = 0;
                ++clears;
            }
        }
        codes.push_back({input.back(), width(k)});
        codes.push_back({257, std::min(width(k + 1), 12)});
        EXPECT_EQ(2, clears);

        const LzwParams params = LzwParamsOf(early);
        const Bytes encoded = EncodeLzw(&params, input, 777);
        EXPECT_EQ(PackCodes(codes), encoded);
        EXPECT_EQ(input, DecodeLzw(&params, encoded).data);
    }
}

TEST(LzwDecode, ByteExamples)
{
    struct Case {
        Bytes stream;
        Bytes expected;
    } cases[] = {
        {Nine({256, 65, 66, 257}), Text("AB")},
        {Nine({256, 65, 258, 257}), Text("AAA")},
        {Nine({256, 65, 66, 258, 260, 257}), Text("ABABABA")},
        {Nine({257}), {}},
        // A clear code in the middle starts the dictionary again.
        {Nine({256, 65, 66, 256, 67, 67, 258, 257}), Text("ABCCCC")},
    };
    for (const Case& c : cases) {
        const TwoWayDecoded d = DecodeLzw(nullptr, c.stream);
        EXPECT_EQ(0, d.setParams);
        EXPECT_EQ(0, d.last);
        EXPECT_EQ(c.expected, d.data);
    }
}

TEST(LzwDecode, FirstCodeMustBeClearOrEnd)
{
    EXPECT_EQ(-1, DecodeLzw(nullptr, Nine({65, 66, 257})).setParams);
    EXPECT_EQ(-1, DecodeLzw(nullptr, {}).setParams);
}

TEST(LzwDecode, EndCodeFirstDeliversNothingThenStaysEnded)
{
    auto filter = std::make_unique<CLzwFilter>();
    CDecoder* dec = filter.get();
    Source src{Nine({257})};
    ASSERT_EQ(1, dec->Init(&src, Source::Read));
    ASSERT_EQ(0, dec->SetParams(nullptr));
    uint8_t buffer[8];
    for (int i = 0; i < 3; ++i) {
        uint32_t length = sizeof buffer;
        EXPECT_EQ(0, dec->Decode(buffer, &length));
        EXPECT_EQ(0u, length);
    }
}

TEST(LzwDecode, CodeBeyondTheDictionaryFails)
{
    // After 65 the next free code is 258; 259 does not exist yet.
    const TwoWayDecoded d = DecodeLzw(nullptr, Nine({256, 65, 259, 257}));
    EXPECT_EQ(-1, d.last);
    // Right after a clear code only single bytes are defined.
    EXPECT_EQ(-1, DecodeLzw(nullptr, Nine({256, 258, 257})).last);
}

TEST(LzwDecode, ExhaustedSourceEndsTheData)
{
    Bytes stream = Nine({256, 65, 66, 67});
    const TwoWayDecoded d = DecodeLzw(nullptr, stream);
    EXPECT_EQ(0, d.last);
    EXPECT_EQ(Text("ABC"), d.data);
}

TEST(LzwDecode, FailingReadFails)
{
    auto filter = std::make_unique<CLzwFilter>();
    CDecoder* dec = filter.get();
    Source src{Nine({256, 65, 66, 257})};
    src.chunk = 2;
    ASSERT_EQ(1, dec->Init(&src, Source::Read));
    ASSERT_EQ(0, dec->SetParams(nullptr));
    src.fail = true;
    uint8_t buffer[16];
    uint32_t length = sizeof buffer;
    EXPECT_EQ(-1, dec->Decode(buffer, &length));
}

// The decoder reads 10-bit codes from the code after the one that made its
// next code 511 (EarlyChange 1) or 512 (EarlyChange 0).
TEST(LzwDecode, CodeLengthGrowsAtTheRightCode)
{
    for (int early : {1, 0}) {
        SCOPED_TRACE(early);
        const size_t nineBitCodes = early ? 254 : 255;
        std::vector<std::pair<uint32_t, int>> codes{{256, 9}};
        Bytes expected;
        const Bytes symbols = DistinctPairs(300);
        for (size_t i = 0; i < symbols.size(); ++i) {
            codes.push_back({symbols[i], i < nineBitCodes ? 9 : 10});
            expected.push_back(symbols[i]);
        }
        codes.push_back({257, 10});
        const Bytes stream = PackCodes(codes);

        const LzwParams right = LzwParamsOf(early);
        const TwoWayDecoded d = DecodeLzw(&right, stream);
        EXPECT_EQ(0, d.last);
        EXPECT_EQ(expected, d.data);
        // The other setting switches one code off and reads garbage.
        const LzwParams wrong = LzwParamsOf(early ? 0 : 1);
        EXPECT_NE(expected, DecodeLzw(&wrong, stream).data);
    }
}

// Once the table is full and no clear code comes, new entries keep replacing
// the last one; a chain of such entries that loops back on itself must fail
// cleanly instead of running past the work area.
TEST(LzwDecode, LoopingEntriesOfAFullTableFail)
{
    std::vector<std::pair<uint32_t, int>> codes{{256, 9}};
    const Bytes symbols = DistinctPairs(3838);
    for (size_t k = 0; k < symbols.size(); ++k)
        codes.push_back({symbols[k], 9 + int(k >= 254) + int(k >= 766) + int(k >= 1790)});
    // The next code is held at 4094: refer to it again and again.
    for (int i = 0; i < 4; ++i)
        codes.push_back({4094, 12});
    codes.push_back({257, 12});
    const TwoWayDecoded d = DecodeLzw(nullptr, PackCodes(codes));
    EXPECT_EQ(-1, d.last);
    EXPECT_GE(d.data.size(), symbols.size());
}

TEST(LzwDecode, DamagedStreamsNeverRunAway)
{
    // Random code streams under every symbol size: each must end with 0 or
    // -1 (the sanitizers watch the memory accesses).
    for (int size = 1; size <= 11; ++size) {
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            // A leading clear code so that SetParams accepts the stream.
            std::vector<std::pair<uint32_t, int>> codes{{1u << size, size + 1}};
            for (uint8_t byte : Pattern(600, seed * 7919))
                codes.push_back({byte, 8});
            const Bytes stream = PackCodes(codes);
            const LzwParams params = LzwParamsOf(seed & 1, size);
            const TwoWayDecoded d = DecodeLzw(&params, stream, 333);
            EXPECT_LE(d.last, 0);
        }
    }
}

TEST(LzwFilter, RoundTripsInPiecesAndChunks)
{
    const Bytes data = Pattern(70000, 42);
    for (int early : {1, 0}) {
        const LzwParams params = LzwParamsOf(early);
        const Bytes encoded = EncodeLzw(&params, data, 1000);
        EXPECT_EQ(encoded, EncodeLzw(&params, data));
        EXPECT_LT(encoded.size(), data.size());
        EXPECT_EQ(data, DecodeLzw(&params, encoded).data);
        // Tiny reads of the source and tiny destinations change nothing.
        EXPECT_EQ(data, DecodeLzw(&params, encoded, 7, 3).data);
    }
}

TEST(LzwFilter, SymbolSizesOneToEleven)
{
    for (int size = 1; size <= 11; ++size) {
        SCOPED_TRACE(size);
        for (int early : {1, 0}) {
            const LzwParams params = LzwParamsOf(early, size);
            // Whole symbols: 8 * length is a multiple of the size.
            const Bytes data = Pattern(size_t(size) * 300, uint32_t(size * 13 + early));
            const Bytes encoded = EncodeLzw(&params, data, 11);
            // The stream starts with the clear code 2^size in size + 1 bits.
            const uint32_t top = uint32_t(encoded[0]) << 8 | encoded[1];
            EXPECT_EQ(1u << size, top >> (16 - (size + 1)));
            const TwoWayDecoded d = DecodeLzw(&params, encoded, 5);
            EXPECT_EQ(0, d.last);
            EXPECT_EQ(data, d.data);
        }
        // An empty stream: clear and end codes of size + 1 bits.
        const LzwParams params = LzwParamsOf(1, size);
        const uint32_t clear = 1u << size;
        EXPECT_EQ(PackCodes({{clear, size + 1}, {clear + 1, size + 1}}), EncodeLzw(&params, {}));
    }
}

TEST(LzwFilter, IncompleteLastSymbolIsDropped)
{
    // One byte holds two 3-bit symbols and 2 spare bits; the decoder fills
    // the last byte with zero bits.
    const LzwParams params = LzwParamsOf(1, 3);
    const TwoWayDecoded d = DecodeLzw(&params, EncodeLzw(&params, {0xB7}));
    EXPECT_EQ((Bytes{0xB4}), d.data);
}

TEST(LzwFilter, RefusesRecordsOutOfRange)
{
    const LzwParams bad[] = {
        LzwParamsOf(1, 0),
        LzwParamsOf(1, 12),
        LzwParams{2, 10, 1, 8, 1, 9, 0},   // the predictor needs 8-bit symbols
        LzwParams{2, 0, 1, 8, 1, 8, 0},    // and a row
        LzwParams{2, 10, 0, 8, 1, 8, 0},
        LzwParams{2, 1 << 30, 4, 16, 1, 8, 0},  // a row past the limit
    };
    for (const LzwParams& p : bad) {
        CLzwFilter encoder;
        CEncoder* enc = &encoder;
        Sink sink;
        ASSERT_EQ(1, enc->Init(&sink, Sink::Write));
        EXPECT_EQ(-1, enc->SetParams(&p));
        EXPECT_EQ(-1, enc->Encode(reinterpret_cast<const uint8_t*>("x"), 1));

        CLzwFilter decoder;
        CDecoder* dec = &decoder;
        Source src{Nine({256, 257})};
        ASSERT_EQ(1, dec->Init(&src, Source::Read));
        EXPECT_EQ(-1, dec->SetParams(&p));
    }
}

TEST(LzwFilter, InitAndWriteFailures)
{
    CLzwFilter filter;
    CEncoder* enc = &filter;
    Sink sink;
    EXPECT_EQ(0, enc->Init(nullptr, Sink::Write));
    EXPECT_EQ(0, enc->Init(&sink, nullptr));
    EXPECT_EQ(-1, enc->SetParams(nullptr));

    CLzwFilter decoder;
    CDecoder* dec = &decoder;
    EXPECT_EQ(-1, dec->SetParams(nullptr));

    // A writer that takes fewer bytes than offered fails the end.
    const Bytes data = Pattern(50000, 5);
    Sink shortSink;
    shortSink.limit = 100;
    CLzwFilter writer;
    CEncoder* w = &writer;
    ASSERT_EQ(1, w->Init(&shortSink, Sink::Write));
    ASSERT_EQ(0, w->SetParams(nullptr));
    w->Encode(data.data(), int32_t(data.size()));
    EXPECT_EQ(-1, w->Encode_EOD());
}

TEST(LzwPredictor, DifferencesPerComponent)
{
    // Two RGB pixels: the second becomes its difference from the first.
    const LzwParams params = PredictorParams(2, 3, 8);
    const Bytes row = {10, 20, 30, 15, 25, 35, 200, 100, 50, 10, 90, 60};
    const Bytes encoded = EncodeLzw(&params, row);
    const TwoWayDecoded plain = DecodeLzw(nullptr, encoded);
    EXPECT_EQ((Bytes{10, 20, 30, 5, 5, 5, 200, 100, 50, 66, 246, 10}), plain.data);
    const TwoWayDecoded d = DecodeLzw(&params, encoded);
    EXPECT_EQ(6, d.setParams);
    EXPECT_EQ(row, d.data);
}

TEST(LzwPredictor, RoundTripsOverGeometries)
{
    struct Geometry {
        int32_t columns, colors, bpc;
    } geometries[] = {
        {1, 1, 8}, {17, 3, 8}, {64, 4, 8}, {33, 1, 1}, {9, 1, 4}, {5, 2, 16},
        {3, 3, 4},  // 5-byte rows cut into 3 parts of 1 byte and 2 spare bytes
    };
    for (const Geometry& g : geometries) {
        SCOPED_TRACE(testing::Message() << g.columns << "x" << g.colors << "x" << g.bpc);
        const LzwParams params = PredictorParams(g.columns, g.colors, g.bpc);
        const uint32_t row = uint32_t((uint64_t(g.columns) * g.colors * g.bpc + 7) / 8);
        const Bytes data = Pattern(row * 23, row);
        const Bytes encoded = EncodeLzw(&params, data, 10);
        const TwoWayDecoded d = DecodeLzw(&params, encoded, 4 * row + 3);
        EXPECT_EQ(int(row), d.setParams);
        EXPECT_EQ(0, d.last);
        EXPECT_EQ(data, d.data);
    }
}

TEST(LzwPredictor, ShortLastRowIsDropped)
{
    const LzwParams params = PredictorParams(4, 1, 8);
    const Bytes data = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ((Bytes{1, 2, 3, 4}), DecodeLzw(&params, EncodeLzw(&params, data)).data);
}

// Strips that libtiff wrote with "tiffcp -c lzw" and "-c lzw:2" (horizontal
// differencing): TIFF LZW grows its codes early, as EarlyChange 1 does.
TEST(LzwCrossCheck, DecodesLibtiffStrips)
{
    const Bytes gray = LoadFixture("lzw_gray.raw");
    const TwoWayDecoded d = DecodeLzw(nullptr, LoadFixture("lzw_tiff_gray.bin"));
    EXPECT_EQ(0, d.last);
    EXPECT_EQ(gray, d.data);

    const Bytes rgb = LoadFixture("lzw_rgb.raw");
    const LzwParams params = PredictorParams(64, 3, 8);
    const TwoWayDecoded p = DecodeLzw(&params, LoadFixture("lzw_tiff_rgb_pred.bin"), 1000);
    EXPECT_EQ(0, p.last);
    EXPECT_EQ(rgb, p.data);
}

// Our encoder's output for the same images, which libtiff decoded back to
// the images when the fixtures were made.
TEST(LzwCrossCheck, EncoderOutputThatLibtiffAccepted)
{
    const Bytes gray = LoadFixture("lzw_gray.raw");
    const Bytes ours = EncodeLzw(nullptr, gray, 4000);
    OfferFixture("lzw_ours_gray.bin", ours);
    EXPECT_EQ(LoadFixture("lzw_ours_gray.bin"), ours);

    const LzwParams params = PredictorParams(64, 3, 8);
    const Bytes rgb = LoadFixture("lzw_rgb.raw");
    const Bytes predicted = EncodeLzw(&params, rgb, 1000);
    OfferFixture("lzw_ours_rgb_pred.bin", predicted);
    EXPECT_EQ(LoadFixture("lzw_ours_rgb_pred.bin"), predicted);
}

}  // namespace
