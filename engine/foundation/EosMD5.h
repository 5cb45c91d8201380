// MD5 digests (RFC 1321) and a one-byte XOR check over a buffer.
#pragma once

#include <cstdint>

// An MD5 computation in progress: feed bytes with Update, then Final makes
// the 16-byte digest. A finalised context ignores further input.
class CEosMD5 {
public:
    CEosMD5();

    // Appends count bytes. Complete 64-byte blocks are compressed at once,
    // the rest waits in the buffer.
    void Update(const void* bytes, uint32_t count);

    // The compression function over one 64-byte block.
    void Transform(const uint8_t block[64]);

    // Pads the input, appends its bit length and stores the digest.
    void Final();

    uint32_t state[4];   // A, B, C, D
    uint32_t count[2];   // number of input bits, low word then high word
    uint8_t buffer[64];  // input not yet compressed
    uint8_t digest[16];  // valid once finalised
    bool finalised;
};

// Computes the MD5 digest of length bytes into out (16 bytes). Returns 1, or 0
// without writing anything for null bytes, a negative length, a length of
// 4 GiB or more, or a null out.
int ComputeMD5(const void* bytes, int64_t length, uint8_t* out);

// The XOR of all length bytes; 0 for null bytes or a length below 1.
uint8_t XorBytes(const void* bytes, int64_t length);
