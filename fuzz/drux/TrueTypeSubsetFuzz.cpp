// Reads arbitrary bytes as a source font through the subset builder: Load,
// one glyph per code of a fixed list (or code and glyph pairs with a
// character map, for inputs of odd length), and Write. A subset that was
// written must load again, with its tables inside the file and every
// checksum right; a mismatch traps. The files pass through a private work
// folder that goes with each input.
#include "drux/text/truetype/TTFSubsetter.h"
#include "drux/text/truetype/XPLFontWorkFolder.h"
#include "foundation/EosFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <vector>

namespace {

void Require(bool holds)
{
    if (!holds)
        __builtin_trap();
}

uint32_t Big32(const std::vector<uint8_t>& b, size_t at)
{
    return at + 4 <= b.size() ? uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]
                              : 0;
}

uint32_t Sum(const uint8_t* bytes, size_t length)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k)
            word = word << 8 | (i + k < length ? bytes[i + k] : 0);
        sum += word;
    }
    return sum;
}

bool WriteAll(const CUnicodeString& path, const uint8_t* data, size_t size)
{
    FILE* file = EosOpenFile(path.GetBuffer(), kEosOpenWrite, kEosFileNoLock);
    if (file == nullptr)
        return false;
    const bool written = fwrite(data, 1, size, file) == size;
    return EosCloseFile(file, kEosFileNoLock) == 0 && written;
}

std::vector<uint8_t> ReadAll(const CUnicodeString& path)
{
    std::vector<uint8_t> bytes;
    FILE* file = EosOpenFile(path.GetBuffer(), kEosOpenRead, kEosFileNoLock);
    if (file == nullptr)
        return bytes;
    uint8_t block[4096];
    size_t n = 0;
    while ((n = fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + n);
    EosCloseFile(file, kEosFileNoLock);
    return bytes;
}

// What every written subset is: tables inside the file on 4-byte
// boundaries, their checksums right ("head" with its adjustment as 0), the
// whole file summing to 0xB1B0AFBA.
void RequireConforming(const std::vector<uint8_t>& font)
{
    Require(font.size() >= 12);
    const uint32_t tables = uint32_t(font[4]) << 8 | font[5];
    Require(tables > 0 && 12 + 16 * size_t(tables) <= font.size());
    for (uint32_t i = 0; i < tables; ++i) {
        const size_t record = 12 + 16 * size_t(i);
        const uint32_t tag = Big32(font, record);
        const uint32_t offset = Big32(font, record + 8);
        const uint32_t length = Big32(font, record + 12);
        Require(offset % 4 == 0 && uint64_t(offset) + length <= font.size());
        std::vector<uint8_t> table(font.begin() + offset, font.begin() + offset + length);
        if (tag == TTTag("head")) {
            Require(table.size() >= 12);
            table[8] = table[9] = table[10] = table[11] = 0;
        }
        Require(Sum(table.data(), table.size()) == Big32(font, record + 4));
    }
    Require(Sum(font.data(), font.size()) == 0xB1B0AFBA);
}

const uint64_t kCodes[] = {0x20, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x4E00, 0x2603, 0x1F600};
const uint64_t kGlyphs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 3, 0xFFFFF};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    CXPLFontWorkFolder folder;
    CUnicodeString source;
    CUnicodeString output;
    if (!folder.NewFile(source) || !folder.NewFile(output) || !WriteAll(source, data, size))
        return 0;
    const bool withMap = size % 2 == 1;
    for (int32_t index : {0, 1}) {
        CTTFSubsetter builder;
        builder.SetCollectionIndex(index);
        if (builder.Load(source.GetBuffer()) != 0)
            continue;
        builder.SetOutputPath(output);
        if (withMap) {
            builder.SetOmitCharacterMap(false);
            builder.SetCodeGlyphPairs(kCodes, kGlyphs, std::size(kCodes));
        } else {
            builder.AddCodes(kCodes, std::size(kCodes));
        }
        if (builder.Write() != 0)
            continue;
        const std::vector<uint8_t> written = ReadAll(output);
        RequireConforming(written);
        CTTFSubsetter again;
        Require(again.Load(output.GetBuffer()) == 0);
        if (builder.GetKind() != kTTFKindCollection)
            break;
    }
    return 0;
}
