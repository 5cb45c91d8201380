// Conversion between 32-bit wide text and byte text in the engine's code
// pages, through a process-wide table of fourteen iconv converters that are
// opened on first use and serialised by one mutex.
//
// Code pages: 0 the locale's character set, 1 UTF-8, 932 Shift-JIS, 936 GBK,
// 949 Johab, 950 Big5; any other value is treated as 0.
#pragma once

#include <cstddef>
#include <cstdint>

enum : int {
    kCodePageLocale = 0,
    kCodePageUTF8 = 1,
    kCodePageShiftJIS = 932,
    kCodePageGBK = 936,
    kCodePageJohab = 949,
    kCodePageBig5 = 950,
};

// Converter indexes: 0-5 towards wide characters, 6-11 their reverses, 12 the
// locale's bytes to UTF-8, 13 the locale's bytes to 16-bit units.
constexpr int kConverterCount = 14;
constexpr int kConverterLocaleToUTF8 = 12;
constexpr int kConverterLocaleToUTF16 = 13;

// Runs one iconv call of the indexed converter. Returns iconv's result, or -1
// when the converter cannot be opened or the index is out of range.
size_t IconvConvert(int converter, char** in, size_t* inLeft, char** out, size_t* outLeft);

// The converter index serving a code page in one direction (towardsWide != 0).
int CodePageToConverter(int codePage, int towardsWide);

// new[] arrays, terminated; null on failure or null input.
wchar_t* MultiByteToWide(const char* bytes, int codePage);
char* WideToMultiByte(const wchar_t* text, int codePage);

// Store a new[] array in *out and return its length, or -1 (and null).
int64_t WideToUTF8(char** out, const wchar_t* text, int64_t count);
int64_t UTF8ToWide(wchar_t** out, const char* text, int64_t count);

// Convert into a caller's buffer; return IconvConvert's result. Nothing else
// is written (no terminator unless the input's is included in the count).
size_t MultiByteToWideBuf(const char* bytes, size_t byteCount, wchar_t* buffer,
                          size_t bufferChars, int codePage);
size_t WideToMultiByteBuf(const wchar_t* text, size_t charCount, char* buffer,
                          size_t bufferBytes, int codePage);

// The name of the character set of the locale the environment names (LC_ALL,
// LC_CTYPE, LANG), found once without installing that locale; "UTF-8" when
// the locale is missing or is the plain ASCII "C" locale.
const char* GetLocaleCharset();

// Derives a character-set name from a locale name such as "en_US.utf8@euro":
// the text after the first point, cut at an at sign, upper-cased; "UTF8" and
// a name without a point both give "UTF-8".
void DeriveLocaleCharset(const char* localeName, char* out, size_t outSize);

// The iconv name a converter reads from (target false) or writes to.
const char* ConverterCharsetName(int converter, bool target);

// Opens every converter; returns a bit mask of those that cannot be opened
// (0 when all fourteen work).
unsigned CheckIconvConverters();

// Closes every open converter; registered to run at process exit.
void CloseIconvConverters();

// Output room of the conversions from wide text: 3n+3 bytes first, then one
// retry with 6n+6 bytes when the first room runs out.
size_t WideConversionRoom(size_t chars, int attempt);

// Converts wide text into a new[] byte array with the room rule above, using
// the given converter; returns null on failure and stores the byte count.
char* ConvertFromWide(int converter, const wchar_t* text, size_t chars, size_t* bytesOut);
