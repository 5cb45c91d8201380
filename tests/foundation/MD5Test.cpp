#include "foundation/EosMD5.h"

#include "support/BytePatterns.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Hex(const uint8_t* digest)
{
    std::string s;
    char two[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        s += two;
    }
    return s;
}

std::string DigestOf(const void* bytes, int64_t length)
{
    uint8_t out[16];
    EXPECT_EQ(ComputeMD5(bytes, length, out), 1);
    return Hex(out);
}

// A byte pattern without short repeats, so that a misplaced block or a
// dropped byte changes the digest.
std::vector<uint8_t> Md5Pattern(size_t n)
{
    return testsupport::SteppedBytes(n, 167, 8, 13);
}

struct KnownDigest {
    size_t length;
    const char* md5;
};

}  // namespace

TEST(MD5Test, Rfc1321TestSuite)
{
    static const struct {
        const char* text;
        const char* md5;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890"
         "1234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DigestOf(c.text, int64_t(std::strlen(c.text))), c.md5) << '"' << c.text << '"';
}

// Lengths around the point where the padding and the bit count no longer fit
// in the last block.
TEST(MD5Test, PaddingBoundaries)
{
    static const KnownDigest cases[] = {
        {55, "63f2b43e0234f014ba086687f7ec7e4d"},  {56, "129a7df2069f6dcc689cbeed82142a42"},
        {57, "141a2b37feaa5343465412f413f5569a"},  {63, "95ae047ff945b6702ed7bd87e7ccd08d"},
        {64, "0741d4196478884c19bf239ab5442e2f"},  {65, "913e0b1e4763382ffb6125227bb42e56"},
        {119, "47919582a0bb945ea9e8807971ec0bbc"}, {120, "75084d12b3187adcd38eea577ba05cdd"},
        {121, "1c68c501e004a14730279b365116f52a"}, {128, "4506929ce5cac6afcee12bd44aaf184f"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> data = Md5Pattern(c.length);
        EXPECT_EQ(DigestOf(data.data(), int64_t(data.size())), c.md5) << c.length << " bytes";
    }
}

TEST(MD5Test, UnevenPiecesGiveTheOneShotDigest)
{
    const char* expected = "651abda22fb8213df8f71fec5e3966bd";
    std::vector<uint8_t> data = Md5Pattern(100003);
    EXPECT_EQ(DigestOf(data.data(), int64_t(data.size())), expected);

    // Pieces that start and end at every offset within a block, some of them
    // empty and some longer than a block.
    static const uint32_t pieces[] = {1, 0, 63, 64, 65, 2, 127, 7, 200, 31, 33, 0, 129, 5};
    CEosMD5 md5;
    size_t pos = 0;
    for (size_t k = 0; pos < data.size(); ++k) {
        uint32_t n = pieces[k % (sizeof pieces / sizeof pieces[0])];
        if (n > data.size() - pos)
            n = uint32_t(data.size() - pos);
        md5.Update(data.data() + pos, n);
        pos += n;
    }
    md5.Final();
    EXPECT_EQ(Hex(md5.digest), expected);
}

// Over 512 MiB the bit count no longer fits in the low word of count.
TEST(MD5Test, BitCountCarriesIntoHighWord)
{
    std::vector<uint8_t> zeros(1 << 20, 0);
    CEosMD5 md5;
    for (int i = 0; i < 512; ++i)
        md5.Update(zeros.data(), uint32_t(zeros.size()));
    md5.Update(zeros.data(), 1);
    md5.Final();
    EXPECT_EQ(Hex(md5.digest), "ea3b62c6b93cb3625a1fd76777985f5a");
}

TEST(MD5Test, FinalisedContextIgnoresFurtherCalls)
{
    CEosMD5 md5;
    md5.Update("abc", 3);
    md5.Final();
    EXPECT_TRUE(md5.finalised);
    md5.Update("more", 4);
    md5.Final();
    EXPECT_EQ(Hex(md5.digest), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5Test, NullBytesToUpdateAreIgnored)
{
    CEosMD5 md5;
    md5.Update(nullptr, 10);
    md5.Update("a", 1);
    md5.Final();
    EXPECT_EQ(Hex(md5.digest), "0cc175b9c0f1b6a831c399e269772661");
}

TEST(MD5Test, ComputeRefusesBadArgumentsWithoutWriting)
{
    const char text[] = "abc";
    uint8_t out[16];
    std::memset(out, 0xAB, sizeof out);
    const uint8_t untouched[16] = {0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB,
                                   0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB};

    EXPECT_EQ(ComputeMD5(text, -1, out), 0);
    EXPECT_EQ(ComputeMD5(nullptr, 3, out), 0);
    EXPECT_EQ(ComputeMD5(text, 3, nullptr), 0);
    // 4 GiB and more cannot be hashed in one 32-bit count; the length is
    // refused before any byte is read.
    EXPECT_EQ(ComputeMD5(text, int64_t(1) << 32, out), 0);
    EXPECT_EQ(ComputeMD5(text, (int64_t(1) << 32) + 3, out), 0);
    EXPECT_EQ(std::memcmp(out, untouched, sizeof out), 0);
}

TEST(MD5XorBytesTest, SmallCases)
{
    const uint8_t one_two_four[] = {1, 2, 4};
    const uint8_t twins[] = {0x5A, 0x5A};
    EXPECT_EQ(XorBytes(one_two_four, 3), 7);
    EXPECT_EQ(XorBytes(twins, 2), 0);
    EXPECT_EQ(XorBytes(one_two_four, 0), 0);
    EXPECT_EQ(XorBytes(one_two_four, -1), 0);
    EXPECT_EQ(XorBytes(nullptr, 3), 0);
}

// The strided fold must agree with a byte-by-byte XOR for every length and
// alignment, including the tail after the last full stride.
TEST(MD5XorBytesTest, MatchesPlainXorAtEveryLengthAndAlignment)
{
    std::vector<uint8_t> data = Md5Pattern(300);
    for (size_t offset = 0; offset < 8; ++offset) {
        for (size_t length = 1; offset + length <= data.size(); ++length) {
            uint8_t plain = 0;
            for (size_t i = 0; i < length; ++i)
                plain ^= data[offset + i];
            ASSERT_EQ(XorBytes(data.data() + offset, int64_t(length)), plain)
                << "offset " << offset << " length " << length;
        }
    }
}
