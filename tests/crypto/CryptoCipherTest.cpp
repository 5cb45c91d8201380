// Ciphers of the crypto facade: AES counter and CBC modes, triple DES in its
// three modes, and the routing of cipher ids.
#include "crypto/XSLCrypto.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Reads two digits at a time, so "2b7e" gives 0x2b, 0x7e. A last odd digit is dropped, and
// std::stoi throws where a pair does not start with a hex digit.
Bytes Hex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Nothing checks the range: from + count must not pass b.size(), or the iterators run beyond the
// buffer.
Bytes Slice(const Bytes& b, size_t from, size_t count) {
    return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + count));
}

// One call of an encrypt or decrypt function; the result code and the output.
struct CipherResult {
    int rc = -1;
    Bytes out;
    // Kept apart from `out`, because an empty vector alone could not tell a null pointer from a
    // buffer of length zero.
    bool outputNull = true;
};

using CipherFn = int (*)(const unsigned char*, int, const unsigned char*, int, const unsigned char*,
                         int, unsigned char**, int*, int);

// Empty vectors are passed as a null pointer with length 0, which is how the "no key", "no IV" and
// "no input" cases below are made. The buffer the call returns belongs to the caller; it is copied
// into the result and freed here, so tests never handle the raw pointer.
CipherResult RunCipher(CipherFn fn, const Bytes& in, const Bytes& key, const Bytes& iv, int id) {
    CipherResult r;
    unsigned char* out = reinterpret_cast<unsigned char*>(1);  // must be reset by the call
    // An impossible length, so the check for 0 below proves that a refused call wrote the length
    // itself.
    int outLength = -5;
    r.rc = fn(in.empty() ? nullptr : in.data(), static_cast<int>(in.size()), key.empty() ? nullptr : key.data(),
              static_cast<int>(key.size()), iv.empty() ? nullptr : iv.data(), static_cast<int>(iv.size()), &out,
              &outLength, id);
    // Any non-null pointer is taken for a real buffer. A function that left the marker 1 in place
    // would make the copy below read from address 1, so this helper suits only calls that reset
    // their output even when they refuse.
    r.outputNull = out == nullptr;
    if (out) {
        r.out.assign(out, out + outLength);
        std::free(out);
    } else {
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns a CipherResult.
        EXPECT_EQ(outLength, 0);
    }
    return r;
}

CipherResult Encrypt(const Bytes& in, const Bytes& key, const Bytes& iv, int id) {
    return RunCipher(CryptoEncrypt, in, key, iv, id);
}
CipherResult Decrypt(const Bytes& in, const Bytes& key, const Bytes& iv, int id) {
    return RunCipher(CryptoDecrypt, in, key, iv, id);
}

// NIST SP 800-38A, appendix F: the common plaintext.
const Bytes kNistPlain = Hex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
// The same key as the AES-128 row of the counter vectors, so tests that use it can compare with
// prefixes of that ciphertext.
const Bytes kKey128 = Hex("2b7e151628aed2a6abf7158809cf4f3c");
// The first counter block for CTR. The refusal cases also use it simply as an IV of the right
// length.
const Bytes kCounter = Hex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");

// --- AES -----------------------------------------------------------------

struct CtrVector {
    const char* name;
    const char* key;
    const char* cipher;
};

// Three keys times three ids make nine combinations. A 16-byte key under kCryptoAESCTR256, for
// instance, must still give the AES-128 ciphertext.
TEST(CryptoAES, CounterModeNistVectorsEncryptAndDecrypt) {
    // F.5.1/F.5.2, F.5.3/F.5.4 and F.5.5/F.5.6; the key length alone picks
    // the key size, whatever the low bits of the id say.
    const CtrVector vectors[] = {
        {"AES-128", "2b7e151628aed2a6abf7158809cf4f3c",
         "874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"
         "5ae4df3edbd5d35e5b4f09020db03eab1e031dda2fbe03d1792170a0f3009cee"},
        {"AES-192", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
         "1abc932417521ca24f2b0459fe7e6e0b090339ec0aa6faefd5ccc2c6f4ce8e94"
         "1e36b26bd1ebc670d1bd1d665620abf74f78a7f6d29809585a97daec58c6b050"},
        {"AES-256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "601ec313775789a5b7a7f504bbf3d228f443e3ca4d62b59aca84e990cacaf5c5"
         "2b0930daa23de94ce87017ba2d84988ddfc9c58db67aada613c2dd08457941a6"},
    };
    for (const CtrVector& v : vectors) {
        SCOPED_TRACE(v.name);
        const Bytes key = Hex(v.key);
        const Bytes cipher = Hex(v.cipher);
        for (int id : {kCryptoAESCTR, kCryptoAESCTR192, kCryptoAESCTR256}) {
            CipherResult enc = Encrypt(kNistPlain, key, kCounter, id);
            // A wrong code ends the whole test here, since comparing the output of a refused call
            // would only add noise.
            ASSERT_EQ(enc.rc, kCryptoOK);
            EXPECT_EQ(enc.out, cipher);
            CipherResult dec = Decrypt(cipher, key, kCounter, id);
            ASSERT_EQ(dec.rc, kCryptoOK);
            EXPECT_EQ(dec.out, kNistPlain);
        }
    }
}

// Counter mode XORs a key stream onto the input, so a shorter input must give a prefix of the long
// ciphertext, with no padding. The lengths fall inside the first block (1, 15), just past it (17),
// inside the third (37) and one byte short of four blocks (63).
TEST(CryptoAES, CounterModeKeepsRaggedLengths) {
    const Bytes cipher = Hex(
        "874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"
        "5ae4df3edbd5d35e5b4f09020db03eab1e031dda2fbe03d1792170a0f3009cee");
    for (size_t length : {1u, 15u, 17u, 37u, 63u}) {
        SCOPED_TRACE(length);
        CipherResult enc = Encrypt(Slice(kNistPlain, 0, length), kKey128, kCounter, kCryptoAESCTR);
        ASSERT_EQ(enc.rc, kCryptoOK);
        EXPECT_EQ(enc.out, Slice(cipher, 0, length));
    }
}

TEST(CryptoAES, CounterCarriesAcrossAll128Bits) {
    // The second key-stream block of a counter block must equal the first
    // block of the incremented counter, when the carry crosses the low 64
    // bits and when the whole 128-bit counter wraps to zero.
    struct Case {
        const char* name;
        const char* start;
        const char* next;
    };
    // The first start value ends in eight ff bytes, so adding one must set the lowest bit of the
    // upper half; a counter of only 64 bits would wrap to all zeros instead. The second carries
    // out of a single byte, eeff becoming ef00.
    const Case cases[] = {
        {"low 64 bits", "0000000000000000ffffffffffffffff", "00000000000000010000000000000000"},
        {"middle byte", "00112233445566778899aabbccddeeff", "00112233445566778899aabbccddef00"},
        {"2^128", "ffffffffffffffffffffffffffffffff", "00000000000000000000000000000000"},
    };
    // Zero plaintext leaves the key stream itself as the output. 32 bytes show the blocks for
    // `start` and for `start` plus one.
    const Bytes zeros32(32, 0);
    const Bytes zeros16(16, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CipherResult two = Encrypt(zeros32, kKey128, Hex(c.start), kCryptoAESCTR);
        CipherResult one = Encrypt(zeros16, kKey128, Hex(c.next), kCryptoAESCTR);
        ASSERT_EQ(two.rc, kCryptoOK);
        ASSERT_EQ(one.rc, kCryptoOK);
        EXPECT_EQ(Slice(two.out, 16, 16), one.out);
        // Different counters must also give different blocks; without this, a function that
        // ignored the counter would pass the line above.
        EXPECT_NE(Slice(two.out, 0, 16), one.out);
    }
}

// CBC here adds no padding block and records no length: whole blocks keep their size, and a
// partial last block grows to a full one.
TEST(CryptoAES, CbcModeNistVectorAndZeroFill) {
    // F.2.1/F.2.2.
    const Bytes iv = Hex("000102030405060708090a0b0c0d0e0f");
    const Bytes cipher = Hex(
        "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
        "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
    CipherResult enc = Encrypt(kNistPlain, kKey128, iv, kCryptoAESCBC);
    ASSERT_EQ(enc.rc, kCryptoOK);
    EXPECT_EQ(enc.out, cipher);  // a whole number of blocks gets no extra block
    CipherResult dec = Decrypt(cipher, kKey128, iv, kCryptoAESCBC);
    ASSERT_EQ(dec.rc, kCryptoOK);
    EXPECT_EQ(dec.out, kNistPlain);

    // 17 bytes: the last block is filled with zero bytes, and decryption
    // hands back the whole blocks, fill included.
    const Bytes plain17 = Slice(kNistPlain, 0, 17);
    CipherResult enc17 = Encrypt(plain17, kKey128, iv, kCryptoAESCBC);
    ASSERT_EQ(enc17.rc, kCryptoOK);
    ASSERT_EQ(enc17.out.size(), 32u);
    // The first CBC block depends only on the key, the IV and the first 16 plain bytes, so it
    // still equals the published one although the input is shorter.
    EXPECT_EQ(Slice(enc17.out, 0, 16), Slice(cipher, 0, 16));
    CipherResult dec17 = Decrypt(enc17.out, kKey128, iv, kCryptoAESCBC);
    ASSERT_EQ(dec17.rc, kCryptoOK);
    Bytes expected = plain17;
    // The 17 input bytes followed by 15 zeros. A caller who needs the exact text back must keep
    // its length elsewhere, as the fill cannot be told from real zero bytes.
    expected.resize(32, 0);
    EXPECT_EQ(dec17.out, expected);
}

// Each row spoils one argument of an otherwise valid call and names the exact code expected. The
// codes differ by key length: 20 bytes, between two AES key sizes, is unsupported, while 8 and 40
// bytes give the library code.
TEST(CryptoAES, RefusesBadArguments) {
    const Bytes plain = Slice(kNistPlain, 0, 16);
    struct Case {
        const char* name;
        Bytes input;
        Bytes key;
        // AES wants exactly 16 bytes, so a longer IV is refused too. Triple DES differs: it
        // accepts a longer IV and uses its beginning.
        Bytes iv;
        int id;
        // Picks the direction. The partial-block row needs it, because CBC encryption fills an
        // incomplete block with zeros while decryption must be given whole blocks.
        bool decrypt;
        int rc;
    };
    const Case cases[] = {
        {"8-byte key", plain, Bytes(8, 1), kCounter, kCryptoAESCTR, false, kCryptoErrLibrary},
        {"40-byte key", plain, Bytes(40, 1), kCounter, kCryptoAESCTR, false, kCryptoErrLibrary},
        {"20-byte key", plain, Bytes(20, 1), kCounter, kCryptoAESCTR, false, kCryptoErrUnsupported},
        {"15-byte IV", plain, kKey128, Bytes(15, 0), kCryptoAESCTR, false, kCryptoErrArgument},
        {"17-byte IV", plain, kKey128, Bytes(17, 0), kCryptoAESCBC, false, kCryptoErrArgument},
        {"no IV", plain, kKey128, Bytes(), kCryptoAESCTR, false, kCryptoErrArgument},
        {"no key", plain, Bytes(), kCounter, kCryptoAESCTR, false, kCryptoErrArgument},
        {"no input", Bytes(), kKey128, kCounter, kCryptoAESCTR, false, kCryptoErrArgument},
        {"CBC decrypt of a partial block", Slice(kNistPlain, 0, 20), kKey128, kCounter, kCryptoAESCBC, true,
         kCryptoErrArgument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CipherResult r = c.decrypt ? Decrypt(c.input, c.key, c.iv, c.id) : Encrypt(c.input, c.key, c.iv, c.id);
        EXPECT_EQ(r.rc, c.rc);
        // RunCipher starts with a non-null marker, so null here means the refused call cleared the
        // pointer.
        EXPECT_TRUE(r.outputNull);
    }
}

// --- Routing ---------------------------------------------------------------

TEST(CryptoFacade, UnknownCipherIdsLeaveTheOutputUntouched) {
    // Data, key and IV are all valid, so only the id can cause the refusal. 0x3000b is refused
    // here, yet the DES function accepts it when called directly, as the last test of this file
    // shows.
    for (int id : {3, 0x10003, 0x20000, 0x3000b, 0x30000, 0x4000b, 0x6000a, -1}) {
        SCOPED_TRACE(id);
        // Lives on the stack and must never reach std::free; its address serves only for
        // comparison.
        unsigned char sentinel = 0;
        unsigned char* out = &sentinel;
        int outLength = 77;
        EXPECT_EQ(CryptoEncrypt(kNistPlain.data(), 16, kKey128.data(), 16, kCounter.data(), 16, &out, &outLength, id),
                  kCryptoErrUnsupported);
        EXPECT_EQ(out, &sentinel);
        EXPECT_EQ(outLength, 77);
        // Passes the same `out` and `outLength` on, which works because the refused encryption
        // left them as they were.
        EXPECT_EQ(CryptoDecrypt(kNistPlain.data(), 16, kKey128.data(), 16, kCounter.data(), 16, &out, &outLength, id),
                  kCryptoErrUnsupported);
        EXPECT_EQ(out, &sentinel);
    }
}

// --- Triple DES ------------------------------------------------------------

// NIST SP 800-67 example keys; the IV is ours.
const Bytes kDesKey = Hex("0123456789abcdef23456789abcdef01456789abcdef0123");
const Bytes kDesIV = Hex("1234567890abcdef");
// 24 characters, exactly three DES blocks. The spelling "qufck" belongs to the published example;
// correcting it would change the first block, "The qufc", and with it the expected ciphertext.
const Bytes kDesPlain = Text("The qufck brown fox jump");

TEST(CryptoTripleDES, BlockFunctionMatchesPublishedExample) {
    // The example enciphers three blocks independently. A single CBC block
    // under a zero IV is the bare EDE block function, so each block is fed on
    // its own.
    const Bytes zeroIV(8, 0);
    const Bytes expected[] = {Hex("a826fd8ce53b855f"), Hex("cce21c8112256fe6"), Hex("68d5c05dd9b6b900")};
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        // With only one block there is nothing to steal from, so the ciphertext-stealing id acts
        // as plain CBC, and the zero IV leaves the block unchanged before it is enciphered.
        CipherResult enc = Encrypt(Slice(kDesPlain, 8 * b, 8), kDesKey, zeroIV, kCryptoTDESCBCCS);
        ASSERT_EQ(enc.rc, kCryptoOK);
        EXPECT_EQ(enc.out, expected[b]);
        CipherResult dec = Decrypt(expected[b], kDesKey, zeroIV, kCryptoTDESCBCCS);
        ASSERT_EQ(dec.rc, kCryptoOK);
        EXPECT_EQ(dec.out, Slice(kDesPlain, 8 * b, 8));
    }
}

// The output is as long as the input, so no fill has to be stored. For 21 bytes it is C1 (8), the
// last full block (8) and the first 5 bytes of C2. At 16 bytes both blocks are whole and still
// change places, giving C2, C1; a single block stays as it is.
TEST(CryptoTripleDES, CbcWithCiphertextStealingSwapsTheLastTwoBlocks) {
    // Plain CBC of the input zero-filled to whole blocks gives C1, C2, C3;
    // stealing writes the last full block before the head of the one before.
    const Bytes c1 = Hex("38413d4ba2325cf1");
    const Bytes c2 = Hex("141f707471ac2ced");
    struct Case {
        size_t length;
        Bytes expected;
    };
    // Strings the parts together in the order given, so each expected value below reads like the
    // layout of the ciphertext.
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const Case cases[] = {
        {8, c1},
        {9, join({Hex("6f0a8d3a8d3318de"), Slice(c1, 0, 1)})},
        {16, join({c2, c1})},
        {21, join({c1, Hex("2fb1c502ac8d770e"), Slice(c2, 0, 5)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const Bytes plain = Slice(kDesPlain, 0, c.length);
        CipherResult enc = Encrypt(plain, kDesKey, kDesIV, kCryptoTDESCBCCS);
        ASSERT_EQ(enc.rc, kCryptoOK);
        EXPECT_EQ(enc.out, c.expected);
        CipherResult dec = Decrypt(enc.out, kDesKey, kDesIV, kCryptoTDESCBCCS);
        ASSERT_EQ(dec.rc, kCryptoOK);
        EXPECT_EQ(dec.out, plain);
    }
}

TEST(CryptoTripleDES, CfbAndOfbMatchTheStandardModes) {
    // Two whole blocks and 5 bytes, so both modes must also handle a short last block without
    // lengthening it.
    const Bytes plain = Slice(kDesPlain, 0, 21);
    // Both ciphertexts share their first 8 bytes, since either mode begins by enciphering the IV.
    // They part at the second block, where CFB feeds back the ciphertext and OFB the key stream.
    const struct {
        int id;
        Bytes expected;
    } cases[] = {
        {kCryptoTDESCFB, Hex("f479d55c02165516ded179420f7ca8621e622c178b")},
        {kCryptoTDESOFB, Hex("f479d55c0216551699cf2306047c850787e280f9e7")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        CipherResult enc = Encrypt(plain, kDesKey, kDesIV, c.id);
        ASSERT_EQ(enc.rc, kCryptoOK);
        EXPECT_EQ(enc.out, c.expected);
        // Starts from the published bytes and not from enc.out, so encryption and decryption are
        // each held to the standard by themselves.
        CipherResult dec = Decrypt(c.expected, kDesKey, kDesIV, c.id);
        ASSERT_EQ(dec.rc, kCryptoOK);
        EXPECT_EQ(dec.out, plain);
    }
}

TEST(CryptoTripleDES, RoundTripsEveryLengthAcrossBlockBoundaries) {
    Bytes plain(41);
    // The step 37 is odd, so no value repeats within the 41 bytes; swapped or repeated blocks
    // would show in the comparison.
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<unsigned char>(i * 37 + 11);
    // The IV buffer may be longer than 8 bytes; only its first 8 are used.
    Bytes longIV = kDesIV;
    // Appends eight 0xAA bytes to the real IV, which must have no effect on the result.
    longIV.resize(16, 0xAA);
    for (int id : {kCryptoTDESCBCCS, kCryptoTDESCFB, kCryptoTDESOFB}) {
        // Ciphertext stealing needs at least one full block and starts at 8; CFB and OFB start at
        // a single byte. The upper end, 41, is five blocks and one byte.
        for (size_t length = id == kCryptoTDESCBCCS ? 8 : 1; length <= plain.size(); ++length) {
            SCOPED_TRACE(testing::Message() << "id " << id << " length " << length);
            const Bytes p = Slice(plain, 0, length);
            CipherResult enc = Encrypt(p, kDesKey, longIV, id);
            ASSERT_EQ(enc.rc, kCryptoOK);
            ASSERT_EQ(enc.out.size(), length);
            // Encrypting again with the plain 8-byte IV must give the same bytes; this is what
            // proves that the longer buffer's tail is ignored.
            EXPECT_EQ(enc.out, Encrypt(p, kDesKey, kDesIV, id).out);
            CipherResult dec = Decrypt(enc.out, kDesKey, kDesIV, id);
            ASSERT_EQ(dec.rc, kCryptoOK);
            EXPECT_EQ(dec.out, p);
        }
    }
}

// Each row is tried in both directions with the same arguments and must give the same code. A
// 16-byte key, as used for two-key triple DES, is refused as well.
TEST(CryptoTripleDES, RefusesShortKeysAndInputs) {
    // Keys are never completed with zero bytes: anything but three full DES
    // keys is refused.
    struct Case {
        const char* name;
        Bytes input;
        Bytes key;
        Bytes iv;
        int id;
        int rc;
    };
    const Bytes block = Slice(kDesPlain, 0, 16);
    const Case cases[] = {
        {"8-byte key", block, Bytes(8, 1), kDesIV, kCryptoTDESCBCCS, kCryptoErrUnsupported},
        {"16-byte key", block, Bytes(16, 1), kDesIV, kCryptoTDESCFB, kCryptoErrUnsupported},
        {"32-byte key", block, Bytes(32, 1), kDesIV, kCryptoTDESOFB, kCryptoErrUnsupported},
        {"no key", block, Bytes(), kDesIV, kCryptoTDESCBCCS, kCryptoErrArgument},
        {"no IV", block, kDesKey, Bytes(), kCryptoTDESCBCCS, kCryptoErrArgument},
        {"4-byte IV", block, kDesKey, Bytes(4, 0), kCryptoTDESOFB, kCryptoErrArgument},
        {"no input", Bytes(), kDesKey, kDesIV, kCryptoTDESCFB, kCryptoErrArgument},
        {"CBC input under one block", Slice(kDesPlain, 0, 7), kDesKey, kDesIV, kCryptoTDESCBCCS, kCryptoErrArgument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CipherResult enc = Encrypt(c.input, c.key, c.iv, c.id);
        EXPECT_EQ(enc.rc, c.rc);
        EXPECT_TRUE(enc.outputNull);
        CipherResult dec = Decrypt(c.input, c.key, c.iv, c.id);
        EXPECT_EQ(dec.rc, c.rc);
        EXPECT_TRUE(dec.outputNull);
    }
    // Called directly, the mode is the id without its low 16 bits.
    CipherResult direct = RunCipher(CryptoDESEncrypt, block, kDesKey, kDesIV, 0x3000b);
    EXPECT_EQ(direct.rc, kCryptoOK);
    EXPECT_EQ(RunCipher(CryptoDESEncrypt, block, kDesKey, kDesIV, 0x6000a).rc, kCryptoErrUnsupported);
}

}  // namespace
