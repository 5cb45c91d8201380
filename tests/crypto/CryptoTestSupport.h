// What the crypto tests share.
#pragma once

#include <string>

namespace cryptotest {

// Lower-case hexadecimal of n bytes.
inline std::string ToHex(const unsigned char* p, int n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

}  // namespace cryptotest
