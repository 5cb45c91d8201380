/*
 * Converts wide text to new[] byte strings, widens 16-bit units, reports code page names and
 * decodes stored UTF-8. SXCConvert is the one function here that reaches the converter table;
 * SXCToNarrow drives it and tries again when the output fills up. The widening and the UTF-8
 * decoding run their own loops and use no converter. Callers own the returned strings and release
 * them with delete[]; a null result means null input, failed allocation or, for SXCToNarrow,
 * failed conversion.
 */
#include "package/sxc/SXCText.h"

#include "foundation/CodePage.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

namespace {

constexpr size_t kCodePageRoom = 260;

}  // namespace

// The four converters are slots of the foundation's one process-wide table,
// which opens them on first use and serialises every conversion.
size_t SXCConvert(int converter, char** in, size_t* inLeft, char** out, size_t* outLeft)
{
    // Filled once, on the first call. The order must match the converter numbers, which index this
    // array directly.
    static const int kSlots[4] = {
        CodePageToConverter(kCodePageLocale, 1),  // kSXCLocaleToWide
        CodePageToConverter(kCodePageUTF8, 1),    // kSXCUTF8ToWide
        CodePageToConverter(kCodePageLocale, 0),  // kSXCWideToLocale
        CodePageToConverter(kCodePageUTF8, 0),    // kSXCWideToUTF8
    };
    if (converter < 0 || converter > 3)
        return static_cast<size_t>(-1);
    return IconvConvert(kSlots[converter], in, inLeft, out, outLeft);
}

char* SXCToNarrow(const wchar_t* text, bool utf8, int64_t count)
{
    if (!text)
        return nullptr;
    // With an explicit count the text need not be terminated, and a 0 character inside it is
    // converted like any other.
    const size_t chars = count < 0 ? std::wcslen(text) : static_cast<size_t>(count);
    if (chars == 0) {
        char* empty = new (std::nothrow) char[1];
        if (empty)
            empty[0] = 0;
        return empty;
    }
    // The second attempt allocates 6 * chars + 2 bytes; this bound keeps that size from wrapping
    // around.
    if (chars > (SIZE_MAX - 1) / (6 * sizeof(wchar_t)))
        return nullptr;
    // Room for 3 bytes per character first; when input is left over the
    // conversion is redone once with twice the room.
    size_t room = 3 * chars + 1;
    // Ten characters get 31 bytes, 30 of them usable. If each needs 4 bytes in UTF-8, the 40 bytes
    // do not fit, but the second attempt's 61 usable bytes hold them.
    for (int attempt = 0; attempt < 2; ++attempt, room *= 2) {
        char* result = new (std::nothrow) char[room];
        if (!result)
            return nullptr;
        // The converter advances these pointers and counts, so every attempt sets them up again
        // from the start of the text.
        char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(text));
        size_t inLeft = chars * sizeof(wchar_t);
        char* out = result;
        size_t outLeft = room - 1;
        const size_t rc = SXCConvert(utf8 ? kSXCWideToUTF8 : kSXCWideToLocale, &in, &inLeft, &out, &outLeft);
        if (rc != static_cast<size_t>(-1) && inLeft == 0) {
            *out = 0;
            return result;
        }
        // errno is read before delete[], which may change it. Only a full output is worth another
        // attempt; more room does not help a character that cannot be converted.
        const bool full = rc == static_cast<size_t>(-1) && errno == E2BIG;
        delete[] result;
        if (!full)
            return nullptr;
    }
    return nullptr;
}

wchar_t* SXCWidenUTF16(const uint16_t* units)
{
    return SXCWidenUTF16(units, -1);
}

wchar_t* SXCWidenUTF16(const uint16_t* units, int64_t count)
{
    if (!units)
        return nullptr;
    size_t n = 0;
    while ((count < 0 || static_cast<int64_t>(n) < count) && units[n] != 0)
        ++n;
    wchar_t* result = new (std::nothrow) wchar_t[n + 1];
    if (!result)
        return nullptr;
    // Units are not paired, so a surrogate pair becomes two characters in the result.
    for (size_t i = 0; i < n; ++i)
        result[i] = static_cast<wchar_t>(units[i]);
    result[n] = 0;
    return result;
}

const char* SXCLocaleCodePage()
{
    return GetLocaleCharset();
}

void SXCCodePageOfLocale(const char* localeName, char* out, size_t outSize)
{
    if (!out || outSize == 0)
        return;
    if (outSize > kCodePageRoom)
        outSize = kCodePageRoom;
    DeriveLocaleCharset(localeName, out, outSize);
}

bool SXCDecodeUTF8(const uint8_t* bytes, size_t count, std::wstring& out)
{
    if (!bytes)
        return count == 0;
    size_t i = 0;
    while (i < count) {
        const uint8_t b = bytes[i];
        if (b < 0x80) {
            // Runs of ASCII are the common case.
            size_t j = i + 1;
            while (j < count && bytes[j] < 0x80)
                ++j;
            for (size_t k = i; k < j; ++k)
                out.push_back(static_cast<wchar_t>(bytes[k]));
            i = j;
            continue;
        }
        int extra;
        uint32_t c;
        uint32_t minimum;
        // C0 and C1 are not accepted as lead bytes, because they could only begin overlong forms.
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            c = b & 0x1F;
            minimum = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            c = b & 0x0F;
            minimum = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            c = b & 0x07;
            minimum = 0x10000;
        } else {
            return false;
        }
        // The lead byte and its extra bytes must all be present: E2 with only one byte after it
        // leaves 2 <= 2 and is refused.
        if (count - i <= static_cast<size_t>(extra))
            return false;
        for (int k = 1; k <= extra; ++k) {
            const uint8_t t = bytes[i + k];
            if ((t & 0xC0) != 0x80)
                return false;
            // E2 82 AC starts with c = 2, becomes 0x82 and then 0x20AC. E0 80 80 would give 0,
            // which is below the minimum of 0x800.
            c = (c << 6) | (t & 0x3F);
        }
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        out.push_back(static_cast<wchar_t>(c));
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}
