// The run-length filter in both directions: the format's byte examples,
// blocks, reading one byte at a time, and round trips.
#include "filter/Header/Run.h"

#include <gtest/gtest.h>

#include "FilterTestSupport.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace filtertest;

// Encodes in one call (or pieces of `piece` bytes) with the given block size.
Bytes EncodeRunLength(const Bytes& data, const int32_t* blockSize = nullptr, size_t piece = 0)
{
    Sink sink;
    CEncoder* encoder = CreateEncoder(kFilterRunEncode);
    EXPECT_EQ(encoder->Init(&sink, Sink::Write), 1);
    EXPECT_EQ(encoder->SetParams(blockSize), blockSize ? *blockSize : 0);
    if (piece == 0)
        piece = std::max<size_t>(data.size(), 1);
    for (size_t pos = 0; pos < data.size(); pos += piece)
        EXPECT_GE(encoder->Encode(data.data() + pos, int32_t(std::min(piece, data.size() - pos))), 0);
    EXPECT_EQ(encoder->Encode_EOD(), 1);
    DestroyEncoder(&encoder);
    return sink.data;
}

struct RunLengthDecoded {
    Bytes bytes;
    std::vector<std::pair<int, uint32_t>> calls;  // result and length of each call
};

RunLengthDecoded DecodeRunLength(Source& source, uint32_t request)
{
    RunLengthDecoded out;
    CDecoder* decoder = CreateDecoder(kFilterRunDecode);
    EXPECT_EQ(decoder->Init(&source, Source::Read), 1);
    EXPECT_EQ(decoder->SetParams(nullptr), 0);
    int rc = 1;
    while (rc > 0 && out.calls.size() < 1000000) {
        Bytes buffer(request);
        uint32_t length = request;
        rc = decoder->Decode(buffer.data(), &length);
        out.calls.emplace_back(rc, length);
        out.bytes.insert(out.bytes.end(), buffer.begin(), buffer.begin() + length);
    }
    DestroyDecoder(&decoder);
    return out;
}

TEST(RunLengthEncode, ByteExamples)
{
    Bytes run129(129, 'x');
    Bytes distinct130(130);
    for (size_t i = 0; i < distinct130.size(); ++i)
        distinct130[i] = uint8_t(i);
    Bytes expected129 = {0x81, 'x', 0x00, 'x'};
    Bytes expected130 = {0x7F};
    expected130.insert(expected130.end(), distinct130.begin(), distinct130.begin() + 128);
    expected130.insert(expected130.end(), {0x01, 128, 129});

    struct Case {
        Bytes input;
        Bytes expected;  // without the end mark
    } cases[] = {
        {B("ABBC"), {0x00, 'A', 0xFF, 'B', 0x00, 'C'}},
        {B("AA"), {0xFF, 'A'}},
        {B("AAA"), {0xFE, 'A'}},
        {B("AB"), {0x01, 'A', 'B'}},
        {B("A"), {0x00, 'A'}},
        {B("ABCCCD"), {0x01, 'A', 'B', 0xFE, 'C', 0x00, 'D'}},
        {run129, expected129},
        {Bytes(128, 'y'), {0x81, 'y'}},
        {Bytes(256, 'z'), {0x81, 'z', 0x81, 'z'}},
        {distinct130, expected130},
        {{}, {}},
    };
    for (const auto& c : cases) {
        Bytes expected = c.expected;
        expected.push_back(0x80);
        EXPECT_EQ(EncodeRunLength(c.input), expected) << c.input.size() << " bytes";
    }
}

TEST(RunLengthEncode, BlocksAreEncodedOnTheirOwn)
{
    // Block size 4: the run of 8 is cut into two runs of 4.
    const int32_t four = 4;
    EXPECT_EQ(EncodeRunLength(B("AAAAAAAA"), &four), (Bytes{0xFD, 'A', 0xFD, 'A', 0x80}));
    // Given in pieces of 3, the blocks are still of 4; the short rest is a
    // block of its own at the end.
    EXPECT_EQ(EncodeRunLength(B("AAAAAAAAAB"), &four, 3), (Bytes{0xFD, 'A', 0xFD, 'A', 0x01, 'A', 'B', 0x80}));
    // Without a block size, the first call's length becomes it.
    EXPECT_EQ(EncodeRunLength(B("AAAAAA"), nullptr, 2), (Bytes{0xFF, 'A', 0xFF, 'A', 0xFF, 'A', 0x80}));

    // The block encoder returns the bytes that went into blocks.
    Sink sink;
    CRunFilter filter;
    CEncoder& encoder = filter;
    ASSERT_EQ(encoder.Init(&sink, Sink::Write), 1);
    ASSERT_EQ(encoder.SetParams(&four), 4);
    const Bytes five = B("ABCDE");
    EXPECT_EQ(encoder.Encode(five.data(), 3), 0);
    EXPECT_EQ(encoder.Encode(five.data(), 2), 1);   // completes the block, 1 held
    EXPECT_EQ(encoder.Encode(five.data(), 5), 3);   // completes it, 4 wait
    EXPECT_EQ(encoder.Encode(five.data(), 0), 0);
}

TEST(RunLengthEncode, OutputGoesOutInFullBuffersAndFailuresShow)
{
    // 40,000 distinct-neighbour bytes: writes of 16,384 bytes, then the rest.
    Bytes data(40000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7 + (i >> 8));
    Sink sink;
    CRunFilter filter;
    CEncoder& encoder = filter;
    ASSERT_EQ(encoder.Init(&sink, Sink::Write), 1);
    ASSERT_EQ(encoder.SetParams(nullptr), 0);
    ASSERT_EQ(encoder.Encode(data.data(), int32_t(data.size())), int(data.size()));
    EXPECT_EQ(sink.writes, 2);
    EXPECT_EQ(sink.data.size(), 2u * CMixEnDe::kIOBufferSize);
    ASSERT_EQ(encoder.Encode_EOD(), 1);

    Sink failing;
    failing.fail = true;
    CRunFilter broken;
    CEncoder& brokenEncoder = broken;
    ASSERT_EQ(brokenEncoder.Init(&failing, Sink::Write), 1);
    ASSERT_EQ(brokenEncoder.SetParams(nullptr), 0);
    const Bytes small = B("AB");
    EXPECT_EQ(brokenEncoder.Encode(small.data(), 2), 2);
    EXPECT_EQ(brokenEncoder.Encode_EOD(), -1);

    // Without Init there is no buffer to work in.
    CRunFilter bare;
    EXPECT_EQ(static_cast<CEncoder&>(bare).SetParams(nullptr), -1);
    EXPECT_EQ(static_cast<CDecoder&>(bare).SetParams(nullptr), -1);
}

TEST(RunLengthDecode, ByteExamples)
{
    {
        Source source{{0xFE, 'A', 0x80}};
        const RunLengthDecoded d = DecodeRunLength(source, 64);
        EXPECT_EQ(d.bytes, B("AAA"));
        ASSERT_EQ(d.calls.size(), 1u);
        EXPECT_EQ(d.calls[0].first, 0);
    }
    {
        Source source{{0xFE, 'A', 0x80}};
        const RunLengthDecoded d = DecodeRunLength(source, 2);
        EXPECT_EQ(d.calls, (std::vector<std::pair<int, uint32_t>>{{1, 2}, {0, 1}}));
    }
    {
        // No end mark: the data ends with the source.
        Source source{{0xFE, 'A'}};
        const RunLengthDecoded d = DecodeRunLength(source, 64);
        EXPECT_EQ(d.bytes, B("AAA"));
        EXPECT_EQ(d.calls.back().first, 0);
    }
    {
        // A literal cut by the source ends there.
        Source source{{0x05, 'a', 'b'}};
        const RunLengthDecoded d = DecodeRunLength(source, 1);
        EXPECT_EQ(d.bytes, B("ab"));
        EXPECT_EQ(d.calls.back().first, 0);
    }
    {
        // Literals longer than the room wait for the next call.
        Source source{{0x04, 'h', 'e', 'l', 'l', 'o', 0x81, '!', 0x80}};
        const RunLengthDecoded d = DecodeRunLength(source, 3);
        Bytes expected = B("hello");
        expected.insert(expected.end(), 128, '!');
        EXPECT_EQ(d.bytes, expected);
        EXPECT_EQ(d.calls.back().first, 0);
    }
    {
        Source empty;
        CRunFilter filter;
        CDecoder& decoder = filter;
        ASSERT_EQ(decoder.Init(&empty, Source::Read), 1);
        EXPECT_EQ(decoder.SetParams(nullptr), -1);
    }
}

TEST(RunLengthDecode, ReadsOneByteAtATimeAndNothingBeyondTheEnd)
{
    Source source{{0x01, 'a', 'b', 0xFD, 'c', 0x80, 'X', 'Y'}};
    const RunLengthDecoded d = DecodeRunLength(source, 100);
    EXPECT_EQ(d.bytes, B("abcccc"));
    EXPECT_EQ(d.calls.back().first, 0);
    EXPECT_EQ(source.pos, 6u);  // X and Y stay in the source
    EXPECT_TRUE(std::all_of(source.capacities.begin(), source.capacities.end(),
                            [](uint32_t c) { return c == 1; }));

    // After the end, nothing more.
    CRunFilter filter;
    CDecoder& decoder = filter;
    Source again{{0xFF, 'q', 0x80}};
    ASSERT_EQ(decoder.Init(&again, Source::Read), 1);
    ASSERT_EQ(decoder.SetParams(nullptr), 0);
    uint8_t out[8];
    uint32_t length = sizeof out;
    EXPECT_EQ(decoder.Decode(out, &length), 0);
    EXPECT_EQ(length, 2u);
    length = sizeof out;
    EXPECT_EQ(decoder.Decode(out, &length), 0);
    EXPECT_EQ(length, 0u);
}

TEST(RunLengthRoundTrip, EncodedDataDecodesBack)
{
    std::mt19937 rng(7);
    for (size_t n : {1u, 2u, 127u, 128u, 129u, 300u, 20000u}) {
        // Runs of random lengths mixed with literal stretches.
        Bytes data;
        while (data.size() < n) {
            // One draw a statement, so that every compiler makes the same data.
            const size_t draw = rng();
            const size_t len = 1 + draw % (rng() % 2 ? 3 : 300);
            const uint8_t value = uint8_t(rng());
            for (size_t i = 0; i < len && data.size() < n; ++i)
                data.push_back(rng() % 2 ? value : uint8_t(rng()));
        }
        for (int32_t block : {0, 1, 5, 128, 1000}) {
            const Bytes encoded = EncodeRunLength(data, &block, 97);
            for (uint32_t request : {1u, 7u, 200u, 65536u}) {
                Source source{encoded};
                const RunLengthDecoded d = DecodeRunLength(source, request);
                ASSERT_EQ(d.bytes, data) << n << " block " << block << " request " << request;
                EXPECT_EQ(d.calls.back().first, 0);
                EXPECT_EQ(source.pos, encoded.size());
            }
        }
    }
}

}  // namespace
