// Digests, random bytes and Base64 of the crypto facade.
#include "crypto/XSLCrypto.h"

#include <gtest/gtest.h>

#include "CryptoTestSupport.h"
#include "support/TestTempDirectory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<unsigned char>;

using cryptotest::ToHex;

// The digest of a text as hexadecimal, or "rc=<code>".
std::string DigestHex(const std::string& data, int id) {
    // Starts as null so that the std::free below does nothing if a refused call never sets it.
    unsigned char* out = nullptr;
    int length = 0;
    const int rc = CryptoDigest(reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()),
                                &out, &length, id);
    // Turning a failure into text lets one string comparison cover both outcomes, and a failing
    // test then prints the code.
    std::string result = rc == kCryptoOK ? ToHex(out, length) : "rc=" + std::to_string(rc);
    std::free(out);
    return result;
}

TEST(CryptoDigest, PublishedVectors) {
    // 56 bytes. With the padding byte and the 8-byte length that makes 65, one more than a 64-byte
    // block, so the padding must spill into a second block.
    const std::string m448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    // 112 bytes, the same edge for SHA-384 and SHA-512: 112 + 1 + 16 = 129, one more than their
    // 128-byte block.
    const std::string m896 =
        "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
        "nopqrstu";
    const struct {
        int id;
        std::string data;
        const char* expected;
    } cases[] = {
        // RFC 1321 test suite.
        {kCryptoMD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {kCryptoMD5, "a", "0cc175b9c0f1b6a831c399e269772661"},
        {kCryptoMD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {kCryptoMD5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {kCryptoMD5, "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {kCryptoMD5, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {kCryptoMD5, "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // FIPS 180 examples.
        {kCryptoSHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {kCryptoSHA1, m448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {kCryptoSHA1, std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {kCryptoSHA256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {kCryptoSHA256, m448, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {kCryptoSHA256, std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {kCryptoSHA384, "abc",
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {kCryptoSHA384, m896,
         "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
        {kCryptoSHA384, std::string(1000000, 'a'),
         "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985"},
        {kCryptoSHA512, "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
         "454d4423643ce80e2a9ac94fa54ca49f"},
        {kCryptoSHA512, m896,
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433a"
         "c7d329eeb6dd26545e96e55b874be909"},
        {kCryptoSHA512, std::string(1000000, 'a'),
         "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31b"
         "eb009c5c2c49aa2e4eadb217ad8cc09b"},
        // RFC 1320.
        {kCryptoMD4, "", "31d6cfe0d16ae931b73c59d7e0c089c0"},
        {kCryptoMD4, "abc", "a448017aaf21d8525fc10ae87aa6729d"},
    };
    for (const auto& c : cases) {
        // Prints the length and not the data, as some inputs are a million characters long.
        SCOPED_TRACE(testing::Message() << "id " << c.id << " length " << c.data.size());
        EXPECT_EQ(DigestHex(c.data, c.id), c.expected);
    }
}

TEST(CryptoDigest, RefusesUnknownIdsAndBadLengths) {
    // The number is compared literally, so changing the value of the error code breaks this check
    // even if the constant keeps its name.
    EXPECT_EQ(DigestHex("abc", 1), "rc=7");
    EXPECT_EQ(DigestHex("abc", 257), "rc=7");
    // Both values are markers that the refused call must replace with null and 0.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    int length = 9;
    EXPECT_EQ(CryptoDigest(reinterpret_cast<const unsigned char*>("abc"), -1, &out, &length, kCryptoSHA1),
              kCryptoErrArgument);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, 0);
    // A null pointer with a positive length is refused, never read.
    EXPECT_EQ(CryptoDigest(nullptr, 3, &out, &length, kCryptoSHA1), kCryptoErrArgument);
}

// Gives each test its own folder with one file, and keeps the same bytes in memory so that the
// file digest can be compared with the buffer digest.
class CryptoFileDigest : public testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, but TearDown still runs.
    void SetUp() override {
        const std::wstring made = testsupport::MakePrivateTestFolder(L"crypto");
        ASSERT_FALSE(made.empty());
        // Copies one wide character into one char, which is right only for ASCII paths.
        dir_.assign(made.begin(), made.end());  // test folders have ASCII names
        // More than two read chunks, with a ragged end.
        data_.resize(2500);
        for (size_t i = 0; i < data_.size(); ++i) data_[i] = static_cast<char>(i * 7 + 3);
        file_ = dir_ + "/part.bin";
        FILE* f = std::fopen(file_.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(data_.data(), 1, data_.size(), f), data_.size());
        // Must come before any digest: the function under test opens the file by its path, and
        // bytes still in this stream's buffer would be missing from what it reads.
        std::fclose(f);
    }
    void TearDown() override {
        // The file goes first, because rmdir removes only an empty directory.
        std::remove(file_.c_str());
        rmdir(dir_.c_str());
    }

    // Gives the same text form as DigestHex, so the two can be compared directly. On a failure it
    // also checks that the call cleared both outputs, which the std::free at the end relies on, as
    // the marker 1 is no heap pointer.
    static std::string FileHex(const std::string& path, int id) {
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        int length = 5;
        const int rc = CryptoDigestFile(path.c_str(), &out, &length, id);
        std::string result = rc == kCryptoOK ? ToHex(out, length) : "rc=" + std::to_string(rc);
        if (rc != kCryptoOK) {
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(length, 0);
        }
        std::free(out);
        return result;
    }

    std::string dir_;
    std::string file_;
    std::string data_;
};

TEST_F(CryptoFileDigest, MatchesTheBufferDigest) {
    for (int id : {kCryptoSHA1, kCryptoMD5, kCryptoSHA256}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(FileHex(file_, id), DigestHex(data_, id));
    }
    // The buffer function knows these ids, but the file function refuses them; it digests only the
    // three above.
    for (int id : {kCryptoMD4, kCryptoSHA384, kCryptoSHA512}) EXPECT_EQ(FileHex(file_, id), "rc=7");
    EXPECT_EQ(FileHex(file_, 1), "rc=7");
}

TEST_F(CryptoFileDigest, UnreadableFilesGiveTheDigestsOwnCode) {
    // A directory or a missing file is not digested as if it were empty.
    for (const std::string& path : {dir_ + "/missing.bin", dir_, std::string()}) {
        SCOPED_TRACE(path);
        // The code depends on the digest asked for and not on what is wrong with the path: 5 for
        // SHA-1, 6 for MD5 and SHA-256.
        EXPECT_EQ(FileHex(path, kCryptoSHA1), "rc=5");
        EXPECT_EQ(FileHex(path, kCryptoMD5), "rc=6");
        EXPECT_EQ(FileHex(path, kCryptoSHA256), "rc=6");
    }
}

// --- Random bytes ----------------------------------------------------------

Bytes Random(int size, const Bytes& seed, int* rc) {
    unsigned char* out = nullptr;
    *rc = CryptoRandomBytes(&out, size, seed.empty() ? nullptr : seed.data(), static_cast<int>(seed.size()));
    Bytes result;
    // Copies only for a positive size; a negative one, which a test below passes, would form a
    // range that ends before it begins.
    if (out && size > 0) result.assign(out, out + size);
    std::free(out);
    return result;
}

TEST(CryptoRandom, FillsFromTheSystemGeneratorEvenWithTheSameSeed) {
    int rc = -1;
    const Bytes a = Random(32, {}, &rc);
    ASSERT_EQ(rc, kCryptoOK);
    const Bytes b = Random(32, {}, &rc);
    ASSERT_EQ(rc, kCryptoOK);
    EXPECT_EQ(a.size(), 32u);
    // Two independent 32-byte results agree with a chance of 1 in 2^256, so a match means the
    // generator repeats itself.
    EXPECT_NE(a, b);
    // A seed is mixed in, never a replacement: the same seed twice must not
    // give the same bytes.
    const Bytes seed(16, 0x42);
    const Bytes s1 = Random(32, seed, &rc);
    ASSERT_EQ(rc, kCryptoOK);
    const Bytes s2 = Random(32, seed, &rc);
    ASSERT_EQ(rc, kCryptoOK);
    EXPECT_NE(s1, s2);
}

TEST(CryptoRandom, RefusesBadSizes) {
    int rc = -1;
    // Zero bytes is a valid request that succeeds; only a negative size is an error.
    Random(0, {}, &rc);
    EXPECT_EQ(rc, kCryptoOK);
    Random(-1, {}, &rc);
    EXPECT_EQ(rc, kCryptoErrArgument);
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    // A null seed is accepted only with length 0. Here it claims 4 bytes, so the call is refused
    // and the output cleared.
    EXPECT_EQ(CryptoRandomBytes(&out, 8, nullptr, 4), kCryptoErrArgument);
    EXPECT_EQ(out, nullptr);
}

// --- Base64 ----------------------------------------------------------------

std::string Encode(const std::string& data, int lines, int* rc = nullptr) {
    // A null output comes back as an empty string, just like the encoding of empty input, so a
    // caller who must tell them apart passes `rc`.
    char* out = nullptr;
    int length = -1;
    const int code = CryptoBase64Encode(reinterpret_cast<const unsigned char*>(data.data()),
                                        static_cast<int>(data.size()), lines, &out, &length);
    if (rc) *rc = code;
    std::string result;
    if (out) {
        EXPECT_EQ(std::strlen(out), static_cast<size_t>(length));  // NUL-terminated, NUL not counted
        result.assign(out, static_cast<size_t>(length));
    }
    std::free(out);
    return result;
}

// The decoded bytes, or "rc=<code>".
std::string Decode(const std::string& text) {
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    int length = -1;
    // The length is passed separately, so a NUL inside the text counts as a character and does not
    // end it.
    const int rc = CryptoBase64Decode(text.data(), static_cast<int>(text.size()), &out, &length);
    std::string result;
    if (rc == kCryptoOK) {
        // Built with the length and not as a C string, because decoded data may contain zero
        // bytes.
        result.assign(reinterpret_cast<char*>(out), static_cast<size_t>(length));
    } else {
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(length, 0);
        result = "rc=" + std::to_string(rc);
    }
    std::free(out);
    return result;
}

TEST(CryptoBase64, Rfc4648Vectors) {
    // The inputs run through all three remainders modulo 3. "f" is 0x66: its bits 011001 and 10,
    // filled up to 100000, give 25 and 32, so "Zg" and two padding signs.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, text] : cases) {
        SCOPED_TRACE(plain);
        int rc = -1;
        EXPECT_EQ(Encode(plain, 0, &rc), text);
        EXPECT_EQ(rc, kCryptoOK);
        EXPECT_EQ(Decode(text), plain);
    }
    // All 256 byte values round-trip, and the top of the alphabet is "+/".
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    const std::string text = Encode(all, 0);
    EXPECT_EQ(Decode(text), all);
    // The bits of fb ff split into 62, 63 and 60, which are "+", "/" and "8"; one padding sign
    // completes the group.
    EXPECT_EQ(Encode("\xfb\xff", 0), "+/8=");
}

TEST(CryptoBase64, LineModeBreaksEvery64Characters) {
    EXPECT_EQ(Encode("", 1), "");
    // 48 bytes encode to exactly 64 characters. The full line gets its newline and no empty line
    // follows, hence 65.
    const std::string b48(48, 'x');
    EXPECT_EQ(Encode(b48, 1), Encode(b48, 0) + "\n");
    EXPECT_EQ(Encode(b48, 1).size(), 65u);

    // 100 bytes encode to 136 characters, which break into lines of 64, 64 and 8. The short last
    // line ends in a newline too.
    std::string data(100, 0);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 13);
    const std::string flat = Encode(data, 0);
    const std::string lined = Encode(data, 7);  // any non-zero flag
    EXPECT_EQ(lined, flat.substr(0, 64) + "\n" + flat.substr(64, 64) + "\n" + flat.substr(128) + "\n");
    EXPECT_EQ(Decode(lined), data);
    // Decoding skips line breaks of either kind, and spaces before, between and after the groups.
    EXPECT_EQ(Decode("Zm9v\r\nYmFy\r\n"), "foobar");
    EXPECT_EQ(Decode(" Zm9v YmE= "), "fooba");
}

TEST(CryptoBase64, RefusesInvalidText) {
    // Covers missing or short padding, too much of it, padding at the start or before a data
    // character, text after a finished end, a foreign character, and the "-" and "_" of the URL
    // alphabet.
    for (const char* text : {"Zg", "Zg=", "Z===", "=Zm9", "Zm=v", "Zg==Zg==", "Zm9vYg==x", "Zm9v!", "Zm9v-_"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Decode(text), "rc=4");
    }
    // The explicit length keeps the NUL in the string. Without it the text would be three
    // characters long and could be refused for its length alone.
    EXPECT_EQ(Decode(std::string("Zm9\0", 4)), "rc=4");
    unsigned char* out = nullptr;
    int length = 0;
    // Bad arguments to the decoder give kCryptoErrKey, while the encoder reports a null input as
    // kCryptoErrArgument.
    EXPECT_EQ(CryptoBase64Decode(nullptr, 4, &out, &length), kCryptoErrKey);
    EXPECT_EQ(CryptoBase64Decode("Zm9v", -1, &out, &length), kCryptoErrKey);
    char* text = nullptr;
    EXPECT_EQ(CryptoBase64Encode(nullptr, 3, 0, &text, &length), kCryptoErrArgument);
    EXPECT_EQ(text, nullptr);
}

}  // namespace
