// The kit's wide-string helpers of text search and gathering: words split
// at spaces, the earliest of several patterns, surrogate pairs, ligatures
// and line breaks, and case mapping and punctuation that do not follow the
// process's locale.

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "CommaLocale.h"
#include "drux/core/kit/XEKTextSearch.h"

namespace {

std::wstring SearchText(const CUnicodeString& s)
{
    return std::wstring(s.GetBuffer(), s.GetLength());
}

std::vector<std::wstring> SearchWords(const wchar_t* text)
{
    std::vector<CUnicodeString> words{CUnicodeString(L"stale")};
    SplitAtSpaces(CUnicodeString(text), words);
    std::vector<std::wstring> out;
    for (const CUnicodeString& w : words)
        out.push_back(SearchText(w));
    return out;
}

TEST(TextSearchHelpers, SplitAtSpacesKeepsOnlyTheWords)
{
    using W = std::vector<std::wstring>;
    EXPECT_EQ((W{L"one", L"two", L"three"}), SearchWords(L"  one  two three "));
    EXPECT_EQ((W{L"a\tb", L"c"}), SearchWords(L"a\tb c"));  // only U+0020 separates
    EXPECT_EQ(W{}, SearchWords(L"   "));
    EXPECT_EQ(W{}, SearchWords(L""));
    EXPECT_EQ(W{L"x"}, SearchWords(L"x"));
}

TEST(TextSearchHelpers, FindFirstPatternTakesTheEarliestMatchThatFitsTheBest)
{
    const struct {
        const wchar_t* text;
        std::vector<const wchar_t*> patterns;
        uint64_t start;
        uint64_t index;   // kXEKPatternNotFound for none
        int pattern;      // index of the pattern answered, -1 for null
    } cases[] = {
        // bcdef begins earlier but does not end within the cd match.
        {L"abcdef", {L"cd", L"bcdef"}, 0, 2, 0},
        {L"abcdef", {L"cd", L"bc"}, 0, 1, 1},
        // At an equal start the earlier pattern stays.
        {L"abcdef", {L"bc", L"bcd"}, 0, 1, 0},
        {L"abcdef", {L"bcd", L"bc"}, 0, 1, 0},
        {L"abc", {L"x"}, 0, kXEKPatternNotFound, -1},
        {L"abc", {L"x", L"y"}, 0, kXEKPatternNotFound, -1},
        {L"abcabc", {L"bc"}, 2, 4, 0},
        {L"abcabc", {L"ca", L"bc"}, 2, 2, 0},
        // An empty pattern matches at the start.
        {L"abc", {L""}, 1, 1, 0},
        {L"abc", {L""}, 3, 3, 0},
        // A start beyond the text matches nothing, with one pattern or more.
        {L"abc", {L"c"}, 4, kXEKPatternNotFound, -1},
        {L"abc", {L"c", L"b"}, 9, kXEKPatternNotFound, -1},
        {L"", {L"a"}, 0, kXEKPatternNotFound, -1},
        {L"abc", {}, 0, kXEKPatternNotFound, -1},
    };
    for (const auto& c : cases) {
        std::vector<CUnicodeString> patterns;
        for (const wchar_t* p : c.patterns)
            patterns.emplace_back(p);
        const CUnicodeString sentinel(L"sentinel");
        const CUnicodeString* found = &sentinel;
        const uint64_t index = FindFirstPattern(CUnicodeString(c.text), patterns, c.start, &found);
        SCOPED_TRACE(testing::Message() << "text " << std::wstring(c.text) << " from " << c.start);
        EXPECT_EQ(c.index, index);
        EXPECT_EQ(c.pattern < 0 ? nullptr : &patterns[size_t(c.pattern)], found);
    }
}

TEST(TextSearchHelpers, RepeatedSearchesFromOnePastTheMatchFindEveryOccurrence)
{
    const CUnicodeString text(L"the cat and the hat sat");
    const std::vector<CUnicodeString> patterns{CUnicodeString(L"at"), CUnicodeString(L"the")};
    std::vector<uint64_t> hits;
    const CUnicodeString* found = nullptr;
    for (uint64_t at = FindFirstPattern(text, patterns, 0, &found); at != kXEKPatternNotFound;
         at = FindFirstPattern(text, patterns, at + 1, &found))
        hits.push_back(at);
    EXPECT_EQ((std::vector<uint64_t>{0, 5, 12, 17, 21}), hits);
}

TEST(TextSearchHelpers, SurrogatePairsCombineOnlyWhenBothHalvesFit)
{
    EXPECT_EQ(0x1F600, CombineSurrogatePair(0xD83D, 0xDE00));
    EXPECT_EQ(0x10000, CombineSurrogatePair(0xD800, 0xDC00));
    EXPECT_EQ(0x10FFFF, CombineSurrogatePair(0xDBFF, 0xDFFF));
    EXPECT_EQ(0, CombineSurrogatePair(0xD83D, 0x0041));
    EXPECT_EQ(0, CombineSurrogatePair(0xDE00, 0xD83D));  // halves swapped
    EXPECT_FALSE(IsHighSurrogate(0xD7FF));
    EXPECT_TRUE(IsHighSurrogate(0xD800));
    EXPECT_TRUE(IsHighSurrogate(0xDBFF));
    EXPECT_FALSE(IsHighSurrogate(0xDC00));
    EXPECT_FALSE(IsHighSurrogate(0x1D800));
}

TEST(TextSearchHelpers, NormalisationsSpellOutLigaturesAndDropLineBreaks)
{
    const struct {
        const wchar_t* in;
        const wchar_t* ligaturesOut;
    } cases[] = {
        {L"e\xFB03" L"cient", L"efficient"},
        {L"\xFB00\xFB01\xFB02\xFB03\xFB04\xFB05\xFB06", L"fffiflffifflstst"},
        {L"\xFB01\xFB01", L"fifi"},
        {L"\xFAFF\xFB07", L"\xFAFF\xFB07"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        CUnicodeString text(c.in);
        ExpandLigatures(text);
        EXPECT_EQ(std::wstring(c.ligaturesOut), SearchText(text));
    }
    CUnicodeString broken(L"a\r\nb\n\rc\r");
    RemoveLineBreaks(broken);
    EXPECT_EQ(L"abc", SearchText(broken));

    EXPECT_EQ(L'\xFB01', TextRendererNoOp(L'\xFB01'));
    EXPECT_EQ(L"Ab", SearchText(SearchTextOptionNoOp(CUnicodeString(L"Ab"))));
}

TEST(TextSearchHelpers, AsciiLettersAndDigitsOnly)
{
    for (int32_t c : {int('A'), int('Z'), int('a'), int('z'), int('0'), int('9')})
        EXPECT_TRUE(IsAsciiAlnum(c)) << c;
    for (int32_t c : {0xE9, int('_'), int('@'), int('['), int('`'), int('{'), int('/'), int(':'), -65, 0x10041})
        EXPECT_FALSE(IsAsciiAlnum(c)) << c;
}

// Case mapping and punctuation are the same whichever locale the
// application set: the plain "C" locale knows only ASCII, yet "ÀΣ" must
// lower-case and a closing quotation mark count as punctuation.
TEST(TextSearchHelpers, CaseAndPunctuationDoNotFollowTheProcessLocale)
{
    auto check = [] {
        CUnicodeString text(L"\x00C0\x03A3 Ab\x0130");
        ToLowerWide(text);
        EXPECT_EQ(std::wstring(L"\x00E0\x03C3 ab") + wchar_t(0x69), SearchText(text));
        EXPECT_TRUE(IsWidePunctuation(0x201D));
        EXPECT_TRUE(IsWidePunctuation(0x3002));
        EXPECT_TRUE(IsWidePunctuation('.'));
        EXPECT_FALSE(IsWidePunctuation('a'));
        EXPECT_FALSE(IsWidePunctuation(' '));
        EXPECT_FALSE(IsWidePunctuation(0x4E00));
    };
    {
        // ScopedCommaLocale puts the locale it found back; "C" is set
        // inside its lifetime so that both runs restore.
        testsupport::ScopedCommaLocale restore;
        ASSERT_NE(nullptr, std::setlocale(LC_ALL, "C"));
        check();
    }
    testsupport::ScopedCommaLocale german;
    if (!german.Active())
        GTEST_SKIP() << testsupport::kCommaLocaleMissing;
    check();
}

}  // namespace
