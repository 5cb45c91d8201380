#include "pdf/text/CodeConvert.h"

#include "foundation/CodePage.h"

#include <mutex>

namespace {

std::mutex g_lock;
ICodeConvert* g_convert = nullptr;

// Windows-1252 values of the bytes 0x80 to 0x9F; the bytes 0xA0 to 0xFF are
// their own values.
const uint16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

int32_t CCodeConvert::CodeToUnicode(int32_t codePage, uint32_t code, uint16_t* out)
{
    uint16_t value = 0;
    if (codePage != kCodeConvertGB1CID && codePage != kCodeConvertCNS1CID) {
        const char bytes[3] = {static_cast<char>(code & 0xFF), static_cast<char>((code >> 8) & 0xFF), 0};
        wchar_t* wide = bytes[0] ? MultiByteToWide(bytes, codePage) : nullptr;
        const bool oneByte = (code & 0xFF00) == 0;
        if (wide && wide[0]) {
            value = static_cast<uint16_t>(wide[0] & 0xFFFF);
        } else if (oneByte && (code & 0xFF) >= 0x80) {
            const uint32_t byte = code & 0xFF;
            value = byte < 0xA0 ? kWindows1252High[byte - 0x80] : static_cast<uint16_t>(byte);
        }
        delete[] wide;
    }
    if (out)
        *out = value;
    return 2;
}

int32_t CCodeConvert::MultiByteToUnicode(int32_t codePage, const char* bytes, int32_t* out,
                                         int32_t capacity)
{
    if (capacity < 0)
        return -1;
    int32_t codes = 0;
    int32_t stored = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes); p && *p;) {
        uint32_t code = *p++;
        if (code > 0x80) {
            if (*p)
                code |= uint32_t(*p++) << 8;
            else
                code = 0;
        }
        ++codes;
        if (out && stored < capacity) {
            uint16_t value = 0;
            CodeToUnicode(codePage, code, &value);
            out[stored++] = value;
        }
    }
    return capacity == 0 ? codes : stored;
}

ICodeConvert* CreateCodeConvert() { return new CCodeConvert; }

ICodeConvert* GetCodeConvert()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_convert)
        g_convert = CreateCodeConvert();
    return g_convert;
}

void ReleaseCodeConvert()
{
    std::lock_guard<std::mutex> guard(g_lock);
    delete g_convert;
    g_convert = nullptr;
}
