// The encryption record of one package part: the key with which the part is
// encrypted and the name of the method. A record without key bytes, or with
// a key length of 0, stands for a part that is not encrypted.
#pragma once

#include "foundation/UnicodeString.h"

#include <cstdint>

struct XPLCryptInfo {
    const uint8_t* Key = nullptr;  // not owned: the security descriptor keeps the bytes
    int32_t KeyLength = 0;
    CUnicodeString Method;  // "AES-128-CTR"

    bool HasKey() const { return Key != nullptr && KeyLength > 0; }
    void Clear()
    {
        Key = nullptr;
        KeyLength = 0;
        Method.Empty();
    }
};
