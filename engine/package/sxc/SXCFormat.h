// The binary-XML stream layout: header fields, section flags, value-section
// constants and the ByteCoder numbers of the structure code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Header: magic, version (u32), schema identifier, reserved byte, flags, then
// the section table.
constexpr uint8_t kSXCMagic[5] = {'?', '?', 'S', 'X', 'C'};
constexpr uint32_t kSXCVersion = 1;
constexpr int64_t kSXCFlagsOffset = 26;
constexpr int64_t kSXCTableOffset = 27;

// Section flags.
enum : uint8_t {
    kSXCHasValues = 0x01,
    kSXCHasStructure = 0x02,
    kSXCReserved4 = 0x04,  // an 8-byte table entry, no section data
    kSXCReserved8 = 0x08,
};

// Containers of this many bytes or more get a block of their own.
constexpr int64_t kSXCLargeContainer = 0x4000;

// The largest ByteCoder number.
constexpr uint32_t kSXCByteCoderMax = 0x0FFFFFFF;

// Appends the shortest ByteCoder form of value; a value above
// kSXCByteCoderMax prints "Out of ByteCoder range." and appends nothing
// (false).
bool SXCWriteByteCoder(uint32_t value, std::string& out);

// Reads a ByteCoder number at *pos (below end). A first byte 1111xxxx is no
// number: 0, nothing consumed. Fewer bytes than announced: 0, the rest
// consumed. No data at all prints "Out of ByteCoder range." and gives 0.
uint32_t SXCReadByteCoder(const uint8_t* data, size_t* pos, size_t end);

// Appends a little-endian u32.
inline void SXCPutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
