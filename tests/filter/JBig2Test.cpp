// The JBIG2Decode decoder against embedded streams assembled by
// tools/filter-fixtures/make_image_fixtures.py and decoded there by the
// jbig2dec command (the .pbm files, 1 = black).
#include "filter/Header/JBig2.h"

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

// The packed rows of a P4 file.
Bytes PbmBody(const Bytes& file) { return PnmBody(file, 3); }

Bytes Inverted(Bytes bytes) {
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(~b);
    return bytes;
}

// The parameter record: the length in the machine's byte order, then the
// global segments.
Bytes GlobalsRecord(const Bytes& segments) {
    Bytes record(sizeof(JBig2GlobalsParam) + segments.size());
    uint32_t length = static_cast<uint32_t>(segments.size());
    std::memcpy(record.data(), &length, sizeof length);
    std::copy(segments.begin(), segments.end(), record.begin() + sizeof length);
    return record;
}

struct JBig2Decoded {
    int setParams = 0;
    Bytes bytes;
    std::vector<int> results;
};

JBig2Decoded DecodeJBig2(Source& source, const Bytes* globals = nullptr, uint32_t capacity = 7) {
    JBig2Decoded out;
    JBig2De filter;
    EXPECT_EQ(filter.Init(&source, Source::Read), 1);
    out.setParams = filter.SetParams(globals ? globals->data() : nullptr);
    if (out.setParams < 0) return out;
    DecodeRecorded(filter, capacity, &out.bytes, &out.results);
    return out;
}

// A 16 x 2 white page: 4 bytes FF; the call that delivers the last byte
// returns 0, and so does any later call, with nothing delivered.
TEST(JBig2, WhitePageOfTwoRows) {
    Source source{LoadFixture("jbig2_white.jb2")};
    JBig2De filter;
    ASSERT_EQ(filter.Init(&source, Source::Read), 1);
    ASSERT_EQ(filter.SetParams(nullptr), 0);
    for (int expected : {1, 1, 1, 0}) {
        uint8_t byte = 0;
        uint32_t length = 1;
        EXPECT_EQ(filter.Decode(&byte, &length), expected);
        EXPECT_EQ(length, 1u);
        EXPECT_EQ(byte, 0xFF);
    }
    uint8_t byte = 0;
    uint32_t length = 1;
    EXPECT_EQ(filter.Decode(&byte, &length), 0);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(PbmBody(LoadFixture("jbig2_white.pbm")), Bytes(4, 0x00));
}

// Regions coded arithmetically and with MMR, and a text region placing
// symbols from the global segments, decode as the reference decoder does,
// inverted (black as 0 bits). The whole source is read at set-up, 65,536
// bytes per read.
TEST(JBig2, DecodesLikeTheReferenceDecoder) {
    struct Case {
        const char* stream;
        const char* globals;
        const char* decoded;
    };
    const Case cases[] = {
        {"jbig2_generic.jb2", nullptr, "jbig2_generic.pbm"},
        {"jbig2_mmr.jb2", nullptr, "jbig2_mmr.pbm"},
        {"jbig2_text.jb2", "jbig2_text_globals.jb2", "jbig2_text.pbm"},
        // Symbols refined in a text region, then the page refined by a
        // generic refinement region.
        {"jbig2_refine.jb2", nullptr, "jbig2_refine.pbm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream);
        Source source{LoadFixture(c.stream)};
        Bytes globals = c.globals ? GlobalsRecord(LoadFixture(c.globals)) : Bytes();
        JBig2Decoded d = DecodeJBig2(source, c.globals ? &globals : nullptr);
        EXPECT_EQ(d.setParams, 0);
        EXPECT_EQ(d.results.back(), 0);
        EXPECT_EQ(d.bytes, Inverted(PbmBody(LoadFixture(c.decoded))));
        EXPECT_EQ(source.capacities, std::vector<uint32_t>({JBig2De::kReadSize, JBig2De::kReadSize}));
    }
}

// The page comes out the same in destinations of any size: single bytes,
// sizes that leave the inverted copy at odd offsets (the region's rows are
// 5 bytes), and the whole page at once.
TEST(JBig2, PageInAnyDestinationSize) {
    const Bytes expected = Inverted(PbmBody(LoadFixture("jbig2_generic.pbm")));
    for (uint32_t capacity : {1u, 8u, 13u, 99u, 100u, 4096u}) {
        SCOPED_TRACE(capacity);
        Source source{LoadFixture("jbig2_generic.jb2")};
        JBig2Decoded d = DecodeJBig2(source, nullptr, capacity);
        EXPECT_EQ(d.bytes, expected);
        EXPECT_EQ(d.results.back(), 0);
        EXPECT_EQ(d.results.size(), (expected.size() + capacity - 1) / capacity);
    }
}

// Without its global segments the text region has no symbols: the page
// stays white.
TEST(JBig2, TextRegionWithoutItsGlobals) {
    Source source{LoadFixture("jbig2_text.jb2")};
    JBig2Decoded d = DecodeJBig2(source);
    EXPECT_EQ(d.setParams, 0);
    EXPECT_EQ(d.bytes, Bytes(4 * 12, 0xFF));
}

// When no page comes out of the stream the first Decode reports the end;
// damaged or cut streams end without a failure and never deliver more than
// a page.
TEST(JBig2, StreamsWithoutAPageOrDamaged) {
    Bytes generic = LoadFixture("jbig2_generic.jb2");
    const size_t pageInfo = 11 + 19;  // segment header and data of the page information
    Bytes regionOnly(generic.begin() + pageInfo, generic.end());
    const std::vector<Bytes> noPage = {{}, {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A}, regionOnly,
                                       Bytes(generic.begin(), generic.begin() + 20)};
    for (size_t i = 0; i < noPage.size(); ++i) {
        SCOPED_TRACE(i);
        Source source{noPage[i]};
        JBig2Decoded d = DecodeJBig2(source);
        EXPECT_EQ(d.setParams, 0);
        EXPECT_EQ(d.results, std::vector<int>({0}));
        EXPECT_TRUE(d.bytes.empty());
    }

    Bytes corrupt = generic;
    for (size_t i = pageInfo + 11 + 18; i < corrupt.size(); i += 3) corrupt[i] ^= 0x5A;
    Bytes absurdPage = generic;
    absurdPage[11] = absurdPage[15] = 0x7F;  // about 2^31 x 2^31 pixels
    const std::vector<Bytes> damaged = {Bytes(generic.begin(), generic.end() - 30), corrupt, absurdPage};
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        Source source{damaged[i]};
        // The codec's complaints go to the diagnostic hook, never to stderr.
        testsupport::CapturedDiagnostics diagnostics;
        testing::internal::CaptureStderr();
        JBig2Decoded d = DecodeJBig2(source, nullptr, 4096);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(d.setParams, 0);
        EXPECT_EQ(d.results.back(), 0);
        EXPECT_LE(d.bytes.size(), 5u * 20);
        if (damaged[i] == absurdPage) {
            const auto messages = diagnostics.Messages();
            ASSERT_FALSE(messages.empty());
            EXPECT_EQ(messages[0].module, "jbig2");
            EXPECT_EQ(messages[0].level, kEosDiagError);
        }
    }
}

// A page whose bitmap would pass the codec's memory bound (65,536 x 65,536
// pixels, 512 MiB) is not made: the data ends at once.
TEST(JBig2, PageBeyondTheMemoryBound) {
    Bytes stream = LoadFixture("jbig2_generic.jb2");
    const uint8_t size[4] = {0x00, 0x01, 0x00, 0x00};
    std::copy(size, size + 4, stream.begin() + 11);  // width
    std::copy(size, size + 4, stream.begin() + 15);  // height
    Source source{stream};
    JBig2Decoded d = DecodeJBig2(source);
    EXPECT_EQ(d.setParams, 0);
    EXPECT_EQ(d.results, std::vector<int>({0}));
}

// A text region declaring 2^32 - 1 instances would keep the codec busy for
// minutes on a stream of 72 bytes; such a stream gives no page.
TEST(JBig2, TextRegionBeyondTheInstanceBound) {
    Bytes stream = LoadFixture("jbig2_text.jb2");
    const size_t instances = 30 + 12 + 17 + 2;  // page information, region header, region information, flags
    ASSERT_EQ(stream[instances + 3], 4);
    for (size_t i = 0; i < 4; ++i) stream[instances + i] = 0xFF;
    Source source{stream};
    Bytes globals = GlobalsRecord(LoadFixture("jbig2_text_globals.jb2"));
    JBig2Decoded d = DecodeJBig2(source, &globals);
    EXPECT_EQ(d.setParams, 0);
    EXPECT_EQ(d.results, std::vector<int>({0}));
}

// A symbol dictionary of 65 symbols in 33 bytes whose arithmetic decoding,
// past the end of its data, gives empty height classes without end: the
// codec loops without allocating and reports each class. The decoding is
// stopped (a warning, no page, nothing left allocated), and a stream
// decoded after it decodes as before.
TEST(JBig2, EndlessHeightClassesAreStopped) {
    const Bytes dictionary = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0x40, 0x00, 0x03, 0xFF,
                              0xFD, 0xFF, 0x02, 0xFE, 0xFE, 0xFE, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x41, 0x4D,
                              0x3C, 0x93, 0x56, 0x9A, 0x14, 0x35, 0x0F, 0x01, 0x21, 0x52, 0xFF, 0xFF, 0x87, 0xBF};
    Bytes globals = GlobalsRecord(dictionary);
    Source source{Bytes{0xFF, 0xAC, 0x00, 0x00, 0x00}};
    testsupport::CapturedDiagnostics diagnostics;
    JBig2Decoded d = DecodeJBig2(source, &globals);
    EXPECT_EQ(d.setParams, 0);
    EXPECT_EQ(d.results, std::vector<int>({0}));
    EXPECT_TRUE(d.bytes.empty());
    const auto messages = diagnostics.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().module, "jbig2");
    EXPECT_EQ(messages.back().level, kEosDiagWarning);

    Source generic{LoadFixture("jbig2_generic.jb2")};
    EXPECT_EQ(DecodeJBig2(generic).bytes, Inverted(PbmBody(LoadFixture("jbig2_generic.pbm"))));
}

// Global segments that are damaged, or empty, do not harm the page.
TEST(JBig2, DamagedGlobals) {
    Bytes expected = Inverted(PbmBody(LoadFixture("jbig2_generic.pbm")));
    Bytes dictionary = LoadFixture("jbig2_text_globals.jb2");
    const std::vector<Bytes> globals = {{}, {0xFF, 0xFF, 0xFF, 0xFF, 0x30, 0x00, 0x00, 0x00, 0x00, 0x40},
                                        Bytes(dictionary.begin(), dictionary.begin() + 25)};
    for (const Bytes& segments : globals) {
        Source source{LoadFixture("jbig2_generic.jb2")};
        Bytes record = GlobalsRecord(segments);
        JBig2Decoded d = DecodeJBig2(source, &record);
        EXPECT_EQ(d.setParams, 0);
        EXPECT_EQ(d.bytes, expected);
    }
}

// A read callback that never reports the end fails the set-up once the
// source passes the bound, instead of taking all memory.
TEST(JBig2, EndlessSourceFails) {
    struct Endless {
        size_t total = 0;
        static int32_t Read(void* opaque, uint8_t* buffer, uint32_t capacity, uint32_t* count) {
            std::memset(buffer, 0x55, capacity);
            static_cast<Endless*>(opaque)->total += capacity;
            *count = capacity;
            return 1;
        }
    } endless;
    JBig2De filter;
    ASSERT_EQ(filter.Init(&endless, Endless::Read), 1);
    EXPECT_EQ(filter.SetParams(nullptr), -1);
    EXPECT_LE(endless.total, JBig2De::kMaxSourceSize + JBig2De::kReadSize);
    uint8_t byte;
    uint32_t length = 1;
    EXPECT_EQ(filter.Decode(&byte, &length), -1);
}

TEST(JBig2, ArgumentsAndStates) {
    Source source{LoadFixture("jbig2_white.jb2")};
    JBig2De filter;
    EXPECT_EQ(filter.Init(nullptr, Source::Read), 0);
    EXPECT_EQ(filter.Init(&source, nullptr), 0);
    EXPECT_EQ(filter.SetParams(nullptr), -1);
    uint8_t buffer[8];
    uint32_t length = sizeof buffer;
    EXPECT_EQ(filter.Decode(buffer, &length), -1);
    ASSERT_EQ(filter.Init(&source, Source::Read), 1);
    ASSERT_EQ(filter.SetParams(nullptr), 0);
    EXPECT_EQ(filter.Decode(buffer, nullptr), -1);
    length = 0;
    EXPECT_EQ(filter.Decode(buffer, &length), 1);
    EXPECT_EQ(length, 0u);
    length = sizeof buffer;
    EXPECT_EQ(filter.Decode(buffer, &length), 0);
    EXPECT_EQ(length, 4u);
}

}  // namespace
