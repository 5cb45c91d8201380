#include "pdf/text/CodeConvert.h"

#include "foundation/CodePage.h"
#include "pdf/text/TextResourceFile.h"

#include <cstring>
#include <utility>

#include <mutex>

namespace {

std::mutex g_codeConvertLock;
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

namespace {

// The largest CID table read (two bytes for each of 65,536 CIDs).
constexpr size_t kMaxCIDTableBytes = size_t(2) << 16;

}  // namespace

CCodeConvert::CCodeConvert(std::string resourceFolder) : m_folder(std::move(resourceFolder))
{
    LoadCIDTable(m_gb1);
    LoadCIDTable(m_cns1);
}

void CCodeConvert::LoadCIDTable(CIDTable& table)
{
    std::vector<uint8_t> bytes;
    if (m_folder.empty() ||
        !ReadResourceFile(m_folder, kCodeConvertFolder, table.file, "", kMaxCIDTableBytes, bytes) ||
        bytes.size() < 2)
        return;
    table.values.resize(bytes.size() / 2);
    for (size_t i = 0; i < table.values.size(); ++i)
        table.values[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    table.loaded = true;
}

int32_t CCodeConvert::CodeToUnicode(int32_t codePage, uint32_t code, uint16_t* out)
{
    uint16_t value = 0;
    if (codePage == kCodeConvertGB1CID || codePage == kCodeConvertCNS1CID) {
        CIDTable& table = codePage == kCodeConvertGB1CID ? m_gb1 : m_cns1;
        if (!table.loaded)
            LoadCIDTable(table);
        if (table.loaded && code < table.values.size())
            value = table.values[code];
    } else {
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

int32_t CCodeConvert::UnicodeToCode(int32_t codePage, uint32_t unicode, uint16_t* out)
{
    uint16_t value = 0;
    const wchar_t text[2] = {static_cast<wchar_t>(unicode), 0};
    char* bytes = unicode ? WideToMultiByte(text, codePage) : nullptr;
    if (bytes && bytes[0])
        value = static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) |
                                      (static_cast<uint8_t>(bytes[1]) << 8));
    delete[] bytes;
    if (out)
        *out = value;
    return value == 0 ? 0 : value < 256 ? 1 : 2;
}

// Appends the code of one character; a character without a code appends a
// zero byte, which ends the string.
void CCodeConvert::AppendCode(int32_t codePage, uint32_t unicode, std::string& out)
{
    uint16_t code = 0;
    const int32_t width = UnicodeToCode(codePage, unicode & 0xFFFF, &code);
    out.push_back(static_cast<char>(code & 0xFF));
    if (width == 2)
        out.push_back(static_cast<char>(code >> 8));
}

int32_t CCodeConvert::UnicodeToMultiByte(int32_t codePage, const int32_t* values, int32_t count,
                                         std::string& out)
{
    out.clear();
    for (int32_t i = 0; values && i < count; ++i)
        AppendCode(codePage, static_cast<uint32_t>(values[i]), out);
    out.resize(std::strlen(out.c_str()));
    return static_cast<int32_t>(out.size());
}

int32_t CCodeConvert::UTF16ToMultiByte(int32_t codePage, const uint8_t* bytes, int32_t length,
                                       std::string& out)
{
    out.clear();
    for (int32_t i = 0; bytes && i + 1 < length; i += 2)
        AppendCode(codePage, uint32_t(bytes[i]) | (uint32_t(bytes[i + 1]) << 8), out);
    out.resize(std::strlen(out.c_str()));
    return static_cast<int32_t>(out.size());
}

namespace {

// Walks zero-terminated bytes as codes: a byte from leadFrom on begins a
// two-byte code with the next byte (code 0 when it is the last byte).
// Calls onCode for each code and answers the number of codes.
template <class OnCode>
int32_t WalkCodes(const char* bytes, uint32_t leadFrom, OnCode onCode)
{
    int32_t codes = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes); p && *p; ++codes) {
        uint32_t code = *p++;
        if (code >= leadFrom)
            code = *p ? code | (uint32_t(*p++) << 8) : 0;
        onCode(code);
    }
    return codes;
}

}  // namespace

int32_t CCodeConvert::MultiByteToUnicode(int32_t codePage, const char* bytes, int32_t* out,
                                         int32_t capacity)
{
    if (capacity < 0)
        return -1;
    int32_t stored = 0;
    const int32_t codes = WalkCodes(bytes, 0x81, [&](uint32_t code) {
        if (out && stored < capacity) {
            uint16_t value = 0;
            CodeToUnicode(codePage, code, &value);
            out[stored++] = value;
        }
    });
    return capacity == 0 ? codes : stored;
}

int32_t CCodeConvert::MultiByteToUTF16(int32_t codePage, const char* bytes, uint8_t* out,
                                       int32_t capacity)
{
    if (capacity < 0)
        return -1;
    int32_t written = 0;
    const int32_t codes = WalkCodes(bytes, 0x80, [&](uint32_t code) {
        if (out && written + 2 <= capacity) {
            uint16_t value = 0;
            CodeToUnicode(codePage, code, &value);
            out[written++] = static_cast<uint8_t>(value & 0xFF);
            out[written++] = static_cast<uint8_t>(value >> 8);
        }
    });
    return capacity == 0 ? 2 * codes : written;
}

int32_t CCodeConvert::UTF16ToUTF32(const int32_t* units, int32_t count, int32_t* out)
{
    int32_t produced = 0;
    for (int32_t i = 0; units && units[i] != 0 && produced < count;) {
        const uint32_t unit = static_cast<uint32_t>(units[i++]) & 0xFFFF;
        uint32_t point = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const uint32_t low = static_cast<uint32_t>(units[i]) & 0xFFFF;
            if (low < 0xDC00 || low > 0xDFFF)
                return -1;
            ++i;
            point = 0x10000 + ((unit & 0x3FF) << 10) + (low & 0x3FF);
        }
        if (out)
            out[produced] = static_cast<int32_t>(point);
        ++produced;
    }
    if (out)
        out[produced] = 0;
    return produced;
}

int32_t CCodeConvert::UTF32ToUTF16(const int32_t* values, int32_t count, int32_t* out)
{
    int32_t units = 0;
    for (int32_t i = 0; values && i < count && values[i] != 0; ++i) {
        const uint32_t v = static_cast<uint32_t>(values[i]);
        if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
            return -1;
        if (v < 0x10000) {
            if (out)
                out[units] = static_cast<int32_t>(v);
            ++units;
        } else {
            if (out) {
                out[units] = static_cast<int32_t>(0xD800 + ((v - 0x10000) >> 10));
                out[units + 1] = static_cast<int32_t>(0xDC00 + (v & 0x3FF));
            }
            units += 2;
        }
    }
    if (out)
        out[units] = 0;
    return units;
}

int32_t CCodeConvert::WideUTF16ToUTF32(const std::wstring& text, int32_t count, int32_t* out)
{
    std::vector<int32_t> units(text.begin(), text.end());
    units.push_back(0);
    return UTF16ToUTF32(units.data(), count, out);
}

int32_t CCodeConvert::UTF32ToWideUTF16(const int32_t* values, int32_t count, std::wstring& text)
{
    const int32_t units = UTF32ToUTF16(values, count, nullptr);
    if (units < 0)
        return units;
    std::vector<int32_t> buffer(static_cast<size_t>(units) + 1);
    UTF32ToUTF16(values, count, buffer.data());
    text.assign(buffer.begin(), buffer.begin() + units);
    return units;
}

bool CCodeConvert::IsGBDoubleByte(uint16_t code)
{
    const uint32_t high = code >> 8, low = code & 0xFF;
    return (high >= 0xA0 && high <= 0xFE) || (low >= 0xA0 && low <= 0xFE);
}

bool CCodeConvert::IsBig5DoubleByte(uint16_t code)
{
    const uint32_t high = code >> 8, low = code & 0xFF;
    return (high >= 0xA1 && high <= 0xF9) || (low >= 0xA1 && low <= 0xFE) || (low >= 0x40 && low <= 0x7E);
}

ICodeConvert* CreateCodeConvert() { return new CCodeConvert(GetTextResourceFolder()); }


ICodeConvert* GetCodeConvert()
{
    std::lock_guard<std::mutex> guard(g_codeConvertLock);
    if (!g_convert)
        g_convert = CreateCodeConvert();
    return g_convert;
}

void ReleaseCodeConvert()
{
    std::lock_guard<std::mutex> guard(g_codeConvertLock);
    delete g_convert;
    g_convert = nullptr;
}
