/*
 * Turns byte strings from PDF files into text and numbers. SLDecodePDFText picks a decoder by the
 * byte order mark, collects the characters in a vector and assigns them to the string at the end,
 * so a failed attempt leaves no partial text behind. The other functions are independent of it and
 * of each other, and nothing here keeps state between calls.
 */
#include "pdf/content/SLTextHelpers.h"

#include "foundation/CodePage.h"
#include "foundation/TextForms.h"
#include "foundation/UnicodeString.h"
#include "pdf/text/CodeConvert.h"
#include "pdf/text/PDFDocEncoding.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// The string is assigned from a plain pointer, so a terminator must be added first; with it an
// empty vector gives an empty string.
void AssignText(CUnicodeString& out, const std::vector<wchar_t>& text)
{
    std::vector<wchar_t> terminated(text);
    terminated.push_back(0);
    // Characters after an embedded zero are dropped: the text ends there.
    out = terminated.data();
}

void DecodeUTF16(const uint8_t* bytes, int32_t length, bool bigEndian, std::vector<wchar_t>& text)
{
    const int32_t units = length / 2;
    auto unitAt = [&](int32_t i) -> uint32_t {
        const uint8_t first = bytes[2 * i];
        const uint8_t second = bytes[2 * i + 1];
        return bigEndian ? (uint32_t(first) << 8 | second) : (uint32_t(second) << 8 | first);
    };
    for (int32_t i = 0; i < units; ++i) {
        const uint32_t unit = unitAt(i);
        // The bounds test lets a high surrogate in the last unit fall through and be kept alone.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const uint32_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The result needs a
                // wchar_t wider than 16 bits.
                text.push_back(static_cast<wchar_t>(0x10000 + ((unit & 0x3FF) << 10) + (low & 0x3FF)));
                ++i;
                continue;
            }
        }
        text.push_back(static_cast<wchar_t>(unit));
    }
}

// Text is written only on success, so the caller can go on to another decoder after false.
bool DecodeUTF8(const uint8_t* bytes, int32_t length, std::vector<wchar_t>& text)
{
    wchar_t* wide = nullptr;
    const int64_t count = UTF8ToWide(&wide, reinterpret_cast<const char*>(bytes), length);
    if (count < 0)
        return false;
    text.assign(wide, wide + count);
    delete[] wide;
    return true;
}

void DecodeBytes(const uint8_t* bytes, int32_t length, std::vector<wchar_t>& text)
{
    int32_t end = 0;
    while (end < length && bytes[end] != 0)
        ++end;
    CPDFDocEncoding* encoding = GetPDFDocEncoding();
    bool mapped = encoding != nullptr;
    for (int32_t i = 0; i < end && mapped; ++i) {
        const uint32_t value = encoding->Map(bytes[i]);
        // One byte without an entry ends the whole attempt. What was pushed before it is cleared
        // below, so the two encodings are not mixed in one text.
        if (value == 0)
            mapped = false;
        else
            text.push_back(static_cast<wchar_t>(value));
    }
    if (mapped)
        return;

    // GBK, from the start, with one cell per byte at most.
    text.clear();
    std::vector<char> source(bytes, bytes + end);
    source.push_back(0);
    std::vector<int32_t> cells(static_cast<size_t>(end) + 1);
    ICodeConvert* convert = GetCodeConvert();
    const int32_t count = convert ? convert->MultiByteToUnicode(kCodePageGBK, source.data(), cells.data(),
                                                                static_cast<int32_t>(cells.size()))
                                  : 0;
    for (int32_t i = 0; i < count; ++i)
        text.push_back(cells[i] ? static_cast<wchar_t>(cells[i]) : kReplacement);
}

}  // namespace

char* SLStrDup(const char* text)
{
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

// A prefix is not skipped: "0x10" stops at the x and gives 0 with one digit read. Of nine digits
// the first is shifted out: "123456789" gives 0x23456789.
int32_t SLParseHex(const char* text, int32_t* out)
{
    uint32_t value = 0;
    int32_t digits = 0;
    for (; text && std::isxdigit(static_cast<unsigned char>(*text)); ++text, ++digits)
        value = value << 4 | static_cast<uint32_t>(HexDigitValue(static_cast<wchar_t>(*text)));
    if (out)
        *out = static_cast<int32_t>(value);
    return digits > 0 ? 1 : 0;
}

// Short text is not read past its end, because the terminator fails the letter test: "ABC" returns
// at index 3.
int32_t SLIsSubsetTag(const wchar_t* text)
{
    if (!text)
        return 0;
    for (int i = 0; i < 6; ++i) {
        if (text[i] < L'A' || text[i] > L'Z')
            return 0;
    }
    return text[6] == L'+' ? 1 : 0;
}

// Null bytes or a negative length are treated as empty text. The UTF-8 decoding happens inside the
// condition, so when it fails control moves on to the last branch.
int32_t SLDecodePDFText(const uint8_t* bytes, int32_t length, CUnicodeString& out)
{
    std::vector<wchar_t> text;
    if (!bytes || length < 0)
        length = 0;
    if (length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        DecodeUTF16(bytes + 2, length - 2, true, text);
    } else if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        DecodeUTF16(bytes + 2, length - 2, false, text);
    } else if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF &&
               DecodeUTF8(bytes + 3, length - 3, text)) {
        // UTF-8 text string.
    } else {
        // Reached with this mark only after the UTF-8 decoding failed; the mark is skipped so that
        // it does not turn into characters.
        if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
            bytes += 3;
            length -= 3;
        }
        text.clear();
        DecodeBytes(bytes, length, text);
    }
    AssignText(out, text);
    // Counted after the assignment, so it leaves out whatever followed an embedded zero.
    return static_cast<int32_t>(out.GetLength());
}
