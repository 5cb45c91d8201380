/*
 * Checks EosAppendUTF8 one code point at a time against WideToUTF8. The target string starts as
 * "x", so each comparison covers the bytes added and the text already there.
 */
#include "foundation/CodePage.h"
#include "foundation/EosUTF8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The code page converter's UTF-8 for one character: a second encoder to
// check against.
std::string ConverterUTF8(uint32_t c)
{
    const wchar_t text[2] = {static_cast<wchar_t>(c), 0};
    char* out = nullptr;
    const int64_t length = WideToUTF8(&out, text, 1);
    // A failed conversion becomes an empty string; the array is the caller's to delete.
    std::string bytes = length >= 0 && out ? std::string(out, static_cast<size_t>(length)) : std::string();
    delete[] out;
    return bytes;
}

TEST(UTF8Append, CodePointsAtEveryLengthBoundaryAgreeWithTheConverter)
{
    // Pairs such as 0x7F/0x80, 0x7FF/0x800 and 0xFFFF/0x10000 straddle a change in encoded length.
    for (uint32_t c : {0x1u, 0x41u, 0x7Fu, 0x80u, 0xE9u, 0x7FFu, 0x800u, 0x20ACu, 0xD7FFu, 0xE000u, 0xFFFDu,
                       0xFFFFu, 0x10000u, 0x1F600u, 0x10FFFFu}) {
        SCOPED_TRACE(c);
        std::string out = "x";
        EXPECT_TRUE(EosAppendUTF8(out, c));
        EXPECT_EQ(out, 'x' + ConverterUTF8(c));
    }
}

TEST(UTF8Append, SurrogatesAndValuesBeyondUnicodeAppendNothing)
{
    for (uint32_t c : {0xD800u, 0xDBFFu, 0xDC00u, 0xDFFFu, 0x110000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(c);
        std::string out = "x";
        EXPECT_FALSE(EosAppendUTF8(out, c));
        EXPECT_EQ(out, "x");
    }
}

}  // namespace
