/*
 * Converts between 32-bit wide text and the UTF-8 or UTF-16 little-endian bytes of XML. The two
 * decoders collect characters in a std::wstring and pass it on as a zero-terminated string, so
 * both stop at the first zero character. The two encoders append to the caller's string and leave
 * its earlier content alone.
 */
#include "package/xml/XMLText.h"

#include "foundation/EosUTF8.h"

#include <cstring>

CUnicodeString WidenUTF8(const char* text, int64_t length) {
    CUnicodeString result;
    if (!text) return result;
    size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    std::wstring wide;
    wide.reserve(n);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + n;
    while (p < end && *p) {
        uint32_t c = *p++;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // Keeps the lead byte's payload bits: E2 82 AC has two extra bytes, so E2 is masked with
        // 0x0F to 2, and the loop builds 0x82, then 0x20AC.
        if (extra) c &= 0x3Fu >> extra;
        for (; extra > 0 && p < end && (*p & 0xC0) == 0x80; --extra) c = (c << 6) | (*p++ & 0x3F);
        wide.push_back(static_cast<wchar_t>(c));
    }
    result = wide.c_str();
    return result;
}

bool AppendUTF8(std::string& out, const wchar_t* text, size_t count) {
    if (!text) return true;
    for (size_t i = 0; i < count && text[i]; ++i) {
        if (!EosAppendUTF8(out, static_cast<uint32_t>(text[i]))) return false;
    }
    return true;
}

namespace {

void PutUnit(std::string& out, uint32_t unit) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>((unit >> 8) & 0xFF));
}

}  // namespace

void AppendUTF16LE(std::string& out, const wchar_t* text, size_t count) {
    if (!text) return;
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            // U+1F600 leaves 0xF600 here, which gives the pair D83D DE00.
            c -= 0x10000;
            PutUnit(out, 0xD800 | (c >> 10));
            PutUnit(out, 0xDC00 | (c & 0x3FF));
        } else {
            PutUnit(out, c & 0xFFFF);
        }
    }
}

CUnicodeString WidenUTF16LE(const uint8_t* bytes, size_t byteCount) {
    CUnicodeString result;
    if (!bytes) return result;
    size_t units = byteCount / 2;
    std::wstring wide;
    wide.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        uint32_t u = bytes[2 * i] | (bytes[2 * i + 1] << 8);
        // The bound keeps a high surrogate in the last unit from reading past the input; an odd
        // last byte is ignored.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            uint32_t low = bytes[2 * i + 2] | (bytes[2 * i + 3] << 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (u == 0) break;
        wide.push_back(static_cast<wchar_t>(u));
    }
    result = wide.c_str();
    return result;
}
