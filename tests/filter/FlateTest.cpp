// The flate filter: decoding with and without predictors, the end of the
// data, damaged streams, the encoder's output and results, and PNG and TIFF
// data made by PIL and tiffcp.
#include "filter/Header/FlateDe.h"
#include "filter/Header/FlateEn.h"

#include <gtest/gtest.h>

#include "FilterTestSupport.h"
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace filtertest;

// Checks the flate filter against zlib itself: one helper compresses with zlib for the decoder to
// read, another inflates what the encoder wrote, so an error shared by both filters cannot hide in
// a round trip. The decode and encode helpers drive a filter made by the factory in the order it
// needs: Init, SetParams, then Decode until the result is no longer positive, or Encode in pieces
// and Encode_EOD. The tests then compare bytes, last results and call counts, first for plain
// streams, then for the PNG and TIFF predictors and fixture files.
Bytes Compress(const Bytes& data, int level = Z_DEFAULT_COMPRESSION)
{
    // compressBound gives the largest size the output can take. compress2 reads size as the
    // capacity and sets it to the length used, hence the resize afterwards.
    uLongf size = compressBound(uLong(data.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), uLong(data.size()), level), Z_OK);
    out.resize(size);
    return out;
}

// Inflates one zlib stream to its end. Input that stops early makes inflate return Z_BUF_ERROR
// once it can make no progress, so the loop ends and the check for Z_STREAM_END fails.
Bytes Uncompress(const Bytes& data)
{
    z_stream s{};
    EXPECT_EQ(inflateInit(&s), Z_OK);
    Bytes out;
    uint8_t chunk[4096];
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = uInt(data.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        s.next_out = chunk;
        s.avail_out = sizeof chunk;
        rc = inflate(&s, Z_NO_FLUSH);
        // avail_out is the room left, so the difference is what this round produced. The append
        // comes before the loop test because the round that returns Z_STREAM_END can also carry
        // bytes.
        out.insert(out.end(), chunk, chunk + (sizeof chunk - s.avail_out));
    }
    EXPECT_EQ(rc, Z_STREAM_END);
    inflateEnd(&s);
    return out;
}

struct FlateDecoded {
    int setParams = 0;
    Bytes bytes;
    // Starts positive so that the loop in DecodeFlate is entered; afterwards it holds the result
    // of the final Decode, 0 for the end or -1 for a failure.
    int last = 1;
    int calls = 0;
    bool resultsMatchLengths = true;  // every positive result is the length
};

// Decodes a whole stream with a fresh buffer of request bytes per call. When SetParams refuses the
// record no Decode is made, and last and calls keep their starting values.
FlateDecoded DecodeFlate(const Bytes& stream, const FlateParams* params, uint32_t request, size_t chunk = size_t(1) << 30)
{
    FlateDecoded out;
    Source source{stream};
    source.chunk = chunk;
    CDecoder* decoder = CreateDecoder(kFilterFlateDecode);
    EXPECT_EQ(decoder->Init(&source, Source::Read), 1);
    out.setParams = decoder->SetParams(params);
    if (out.setParams == 0) {
        // The bound on calls ends the test if a decoder keeps returning positive results without
        // reaching the end.
        while (out.last > 0 && out.calls < 10000000) {
            Bytes buffer(request);
            uint32_t length = request;
            out.last = decoder->Decode(buffer.data(), &length);
            ++out.calls;
            EXPECT_LE(length, request);
            if (out.last > 0 && uint32_t(out.last) != length)
                out.resultsMatchLengths = false;
            // Bytes that come with a result of 0 or -1 are kept as well, so a test sees everything
            // delivered up to and including the last call.
            out.bytes.insert(out.bytes.end(), buffer.begin(), buffer.begin() + length);
        }
    }
    DestroyDecoder(&decoder);
    return out;
}

// Feeds data in pieces of at most piece bytes and closes the stream. Empty data makes no Encode
// call, leaving Encode_EOD alone to produce the stream.
Bytes EncodeFlate(const Bytes& data, const FlateParams* params, size_t piece = 1000)
{
    Sink sink;
    CEncoder* encoder = CreateEncoder(kFilterFlateEncode);
    EXPECT_EQ(encoder->Init(&sink, Sink::Write), 1);
    EXPECT_EQ(encoder->SetParams(params), 0);
    for (size_t pos = 0; pos < data.size(); pos += piece)
        EXPECT_EQ(encoder->Encode(data.data() + pos, int32_t(std::min(piece, data.size() - pos))), 1);
    EXPECT_EQ(encoder->Encode_EOD(), 0);
    DestroyEncoder(&encoder);
    return sink.data;
}

// Image-like bytes: gradients with some noise.
Bytes Samples(size_t n, unsigned seed)
{
    // The fixed seed makes the bytes the same in every run, and the cast wraps the sums modulo
    // 256.
    std::mt19937 rng(seed);
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(i * 3 + (i / 50) * 7 + rng() % 5);
    return b;
}

// The level comes last here so that it can be left out, but it is the second field of the record.
// Its default of -1 is Z_DEFAULT_COMPRESSION.
FlateParams FlateParamsOf(int32_t predictor, int32_t columns, int32_t colors, int32_t bpc, int32_t level = -1)
{
    return FlateParams{predictor, level, columns, colors, bpc};
}

TEST(FlateDecode, DecodesWholeStreamsInAnyPieces)
{
    for (size_t n : {0u, 1u, 1000u, 300000u}) {
        const Bytes data = Samples(n, unsigned(n));
        const Bytes stream = Compress(data);
        for (uint32_t request : {1u, 7u, 65536u, 1u << 20}) {
            if (request == 1 && n > 1000)
                continue;
            // Requests of 7 bytes are paired with a source chunk of 3, so that neither the input
            // pieces nor the output pieces line up with the stream.
            const FlateDecoded d = DecodeFlate(stream, nullptr, request, request == 7 ? 3 : size_t(1) << 30);
            EXPECT_EQ(d.setParams, 0);
            EXPECT_EQ(d.last, 0) << n;
            EXPECT_EQ(d.bytes, data) << n << " request " << request;
            EXPECT_TRUE(d.resultsMatchLengths);
        }
    }
    // A one-byte destination: one byte and 1 per call, then 0.
    const Bytes abc = {'a', 'b', 'c'};
    const FlateDecoded d = DecodeFlate(Compress(abc), nullptr, 1);
    EXPECT_EQ(d.bytes, abc);
    EXPECT_EQ(d.calls, 4);
    EXPECT_EQ(d.last, 0);
}

// The bytes after the first stream, a word and then a second valid stream, must be neither decoded
// nor reported as damage.
TEST(FlateDecode, EndsWhereTheCompressedStreamEnds)
{
    const Bytes first = Samples(5000, 1);
    Bytes stream = Compress(first);
    const Bytes second = Compress(Samples(700, 2));
    stream.insert(stream.end(), {'e', 'n', 'd', 's', 't', 'r', 'e', 'a', 'm'});
    stream.insert(stream.end(), second.begin(), second.end());
    for (uint32_t request : {1u, 4096u, 100000u}) {
        const FlateDecoded d = DecodeFlate(stream, nullptr, request, 100);
        EXPECT_EQ(d.bytes, first) << request;
        EXPECT_EQ(d.last, 0);
    }
}

TEST(FlateDecode, DamagedOrTruncatedStreamsKeepWhatCameBefore)
{
    const Bytes data = Samples(200000, 3);
    const Bytes stream = Compress(data, 1);
    Bytes damaged = stream;
    // XOR with a non-zero value changes each of the 64 bytes. Only the first 1000 output bytes are
    // compared below, since inflate may produce wrong bytes before it notices the damage.
    for (size_t i = stream.size() / 2; i < stream.size() / 2 + 64; ++i)
        damaged[i] ^= 0x5A;
    const FlateDecoded fromDamaged = DecodeFlate(damaged, nullptr, 10000);
    // Damage in the compressed data is reported as the ordinary end, 0; the row tag test below
    // shows a case that gives -1 instead.
    EXPECT_EQ(fromDamaged.last, 0);
    // This has to be an ASSERT: std::equal takes no end for its second range and would read past a
    // shorter result.
    ASSERT_GT(fromDamaged.bytes.size(), 1000u);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 1000, fromDamaged.bytes.begin()));

    // A truncated stream gives a true prefix of the data.
    const Bytes truncated(stream.begin(), stream.begin() + long(stream.size() / 3));
    const FlateDecoded fromTruncated = DecodeFlate(truncated, nullptr, 10000);
    EXPECT_EQ(fromTruncated.last, 0);
    EXPECT_GT(fromTruncated.bytes.size(), 1000u);
    ASSERT_LT(fromTruncated.bytes.size(), data.size());
    EXPECT_TRUE(std::equal(fromTruncated.bytes.begin(), fromTruncated.bytes.end(), data.begin()));

    // Not a stream at all, and nothing at all.
    const FlateDecoded garbage = DecodeFlate(Bytes(100000, 0xEE), nullptr, 4096);
    // The low four bits of a zlib header's first byte must be 8 for deflate. In 0xEE they are 14,
    // so the header is refused and no byte comes out.
    EXPECT_EQ(garbage.last, 0);
    EXPECT_TRUE(garbage.bytes.empty());
    const FlateDecoded empty = DecodeFlate(Bytes(), nullptr, 4096);
    EXPECT_EQ(empty.last, 0);
    EXPECT_TRUE(empty.bytes.empty());
}

TEST(FlateParamsCheck, RefusesRecordsOutOfRange)
{
    // The decoder and encoder fields are the results SetParams must give for the same record. They
    // differ only where the level is out of range. In the last case a row would take 2^30 x 4 x 16
    // bits, which is 2^33 bytes and more than 32 bits can count.
    struct Case {
        FlateParams params;
        int decoder;
        int encoder;
    } cases[] = {
        {FlateParamsOf(1, 1, 1, 8), 0, 0},
        {FlateParamsOf(1, 0, 0, 8), 0, 0},               // no predictor: geometry unused
        {FlateParamsOf(3, 1, 1, 8), -1, -1},
        {FlateParamsOf(9, 1, 1, 8), -1, -1},
        {FlateParamsOf(16, 1, 1, 8), -1, -1},
        {FlateParamsOf(12, 3, 1, 3), -1, -1},
        {FlateParamsOf(2, 3, 1, 4), -1, -1},
        {FlateParamsOf(2, 3, 1, 16), 0, 0},
        {FlateParamsOf(15, 3, 1, 1), 0, 0},
        {FlateParamsOf(1, 1, 1, 8, 10), 0, -1},           // the decoder ignores the level
        {FlateParamsOf(1, 1, 1, 8, -2), 0, -1},
        {FlateParamsOf(1, 1, 1, 8, 9), 0, 0},
        {FlateParamsOf(12, 0, 1, 8), -1, -1},            // rows of no bytes
        {FlateParamsOf(12, 5, 0, 8), -1, -1},
        {FlateParamsOf(11, -5, 1, 8), -1, -1},
        {FlateParamsOf(12, 1 << 30, 4, 16), -1, -1},     // a row too long to allocate
    };
    // Only a non-null address for Init. It is not a Source, so this test relies on SetParams not
    // calling the read callback.
    int opaque = 0;
    Sink sink;
    for (const auto& c : cases) {
        CFlateDe decoder;
        ASSERT_EQ(decoder.Init(&opaque, Source::Read), 1);
        EXPECT_EQ(decoder.SetParams(&c.params), c.decoder)
            << c.params.predictor << " " << c.params.columns << " " << c.params.bitsPerComponent;
        CFlateEn encoder;
        ASSERT_EQ(encoder.Init(&sink, Sink::Write), 1);
        EXPECT_EQ(encoder.SetParams(&c.params), c.encoder)
            << c.params.predictor << " " << c.params.level << " " << c.params.bitsPerComponent;
    }
    // Without Init even a null record is refused, although null is accepted once Init has been
    // done.
    CFlateDe bare;
    EXPECT_EQ(bare.SetParams(nullptr), -1);
    CFlateEn bareEncoder;
    EXPECT_EQ(bareEncoder.SetParams(nullptr), -1);
}

TEST(FlatePredictors, PaethPredictor)
{
    // The arguments are left, up and upper-left, and the estimate is left + up - upper-left. Here
    // it is 18, at distances 8, 2 and 6, so up wins.
    EXPECT_EQ(flate::PaethPredictor(10, 20, 12), 20);
    // The estimate is 2, which is the upper-left value itself.
    EXPECT_EQ(flate::PaethPredictor(1, 3, 2), 2);
    // The estimate is 8, at distances 2, 4 and 2. The order left, up, upper-left settles ties, and
    // encoder and decoder must agree on it or the rows come out wrong.
    EXPECT_EQ(flate::PaethPredictor(6, 12, 10), 6);    // left and upper-left tie: left
    EXPECT_EQ(flate::PaethPredictor(12, 6, 10), 6);    // up and upper-left tie: up
    EXPECT_EQ(flate::PaethPredictor(255, 255, 0), 255);
}

TEST(FlatePredictors, UndoesPngRowFilters)
{
    // Columns 3, one byte per pixel.
    const FlateParams gray = FlateParamsOf(12, 3, 1, 8);
    // Each row's tag picks its filter, though the parameters say predictor 12 throughout. In the
    // Average case the second row gives 5 + 10/2 = 10, 6 + (10 + 20)/2 = 21 and 7 + (21 + 30)/2 =
    // 32, the halves rounded down. In the last case 200 + 100 = 300 wraps to 44.
    struct Case {
        Bytes rows;      // tag and row, for each row
        Bytes expected;
    } cases[] = {
        {{2, 10, 20, 30, 2, 1, 1, 1}, {10, 20, 30, 11, 21, 31}},           // Up; the first row as is
        {{1, 10, 5, 5, 0, 7, 8, 9}, {10, 15, 20, 7, 8, 9}},                 // Sub, None
        {{0, 10, 20, 30, 3, 5, 6, 7}, {10, 20, 30, 10, 21, 32}},            // Average
        {{3, 10, 20, 30}, {10, 25, 42}},                                    // Average, no row above
        {{0, 12, 10, 0, 4, 1, 1, 1}, {12, 10, 0, 13, 11, 1}},               // Paeth
        {{0, 200, 100, 50, 2, 100, 200, 250}, {200, 100, 50, 44, 44, 44}},  // wrapping sums
    };
    for (const auto& c : cases) {
        // Rows are 3 bytes, so these requests cover parts of a row, a row and a bit, and all rows
        // at once.
        for (uint32_t request : {1u, 2u, 4u, 100u}) {
            const FlateDecoded d = DecodeFlate(Compress(c.rows), &gray, request);
            EXPECT_EQ(d.bytes, c.expected) << int(c.rows[0]) << " request " << request;
            EXPECT_EQ(d.last, 0);
        }
    }
    // Two bytes per pixel: Sub and Paeth reach back two bytes.
    const FlateParams pairs = FlateParamsOf(10, 2, 2, 8);
    // Row one is Sub: 3 + 1 = 4 and 4 + 2 = 6. Row two is Paeth: its first pixel has nothing to
    // the left and takes the values above, 1 and 2; then 1 + 4 = 5 and 1 + 6 = 7.
    const FlateDecoded d = DecodeFlate(Compress({1, 1, 2, 3, 4, 4, 0, 0, 1, 1}), &pairs, 64);
    EXPECT_EQ(d.bytes, (Bytes{1, 2, 4, 6, 1, 2, 5, 7}));
}

TEST(FlatePredictors, AnUnknownRowTagStopsTheDecoding)
{
    const FlateParams gray = FlateParamsOf(15, 3, 1, 8);
    const Bytes stream = Compress({0, 1, 2, 3, 5, 4, 5, 6, 0, 7, 8, 9});
    const FlateDecoded whole = DecodeFlate(stream, &gray, 100);
    // Tag 5 is one past the last known tag. The row before it is still delivered with a positive
    // result, the second call returns -1, and the valid third row never comes out.
    EXPECT_EQ(whole.bytes, (Bytes{1, 2, 3}));
    EXPECT_EQ(whole.last, -1);
    EXPECT_EQ(whole.calls, 2);
    const FlateDecoded first = DecodeFlate(Compress({9, 1, 2, 3}), &gray, 100);
    EXPECT_TRUE(first.bytes.empty());
    EXPECT_EQ(first.last, -1);
}

TEST(FlatePredictors, UndoesTiffDifferences)
{
    // 16-bit samples are taken low byte first: FF 00 + 01 00 = 00 01.
    const FlateParams wide = FlateParamsOf(2, 2, 1, 16);
    // The carry must pass from the low to the high byte: 0x00FF + 0x0001 = 0x0100. Adding byte by
    // byte would give 00 00. Unlike PNG rows, these have no tag byte.
    EXPECT_EQ(DecodeFlate(Compress({0xFF, 0x00, 0x01, 0x00}), &wide, 64).bytes, (Bytes{0xFF, 0x00, 0x00, 0x01}));
    // 8 bits, three colours: each sample adds the same colour of the pixel
    // before; every row starts again.
    const FlateParams rgb = FlateParamsOf(2, 2, 3, 8);
    // A request of 5 ends inside the 6-byte row, so the undone row has to survive between calls.
    EXPECT_EQ(DecodeFlate(Compress({10, 20, 30, 1, 2, 3, 5, 5, 5, 250, 10, 0}), &rgb, 5).bytes,
              (Bytes{10, 20, 30, 11, 22, 33, 5, 5, 5, 255, 15, 5}));
}

TEST(FlateRoundTrip, EveryPredictorAndDepth)
{
    struct Case {
        FlateParams params;
        // Columns x colors x bits, rounded up to whole bytes: 13 one-bit samples take 2 bytes.
        size_t rowBytes;
    } cases[] = {
        {FlateParamsOf(1, 1, 1, 8), 1},
        {FlateParamsOf(2, 7, 3, 8), 21},
        {FlateParamsOf(2, 5, 2, 16), 20},
        {FlateParamsOf(10, 11, 3, 8), 33},
        {FlateParamsOf(11, 11, 3, 8), 33},
        {FlateParamsOf(12, 11, 3, 8), 33},
        {FlateParamsOf(13, 11, 3, 8), 33},
        {FlateParamsOf(14, 11, 3, 8), 33},
        {FlateParamsOf(15, 11, 3, 8), 33},
        {FlateParamsOf(12, 13, 1, 1), 2},
        {FlateParamsOf(14, 5, 4, 2), 5},
        {FlateParamsOf(15, 9, 1, 16), 18},
        {FlateParamsOf(13, 3, 2, 4, 9), 3},
    };
    for (const auto& c : cases) {
        // Whole rows, then a last row that is not whole.
        for (size_t n : {c.rowBytes * 40, c.rowBytes * 25 + c.rowBytes / 2 + 1}) {
            const Bytes data = Samples(n, unsigned(n));
            // Pieces of 37 bytes do not line up with the rows, so the encoder must hold part of a
            // row from one call to the next.
            const Bytes stream = EncodeFlate(data, &c.params, 37);
            // PNG predictors add one tag per row, and a short last row has one too. With 33-byte
            // rows, 842 bytes make 26 rows and inflate to 868 bytes; the other predictors add
            // nothing.
            EXPECT_EQ(Uncompress(stream).size(),
                      c.params.predictor >= 10 ? n + (n + c.rowBytes - 1) / c.rowBytes : n);
            for (uint32_t request : {1u, 10u, 4096u}) {
                const FlateDecoded d = DecodeFlate(stream, &c.params, request, 11);
                EXPECT_EQ(d.last, 0);
                EXPECT_EQ(d.bytes, data) << "predictor " << c.params.predictor << " bpc "
                                         << c.params.bitsPerComponent << " n " << n << " request " << request;
            }
        }
    }
}

TEST(FlateEncode, Predictor15ChoosesTheCheapestOfFourFilters)
{
    const FlateParams p = FlateParamsOf(15, 5, 1, 8);
    // Equal non-zero bytes: Sub leaves one non-zero byte and wins.
    const Bytes flat = Uncompress(EncodeFlate(Bytes(5, 0x10), &p));
    // The first byte has no left neighbour and stays 0x10. None leaves all five bytes as they are,
    // and so does Up, because the row above the first counts as zeros.
    EXPECT_EQ(flat, (Bytes{1, 0x10, 0, 0, 0, 0}));
    // Zero bytes: every cost is 0 and None is kept.
    EXPECT_EQ(Uncompress(EncodeFlate(Bytes(5, 0), &p)), Bytes(6, 0));
    // A row like the one above: Up.
    const Bytes rows = {9, 200, 3, 77, 5, 9, 200, 3, 77, 5};
    const Bytes filtered = Uncompress(EncodeFlate(rows, &p));
    ASSERT_EQ(filtered.size(), 12u);
    // Each filtered row is a tag and 5 bytes, so index 6 is the tag of the second row.
    EXPECT_EQ(filtered[6], 2);
    EXPECT_EQ(Bytes(filtered.begin() + 7, filtered.end()), Bytes(5, 0));
}

TEST(FlateEncode, WritesFullBuffersAndReportsWriteFailures)
{
    // Incompressible data at level 0: several full output buffers.
    Bytes data(100000);
    std::mt19937 rng(5);
    for (auto& b : data)
        b = uint8_t(rng());
    // Level 0 stores the data without compressing it, so the output is slightly longer than the
    // 100,000 input bytes.
    const FlateParams stored = FlateParamsOf(1, 1, 1, 8, 0);
    {
        Sink sink;
        CFlateEn encoder;
        ASSERT_EQ(encoder.Init(&sink, Sink::Write), 1);
        ASSERT_EQ(encoder.SetParams(&stored), 0);
        // Here 0 means there was nothing to encode; further down the same result stands for a
        // failed write.
        EXPECT_EQ(encoder.Encode(data.data(), 0), 0);
        EXPECT_EQ(encoder.Encode(data.data(), int32_t(data.size())), 1);
        ASSERT_FALSE(sink.sizes.empty());
        for (uint32_t size : sink.sizes)
            EXPECT_EQ(size, CFlateEn::kOutputBufferSize);
        // Flush completes the stream; the last part waits for the end.
        const size_t before = sink.data.size();
        // Flush returns the number of bytes it wrote and finishes the zlib stream. Encode is
        // refused from then on, while Encode_EOD still succeeds.
        const int flushed = encoder.Flush();
        EXPECT_GT(flushed, 0);
        EXPECT_EQ(sink.data.size() - before, size_t(flushed));
        EXPECT_EQ(encoder.Encode(data.data(), 10), -1);  // nothing can follow
        EXPECT_EQ(encoder.Encode_EOD(), 0);
        EXPECT_EQ(Uncompress(sink.data), data);
    }
    {
        // A write that returns 0 makes Encode return 0.
        Sink sink;
        sink.result = 0;
        CFlateEn encoder;
        ASSERT_EQ(encoder.Init(&sink, Sink::Write), 1);
        ASSERT_EQ(encoder.SetParams(&stored), 0);
        EXPECT_EQ(encoder.Encode(data.data(), int32_t(data.size())), 0);
    }
    {
        // A short write at the end fails it.
        Sink sink;
        sink.shortBy = 1;
        CFlateEn encoder;
        ASSERT_EQ(encoder.Init(&sink, Sink::Write), 1);
        ASSERT_EQ(encoder.SetParams(nullptr), 0);
        // These 100 bytes stay buffered, so the short write is first met in Encode_EOD.
        EXPECT_EQ(encoder.Encode(data.data(), 100), 1);
        EXPECT_EQ(encoder.Encode_EOD(), -1);
    }
}

TEST(FlateCrossCheck, DecodesPngAndTiffDataMadeByOtherTools)
{
    struct Case {
        const char* name;
        FlateParams params;
    } cases[] = {
        {"png_rgb8", FlateParamsOf(15, 29, 3, 8)},
        {"png_rgba8", FlateParamsOf(15, 13, 4, 8)},
        {"png_gray16", FlateParamsOf(15, 21, 1, 16)},
        {"png_bw1", FlateParamsOf(10, 19, 1, 1)},      // the tag decides, whatever Predictor 10 to 15
        {"tiff_rgb8", FlateParamsOf(2, 23, 3, 8)},
        {"tiff_gray16", FlateParamsOf(2, 17, 1, 16)},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        const Bytes stream = LoadFixture(name + ".zlib");
        const Bytes raw = LoadFixture(name + ".raw");
        // An empty stream decodes to nothing with result 0, so an empty pair of fixtures would
        // pass without this check.
        ASSERT_FALSE(stream.empty()) << name;
        for (uint32_t request : {3u, 65536u}) {
            const FlateDecoded d = DecodeFlate(stream, &c.params, request);
            EXPECT_EQ(d.last, 0) << name;
            EXPECT_EQ(d.bytes, raw) << name << " request " << request;
        }
        // Predictor 2 leaves no choice in the differences, so they can be compared byte for byte.
        // A PNG encoder may pick other row tags for the same image. Both sides are inflated first
        // because compressed bytes depend on the compressor's settings.
        if (c.params.predictor == flate::kPredictorTiff) {
            // Our differences are the ones tiffcp wrote.
            EXPECT_EQ(Uncompress(EncodeFlate(raw, &c.params)), Uncompress(stream)) << name;
        }
    }
}

}  // namespace
