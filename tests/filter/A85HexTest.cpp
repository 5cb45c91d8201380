// The base-85 and hexadecimal text filters: the format's byte examples,
// partial groups, errors, round trips and base-85 text made by Python.
#include "filter/Header/A85.h"
#include "filter/Header/Hex.h"

#include <gtest/gtest.h>

#include "FilterTestSupport.h"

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

struct A85Decoded {
    Bytes bytes;
    int last = 1;         // the result of the last call
    uint32_t lastLength = 0;
    int calls = 0;
};

// Decodes until the end or a failure with destinations of `request` bytes,
// checking that no call writes beyond the room it was given.
A85Decoded DecodeGuarded(CDecoder& decoder, uint32_t request)
{
    constexpr uint8_t kGuard = 0xA5;
    A85Decoded out;
    while (out.last > 0 && out.calls < 100000) {
        Bytes buffer(request + 8, kGuard);
        uint32_t length = request;
        out.last = decoder.Decode(buffer.data(), &length);
        ++out.calls;
        out.lastLength = length;
        for (size_t i = request; i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], kGuard) << "wrote beyond the room, request " << request;
        EXPECT_LE(length, request);
        if (out.last >= 0)
            out.bytes.insert(out.bytes.end(), buffer.begin(), buffer.begin() + std::min(length, request));
    }
    return out;
}

A85Decoded DecodeA85(const std::string& text, uint32_t request)
{
    Source source{B(text)};
    C85De decoder;
    EXPECT_EQ(decoder.Init(&source, Source::Read), 1);
    EXPECT_EQ(decoder.SetParams(nullptr), 0);
    return DecodeGuarded(decoder, request);
}

A85Decoded DecodeHex(const std::string& text, uint32_t request, int32_t endResult = 0)
{
    Source source{B(text)};
    source.endResult = endResult;
    CHexDe decoder;
    EXPECT_EQ(decoder.Init(&source, Source::Read), 1);
    EXPECT_EQ(decoder.SetParams(nullptr), 0);
    return DecodeGuarded(decoder, request);
}

Bytes RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b)
        x = uint8_t(rng() % 7 == 0 ? 0 : rng());
    return b;
}

TEST(A85Decode, ByteExamples)
{
    // last: the result when everything fits into one call. A failure after
    // bytes of the same call ends the data with those bytes (0); when the
    // bytes went out in earlier calls, the failing call returns -1.
    struct Case {
        const char* text;
        Bytes expected;
        int last;
    } cases[] = {
        {"!!!!!~>", {0, 0, 0, 0}, 0},
        {"z~>", {0, 0, 0, 0}, 0},
        {"@:E^~>", {0x61, 0x62, 0x63}, 0},
        {"!~>", {}, 0},                                  // one digit gives nothing
        {"~>", {}, 0},
        {"s8W-!~>", {0xFF, 0xFF, 0xFF, 0xFF}, 0},
        {"s8W-\"~>", {}, -1},                            // above 4,294,967,295
        {"s8\nW -!~>", {0xFF, 0xFF, 0xFF, 0xFF}, 0},     // whitespace inside a group
        {"\t\r\f@:E^\n~>", {0x61, 0x62, 0x63}, 0},
        {"!!z", {}, -1},                                 // 'z' inside a group
        {"zs8z", {0, 0, 0, 0}, 0},                       // ... after a whole group
        {"z~x", {0, 0, 0, 0}, 0},                        // '~' without '>'
        {"@:E^", {}, -1},                                // input ends inside a group
        {"abcv", {}, -1},                                // 'v' is no digit
        {"uu~>", {}, -1},                                // a short group above the limit
    };
    for (const auto& c : cases) {
        for (uint32_t request : {1u, 3u, 4u, 64u}) {
            const A85Decoded d = DecodeA85(c.text, request);
            EXPECT_EQ(d.bytes, c.expected) << c.text << " request " << request;
            if (request == 64)
                EXPECT_EQ(d.last, c.last) << c.text;
            else
                EXPECT_LE(d.last, c.last) << c.text << " request " << request;
        }
    }
}

TEST(A85Decode, NeverWritesBeyondTheRoomGiven)
{
    // A lone 'z' with room for 5: four zero bytes, then the input ends.
    {
        Source source{B("z")};
        C85De decoder;
        ASSERT_EQ(decoder.Init(&source, Source::Read), 1);
        uint8_t out[5] = {9, 9, 9, 9, 9};
        uint32_t length = 5;
        EXPECT_EQ(decoder.Decode(out, &length), 0);
        EXPECT_EQ(length, 4u);
        EXPECT_EQ(out[4], 9);
    }
    // Room for 3 bytes at a time: each group's fourth byte waits for the next
    // call, and the end is reported with the last byte.
    {
        Source source{B("s8W-!s8W-!~>")};
        C85De decoder;
        ASSERT_EQ(decoder.Init(&source, Source::Read), 1);
        uint8_t out[3];
        std::vector<std::pair<int, uint32_t>> calls;
        int rc = 1;
        while (rc > 0 && calls.size() < 10) {
            uint32_t length = 3;
            rc = decoder.Decode(out, &length);
            calls.emplace_back(rc, length);
        }
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[0].second, 3u);
        EXPECT_GT(calls[0].first, 0);
        EXPECT_EQ(calls[1].second, 3u);
        EXPECT_GT(calls[1].first, 0);
        EXPECT_EQ(calls[2], std::make_pair(0, 2u));
    }
    // A failure with nothing delivered reports no bytes, not a rounded room.
    {
        Source source{B("ab{")};
        C85De decoder;
        ASSERT_EQ(decoder.Init(&source, Source::Read), 1);
        uint8_t out[5];
        uint32_t length = 5;
        EXPECT_EQ(decoder.Decode(out, &length), -1);
        EXPECT_EQ(length, 0u);
    }
    // A short last group that does not fit waits too.
    {
        const A85Decoded d = DecodeA85("@:E^~>", 2);
        EXPECT_EQ(d.bytes, (Bytes{0x61, 0x62, 0x63}));
        EXPECT_EQ(d.calls, 2);
        EXPECT_EQ(d.last, 0);
    }
}

TEST(A85Decode, ReadsTheSourceInLargeChunksAndAcrossThem)
{
    // Text split over reads of 3 bytes decodes as a whole.
    Source source{B("s8W-!@:E^~>")};
    source.chunk = 3;
    C85De decoder;
    ASSERT_EQ(decoder.Init(&source, Source::Read), 1);
    const A85Decoded d = DecodeGuarded(decoder, 100);
    EXPECT_EQ(d.bytes, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x61, 0x62, 0x63}));
    EXPECT_EQ(d.last, 0);
}

TEST(A85Encode, ByteExamples)
{
    {
        Sink sink;
        C85En encoder;
        ASSERT_EQ(encoder.Init(&sink, Sink::Write), 1);
        EXPECT_EQ(encoder.SetParams(nullptr), 0);
        const Bytes abc = B("abc");
        EXPECT_EQ(encoder.Encode(abc.data(), 3), 0);  // all carried
        EXPECT_EQ(sink.writes, 0);
        EXPECT_EQ(encoder.Encode_EOD(), 7);
        EXPECT_EQ(sink.data, B("@:E^\n~>"));
        EXPECT_EQ(sink.writes, 1);
    }
    {
        Sink sink;
        C85En encoder;
        ASSERT_EQ(encoder.Init(&sink, Sink::Write), 1);
        const Bytes zeros(4, 0);
        EXPECT_EQ(encoder.Encode(zeros.data(), 4), 4);
        EXPECT_EQ(encoder.Encode_EOD(), 2);
        EXPECT_EQ(sink.data, B("z~>"));
    }
    {
        // A short last group of zero bytes is written out, never as 'z'.
        Sink sink;
        C85En encoder;
        ASSERT_EQ(encoder.Init(&sink, Sink::Write), 1);
        const Bytes zeros(2, 0);
        EXPECT_EQ(encoder.Encode(zeros.data(), 2), 0);
        EXPECT_EQ(encoder.Encode_EOD(), 6);
        EXPECT_EQ(sink.data, B("!!!\n~>"));
    }
}

TEST(A85Encode, WritesLinesOf80Characters)
{
    Sink sink;
    C85En encoder;
    ASSERT_EQ(encoder.Init(&sink, Sink::Write), 1);
    const Bytes data(64, 0x41);  // 16 non-zero groups
    EXPECT_EQ(encoder.Encode(data.data(), 64), 64);
    ASSERT_EQ(sink.data.size(), 81u);
    EXPECT_EQ(sink.data[80], '\n');
    EXPECT_EQ(std::count(sink.data.begin(), sink.data.end(), '\n'), 1);

    // The column carries over: 2 more groups, then a line break after 80.
    EXPECT_EQ(encoder.Encode(data.data(), 64), 64);
    EXPECT_EQ(sink.data.size(), 162u);
    EXPECT_EQ(sink.data[161], '\n');
}

TEST(A85Encode, ShortWriteFails)
{
    Sink sink;
    sink.shortBy = 1;
    C85En encoder;
    ASSERT_EQ(encoder.Init(&sink, Sink::Write), 1);
    const Bytes data = B("abcdefg");
    EXPECT_EQ(encoder.Encode(data.data(), 7), -1);
    EXPECT_EQ(encoder.Encode_EOD(), -1);
}

TEST(A85RoundTrip, EncodedDataDecodesBack)
{
    for (size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 63u, 64u, 65u, 1000u, 70001u}) {
        const Bytes data = RandomBytes(n, unsigned(n));
        Sink sink;
        C85En encoder;
        ASSERT_EQ(encoder.Init(&sink, Sink::Write), 1);
        // Uneven pieces, so that groups straddle calls.
        size_t pos = 0;
        for (size_t piece = 1; pos < n; piece = piece * 3 + 1) {
            const size_t take = std::min(piece, n - pos);
            const int rc = encoder.Encode(data.data() + pos, int32_t(take));
            EXPECT_TRUE(rc == 0 || rc == int(take));
            pos += take;
        }
        ASSERT_GT(encoder.Encode_EOD(), 0);
        for (uint8_t c : sink.data)
            ASSERT_TRUE((c >= '!' && c <= 'u') || c == 'z' || c == '\n' || c == '~' || c == '>');

        for (uint32_t request : {1u, 7u, 4096u}) {
            Source source{sink.data};
            source.chunk = 77;
            C85De decoder;
            ASSERT_EQ(decoder.Init(&source, Source::Read), 1);
            const A85Decoded d = DecodeGuarded(decoder, request);
            EXPECT_EQ(d.last, 0) << n;
            EXPECT_EQ(d.bytes, data) << n << " request " << request;
        }
    }
}

TEST(A85CrossCheck, MatchesPythonsAdobeEncoding)
{
    const Bytes plain = LoadFixture("a85_mixed.bin");
    const Bytes text = LoadFixture("a85_mixed.txt");  // without the leading "<~"
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(text.empty());

    Source source{text};
    C85De decoder;
    ASSERT_EQ(decoder.Init(&source, Source::Read), 1);
    const A85Decoded d = DecodeGuarded(decoder, 10);
    EXPECT_EQ(d.last, 0);
    EXPECT_EQ(d.bytes, plain);

    // Our encoding differs only in where the lines break.
    Sink sink;
    C85En encoder;
    ASSERT_EQ(encoder.Init(&sink, Sink::Write), 1);
    encoder.Encode(plain.data(), int32_t(plain.size()));
    ASSERT_GT(encoder.Encode_EOD(), 0);
    auto strip = [](Bytes b) {
        b.erase(std::remove(b.begin(), b.end(), uint8_t('\n')), b.end());
        return b;
    };
    EXPECT_EQ(strip(sink.data), strip(text));
}

TEST(HexDecode, ByteExamples)
{
    using namespace std::string_literals;
    struct Case {
        std::string text;
        Bytes expected;
        int last;
    } cases[] = {
        {"4a4B5>", {0x4A, 0x4B, 0x50}, 0},
        {"7 0", {0x70}, 0},          // the input ends: the end of the data
        {"123", {0x12, 0x30}, 0},
        {"\0" "1\t2\n\f\r3 4>"s, {0x12, 0x34}, 0},  // the six whitespace characters
        {">41", {}, 0},
        {"1g", {}, -1},
        {"4142x", {}, -1},           // the bytes of the failing call are not reported
    };
    for (const auto& c : cases) {
        const A85Decoded d = DecodeHex(c.text, 64);
        EXPECT_EQ(d.bytes, c.expected) << c.text;
        EXPECT_EQ(d.last, c.last) << c.text;
    }
    // A full destination returns its length; the rest follows.
    const A85Decoded d = DecodeHex("414243>", 2);
    EXPECT_EQ(d.bytes, B("ABC"));
    EXPECT_EQ(d.calls, 2);
    EXPECT_EQ(d.last, 0);
    // A source whose read fails fails the call.
    const A85Decoded failed = DecodeHex("41", 64, -1);
    EXPECT_EQ(failed.last, -1);
    EXPECT_EQ(failed.lastLength, 0u);
}

TEST(HexEncode, LinesAndEnd)
{
    Sink sink;
    CHexEn encoder;
    ASSERT_EQ(encoder.Init(&sink, Sink::Write), 1);
    EXPECT_EQ(encoder.SetParams(nullptr), 0);
    const Bytes data = RandomBytes(40, 3);
    EXPECT_EQ(encoder.Encode(data.data(), 40), 40);
    ASSERT_EQ(sink.data.size(), 81u);
    EXPECT_EQ(sink.data[80], '\n');
    const Bytes ab = {0xAB, 0x01};
    EXPECT_EQ(encoder.Encode(ab.data(), 2), 2);  // the count starts again at 0
    EXPECT_EQ(encoder.Flush(), 0);
    EXPECT_EQ(encoder.Encode_EOD(), 1);
    EXPECT_EQ(Bytes(sink.data.begin() + 81, sink.data.end()), B("ab01>"));
    EXPECT_EQ(sink.writes, 3);

    Sink failing;
    failing.shortBy = 1;
    CHexEn broken;
    ASSERT_EQ(broken.Init(&failing, Sink::Write), 1);
    EXPECT_EQ(broken.Encode(ab.data(), 2), -1);
    EXPECT_EQ(broken.Encode_EOD(), -1);
}

TEST(HexRoundTrip, EncodedDataDecodesBack)
{
    for (size_t n : {1u, 39u, 40u, 41u, 5000u}) {
        const Bytes data = RandomBytes(n, unsigned(n) + 100);
        Sink sink;
        CHexEn encoder;
        ASSERT_EQ(encoder.Init(&sink, Sink::Write), 1);
        for (size_t pos = 0; pos < n; pos += 17)
            ASSERT_EQ(encoder.Encode(data.data() + pos, int32_t(std::min<size_t>(17, n - pos))),
                      int(std::min<size_t>(17, n - pos)));
        ASSERT_EQ(encoder.Encode_EOD(), 1);
        for (uint32_t request : {1u, 33u, 10000u}) {
            Source source{sink.data};
            source.chunk = 50;
            CHexDe decoder;
            ASSERT_EQ(decoder.Init(&source, Source::Read), 1);
            const A85Decoded d = DecodeGuarded(decoder, request);
            EXPECT_EQ(d.last, 0);
            EXPECT_EQ(d.bytes, data) << n << " request " << request;
        }
    }
}

}  // namespace
