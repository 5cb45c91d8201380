// The JPXDecode decoder against codestreams and a JP2 file made by
// opj_compress and decoded by opj_decompress; see
// tools/filter-fixtures/make_image_fixtures.py.
#include "filter/Header/Jpx.h"

#include <gtest/gtest.h>

#include "FilterTestSupport.h"
#include "support/CapturedDiagnostics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace filtertest;

// The samples of a binary PNM file as 16-bit big-endian values.
std::vector<int> Pnm16Body(const Bytes& file) {
    Bytes body = PnmBody(file);
    std::vector<int> values;
    for (size_t i = 0; i + 1 < body.size(); i += 2) values.push_back(body[i] << 8 | body[i + 1]);
    return values;
}

struct JpxDecoded {
    int init = 0;
    std::string messages;  // what the codec reported during Init
    Bytes bytes;
    std::vector<int> results;
};

JpxDecoded DecodeJpx(Source& source, uint32_t capacity = 100) {
    JpxDecoded out;
    CJpxDe filter;
    testsupport::CapturedDiagnostics diagnostics;
    out.init = filter.Init(&source, Source::Read);
    out.messages = diagnostics.Text();
    EXPECT_EQ(filter.SetParams(nullptr), 0);
    DecodeRecorded(filter, capacity, &out.bytes, &out.results);
    return out;
}

// 8-bit images, a codestream (FF 4F) of 3 components and a JP2 file (first
// byte 0) of one, decode to the reference decoder's samples; the call that
// delivers the last sample returns 0. The source is read whole by Init.
TEST(Jpx, DecodesLikeTheReferenceDecoder) {
    struct Case {
        const char* stream;
        const char* decoded;
    };
    for (const Case& c : {Case{"jpx_rgb.j2k", "jpx_rgb.ppm"}, Case{"jpx_gray.jp2", "jpx_gray.pgm"}}) {
        SCOPED_TRACE(c.stream);
        Source source{LoadFixture(c.stream)};
        Bytes expected = PnmBody(LoadFixture(c.decoded));
        for (uint32_t capacity : {1u, 100u, 65536u}) {
            source.pos = 0;
            source.capacities.clear();
            JpxDecoded d = DecodeJpx(source, capacity);
            EXPECT_EQ(d.init, 1);
            EXPECT_EQ(d.bytes, expected);
            EXPECT_EQ(d.results.back(), 0);
            EXPECT_EQ(std::count(d.results.begin(), d.results.end(), 0), 1);
            EXPECT_EQ(source.capacities, std::vector<uint32_t>({CJpxDe::kReadSize, CJpxDe::kReadSize}));
        }
    }
}

// The codec follows the first byte: a JP2 file whose first byte is not 0
// goes to the codestream codec, which makes no image of it.
TEST(Jpx, CodecChosenByTheFirstByte) {
    Bytes codestream = LoadFixture("jpx_rgb.j2k");
    ASSERT_EQ(codestream[0], 0xFF);
    ASSERT_EQ(codestream[1], 0x4F);
    Bytes jp2 = LoadFixture("jpx_gray.jp2");
    ASSERT_EQ(jp2[0], 0x00);
    jp2[0] = 0x01;
    Source source{jp2};
    JpxDecoded d = DecodeJpx(source);
    EXPECT_EQ(d.init, 0);
    EXPECT_EQ(d.results, std::vector<int>({0}));
    EXPECT_TRUE(d.bytes.empty());
}

// The 12-bit image's samples shifted right by 4.
Bytes TwelveBitSamples() {
    Bytes expected;
    for (int v : Pnm16Body(LoadFixture("jpx_rgb12.ppm"))) expected.push_back(static_cast<uint8_t>(v >> 4));
    return expected;
}

// The signed 8-bit image's samples with 128 added.
Bytes SignedSamples() {
    Bytes expected;
    for (uint8_t v : LoadFixture("jpx_signed.raw")) expected.push_back(static_cast<uint8_t>(static_cast<int8_t>(v) + 128));
    return expected;
}

// The 12 x 10 image whose third component is subsampled 2 x 2: each of
// that component's samples serves the 2 x 2 pixels it covers.
Bytes SubsampledSamples() {
    const int w = 12, h = 10, cw = 6;
    Bytes planes = LoadFixture("jpx_sub.raw");
    EXPECT_EQ(planes.size(), size_t(w * h * 2 + cw * 5));
    if (planes.size() != size_t(w * h * 2 + cw * 5)) return {};
    Bytes expected;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            expected.push_back(planes[y * w + x]);
            expected.push_back(planes[w * h + y * w + x]);
            expected.push_back(planes[2 * w * h + (y / 2) * cw + x / 2]);
        }
    }
    return expected;
}

// Precision 12 is shifted right by 4; a signed component of precision 8 has
// 128 added.
TEST(Jpx, PrecisionAndSign) {
    Source deep{LoadFixture("jpx_rgb12.j2k")};
    JpxDecoded d = DecodeJpx(deep);
    EXPECT_EQ(d.init, 1);
    EXPECT_EQ(d.bytes, TwelveBitSamples());

    Source signedSource{LoadFixture("jpx_signed.j2k")};
    d = DecodeJpx(signedSource);
    EXPECT_EQ(d.init, 1);
    EXPECT_EQ(d.bytes, SignedSamples());
}

// A component subsampled 2 x 2 is read within its own samples: each of its
// samples serves the 2 x 2 pixels it covers.
TEST(Jpx, SubsampledComponentStaysWithinItsSamples) {
    Source source{LoadFixture("jpx_sub.j2k")};
    JpxDecoded d = DecodeJpx(source, 7);
    EXPECT_EQ(d.init, 1);
    EXPECT_EQ(d.bytes, SubsampledSamples());
}

// Samples come out the same whatever the destination's size: pixels split
// over calls, calls of exactly one row (12 pixels of 3 components in the
// subsampled image), one sample more, and whole images at once.
TEST(Jpx, SamplesInAnyDestinationSize) {
    struct Case {
        const char* stream;
        Bytes expected;
    };
    const Case cases[] = {
        {"jpx_rgb.j2k", PnmBody(LoadFixture("jpx_rgb.ppm"))},
        {"jpx_gray.jp2", PnmBody(LoadFixture("jpx_gray.pgm"))},
        {"jpx_rgb12.j2k", TwelveBitSamples()},
        {"jpx_signed.j2k", SignedSamples()},
        {"jpx_sub.j2k", SubsampledSamples()},
    };
    for (const Case& c : cases) {
        for (uint32_t capacity : {2u, 5u, 36u, 37u, 65536u}) {
            SCOPED_TRACE(testing::Message() << c.stream << " capacity " << capacity);
            Source source{LoadFixture(c.stream)};
            JpxDecoded d = DecodeJpx(source, capacity);
            EXPECT_EQ(d.init, 1);
            EXPECT_EQ(d.bytes, c.expected);
            EXPECT_EQ(d.results.back(), 0);
        }
    }
}

// A second byte of FF (here a codestream behind a 0 byte): nothing is
// decoded, Init gives 1 and the first Decode the end.
TEST(Jpx, SecondByteFFHasNoImage) {
    Bytes shifted = {0x00};
    Bytes codestream = LoadFixture("jpx_rgb.j2k");
    shifted.insert(shifted.end(), codestream.begin(), codestream.end());
    for (const Bytes& data : {Bytes{0xFF, 0xFF, 0x4F, 0x51, 0x00}, shifted}) {
        Source source{data};
        JpxDecoded d = DecodeJpx(source);
        EXPECT_EQ(d.messages, "");  // the codec never ran
        EXPECT_EQ(d.init, 1);
        EXPECT_EQ(d.results, std::vector<int>({0}));
        EXPECT_TRUE(d.bytes.empty());
    }
}

// Damaged and cut streams: no image (Init 0, Decode 0), or a whole image of
// the announced size, never a crash.
TEST(Jpx, DamagedAndCutStreams) {
    Bytes codestream = LoadFixture("jpx_rgb.j2k");
    Bytes jp2 = LoadFixture("jpx_gray.jp2");
    std::vector<Bytes> cases = {{}, {0x00}, {0x12, 0x34, 0x56}, {0xFF, 0x4F, 0xFF, 0x51}};
    for (size_t keep : {size_t(40), codestream.size() / 2, codestream.size() - 3})
        cases.emplace_back(codestream.begin(), codestream.begin() + static_cast<long>(keep));
    for (size_t keep : {size_t(30), size_t(100), jp2.size() / 2})
        cases.emplace_back(jp2.begin(), jp2.begin() + static_cast<long>(keep));
    Bytes flipped = codestream;
    for (size_t i = 60; i < flipped.size(); i += 5) flipped[i] ^= 0xA5;
    cases.push_back(flipped);
    Bytes absurd = codestream;
    absurd[8] = absurd[12] = 0x7F;  // the image area of the size marker
    cases.push_back(absurd);

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        Source source{cases[i]};
        JpxDecoded d = DecodeJpx(source, 4096);
        ASSERT_FALSE(d.results.empty());
        EXPECT_EQ(d.results.back(), 0);
        if (d.init == 0) {
            EXPECT_TRUE(d.bytes.empty());
        } else {
            EXPECT_EQ(d.bytes.size(), (cases[i][0] == 0 ? 29u * 17 : 29u * 17 * 3));
        }
    }
}

// Images beyond the bounds are not decoded: more samples than the bound
// (one 8,192 x 8,192 tile of 3 components), or more tiles times components
// (255 x 255 tiles of one sample each, 3 components) than the codec can set
// up in reasonable time.
TEST(Jpx, ImagesBeyondTheBounds) {
    struct Size {
        uint32_t width, height, tileWidth, tileHeight;
    };
    for (const Size& size : {Size{8192, 8192, 8192, 8192}, Size{255, 255, 1, 1}}) {
        Bytes codestream = LoadFixture("jpx_rgb.j2k");
        const uint32_t fields[4] = {size.width, size.height, size.tileWidth, size.tileHeight};
        const size_t offsets[4] = {8, 12, 24, 28};  // Xsiz, Ysiz, XTsiz, YTsiz
        for (size_t i = 0; i < 4; ++i) {
            for (size_t b = 0; b < 4; ++b) codestream[offsets[i] + b] = static_cast<uint8_t>(fields[i] >> (24 - 8 * b));
        }
        Source source{codestream};
        JpxDecoded d = DecodeJpx(source);
        EXPECT_EQ(d.init, 0) << size.width << " x " << size.height;
        EXPECT_EQ(d.results, std::vector<int>({0}));
    }
}

// A tile-part announcing more bytes than the stream holds (here about 2 GiB)
// is read to the end of the data: the image still decodes.
TEST(Jpx, TilePartLongerThanTheStream) {
    Bytes codestream = LoadFixture("jpx_rgb.j2k");
    size_t sot = 0;
    for (size_t i = 2; i + 1 < codestream.size() && !sot; ++i) {
        if (codestream[i] == 0xFF && codestream[i + 1] == 0x90) sot = i;
    }
    ASSERT_NE(sot, 0u);
    const uint8_t length[4] = {0x80, 0x00, 0x00, 0x87};  // Psot
    std::copy(length, length + 4, codestream.begin() + static_cast<long>(sot) + 6);
    Source source{codestream};
    JpxDecoded d = DecodeJpx(source, 4096);
    EXPECT_EQ(d.init, 1);
    EXPECT_EQ(d.bytes, PnmBody(LoadFixture("jpx_rgb.ppm")));
}

// The codec's messages reach the diagnostic hook as messages of the "jpx"
// module, one line each, at the codec's level; nothing is printed.
TEST(Jpx, CodecMessagesGoToTheDiagnosticHook) {
    Source source{Bytes{0xFF, 0x4F, 0xFF, 0x51, 0x00, 0x02}};
    CJpxDe filter;
    testsupport::CapturedDiagnostics diagnostics;
    testing::internal::CaptureStderr();
    EXPECT_EQ(filter.Init(&source, Source::Read), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const auto messages = diagnostics.Messages();
    ASSERT_FALSE(messages.empty());
    bool error = false;
    for (const auto& m : messages) {
        EXPECT_EQ(m.module, "jpx");
        EXPECT_FALSE(m.text.empty());
        EXPECT_NE(m.text.back(), '\n') << m.text;
        error = error || m.level == kEosDiagError;
    }
    EXPECT_TRUE(error);
}

// A read callback that never reports the end fails Init once the source
// passes the bound, instead of taking all memory.
TEST(Jpx, EndlessSourceFails) {
    struct Endless {
        size_t total = 0;
        static int32_t Read(void* opaque, uint8_t* buffer, uint32_t capacity, uint32_t* count) {
            std::memset(buffer, 0x55, capacity);
            static_cast<Endless*>(opaque)->total += capacity;
            *count = capacity;
            return 1;
        }
    } endless;
    CJpxDe filter;
    EXPECT_EQ(filter.Init(&endless, Endless::Read), 0);
    EXPECT_LE(endless.total, CJpxDe::kMaxSourceSize + CJpxDe::kReadSize);
    uint8_t byte;
    uint32_t length = 1;
    EXPECT_EQ(filter.Decode(&byte, &length), -1);
}

// After Init has taken the whole source, the source-byte operations refill
// from the callback: a further read's bytes, then -1 (taking) or the low
// byte of the read's result (peeking).
TEST(Jpx, SourceBytesAfterInit) {
    struct Scripted {
        std::vector<Bytes> reads;
        std::vector<int32_t> results;
        size_t next = 0;
        static int32_t Read(void* opaque, uint8_t* buffer, uint32_t capacity, uint32_t* count) {
            Scripted* s = static_cast<Scripted*>(opaque);
            size_t i = std::min(s->next++, s->reads.size() - 1);
            std::copy(s->reads[i].begin(), s->reads[i].end(), buffer);
            *count = static_cast<uint32_t>(s->reads[i].size());
            return s->results[i];
        }
    } script{{{0x12, 0xFF}, {}, {'A', 'B'}, {}, {}}, {1, 0, 1, -1, 0}};
    CJpxDe filter;
    EXPECT_EQ(filter.GetSourceByte(), -1);  // before Init
    ASSERT_EQ(filter.Init(&script, Scripted::Read), 1);  // second byte FF
    EXPECT_EQ(filter.PeekSourceByte(), 'A');
    EXPECT_EQ(filter.GetSourceByte(), 'A');
    EXPECT_EQ(filter.GetSourceByte(), 'B');
    EXPECT_EQ(filter.PeekSourceByte(), 0xFF);  // the read answered -1
    EXPECT_EQ(filter.PeekSourceByte(), 0);     // the read answered 0
    EXPECT_EQ(filter.GetSourceByte(), -1);
}

TEST(Jpx, Arguments) {
    Source source{LoadFixture("jpx_gray.jp2")};
    CJpxDe filter;
    EXPECT_EQ(filter.Init(nullptr, Source::Read), 0);
    EXPECT_EQ(filter.Init(&source, nullptr), 0);
    uint8_t buffer[8];
    uint32_t length = sizeof buffer;
    EXPECT_EQ(filter.Decode(buffer, &length), -1);  // no Init
    {
        testsupport::CapturedDiagnostics quiet;
        ASSERT_EQ(filter.Init(&source, Source::Read), 1);
    }
    EXPECT_EQ(filter.Decode(buffer, nullptr), -1);
    length = 5;
    EXPECT_EQ(filter.Decode(nullptr, &length), 1);
    EXPECT_EQ(length, 0u);
}

}  // namespace
