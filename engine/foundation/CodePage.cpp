/*
 * Routes every conversion through IconvConvert, which picks a converter from one process-wide
 * table, opens it when first needed and runs iconv under the table's mutex. The allocating
 * functions size a buffer, reset the converter's shift state, convert and add a terminator; the
 * two Buf functions make a single call on the caller's memory. The locale's character set is
 * looked up once and takes the place of null names in the table. At exit the converters are closed
 * and marked as failed, so a later conversion reports an error instead of reopening one.
 */
#include "foundation/CodePage.h"

#include <cerrno>
#include <clocale>
#include <langinfo.h>
#include <locale.h>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iconv.h>
#include <mutex>
#include <new>

namespace {

// glibc does not know the names "UCS-4-INTERNAL" and "UCS-2-INTERNAL" for
// 32-bit and 16-bit units in native byte order; these are the names it takes.
// 16-bit output is UTF-16 so that characters outside the Basic Multilingual
// Plane become surrogate pairs rather than failing.
constexpr const char* kWideCharset = "WCHAR_T";
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr const char* kUnitCharset = "UTF-16LE";
#else
constexpr const char* kUnitCharset = "UTF-16BE";
#endif

// Marks a charset slot that stands for the locale's character set.
constexpr const char* kLocale = nullptr;

struct ConverterName {
    const char* from;
    const char* to;
};

// The order matters: CodePageToConverter counts on entry i + 6 being the reverse of entry i for 0
// to 5, and the header gives 12 and 13 fixed names.
const ConverterName kConverterNames[kConverterCount] = {
    {kLocale, kWideCharset},      // 0
    {"GBK", kWideCharset},        // 1
    {"BIG5", kWideCharset},       // 2
    {"SHIFT-JIS", kWideCharset},  // 3
    {"JOHAB", kWideCharset},      // 4
    {"UTF-8", kWideCharset},      // 5
    {kWideCharset, kLocale},      // 6
    {kWideCharset, "GBK"},        // 7
    {kWideCharset, "BIG5"},       // 8
    {kWideCharset, "SHIFT-JIS"},  // 9
    {kWideCharset, "JOHAB"},      // 10
    {kWideCharset, "UTF-8"},      // 11
    {kLocale, "UTF-8"},           // 12
    {kLocale, kUnitCharset},      // 13
};

// iconv_open reports failure with this value rather than null, so one comparison covers both a
// slot not yet opened and one that could not be.
const iconv_t kNotOpen = reinterpret_cast<iconv_t>(-1);

// The process's one table of converters. Its mutex needs no creation that
// could fail, so every conversion is serialised.
struct ConverterSet {
    std::mutex mutex;
    iconv_t slots[kConverterCount];
    // Remembers a failed open, so that later calls fail at once instead of trying iconv_open
    // again.
    bool failed[kConverterCount];
};

// Null until the first conversion, which is how CloseIconvConverters knows that there is nothing
// to close.
ConverterSet* g_converters = nullptr;
std::once_flag g_convertersOnce;

void CreateConverterSet() {
    static ConverterSet set;
    for (int i = 0; i < kConverterCount; ++i) {
        set.slots[i] = kNotOpen;
        set.failed[i] = false;
    }
    g_converters = &set;
    // Registered after the static set is constructed, so the handler runs before the set is
    // destroyed.
    std::atexit(CloseIconvConverters);
}

// What the C library calls the character set of the "C" locale.
constexpr const char* kAsciiCodeset = "ANSI_X3.4-1968";

char g_localeCharset[1024];
std::once_flag g_localeOnce;

// The character set of the character-type locale the environment names
// (LC_ALL, LC_CTYPE, LANG), read from a locale object made for the purpose:
// the process's own locale is never changed. "UTF-8" when that locale is
// missing or is the plain ASCII "C" locale, so that text beyond ASCII still
// converts.
void FindLocaleCharsetOnce() {
    // The default goes in first, so every path that finds nothing better leaves "UTF-8". Copying
    // at most size - 1 bytes keeps the final zero of the static array.
    std::strncpy(g_localeCharset, "UTF-8", sizeof g_localeCharset - 1);
    locale_t environment = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (!environment) return;
    const char* codeset = nl_langinfo_l(CODESET, environment);
    if (codeset && *codeset && std::strcmp(codeset, kAsciiCodeset) != 0) {
        std::strncpy(g_localeCharset, codeset, sizeof g_localeCharset - 1);
    }
    // The codeset string may belong to the locale object, so this comes after the copy.
    freelocale(environment);
}

}  // namespace

// For "en_US.utf8@euro" the steps give "utf8@euro", "utf8", "UTF8" and finally "UTF-8".
void DeriveLocaleCharset(const char* localeName, char* out, size_t outSize) {
    if (!out || outSize == 0) return;
    // The copies below stop at outSize - 1 bytes and may write no terminator of their own; this
    // supplies it.
    std::memset(out, 0, outSize);
    const char* point = localeName ? std::strchr(localeName, '.') : nullptr;
    if (point) {
        std::strncpy(out, point + 1, outSize - 1);
        if (char* at = std::strchr(out, '@')) *at = 0;
        for (char* p = out; *p; ++p) {
            // Changes ASCII letters only, so the result does not depend on the process's locale as
            // toupper would.
            if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
        }
    }
    if (!out[0]) std::strncpy(out, "UTF-8", outSize - 1);
    if (std::strcmp(out, "UTF8") == 0) std::strncpy(out, "UTF-8", outSize - 1);
}

// The pointer refers to static storage that does not change after the first call, so callers may
// keep it and must not free it.
const char* GetLocaleCharset() {
    std::call_once(g_localeOnce, FindLocaleCharsetOnce);
    return g_localeCharset;
}

const char* ConverterCharsetName(int converter, bool target) {
    if (converter < 0 || converter >= kConverterCount) return nullptr;
    const char* name = target ? kConverterNames[converter].to : kConverterNames[converter].from;
    return name ? name : GetLocaleCharset();
}

// Advances the caller's pointers and counts as iconv does, also when it fails, so a caller can see
// how far it got and go on from there. Opening and converting happen under the same lock, since an
// iconv descriptor carries state that two threads must not use at once.
size_t IconvConvert(int converter, char** in, size_t* inLeft, char** out, size_t* outLeft) {
    if (converter < 0 || converter >= kConverterCount) return static_cast<size_t>(-1);
    std::call_once(g_convertersOnce, CreateConverterSet);
    ConverterSet* set = g_converters;
    size_t result = static_cast<size_t>(-1);
    // What callers see when the converter cannot be opened; a leftover E2BIG would make
    // ConvertFromWide retry with a larger buffer.
    int savedErrno = EBADF;
    {
        std::lock_guard<std::mutex> lock(set->mutex);
        if (set->slots[converter] == kNotOpen && !set->failed[converter]) {
            const char* from = ConverterCharsetName(converter, false);
            const char* to = ConverterCharsetName(converter, true);
            // iconv_open takes the target character set first.
            set->slots[converter] = iconv_open(to, from);
            if (set->slots[converter] == kNotOpen) set->failed[converter] = true;
        }
        if (set->slots[converter] != kNotOpen) {
            errno = 0;
            result = iconv(set->slots[converter], in, inLeft, out, outLeft);
            savedErrno = errno;
        }
    }
    // Callers look at errno to tell a full output buffer from bad input.
    errno = savedErrno;
    return result;
}

// Can run more than once, since closed slots are marked as not open.
void CloseIconvConverters() {
    ConverterSet* set = g_converters;
    if (!set) return;
    std::lock_guard<std::mutex> lock(set->mutex);
    for (int i = 0; i < kConverterCount; ++i) {
        if (set->slots[i] != kNotOpen) iconv_close(set->slots[i]);
        set->slots[i] = kNotOpen;
        // A converter used after exit handlers ran must not reopen.
        set->failed[i] = true;
    }
}

// GBK (936) gives 1 towards wide text and 7 away from it; an unlisted page such as 1252 gives 0 or
// 6, the locale's converters.
int CodePageToConverter(int codePage, int towardsWide) {
    int index;
    switch (codePage) {
    case kCodePageUTF8: index = 5; break;
    case kCodePageShiftJIS: index = 3; break;
    case kCodePageGBK: index = 1; break;
    case kCodePageJohab: index = 4; break;
    case kCodePageBig5: index = 2; break;
    default: index = 0; break;
    }
    return towardsWide ? index : index + 6;
}

namespace {

// iconv's error value, all bits set, becomes -1 in 32 bits. Otherwise the result is a count of
// inexact conversions, normally 0.
bool Failed(size_t result) { return static_cast<int32_t>(result) < 0; }

// Clears any shift state a failed conversion may have left in a converter.
void ResetConverter(int converter) { IconvConvert(converter, nullptr, nullptr, nullptr, nullptr); }

}  // namespace

// For 10 characters the rooms are 33 and 66 bytes. The first fits UTF-8 of up to three bytes each,
// the second also the four-byte characters.
size_t WideConversionRoom(size_t chars, int attempt) {
    return attempt == 0 ? 3 * chars + 3 : 6 * chars + 6;
}

// Each attempt starts again from the beginning of the text with a new buffer. The caller releases
// the result with delete[].
char* ConvertFromWide(int converter, const wchar_t* text, size_t chars, size_t* bytesOut) {
    if (bytesOut) *bytesOut = 0;
    if (!text) return nullptr;
    // Keeps the largest request, 6 * chars + 7 bytes with the terminator, from overflowing size_t.
    if (chars > (SIZE_MAX - 7) / 6) return nullptr;
    for (int attempt = 0; attempt < 2; ++attempt) {
        size_t room = WideConversionRoom(chars, attempt);
        char* buffer = new (std::nothrow) char[room + 1];
        if (!buffer) return nullptr;
        ResetConverter(converter);
        char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(text));
        size_t inLeft = chars * sizeof(wchar_t);
        char* out = buffer;
        size_t outLeft = room;
        // Empty text skips iconv and yields an empty string, even if the converter cannot be
        // opened.
        size_t result = inLeft ? IconvConvert(converter, &in, &inLeft, &out, &outLeft) : 0;
        if (!Failed(result)) {
            size_t produced = room - outLeft;
            buffer[produced] = 0;
            if (bytesOut) *bytesOut = produced;
            return buffer;
        }
        // Read before delete[], which might change errno. Errors other than a full buffer would
        // only recur, so they end the loop.
        bool outOfRoom = errno == E2BIG;
        delete[] buffer;
        if (!outOfRoom) return nullptr;
    }
    return nullptr;
}

// A wide character takes at least one byte of input, so n + 1 of them are room enough; the extra
// element is for the terminator.
wchar_t* MultiByteToWide(const char* bytes, int codePage) {
    if (!bytes) return nullptr;
    size_t n = std::strlen(bytes);
    wchar_t* block = new (std::nothrow) wchar_t[n + 2];
    if (!block) return nullptr;
    char* in = const_cast<char*>(bytes);
    size_t inLeft = n;
    char* out = reinterpret_cast<char*>(block);
    size_t room = (n + 1) * sizeof(wchar_t);
    size_t outLeft = room;
    if (n > 0) {
        int primary = CodePageToConverter(codePage, 1);
        ResetConverter(primary);
        size_t result = IconvConvert(primary, &in, &inLeft, &out, &outLeft);
        if (Failed(result)) {
            // Fall back through the other character sets, each continuing
            // from the byte where the previous one stopped.
            static const int kFallbacks[] = {1, 5, 2, 3, 4};
            bool converted = false;
            for (int converter : kFallbacks) {
                ResetConverter(converter);
                if (!Failed(IconvConvert(converter, &in, &inLeft, &out, &outLeft))) {
                    converted = true;
                    break;
                }
            }
            if (!converted) {
                delete[] block;
                return nullptr;
            }
        }
    }
    block[(room - outLeft) / sizeof(wchar_t)] = 0;
    return block;
}

char* WideToMultiByte(const wchar_t* text, int codePage) {
    if (!text) return nullptr;
    return ConvertFromWide(CodePageToConverter(codePage, 0), text, std::wcslen(text), nullptr);
}

// A count of -1 means terminated text; the returned length leaves out the terminator. A count of 0
// gives an empty string and 0, not a failure.
int64_t WideToUTF8(char** out, const wchar_t* text, int64_t count) {
    if (!out) return -1;
    *out = nullptr;
    if (!text || count < -1) return -1;
    size_t chars = count == -1 ? std::wcslen(text) : static_cast<size_t>(count);
    size_t produced = 0;
    *out = ConvertFromWide(CodePageToConverter(kCodePageUTF8, 0), text, chars, &produced);
    return *out ? static_cast<int64_t>(produced) : -1;
}

// Unlike MultiByteToWide, this tries no other character set: bytes that are not valid UTF-8 make
// the whole call fail.
int64_t UTF8ToWide(wchar_t** out, const char* text, int64_t count) {
    if (!out) return -1;
    *out = nullptr;
    if (!text || count < -1) return -1;
    size_t n = count == -1 ? std::strlen(text) : static_cast<size_t>(count);
    // Keeps the size of n + 2 wide characters within size_t.
    if (n > SIZE_MAX / sizeof(wchar_t) - 2) return -1;
    wchar_t* block = new (std::nothrow) wchar_t[n + 2];
    if (!block) return -1;
    size_t room = (n + 1) * sizeof(wchar_t);
    size_t outLeft = room;
    if (n > 0) {
        int converter = CodePageToConverter(kCodePageUTF8, 1);
        ResetConverter(converter);
        char* in = const_cast<char*>(text);
        size_t inLeft = n;
        char* outPtr = reinterpret_cast<char*>(block);
        if (Failed(IconvConvert(converter, &in, &inLeft, &outPtr, &outLeft))) {
            delete[] block;
            return -1;
        }
    }
    size_t chars = (room - outLeft) / sizeof(wchar_t);
    block[chars] = 0;
    *out = block;
    return static_cast<int64_t>(chars);
}

// The buffer's size is given in wide characters and turned into bytes for iconv. If it is too
// small, the result is -1 with errno E2BIG, and the text that fitted stays in the buffer.
size_t MultiByteToWideBuf(const char* bytes, size_t byteCount, wchar_t* buffer,
                          size_t bufferChars, int codePage) {
    if (!bytes || !buffer) return static_cast<size_t>(-1);
    char* in = const_cast<char*>(bytes);
    size_t inLeft = byteCount;
    char* out = reinterpret_cast<char*>(buffer);
    size_t outLeft = bufferChars * sizeof(wchar_t);
    return IconvConvert(CodePageToConverter(codePage, 1), &in, &inLeft, &out, &outLeft);
}

size_t WideToMultiByteBuf(const wchar_t* text, size_t charCount, char* buffer,
                          size_t bufferBytes, int codePage) {
    if (!text || !buffer) return static_cast<size_t>(-1);
    char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(text));
    size_t inLeft = charCount * sizeof(wchar_t);
    char* out = buffer;
    size_t outLeft = bufferBytes;
    return IconvConvert(CodePageToConverter(codePage, 0), &in, &inLeft, &out, &outLeft);
}

// A call with null arguments converts nothing and only resets the converter, so a failure here
// points to one that could not be opened. If converter 3 alone fails, the mask is 8.
unsigned CheckIconvConverters() {
    unsigned failedMask = 0;
    for (int i = 0; i < kConverterCount; ++i) {
        if (Failed(IconvConvert(i, nullptr, nullptr, nullptr, nullptr))) failedMask |= 1u << i;
    }
    return failedMask;
}
