/*
 * Packs numbers of up to 28 bits into one to four bytes and unpacks them again; the leading bits
 * of the first byte tell the length, and the value follows high byte first. Writer and reader must
 * keep the same prefixes, 0, 10, 110 and 1110, or stored numbers no longer read back.
 */
#include "package/sxc/SXCFormat.h"

#include "foundation/EosDiagnostic.h"

namespace {

const char* const kRangeMessage = "Out of ByteCoder range.";

}  // namespace

bool SXCWriteByteCoder(uint32_t value, std::string& out)
{
    if (value <= 0x7F) {
        out.push_back(static_cast<char>(value));
    } else if (value < 0x4000) {
        // Fourteen bits fit this form: 0x1234 becomes 0x92 0x34, and the reader masks 0x92 with
        // 0x3F to get 0x12 back.
        out.push_back(static_cast<char>(0x80 | (value >> 8)));
        out.push_back(static_cast<char>(value & 0xFF));
    } else if (value < 0x200000) {
        out.push_back(static_cast<char>(0xC0 | (value >> 16)));
        out.push_back(static_cast<char>((value >> 8) & 0xFF));
        out.push_back(static_cast<char>(value & 0xFF));
    } else if (value <= kSXCByteCoderMax) {
        out.push_back(static_cast<char>(0xE0 | (value >> 24)));
        out.push_back(static_cast<char>((value >> 16) & 0xFF));
        out.push_back(static_cast<char>((value >> 8) & 0xFF));
        out.push_back(static_cast<char>(value & 0xFF));
    } else {
        EosReportDiagnostic(kEosDiagError, "sxc", kRangeMessage);
        return false;
    }
    return true;
}

uint32_t SXCReadByteCoder(const uint8_t* data, size_t* pos, size_t end)
{
    if (!data || !pos || *pos >= end) {
        EosReportDiagnostic(kEosDiagError, "sxc", kRangeMessage);
        return 0;
    }
    const uint8_t first = data[*pos];
    size_t length;
    uint32_t value;
    if (first < 0x80) {
        length = 1;
        value = first;
    } else if (first < 0xC0) {
        length = 2;
        value = first & 0x3F;
    } else if (first < 0xE0) {
        length = 3;
        value = first & 0x1F;
    } else if (first < 0xF0) {
        length = 4;
        value = first & 0x0F;
    } else {
        // *pos stays where it is, so a caller that reads in a loop must check for progress.
        return 0;
    }
    // The subtraction cannot wrap, because *pos was found to be below end on entry.
    if (end - *pos < length) {
        *pos = end;
        return 0;
    }
    for (size_t i = 1; i < length; ++i)
        value = (value << 8) | data[*pos + i];
    *pos += length;
    return value;
}
