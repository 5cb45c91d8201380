/*
 * Pins down the behaviour of CUnicodeString and of the free wide-string helpers used with it,
 * mostly at the edges: null pointers, empty text, indexes at and past the end, and sizes that do
 * not fit. Two rules about storage run through the string tests: empty strings point at one shared
 * read-only text, and strings with text each own their copy. The helper tests at the end work on
 * raw buffers, where the caller supplies the space or deletes the returned array.
 */
#include "foundation/UnicodeString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <utility>

namespace {

TEST(UnicodeString, EmptyStringsShareOneStaticText) {
    CUnicodeString a;
    CUnicodeString b(static_cast<const wchar_t*>(nullptr));
    CUnicodeString c(L"");
    // These compare addresses, not characters: a default, a null and an L"" string all return the
    // same pointer. GetStringOrNull is the call that turns empty text into null.
    EXPECT_EQ(a.GetBuffer(), b.GetBuffer());
    EXPECT_EQ(a.GetBuffer(), c.GetBuffer());
    EXPECT_NE(a.GetBuffer(), nullptr);
    EXPECT_EQ(a.GetBuffer()[0], 0);
    EXPECT_EQ(a.GetStringOrNull(), nullptr);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(GetUnicodeStringOrNull(&a), nullptr);
    EXPECT_EQ(GetUnicodeStringOrNull(nullptr), nullptr);

    CUnicodeString d(L"x");
    d.Empty();
    EXPECT_EQ(d.GetBuffer(), a.GetBuffer());
}

TEST(UnicodeString, CopiesNeverShareText) {
    CUnicodeString a(L"hello");
    CUnicodeString b(a);
    CUnicodeString c;
    c = a;
    EXPECT_NE(a.GetBuffer(), b.GetBuffer());
    EXPECT_NE(a.GetBuffer(), c.GetBuffer());
    // If the copies shared text, this write would show up in a as well.
    b.SetAt(0, L'j');
    EXPECT_EQ(a, CUnicodeString(L"hello"));
    EXPECT_EQ(b, CUnicodeString(L"jello"));
    const CUnicodeString& same = a;
    a = same;  // self-assignment keeps the text
    EXPECT_EQ(a, CUnicodeString(L"hello"));
    // The source is a's own text, so the assignment must not lose it before it has been copied.
    a = a.GetBuffer();
    EXPECT_EQ(a, CUnicodeString(L"hello"));
}

TEST(UnicodeString, SetUTF16KeepsUnitsAsCharacters) {
    const uint16_t units[] = {0x0041, 0xD83D, 0xDE00};
    CUnicodeString s;
    // The size is in bytes: 6 gives three units, 5 gives two with the odd byte dropped, and 1
    // gives none. The surrogate pair D83D DE00 stays two characters and is not joined into
    // U+1F600.
    s.SetUTF16(units, 6);
    ASSERT_EQ(s.GetLength(), 3u);
    EXPECT_EQ(s[0], 0x41);
    EXPECT_EQ(s[1], 0xD83D);
    EXPECT_EQ(s[2], 0xDE00);
    s.SetUTF16(units, 5);
    EXPECT_EQ(s.GetLength(), 2u);
    s.SetUTF16(units, 1);
    EXPECT_TRUE(s.IsEmpty());
    s.SetUTF16(nullptr, 6);
    EXPECT_TRUE(s.IsEmpty());

    const uint16_t withZero[] = {'a', 0, 'b'};
    // The length comes from the byte count and not from a terminator, so the zero in the middle is
    // kept and 'b' is still found at index 2.
    s.SetUTF16(withZero, 6);
    EXPECT_EQ(s.GetLength(), 3u);
    EXPECT_EQ(s[2], L'b');
}

TEST(UnicodeString, IndexesBeyondTheTextAreNotErrors) {
    CUnicodeString s(L"abc");
    EXPECT_EQ(s.GetAt(3), 0);
    EXPECT_EQ(s[100], 0);
    s.SetAt(7, L'z');
    EXPECT_EQ(s, CUnicodeString(L"abc"));
}

TEST(UnicodeString, Substrings) {
    CUnicodeString s(L"abcdef");
    struct Case {
        CUnicodeString got;
        const wchar_t* want;
    } cases[] = {
        {s.Left(0), L""},        {s.Left(3), L"abc"},    {s.Left(6), L"abcdef"},
        {s.Left(60), L"abcdef"}, {s.Right(0), L""},      {s.Right(2), L"ef"},
        {s.Right(6), L"abcdef"}, {s.Right(9), L"abcdef"}, {s.Mid(2, 10), L"cdef"},
        {s.Mid(6, 1), L""},      {s.Mid(1, 0), L""},     {s.Mid(1, 2), L"bc"},
    };
    // Counts beyond the text are clamped: Right(9) of six characters is the whole text, and Mid(2,
    // 10) stops at the end. A start equal to the length, as in Mid(6, 1), gives empty text.
    for (const Case& c : cases) EXPECT_TRUE(c.got == c.want) << std::wstring(c.want);
    EXPECT_EQ(s, CUnicodeString(L"abcdef"));
}

TEST(UnicodeString, InsertAndDelete) {
    CUnicodeString s(L"abc");
    // An index equal to the length appends. One further, as with index 4 on "abc" below, inserts
    // nothing and returns the unchanged length 3.
    EXPECT_EQ(s.Insert(3, L"xy"), 5u);
    EXPECT_TRUE(s == L"abcxy");
    CUnicodeString t(L"abc");
    EXPECT_EQ(t.Insert(4, L"xy"), 3u);
    EXPECT_TRUE(t == L"abc");
    EXPECT_EQ(t.Insert(0, L'_'), 4u);
    EXPECT_TRUE(t == L"_abc");

    CUnicodeString d(L"abcdef");
    EXPECT_EQ(d.Delete(6, 1), 6u);
    EXPECT_TRUE(d == L"abcdef");
    EXPECT_EQ(d.Delete(2, 2), 4u);
    EXPECT_TRUE(d == L"abef");
    // The count is cut to what follows the index: of "abef" only the three characters after 'a'
    // go, and the new length 1 is returned.
    EXPECT_EQ(d.Delete(1, 100), 1u);
    EXPECT_TRUE(d == L"a");
    EXPECT_EQ(d.Delete(0, 1), 0u);
    EXPECT_TRUE(d.IsEmpty());
}

TEST(UnicodeString, TrimRight) {
    CUnicodeString a(L"1.500");
    a.TrimRight(L'0');
    EXPECT_TRUE(a == L"1.5");
    EXPECT_EQ(a.GetLength(), 3u);
    CUnicodeString b(L"000");
    b.TrimRight(L'0');
    EXPECT_EQ(b.GetLength(), 0u);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_TRUE(b == CUnicodeString());
    CUnicodeString c(L"a0b");
    c.TrimRight(L'0');
    EXPECT_TRUE(c == L"a0b");
    // The terminator does not count as a trailing character, so trimming zeros changes nothing.
    c.TrimRight(0);
    EXPECT_TRUE(c == L"a0b");
}

TEST(UnicodeString, GetField) {
    CUnicodeString s(L"one  three");
    CUnicodeString out(L"untouched");
    // Fields are numbered from 1, and two adjacent separators enclose an empty field: "one  three"
    // has "one", "" and "three".
    EXPECT_EQ(s.GetField(L" ", 1, out), 0);
    EXPECT_TRUE(out == L"one");
    EXPECT_EQ(s.GetField(L" ", 2, out), 0);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(s.GetField(L" ", 3, out), 0);
    EXPECT_TRUE(out == L"three");

    out = L"untouched";
    // A missing field answers -1 and leaves out alone, which tells it apart from an empty field,
    // where the answer is 0 and out is emptied.
    EXPECT_EQ(s.GetField(L" ", 4, out), -1);
    EXPECT_TRUE(out == L"untouched");
    EXPECT_EQ(s.GetField(L" ", 0, out), -1);
    EXPECT_EQ(s.GetField(L" ", -2, out), -1);
    EXPECT_TRUE(out == L"untouched");

    CUnicodeString multi(L"a::b::c");
    EXPECT_EQ(multi.GetField(L"::", 3, out), 0);
    EXPECT_TRUE(out == L"c");
}

TEST(UnicodeString, Searching) {
    CUnicodeString s(L"abcabc");
    EXPECT_EQ(s.Find(L"bc", 0), 1);
    // The second argument is where the search starts, but the result still counts from the
    // beginning of the text: starting at 2 skips the match at 1 and finds the one at 4.
    EXPECT_EQ(s.Find(L"bc", 2), 4);
    EXPECT_EQ(s.Find(L"zz", 0), -1);
    EXPECT_EQ(s.Find(L'c', 3), 5);
    EXPECT_EQ(s.Find('a', 1), 3);
    EXPECT_EQ(s.ReverseFind(L'a'), 3);
    EXPECT_EQ(s.ReverseFind(L'z'), -1);

    CUnicodeString abc(L"abc");
    // An empty pattern matches at the start index as long as that is not past the length; 3 is the
    // last valid start in "abc", 4 is not.
    EXPECT_EQ(abc.Find(L"", 3), 3);
    EXPECT_EQ(abc.Find(L"a", 4), -1);
    EXPECT_EQ(abc.Find(L"", 4), -1);
}

TEST(UnicodeString, EqualityAndComparison) {
    CUnicodeString empty;
    CUnicodeString alsoEmpty(L"");
    CUnicodeString abc(L"abc");
    EXPECT_TRUE(empty == alsoEmpty);
    EXPECT_FALSE(empty == abc);
    EXPECT_TRUE(empty == static_cast<const wchar_t*>(nullptr));
    EXPECT_TRUE(empty == L"");
    EXPECT_FALSE(abc == static_cast<const wchar_t*>(nullptr));
    EXPECT_FALSE(abc == L"");
    EXPECT_TRUE(abc != L"abd");
    EXPECT_TRUE(abc != CUnicodeString(L"ab"));
    // Null compares like empty text: equal to an empty string and below any other.
    EXPECT_EQ(empty.Compare(nullptr), 0);
    EXPECT_EQ(abc.Compare(nullptr), 1);
    EXPECT_LT(abc.Compare(L"abd"), 0);
    EXPECT_EQ(abc.Compare(L"abc"), 0);
    EXPECT_EQ(abc.CompareNoCase(L"ABC"), 0);
    EXPECT_GT(abc.CompareNoCase(L"AB"), 0);
}

TEST(UnicodeString, Concatenation) {
    CUnicodeString a(L"ab");
    CUnicodeString b(L"cd");
    EXPECT_TRUE(a + b == L"abcd");
    EXPECT_TRUE(a + L"x" == L"abx");
    EXPECT_TRUE(L"x" + a == L"xab");
    EXPECT_TRUE(a + L'!' == L"ab!");
    EXPECT_TRUE(a == L"ab");
    // The text being appended is the one that grows, so the original "ab" must still be readable
    // while the longer text is built.
    a += a;
    EXPECT_TRUE(a == L"abab");
    a += static_cast<const wchar_t*>(nullptr);
    EXPECT_EQ(a.GetLength(), 4u);
}

TEST(UnicodeString, ByteConversionsRoundTrip) {
    // U+4E2D U+6587 and U+1F600 in UTF-8.
    const char* utf8 = "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80";
    // Code page 1 selects UTF-8 here. The 3 + 3 + 1 + 4 bytes become four characters, with U+1F600
    // held whole at index 3, which needs a wchar_t wider than 16 bits.
    CUnicodeString s(utf8, 1);
    ASSERT_EQ(s.GetLength(), 4u);
    EXPECT_EQ(s[0], 0x4E2D);
    EXPECT_EQ(s[3], 0x1F600);
    EXPECT_STREQ(s.ToMultiByte(1), utf8);

    // GBK bytes of U+4E2D U+6587.
    CUnicodeString g("\xD6\xD0\xCE\xC4", 936);
    ASSERT_EQ(g.GetLength(), 2u);
    EXPECT_EQ(g[0], 0x4E2D);
    EXPECT_STREQ(g.ToMultiByte(936), "\xD6\xD0\xCE\xC4");

    CUnicodeString u;
    u.SetUTF8("caf\xC3\xA9");
    EXPECT_TRUE(u == L"caf\u00e9");
}

TEST(UnicodeString, FailedConversionsLeaveNoHalfText) {
    // The valid "ab" before the bad byte is dropped too, so a caller never sees a partial
    // conversion.
    CUnicodeString bad("ab\xFF", 1);  // not UTF-8
    EXPECT_TRUE(bad.IsEmpty());
    CUnicodeString s(L"x");
    // 0xC3 opens a two-byte sequence whose second byte is absent. The failure also clears the
    // earlier "x".
    s.SetUTF8("\xC3");
    EXPECT_TRUE(s.IsEmpty());

    // U+0E01 has no GBK form: the narrow copy is empty, not null.
    CUnicodeString thai(L"a\u0e01");
    const char* narrow = thai.ToMultiByte(936);
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(narrow, "");
    CUnicodeString empty;
    ASSERT_NE(empty.ToMultiByte(1), nullptr);
    EXPECT_STREQ(empty.ToMultiByte(1), "");
}

TEST(UnicodeString, NarrowCopyIsASnapshot) {
    CUnicodeString s(L"abc");
    const char* narrow = s.ToMultiByte(1);
    // The narrow copy must survive a change to the wide text without following it. It is compared
    // before the next ToMultiByte call, so nothing here relies on the old pointer after that.
    s.SetAt(0, L'z');
    EXPECT_STREQ(narrow, "abc");
    EXPECT_STREQ(s.ToMultiByte(1), "zbc");
}

TEST(UnicodeString, FormatHoldsAtMost1023Characters) {
    std::wstring long1023(1023, L'x');
    CUnicodeString s;
    s.Format(L"%ls", long1023.c_str());
    EXPECT_EQ(s.GetLength(), 1023u);
    s.Format(L"%d-%ls", 42, L"z");
    EXPECT_TRUE(s == L"42-z");

    std::wstring tooLong(2000, L'y');
    s.Format(L"%ls", tooLong.c_str());
    // For wide text that is too long only the bound and the terminator are fixed; how much text
    // remains is left open. FormatA below is stricter and must cut 3000 bytes to exactly 1023.
    EXPECT_LE(s.GetLength(), 1023u);
    EXPECT_EQ(s.GetBuffer()[s.GetLength()], 0);

    s.FormatA("%s=%d", "n", 7);
    EXPECT_TRUE(s == L"n=7");
    std::string longBytes(3000, 'b');
    s.FormatA("%s", longBytes.c_str());
    EXPECT_EQ(s.GetLength(), 1023u);
}

TEST(UnicodeString, Allocate) {
    CUnicodeString s(L"abc");
    EXPECT_TRUE(s.Allocate(4));
    EXPECT_EQ(s.GetLength(), 4u);
    // The old text is gone and the length is 4 although every character is zero; the fifth zero
    // checked is the terminator.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.GetBuffer()[i], 0);
    ASSERT_NE(s.GetWritableBuffer(), nullptr);
    s.GetWritableBuffer()[0] = L'q';
    EXPECT_EQ(s.Find(L'q'), 0);
}

// The text every empty string shares is never handed out for writing, so a
// writer into a string that could not be sized finds no room instead of
// overwriting it.
static_assert(std::is_same_v<decltype(std::declval<const CUnicodeString&>().GetBuffer()), const wchar_t*>,
              "the text of a string is read-only unless the string owns it");

TEST(UnicodeString, SharedEmptyTextIsNeverWritable) {
    CUnicodeString empty;
    // Null stops a caller from writing into the text that other empty strings are reading.
    EXPECT_EQ(empty.GetWritableBuffer(), nullptr);
    EXPECT_TRUE(empty.Allocate(0));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetWritableBuffer(), nullptr);

    // A length the string cannot hold is refused, and the text stays.
    CUnicodeString kept(L"abc");
    EXPECT_FALSE(kept.Allocate(UINT32_MAX));
    EXPECT_EQ(kept, L"abc");
    EXPECT_FALSE(empty.Allocate(UINT32_MAX));
    EXPECT_EQ(empty.GetWritableBuffer(), nullptr);

    CUnicodeString owned(L"xy");
    ASSERT_NE(owned.GetWritableBuffer(), nullptr);
    EXPECT_NE(owned.GetWritableBuffer(), empty.GetBuffer());
    owned.GetWritableBuffer()[1] = L'z';
    EXPECT_EQ(owned, L"xz");
    // A new empty string still reads as empty, so the write into owned did not reach the shared
    // text.
    EXPECT_EQ(CUnicodeString().GetBuffer()[0], 0);
}

TEST(UnicodeString, Orderings) {
    std::map<CUnicodeString, int, CUnicodeStringLess> byString;
    byString[CUnicodeString(L"b")] = 2;
    byString[CUnicodeString(L"a")] = 1;
    byString[CUnicodeString(L"\u4e2d")] = 3;
    auto it = byString.begin();
    EXPECT_TRUE(it->first == L"a");
    EXPECT_TRUE((++it)->first == L"b");
    EXPECT_TRUE(UnicodeStringLess(CUnicodeString(L"ab"), CUnicodeString(L"b")));

    WideStringLess less;
    // Null sorts before empty text, yet not before itself: an ordering used for a sorted container
    // must answer false for equal keys.
    EXPECT_TRUE(less(nullptr, L""));
    EXPECT_FALSE(less(L"", nullptr));
    EXPECT_FALSE(less(nullptr, nullptr));
    EXPECT_TRUE(less(L"abc", L"abd"));
    EXPECT_FALSE(less(L"abd", L"abc"));
}

TEST(WideCString, BoundedCopies) {
    wchar_t buffer[4];
    // The capacity of 4 includes the terminator, so three characters fit and the cut still answers
    // 0. A smaller count, as in the next copy, limits it further.
    EXPECT_EQ(WideStrCopyN(buffer, 4, L"abcdef", 10), 0);
    EXPECT_EQ(std::wstring(buffer), L"abc");
    EXPECT_EQ(WideStrCopyN(buffer, 4, L"abcdef", 2), 0);
    EXPECT_EQ(std::wstring(buffer), L"ab");
    EXPECT_EQ(WideStrCopyN(buffer, 4, nullptr, 2), 0);
    EXPECT_EQ(buffer[0], 0);
    // Only a destination without room is an error; a null source just gives empty text.
    EXPECT_EQ(WideStrCopyN(nullptr, 4, L"a", 1), -1);
    EXPECT_EQ(WideStrCopyN(buffer, 0, L"a", 1), -1);

    char bytes[3];
    EXPECT_EQ(StrCopyN(bytes, 3, "xyz", 5), 0);
    EXPECT_STREQ(bytes, "xy");
    EXPECT_EQ(StrCopyN(nullptr, 3, "xyz", 5), -1);
}

TEST(WideCString, Duplicates) {
    wchar_t* copy = nullptr;
    WideStrDup(&copy, L"abc");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::wstring(copy), L"abc");
    delete[] copy;
    // copy still holds the address deleted above, so the call has to overwrite it with null and
    // must not free it.
    WideStrDup(&copy, nullptr);
    EXPECT_EQ(copy, nullptr);

    wchar_t* part = WideStrDupN(L"abcdef", 2);
    EXPECT_EQ(std::wstring(part), L"ab");
    delete[] part;
    // A negative count takes the whole text, and a count past the end, such as 10 for "ab", stops
    // at the terminator.
    wchar_t* whole = WideStrDupN(L"abcdef", -1);
    EXPECT_EQ(std::wstring(whole), L"abcdef");
    delete[] whole;
    wchar_t* clipped = WideStrDupN(L"ab", 10);
    EXPECT_EQ(std::wstring(clipped), L"ab");
    delete[] clipped;
    EXPECT_EQ(WideStrDupN(nullptr, 3), nullptr);
}

TEST(WideCString, CaseInsensitiveComparison) {
    const wchar_t* same = L"Abc";
    EXPECT_EQ(WideStrICmp(same, same), 0);
    EXPECT_EQ(WideStrICmp(L"ABC", L"abc"), 0);
    EXPECT_EQ(WideStrICmp(L"abc", L"abd"), L'c' - L'd');
    // The result is the difference of the lowercased characters at the first mismatch. The shorter
    // text supplies its terminator, hence 0 - 'c'.
    EXPECT_EQ(WideStrICmp(L"ab", L"abc"), 0 - L'c');
    EXPECT_EQ(WideStrNICmp(L"abX", L"ABy", 2), 0);
    EXPECT_NE(WideStrNICmp(L"abX", L"ABy", 3), 0);
    EXPECT_EQ(WideStrNICmp(L"a", L"b", 0), 0);

    std::wstring lowered;
    // Blanks inside the text go as well as those around it, and U+00C9 keeps its case while H and
    // W are lowered.
    WideToLowerNoBlanks(L" Hello World\u00c9 ", lowered);
    EXPECT_EQ(lowered, L"helloworld\u00c9");
}

TEST(WideCString, CJKIdeographRanges) {
    struct {
        wchar_t ch;
        bool want;
    } cases[] = {{0x3400, true}, {0x4DB5, true}, {0x4E00, true}, {0x9FA5, true},
                 {0x33FF, false}, {0x4DB6, false}, {0x9FA6, false}, {L'A', false}};
    // The cases are both ends of the ranges 3400-4DB5 and 4E00-9FA5 with neighbours just outside,
    // so an off-by-one bound fails.
    for (const auto& c : cases) EXPECT_EQ(IsCJKIdeograph(c.ch), c.want) << std::hex << static_cast<int>(c.ch);
}

}  // namespace
