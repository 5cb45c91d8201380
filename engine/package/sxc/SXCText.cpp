#include "package/sxc/SXCText.h"

#include "foundation/CodePage.h"
#include "foundation/EosSync.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iconv.h>
#include <mutex>
#include <new>

namespace {

// glibc spells 32-bit characters in host order "WCHAR_T".
constexpr const char* kWideCharset = "WCHAR_T";
constexpr size_t kCodePageRoom = 260;

const iconv_t kNotOpen = reinterpret_cast<iconv_t>(-1);

struct ConverterTable {
    iconv_t converters[4];
    bool failed[4];
    EosRWLockHandle lock = nullptr;
};

ConverterTable* g_table = nullptr;
std::once_flag g_tableOnce;

char g_codePage[kCodePageRoom];
std::once_flag g_codePageOnce;

void CloseConverters()
{
    if (!g_table)
        return;
    CEosAutoRWLock guard(g_table->lock, CEosAutoRWLock::kWrite);
    for (iconv_t& c : g_table->converters) {
        if (c != kNotOpen)
            iconv_close(c);
        c = kNotOpen;
    }
}

void MakeTable()
{
    static ConverterTable table;
    for (int i = 0; i < 4; ++i) {
        table.converters[i] = kNotOpen;
        table.failed[i] = false;
    }
    EosRWLockCreate(&table.lock);
    g_table = &table;
    std::atexit(CloseConverters);
}

void FindCodePage()
{
    // The foundation sets the character-type locale from the environment
    // once and derives the name by the same rule.
    SXCCodePageOfLocale(nullptr, g_codePage, sizeof g_codePage);
    const char* name = GetLocaleCharset();
    if (name && *name) {
        std::strncpy(g_codePage, name, sizeof g_codePage - 1);
        g_codePage[sizeof g_codePage - 1] = 0;
    }
}

}  // namespace

size_t SXCConvert(int converter, char** in, size_t* inLeft, char** out, size_t* outLeft)
{
    if (converter < 0 || converter > 3)
        return static_cast<size_t>(-1);
    std::call_once(g_tableOnce, MakeTable);
    CEosAutoRWLock guard(g_table->lock, CEosAutoRWLock::kWrite);
    iconv_t& c = g_table->converters[converter];
    if (c == kNotOpen && !g_table->failed[converter]) {
        const char* locale = SXCLocaleCodePage();
        static const bool kTowardsWide[4] = {true, true, false, false};
        const char* other = converter == kSXCUTF8ToWide || converter == kSXCWideToUTF8 ? "UTF-8" : locale;
        c = kTowardsWide[converter] ? iconv_open(kWideCharset, other) : iconv_open(other, kWideCharset);
        if (c == kNotOpen)
            g_table->failed[converter] = true;
    }
    if (c == kNotOpen)
        return static_cast<size_t>(-1);
    return iconv(c, in, inLeft, out, outLeft);
}

char* SXCToNarrow(const wchar_t* text, bool utf8, int64_t count)
{
    if (!text)
        return nullptr;
    const size_t chars = count < 0 ? std::wcslen(text) : static_cast<size_t>(count);
    if (chars == 0) {
        char* empty = new (std::nothrow) char[1];
        if (empty)
            empty[0] = 0;
        return empty;
    }
    if (chars > (SIZE_MAX - 1) / (6 * sizeof(wchar_t)))
        return nullptr;
    // Room for 3 bytes per character first; when input is left over the
    // conversion is redone once with twice the room.
    size_t room = 3 * chars + 1;
    for (int attempt = 0; attempt < 2; ++attempt, room *= 2) {
        char* result = new (std::nothrow) char[room];
        if (!result)
            return nullptr;
        char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(text));
        size_t inLeft = chars * sizeof(wchar_t);
        char* out = result;
        size_t outLeft = room - 1;
        const size_t rc = SXCConvert(utf8 ? kSXCWideToUTF8 : kSXCWideToLocale, &in, &inLeft, &out, &outLeft);
        if (rc != static_cast<size_t>(-1) && inLeft == 0) {
            *out = 0;
            return result;
        }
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
    for (size_t i = 0; i < n; ++i)
        result[i] = static_cast<wchar_t>(units[i]);
    result[n] = 0;
    return result;
}

const char* SXCLocaleCodePage()
{
    std::call_once(g_codePageOnce, FindCodePage);
    return g_codePage;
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
        if (count - i <= static_cast<size_t>(extra))
            return false;
        for (int k = 1; k <= extra; ++k) {
            const uint8_t t = bytes[i + k];
            if ((t & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (t & 0x3F);
        }
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        out.push_back(static_cast<wchar_t>(c));
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}
