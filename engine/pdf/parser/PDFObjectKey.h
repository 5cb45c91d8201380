// The digest a per-object key of an encrypted document is cut from: MD5 over
// the file key part, the object number as 3 bytes and the generation as 2
// bytes (least significant first) and, for AES, the salt "sAlT".
#pragma once

#include "foundation/EosByteOrder.h"
#include "foundation/EosMD5.h"

#include <cstdint>
#include <cstring>

// The longest file key part that goes into the digest.
constexpr int32_t kPDFObjectKeyMaxFileKeyBytes = 32;

// Writes the 16-byte digest for keyBytes bytes of fileKey (0 to
// kPDFObjectKeyMaxFileKeyBytes; fileKey may be null when keyBytes is 0).
inline void PDFObjectKeyDigest(const uint8_t* fileKey, int32_t keyBytes, int32_t number, int32_t generation,
                               bool aesSalt, uint8_t digest[16])
{
    uint8_t material[kPDFObjectKeyMaxFileKeyBytes + 9];
    if (keyBytes > 0)
        std::memcpy(material, fileKey, static_cast<size_t>(keyBytes));
    uint8_t* at = material + keyBytes;
    EosPutLE(at, static_cast<uint32_t>(number), 3);
    EosPutLE(at + 3, static_cast<uint32_t>(generation), 2);
    int32_t length = keyBytes + 5;
    if (aesSalt) {
        std::memcpy(at + 5, "sAlT", 4);
        length += 4;
    }
    ComputeMD5(material, length, digest);
}
