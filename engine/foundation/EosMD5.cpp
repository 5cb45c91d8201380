// MD5 as published in RFC 1321, written for little-endian and big-endian
// hosts alike (all word loads and stores go byte by byte).
#include "foundation/EosMD5.h"

#include "foundation/EosByteOrder.h"
#include <cstring>

namespace {

// Valid for n from 1 to 31 only: n = 0 would shift by 32, which is undefined for a 32-bit value.
// The steps below pass 4 to 23.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The four auxiliary functions and the step of each round.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
// Bit by bit, z selects: x where z is 1, y where z is 0.
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// Expands its arguments more than once, so they must be free of side effects. Only a changes; the
// sums wrap modulo 2^32, as MD5 requires.
#define MD5_STEP(fn, a, b, c, d, x, s, ac)          \
    do {                                            \
        (a) += fn((b), (c), (d)) + (x) + uint32_t(ac); \
        (a) = RotateLeft((a), (s));                 \
        (a) += (b);                                 \
    } while (0)

// ComputeMD5 hands the whole input to one Update, whose count is 32 bits.
constexpr int64_t kMaxComputeLength = int64_t(0xffffffff);

}  // namespace

// The count is kept in bits, low word first, and starts at zero together with MD5's fixed initial
// state.
CEosMD5::CEosMD5()
    : state{0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u},
      count{0, 0},
      buffer{},
      digest{},
      finalised(false)
{
}

// Can be called repeatedly with pieces of any size: whole 64-byte blocks are hashed at once and
// the rest waits in buffer for the next call or for Final. After Final it does nothing.
void CEosMD5::Update(const void* bytes, uint32_t length)
{
    if (finalised || length == 0 || bytes == nullptr)
        return;
    const uint8_t* input = static_cast<const uint8_t*>(bytes);

    // Bytes already waiting in the buffer.
    uint32_t index = (count[0] >> 3) & 0x3f;

    // Add the bit count, carrying into the high word.
    uint32_t lowBits = length << 3;
    count[0] += lowBits;
    // An unsigned sum smaller than what was added has wrapped: 0xfffffff8 + 16 gives 8, so one is
    // carried.
    if (count[0] < lowBits)
        ++count[1];
    // These are the three bits that length << 3 pushed out; a length of 0x20000000 adds 0 to the
    // low word and 1 here.
    count[1] += length >> 29;

    // From 1 to 64. With 60 bytes waiting and 100 arriving, 4 complete the buffer, 64 are hashed
    // straight from the input and 32 are left over.
    uint32_t partLen = 64 - index;
    uint32_t i = 0;
    if (length >= partLen) {
        std::memcpy(buffer + index, input, partLen);
        Transform(buffer);
        // Comparing length - i, not i + 64, keeps the test from wrapping when length is close to
        // 2^32.
        for (i = partLen; length - i >= 64; i += 64)
            Transform(input + i);
        index = 0;
    }
    // At most 63 bytes in total remain in the buffer. If no block was completed, i is 0 and index
    // still points behind the bytes already waiting.
    std::memcpy(buffer + index, input + i, length - i);
}

// Mixes one 64-byte block into state; reads exactly 64 bytes and needs no alignment.
void CEosMD5::Transform(const uint8_t block[64])
{
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = EosGetLE32(block + 4 * i);

    // Round 1
    MD5_STEP(F, a, b, c, d, x[0], 7, 0xd76aa478);
    // The variables shift one role per step, so each step updates the next one and four steps
    // touch all of them.
    MD5_STEP(F, d, a, b, c, x[1], 12, 0xe8c7b756);
    MD5_STEP(F, c, d, a, b, x[2], 17, 0x242070db);
    MD5_STEP(F, b, c, d, a, x[3], 22, 0xc1bdceee);
    MD5_STEP(F, a, b, c, d, x[4], 7, 0xf57c0faf);
    MD5_STEP(F, d, a, b, c, x[5], 12, 0x4787c62a);
    MD5_STEP(F, c, d, a, b, x[6], 17, 0xa8304613);
    MD5_STEP(F, b, c, d, a, x[7], 22, 0xfd469501);
    MD5_STEP(F, a, b, c, d, x[8], 7, 0x698098d8);
    MD5_STEP(F, d, a, b, c, x[9], 12, 0x8b44f7af);
    MD5_STEP(F, c, d, a, b, x[10], 17, 0xffff5bb1);
    MD5_STEP(F, b, c, d, a, x[11], 22, 0x895cd7be);
    MD5_STEP(F, a, b, c, d, x[12], 7, 0x6b901122);
    MD5_STEP(F, d, a, b, c, x[13], 12, 0xfd987193);
    MD5_STEP(F, c, d, a, b, x[14], 17, 0xa679438e);
    MD5_STEP(F, b, c, d, a, x[15], 22, 0x49b40821);

    // Round 2
    MD5_STEP(G, a, b, c, d, x[1], 5, 0xf61e2562);
    // Word order here is (1 + 5i) mod 16.
    MD5_STEP(G, d, a, b, c, x[6], 9, 0xc040b340);
    MD5_STEP(G, c, d, a, b, x[11], 14, 0x265e5a51);
    MD5_STEP(G, b, c, d, a, x[0], 20, 0xe9b6c7aa);
    MD5_STEP(G, a, b, c, d, x[5], 5, 0xd62f105d);
    MD5_STEP(G, d, a, b, c, x[10], 9, 0x02441453);
    MD5_STEP(G, c, d, a, b, x[15], 14, 0xd8a1e681);
    MD5_STEP(G, b, c, d, a, x[4], 20, 0xe7d3fbc8);
    MD5_STEP(G, a, b, c, d, x[9], 5, 0x21e1cde6);
    MD5_STEP(G, d, a, b, c, x[14], 9, 0xc33707d6);
    MD5_STEP(G, c, d, a, b, x[3], 14, 0xf4d50d87);
    MD5_STEP(G, b, c, d, a, x[8], 20, 0x455a14ed);
    MD5_STEP(G, a, b, c, d, x[13], 5, 0xa9e3e905);
    MD5_STEP(G, d, a, b, c, x[2], 9, 0xfcefa3f8);
    MD5_STEP(G, c, d, a, b, x[7], 14, 0x676f02d9);
    MD5_STEP(G, b, c, d, a, x[12], 20, 0x8d2a4c8a);

    // Round 3
    MD5_STEP(H, a, b, c, d, x[5], 4, 0xfffa3942);
    // Word order here is (5 + 3i) mod 16.
    MD5_STEP(H, d, a, b, c, x[8], 11, 0x8771f681);
    MD5_STEP(H, c, d, a, b, x[11], 16, 0x6d9d6122);
    MD5_STEP(H, b, c, d, a, x[14], 23, 0xfde5380c);
    MD5_STEP(H, a, b, c, d, x[1], 4, 0xa4beea44);
    MD5_STEP(H, d, a, b, c, x[4], 11, 0x4bdecfa9);
    MD5_STEP(H, c, d, a, b, x[7], 16, 0xf6bb4b60);
    MD5_STEP(H, b, c, d, a, x[10], 23, 0xbebfbc70);
    MD5_STEP(H, a, b, c, d, x[13], 4, 0x289b7ec6);
    MD5_STEP(H, d, a, b, c, x[0], 11, 0xeaa127fa);
    MD5_STEP(H, c, d, a, b, x[3], 16, 0xd4ef3085);
    MD5_STEP(H, b, c, d, a, x[6], 23, 0x04881d05);
    MD5_STEP(H, a, b, c, d, x[9], 4, 0xd9d4d039);
    MD5_STEP(H, d, a, b, c, x[12], 11, 0xe6db99e5);
    MD5_STEP(H, c, d, a, b, x[15], 16, 0x1fa27cf8);
    MD5_STEP(H, b, c, d, a, x[2], 23, 0xc4ac5665);

    // Round 4
    MD5_STEP(I, a, b, c, d, x[0], 6, 0xf4292244);
    // Word order here is 7i mod 16.
    MD5_STEP(I, d, a, b, c, x[7], 10, 0x432aff97);
    MD5_STEP(I, c, d, a, b, x[14], 15, 0xab9423a7);
    MD5_STEP(I, b, c, d, a, x[5], 21, 0xfc93a039);
    MD5_STEP(I, a, b, c, d, x[12], 6, 0x655b59c3);
    MD5_STEP(I, d, a, b, c, x[3], 10, 0x8f0ccc92);
    MD5_STEP(I, c, d, a, b, x[10], 15, 0xffeff47d);
    MD5_STEP(I, b, c, d, a, x[1], 21, 0x85845dd1);
    MD5_STEP(I, a, b, c, d, x[8], 6, 0x6fa87e4f);
    MD5_STEP(I, d, a, b, c, x[15], 10, 0xfe2ce6e0);
    MD5_STEP(I, c, d, a, b, x[6], 15, 0xa3014314);
    MD5_STEP(I, b, c, d, a, x[13], 21, 0x4e0811a1);
    MD5_STEP(I, a, b, c, d, x[4], 6, 0xf7537e82);
    MD5_STEP(I, d, a, b, c, x[11], 10, 0xbd3af235);
    MD5_STEP(I, c, d, a, b, x[2], 15, 0x2ad7d2bb);
    MD5_STEP(I, b, c, d, a, x[9], 21, 0xeb86d391);

    // Adding to the previous state, not replacing it, chains this block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

#undef MD5_STEP

// Pads the message and writes the digest; a second call leaves that digest unchanged.
void CEosMD5::Final()
{
    if (finalised)
        return;

    // The bit count is taken before padding changes it.
    uint8_t bits[8];
    EosPutLE32(bits, count[0]);
    EosPutLE32(bits + 4, count[1]);

    // A 0x80 byte, then zeros up to 56 bytes modulo 64.
    static const uint8_t kPadding[64] = {0x80};
    // Index 55 needs 1 padding byte; index 56 has no room left for the length, so it takes 64 and
    // spills into another block.
    uint32_t index = (count[0] >> 3) & 0x3f;
    uint32_t padLen = index < 56 ? 56 - index : 120 - index;
    Update(kPadding, padLen);
    // These 8 bytes fill the block exactly, so Update runs the last Transform before state is
    // read.
    Update(bits, 8);

    for (int i = 0; i < 4; ++i)
        EosPutLE32(digest + 4 * i, state[i]);
    // Set only now, because Update ignores its input once this is true.
    finalised = true;
}

// Returns 1 on success, or 0 with out untouched. Length 0 is accepted if bytes is not null, and
// gives the digest of the empty message.
int ComputeMD5(const void* bytes, int64_t length, uint8_t* out)
{
    // A length of 4 GiB or more would be cut to its low 32 bits and give
    // the digest of some other input, so it is refused like a bad argument.
    if (bytes == nullptr || length < 0 || length > kMaxComputeLength || out == nullptr)
        return 0;

    CEosMD5 md5;
    md5.Update(bytes, uint32_t(length));
    md5.Final();
    std::memcpy(out, md5.digest, sizeof md5.digest);
    return 1;
}

// Returns 0 for null or empty input, which is also a possible result for real data, such as two
// equal bytes.
uint8_t XorBytes(const void* bytes, int64_t length)
{
    if (bytes == nullptr || length < 1)
        return 0;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);

    // Fold 32-byte strides into four 64-bit lanes, then the lanes into one
    // byte; XOR is associative, so this equals XOR-ing byte by byte.
    uint64_t lanes[4] = {0, 0, 0, 0};
    while (length >= 32) {
        uint64_t w[4];
        // Copying avoids unaligned loads; host byte order does not matter, since all eight bytes
        // of a lane end up XOR-ed together.
        std::memcpy(w, p, sizeof w);
        lanes[0] ^= w[0];
        lanes[1] ^= w[1];
        lanes[2] ^= w[2];
        lanes[3] ^= w[3];
        p += 32;
        length -= 32;
    }
    uint64_t v = lanes[0] ^ lanes[1] ^ lanes[2] ^ lanes[3];
    // Each fold halves the width that matters; the low byte finally holds the XOR of all eight,
    // and the cast drops the rest.
    v ^= v >> 32;
    v ^= v >> 16;
    v ^= v >> 8;
    uint8_t result = uint8_t(v);
    // Handles the last 0 to 31 bytes: for 70 bytes, two strides leave 6.
    while (length-- > 0)
        result ^= *p++;
    return result;
}
