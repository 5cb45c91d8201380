// The encryption record of one package part: the key with which the part is
// encrypted and the name of the method. A record without key bytes, or with
// a key length of 0, stands for a part that is not encrypted, unless it
// carries a refusal: the part is encrypted but its key cannot be had (no
// password opened it), and every read or write with the record fails with
// that code.
#pragma once

#include "foundation/UnicodeString.h"

#include <cstdint>

struct XPLCryptInfo {
    const uint8_t* Key = nullptr;  // not owned: the security descriptor keeps the bytes
    int32_t KeyLength = 0;
    CUnicodeString Method;  // "AES-128-CTR"
    int Refusal = 0;        // non-zero: the key was refused with this code

    bool HasKey() const { return Key != nullptr && KeyLength > 0; }
    void Clear()
    {
        Key = nullptr;
        KeyLength = 0;
        Method.Empty();
        Refusal = 0;
    }
};
