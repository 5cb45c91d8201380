#include "foundation/EosByteOrder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The host's own load of a word, turned to the wanted order: a second way to
// the same number that does not go through the shifts under test.
template <class T>
T HostLoad(const uint8_t* p, bool little)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    if ((std::endian::native == std::endian::little) != little) {
        T swapped = 0;
        for (size_t i = 0; i < sizeof value; ++i)
            swapped = static_cast<T>(swapped << 8 | ((value >> (8 * i)) & 0xFF));
        value = swapped;
    }
    return value;
}

const uint8_t kBytes[] = {0x81, 0x02, 0xF3, 0x44, 0xA5, 0x06, 0xC7, 0xE8, 0x19};

TEST(ByteOrderTest, PointerReadsAgreeWithTheHostAtEveryOffsetAndHighBit)
{
    for (size_t at = 0; at + 4 <= sizeof kBytes; ++at) {
        const uint8_t* p = kBytes + at;
        EXPECT_EQ(EosGetLE16(p), HostLoad<uint16_t>(p, true)) << at;
        EXPECT_EQ(EosGetBE16(p), HostLoad<uint16_t>(p, false)) << at;
        EXPECT_EQ(EosGetLE32(p), HostLoad<uint32_t>(p, true)) << at;
        EXPECT_EQ(EosGetBE32(p), HostLoad<uint32_t>(p, false)) << at;
    }
    EXPECT_EQ(EosGetLE(kBytes, 8), HostLoad<uint64_t>(kBytes, true));
    EXPECT_EQ(EosGetLE(kBytes, 3), 0xF30281u);
    EXPECT_EQ(EosGetLE(kBytes, 0), 0u);
}

TEST(ByteOrderTest, WritesRoundTripAndTouchOnlyTheirWidth)
{
    uint8_t out[10];
    std::memset(out, 0xEE, sizeof out);
    EosPutLE32(out + 1, 0x8899AABBu);
    EXPECT_EQ(EosGetLE32(out + 1), 0x8899AABBu);
    EXPECT_EQ(out[1], 0xBB);
    EosPutLE16(out + 1, 0xF00D);
    EXPECT_EQ(EosGetLE16(out + 1), 0xF00D);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(out[9], 0xEE);

    // A variable width keeps the low bytes and drops the rest of the value.
    std::memset(out, 0xEE, sizeof out);
    EosPutLE(out, 0x1122334455667788ull, 3);
    EXPECT_EQ(out[0], 0x88);
    EXPECT_EQ(out[2], 0x66);
    EXPECT_EQ(out[3], 0xEE);
    EosPutLE(out, 0x1122334455667788ull, 8);
    EXPECT_EQ(EosGetLE(out, 8), 0x1122334455667788ull);
}

TEST(ByteOrderTest, SpanReadsFailPastTheEndWithoutTouchingTheResult)
{
    const std::vector<uint8_t> bytes(kBytes, kBytes + 6);
    struct Case {
        size_t offset;
        bool fits16;
        bool fits32;
    };
    const Case cases[] = {
        {0, true, true},   {2, true, true},   {3, true, false}, {4, true, false},
        {5, false, false}, {6, false, false}, {7, false, false},
        {SIZE_MAX, false, false},      // offset + width wraps around
        {SIZE_MAX - 1, false, false},
    };
    for (const Case& c : cases) {
        uint16_t v16 = 0x5A5A;
        uint32_t v32 = 0x5A5A5A5Au;
        EXPECT_EQ(EosReadLE16(bytes, c.offset, &v16), c.fits16) << c.offset;
        EXPECT_EQ(v16 == 0x5A5A, !c.fits16) << c.offset;
        v16 = 0x5A5A;
        EXPECT_EQ(EosReadBE16(bytes, c.offset, &v16), c.fits16) << c.offset;
        EXPECT_EQ(v16 == 0x5A5A, !c.fits16) << c.offset;
        EXPECT_EQ(EosReadLE32(bytes, c.offset, &v32), c.fits32) << c.offset;
        EXPECT_EQ(v32 == 0x5A5A5A5Au, !c.fits32) << c.offset;
        v32 = 0x5A5A5A5Au;
        EXPECT_EQ(EosReadBE32(bytes, c.offset, &v32), c.fits32) << c.offset;
        if (c.fits32) {
            EXPECT_EQ(v32, EosGetBE32(bytes.data() + c.offset));
        }
    }
    uint32_t none = 7;
    EXPECT_FALSE(EosReadLE32({}, 0, &none));
    EXPECT_EQ(none, 7u);
}

}  // namespace
