/*
 * Converts codes in both directions through one table: EUToGBK searches the sorted first column,
 * while UnicodeToEUChar looks the character's GBK code up in a hash map filled from the same rows.
 * Both call EnsureLoaded first, which makes a single attempt to read the file, so
 * SetResourceFolder has to run before the first conversion. A result of 0 means no conversion,
 * whether the table or just the code is absent.
 */
#include "drux/text/fonts/XPLEUCodeCovert.h"

#include "foundation/CodePage.h"
#include "foundation/EosFile.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

const wchar_t kXPLEUTableFile[] = L"Resource/CodeConvert/EUtoGBK.dat";

namespace {

// The family codes that follow "eu-".
const wchar_t* const kFamilies[] = {L"BZ", L"BX", L"HZ", L"HX", L"QV", L"FX"};

// The value of up to four hexadecimal digits, stopping at the first other
// character.
uint32_t HexField(const uint8_t* text)
{
    // Digits shift in from the right: "1F" and a blank give 1 * 16 + 15 = 31, and text that starts
    // with no hexadecimal digit gives 0.
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t ch = text[i];
        uint32_t digit;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            digit = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            digit = ch - 'A' + 10;
        else
            break;
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

int CXPLEUCodeCovert::SetResourceFolder(const wchar_t* folder)
{
    if (folder == nullptr || *folder == 0)
        return 0;
    Folder = folder;
    const wchar_t last = Folder.GetAt(Folder.GetLength() - 1);
    if (last != L'/')
        Folder += L'/';
    return 1;
}

bool CXPLEUCodeCovert::IsEUFontName(const wchar_t* name)
{
    if (name == nullptr)
        return false;
    // The tests stop at the first mismatch, so a name shorter than three characters is not read
    // past its terminating zero.
    if ((name[0] != L'e' && name[0] != L'E') || (name[1] != L'u' && name[1] != L'U') ||
        name[2] != L'-')
        return false;
    for (const wchar_t* family : kFamilies) {
        if (WideStrICmp(name + 3, family) == 0)
            return true;
    }
    return false;
}

int CXPLEUCodeCovert::LoadTable(const wchar_t* path)
{
    FILE* file = EosOpenFile(path, 1, 0);
    if (file == nullptr)
        return 0;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    bool failed = false;
    try {
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
        // fread returns 0 at the end of the file and on an error alike; ferror tells them apart.
        failed = std::ferror(file) != 0;
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    EosCloseFile(file, 0);
    if (failed)
        return 0;
    // The division drops an incomplete last record: 30 bytes make 2 rows. The old columns are
    // replaced only from here on, so a failed read leaves them as they were.
    const size_t rows = bytes.size() / kXPLEUTableRecordSize;
    First.assign(rows, 0);
    Second.assign(rows, 0);
    EUByGBK.clear();
    for (size_t i = 0; i < rows; ++i) {
        const uint8_t* record = bytes.data() + i * kXPLEUTableRecordSize;
        First[i] = HexField(record);
        Second[i] = HexField(record + 5);
        // The first row of a GBK code is the one its lookups find.
        EUByGBK.emplace(Second[i], First[i]);
    }
    return 1;
}

void CXPLEUCodeCovert::EnsureLoaded()
{
    if (Loaded)
        return;
    Loaded = true;
    CUnicodeString path = Folder;
    path += kXPLEUTableFile;
    LoadTable(path.GetBuffer());
}

uint32_t CXPLEUCodeCovert::EUToGBK(uint32_t code)
{
    EnsureLoaded();
    const size_t rows = First.size();
    if (rows == 0)
        return 0;
    if (rows == 1)
        return First[0] == code ? (Second[0] & 0xFFFF) : 0;
    size_t low = 0;
    size_t high = rows - 1;
    // With three or more rows left the middle lies strictly between the ends, so each pass shrinks
    // the range; the last two rows are compared after the loop.
    while (high - low + 1 > 2) {
        const size_t middle = (low + high) / 2;
        if (First[middle] == code)
            return Second[middle] & 0xFFFF;
        if (code > First[middle])
            low = middle;
        else
            high = middle;
    }
    if (First[low] == code)
        return Second[low] & 0xFFFF;
    if (First[high] == code)
        return Second[high] & 0xFFFF;
    return 0;
}

uint32_t CXPLEUCodeCovert::GBKLookupCode(uint32_t character)
{
    const wchar_t wide = static_cast<wchar_t>(character);
    char bytes[8] = {};
    WideToMultiByteBuf(&wide, 1, bytes, sizeof bytes, kCodePageGBK);
    const size_t count = std::strlen(bytes);
    if (count >= 2)
        return static_cast<uint8_t>(bytes[0]) * 256u + static_cast<uint8_t>(bytes[1]);
    const uint32_t b = count == 1 ? static_cast<uint8_t>(bytes[0]) : 0;
    switch (b) {
    case ' ':
        return 0xA1A1;
    case '$':
        return 0xA1E7;
    case '-':
        return 0xAAB2;
    case '.':
        return 0xAAB1;
    case '~':
        return 0xA1AB;
    default:
        // "A", 0x41, becomes 0xA3C1; a conversion that wrote nothing leaves b at 0 and yields 0.
        return b >= 0x21 && b <= 0x7D ? b + 0xA380 : b;
    }
}

uint32_t CXPLEUCodeCovert::UnicodeToEUChar(uint32_t character)
{
    EnsureLoaded();
    if (First.empty())
        return 0;
    const auto found = EUByGBK.find(GBKLookupCode(character));
    const uint32_t eu = found != EUByGBK.end() ? (found->second & 0xFFFF) : 0;
    if (eu == 0)
        return 0;
    // High byte first, as GBK orders its two bytes: 0xB0A1 splits into 0xB0 and 0xA1, which read
    // back as U+554A.
    const char bytes[2] = {static_cast<char>(eu >> 8), static_cast<char>(eu & 0xFF)};
    wchar_t wide[4] = {};
    MultiByteToWideBuf(bytes, 2, wide, 4, kCodePageGBK);
    return static_cast<uint32_t>(wide[0]) & 0xFFFF;
}
