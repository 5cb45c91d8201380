// The DCTDecode decoder against fixtures made by cjpeg and decoded by djpeg
// (and a CMYK stream written and read by Pillow); see
// tools/filter-fixtures/make_image_fixtures.py.
#include "filter/Header/Dct.h"

#include <gtest/gtest.h>

#include "FilterTestSupport.h"
#include "support/CapturedDiagnostics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace filtertest;

uint32_t BytesPerRead(int code) { return code == kFilterDCTByteReads ? 1 : CDctFilter::kSourceBufferSize; }

struct DctDecoded {
    int setParams = 0;
    Bytes bytes;
    int last = 1;      // the result of the last Decode call
    int calls = 0;
};

// Decodes everything, cycling through a few capacities so that whole-row and
// part-row deliveries alternate.
DctDecoded DecodeDct(Source& source, int code, std::vector<uint32_t> capacities = {1000, 50, 7, 111, 300}) {
    DctDecoded out;
    CDctFilter filter(BytesPerRead(code));
    EXPECT_EQ(filter.Init(&source, Source::Read), 1);
    out.setParams = filter.SetParams(nullptr);
    if (out.setParams < 0) return out;
    Bytes buffer(4096);
    for (size_t i = 0; out.calls < 100000; ++i) {
        uint32_t length = capacities[i % capacities.size()];
        out.last = filter.Decode(buffer.data(), &length);
        ++out.calls;
        if (out.last < 0) break;
        EXPECT_EQ(static_cast<uint32_t>(out.last), length);
        out.bytes.insert(out.bytes.end(), buffer.begin(), buffer.begin() + length);
        if (out.last == 0) break;
    }
    return out;
}

class DctCodes : public testing::TestWithParam<int> {};

struct Reference {
    const char* stream;
    const char* decoded;
    int rowLength;
};

// Baseline, progressive, grey and CMYK streams decode as the reference
// decoder does, for both type codes.
TEST_P(DctCodes, DecodesLikeTheReferenceDecoder) {
    const Reference cases[] = {
        {"dct_baseline.jpg", "dct_baseline.ppm", 37 * 3},
        {"dct_progressive.jpg", "dct_progressive.ppm", 37 * 3},
        {"dct_gray.jpg", "dct_gray.pgm", 37},
        {"dct_cmyk.jpg", "dct_cmyk.raw", 37 * 4},
    };
    for (const Reference& c : cases) {
        SCOPED_TRACE(c.stream);
        Source source{LoadFixture(c.stream)};
        Bytes file = LoadFixture(c.decoded);
        Bytes expected = std::string(c.decoded).ends_with(".raw") ? file : PnmBody(file);
        DctDecoded d = DecodeDct(source, GetParam());
        EXPECT_EQ(d.setParams, c.rowLength);
        EXPECT_EQ(d.last, 0);
        EXPECT_EQ(d.bytes, expected);
    }
}

// The source is read in reads of 4,096 bytes (code 1) or single bytes
// (code 101), and never past its end once it has reported it.
TEST_P(DctCodes, ReadsTheSourceInTheCodesReadSize) {
    Source source{LoadFixture("dct_baseline.jpg")};
    DctDecoded d = DecodeDct(source, GetParam());
    ASSERT_EQ(d.last, 0);
    ASSERT_FALSE(source.capacities.empty());
    for (uint32_t capacity : source.capacities) EXPECT_EQ(capacity, BytesPerRead(GetParam()));
    if (GetParam() == kFilterDCTByteReads) {
        EXPECT_GE(source.capacities.size(), source.data.size());
    }
}

// A stream cut inside its image data delivers the rows that could be decoded,
// the same as the whole stream's, then reports the end.
TEST_P(DctCodes, StreamCutInItsImageDataEndsEarly) {
    Bytes whole = LoadFixture("dct_baseline.jpg");
    Bytes expected = PnmBody(LoadFixture("dct_baseline.ppm"));
    for (size_t keep : {whole.size() * 2 / 3, whole.size() - 40}) {
        SCOPED_TRACE(keep);
        Source source{Bytes(whole.begin(), whole.begin() + static_cast<long>(keep))};
        DctDecoded d = DecodeDct(source, GetParam());
        ASSERT_EQ(d.setParams, 111);
        EXPECT_EQ(d.last, 0);
        EXPECT_LT(d.bytes.size(), expected.size());
        EXPECT_EQ(d.bytes.size() % 111, 0u);
        EXPECT_TRUE(std::equal(d.bytes.begin(), d.bytes.end(), expected.begin()));
    }
}

// Segments the codec skips are passed over by the source's skip, across
// refills; a segment whose length runs past the end of the source leaves the
// buffer empty, so the header cannot be completed: -1, not a hang.
TEST_P(DctCodes, SkippedSegments) {
    Bytes whole = LoadFixture("dct_gray.jpg");
    Bytes expected = PnmBody(LoadFixture("dct_gray.pgm"));

    Bytes comment = {0xFF, 0xFE, 0x27, 0x12};  // a 10,000-byte comment segment
    comment.resize(10000 + 2, 'c');
    Bytes padded(whole.begin(), whole.begin() + 2);
    std::copy(comment.begin(), comment.end(), std::back_inserter(padded));
    padded.insert(padded.end(), whole.begin() + 2, whole.end());
    Source source{padded};
    DctDecoded d = DecodeDct(source, GetParam());
    EXPECT_EQ(d.setParams, 37);
    EXPECT_EQ(d.bytes, expected);

    Bytes cut = {0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xF0, 'E', 'x', 'i', 'f', 0, 0, 1, 2, 3};
    Source past{cut};
    DctDecoded e = DecodeDct(past, GetParam());
    EXPECT_EQ(e.setParams, -1);
    EXPECT_LT(past.capacities.size(), 64u);
}

INSTANTIATE_TEST_SUITE_P(Dct, DctCodes, testing::Values(kFilterDCT, kFilterDCTByteReads),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == kFilterDCT ? std::string("Code1") : std::string("Code101");
                         });

// Rows of 10 bytes: a length of 25 takes 2 whole rows, then the last one;
// a length of 4 takes a row in 4, 4 and 2 bytes.
TEST(Dct, DeliversWholeRowsOrPartsOfOneRow) {
    Bytes rows = PnmBody(LoadFixture("dct_rows.pgm"));
    ASSERT_EQ(rows.size(), 30u);

    struct Step {
        uint32_t capacity;
        int result;
    };
    const std::vector<std::vector<Step>> plans = {
        {{25, 20}, {25, 10}, {25, 0}},
        {{4, 4}, {4, 4}, {4, 2}, {4, 4}, {10, 6}, {10, 10}, {10, 0}},
        {{9, 9}, {25, 1}, {25, 20}, {25, 0}},
    };
    for (const auto& plan : plans) {
        Source source{LoadFixture("dct_rows.jpg")};
        CDctFilter filter;
        ASSERT_EQ(filter.Init(&source, Source::Read), 1);
        ASSERT_EQ(filter.SetParams(nullptr), 10);
        Bytes out;
        for (const Step& step : plan) {
            uint8_t buffer[32];
            uint32_t length = step.capacity;
            EXPECT_EQ(filter.Decode(buffer, &length), step.result);
            EXPECT_EQ(length, static_cast<uint32_t>(step.result));
            out.insert(out.end(), buffer, buffer + length);
        }
        EXPECT_EQ(out, rows);
    }
}

TEST(Dct, ArgumentsAndStates) {
    Source source{LoadFixture("dct_rows.jpg")};
    CDctFilter filter;
    EXPECT_EQ(filter.Init(nullptr, Source::Read), 0);
    EXPECT_EQ(filter.Init(&source, nullptr), 0);
    uint8_t buffer[16];
    uint32_t length = sizeof buffer;
    EXPECT_EQ(filter.Decode(buffer, &length), -1);  // not set up
    EXPECT_EQ(filter.SetParams(nullptr), -1);       // no callback yet

    ASSERT_EQ(filter.Init(&source, Source::Read), 1);
    ASSERT_EQ(filter.SetParams(nullptr), 10);
    length = 0;
    EXPECT_EQ(filter.Decode(buffer, &length), 0);
    length = 7;
    EXPECT_EQ(filter.Decode(nullptr, &length), 0);
    EXPECT_EQ(length, 7u);
    EXPECT_EQ(filter.Decode(buffer, nullptr), -1);
    length = sizeof buffer;
    EXPECT_EQ(filter.Decode(buffer, &length), 10);
}

// Streams the codec refuses, or whose header is incomplete: SetParams gives
// -1 and every later Decode -1.
TEST(Dct, DamagedStreamsFail) {
    Bytes whole = LoadFixture("dct_baseline.jpg");
    Bytes precision12 = whole;
    for (size_t i = 0; i + 4 < precision12.size(); ++i) {
        if (precision12[i] == 0xFF && precision12[i + 1] == 0xC0) {
            precision12[i + 4] = 12;  // the frame's sample precision
            break;
        }
    }
    Bytes noFrame(whole.begin(), whole.begin() + 2);
    noFrame.insert(noFrame.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00});
    const std::vector<Bytes> cases = {
        {},
        {0x00, 0x01, 0x02, 0x03},
        Bytes(whole.begin(), whole.begin() + 100),  // cut in the header
        precision12,
        noFrame,
    };
    for (int code : {kFilterDCT, kFilterDCTByteReads}) {
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "code " << code << " case " << i);
            Source source{cases[i]};
            CDctFilter filter(BytesPerRead(code));
            ASSERT_EQ(filter.Init(&source, Source::Read), 1);
            EXPECT_EQ(filter.SetParams(nullptr), -1);
            uint8_t buffer[64];
            uint32_t length = sizeof buffer;
            EXPECT_EQ(filter.Decode(buffer, &length), -1);
            EXPECT_EQ(filter.Decode(buffer, &length), -1);
        }
    }
}

// A progressive stream keeps every coefficient of its image; one announcing
// 20,000 x 20,000 pixels would need 2.4 GB and fails at set-up instead.
TEST(Dct, ProgressiveImageBeyondTheMemoryBound) {
    Bytes stream = LoadFixture("dct_progressive.jpg");
    bool patched = false;
    for (size_t i = 0; i + 8 < stream.size() && !patched; ++i) {
        if (stream[i] == 0xFF && stream[i + 1] == 0xC2) {
            const uint8_t size[4] = {0x4E, 0x20, 0x4E, 0x20};  // height, width
            std::copy(size, size + 4, stream.begin() + static_cast<long>(i) + 5);
            patched = true;
        }
    }
    ASSERT_TRUE(patched);
    Source source{stream};
    CDctFilter filter;
    ASSERT_EQ(filter.Init(&source, Source::Read), 1);
    testsupport::CapturedDiagnostics quiet;
    EXPECT_EQ(filter.SetParams(nullptr), -1);
}

// The codec's message for a refused stream goes to the diagnostic hook as an
// error of the "dct" module; nothing is printed.
TEST(Dct, CodecErrorsGoToTheDiagnosticHook) {
    Source source{Bytes{0xFF, 0xD8, 0xFF, 0xD9}};
    CDctFilter filter;
    ASSERT_EQ(filter.Init(&source, Source::Read), 1);
    testsupport::CapturedDiagnostics diagnostics;
    testing::internal::CaptureStderr();
    EXPECT_EQ(filter.SetParams(nullptr), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const auto messages = diagnostics.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, kEosDiagError);
    EXPECT_EQ(messages[0].module, "dct");
    EXPECT_FALSE(messages[0].text.empty());
    EXPECT_EQ(messages[0].text.find('\n'), std::string::npos);
}

}  // namespace
