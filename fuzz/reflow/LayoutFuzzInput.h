// What the layout fuzz targets share: a reader of the input's bytes and the
// characters made from them, chosen among those the layout treats
// differently.
#pragma once

#include <cstddef>
#include <cstdint>

namespace layoutfuzz {

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool AtEnd() const { return m_offset >= m_size; }
    uint8_t Byte() { return m_offset < m_size ? m_data[m_offset++] : 0; }
    // A length from -64 to 191 scaled by step.
    double Signed(double step) { return (static_cast<int>(Byte()) - 64) * step; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_offset = 0;
};

// Characters the layout treats differently: Latin, spaces and controls,
// ideographs, kana, full-width punctuation, quotation marks, slashes.
inline wchar_t CharacterFrom(uint8_t code, uint8_t extra) {
    static const wchar_t kSpecial[] = {
        L' ', L'\n', L'\r', L'\t', 0x3000, L'/', L'-', 0x3002, 0xFF0C, 0xFF08, 0xFF09, 0x300A,
        0x201C, 0x201D, 0x2018, 0x2019, 0xFF01, 0xFF1F, 0xFF1A, 0x2014, 0x2026, 0x00E4, 0x00DF,
        0, 0xFEFF, 0x20000, 0xF900, 0x3001, L'@', 0x0301, 0x05D0, 0xD7A3};
    switch (code % 4) {
    case 0: return static_cast<wchar_t>(L'a' + extra % 26);
    case 1: return static_cast<wchar_t>(0x4E00 + extra * 37);
    case 2: return kSpecial[extra % (sizeof(kSpecial) / sizeof(kSpecial[0]))];
    default: return static_cast<wchar_t>(0x3041 + extra % 80);
    }
}

}  // namespace layoutfuzz
