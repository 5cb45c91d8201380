/*
 * Tests the static text helpers of EKContentProvider on plain strings, with no content set: where
 * a text is cut into runs, which charset a run gets, and how a transform alters letters. Cut walks
 * a text with RunLength and labels each run by the charset of its first character, and the results
 * are compared with tables. The transform test asks TransformChanges before ApplyTransform
 * rewrites the buffer, as the answer concerns the text before the change.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "epub/layout/EKContentProvider.h"
#include "epub/layout/EKLayoutProcessor.h"

namespace {

// The pieces a text is cut into: (offset, length, charset) each.
struct Piece {
    int32_t offset;
    int32_t length;
    int32_t charset;
    bool operator==(const Piece& o) const
    {
        return offset == o.offset && length == o.length && charset == o.charset;
    }
};

// A run of 0 or less ends the loop, since the offset would otherwise stand still; the caller's
// count check then fails. In the first case the offset goes 0, 3, 5 and stops at 8, the length.
std::vector<Piece> Cut(const std::wstring& text, bool smallCaps)
{
    std::vector<Piece> pieces;
    const int32_t length = int32_t(text.size());
    for (int32_t offset = 0; offset < length;) {
        const int32_t run = EKContentProvider::RunLength(text.c_str(), length, offset, smallCaps);
        if (run <= 0)
            break;
        pieces.push_back({offset, run, EKContentProvider::CharsetOf(int32_t(text[offset]))});
        offset += run;
    }
    return pieces;
}

TEST(ContentProviderText, TextIsCutWhereTheCharsetOrUnderSmallCapsTheCaseChanges)
{
    struct Case {
        const wchar_t* text;
        bool smallCaps;
        std::vector<Piece> pieces;
    };
    // An escape takes exactly four hex digits, so the fifth text ends in U+2DE0 followed by the
    // letter b, four characters in all.
    const Case cases[] = {
        {L"abc\u6587\u5b57def", false, {{0, 3, 0}, {3, 2, 134}, {5, 3, 0}}},
        {L"Hello", true, {{0, 1, 0}, {1, 4, 0}}},
        {L"Hello", false, {{0, 5, 0}}},
        // Greek, Cyrillic and the phonetic and punctuation blocks stay Latin;
        // Thaana (U+0780) and Georgian supplement past U+2DDF do not.
        {L"\u03b1\u0430\u1d00\u2014\u2ddf", false, {{0, 5, 0}}},
        {L"a\u0780\u2de0b", false, {{0, 1, 0}, {1, 2, 134}, {3, 1, 0}}},
        {L"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        const std::vector<Piece> pieces = Cut(c.text, c.smallCaps);
        ASSERT_EQ(c.pieces.size(), pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i)
            EXPECT_TRUE(c.pieces[i] == pieces[i]) << i;
    }
    EXPECT_EQ(0, EKContentProvider::RunLength(L"abc", 3, 3, false));
    EXPECT_EQ(0, EKContentProvider::RunLength(L"abc", 3, -1, false));
    EXPECT_EQ(0, EKContentProvider::RunLength(nullptr, 3, 0, false));
}

TEST(ContentProviderText, TransformsChangeAsciiLettersOnly)
{
    const CEKLayoutProcessor layout{EKLayoutContext{}};
    struct Case {
        int32_t transform;
        const wchar_t* text;
        const wchar_t* expected;
        bool changes;
    };
    const Case cases[] = {
        {kEKTransformCapitalize, L"well-known words here", L"Well-Known Words Here", true},
        // A word that starts with a non-ASCII letter keeps its ASCII letters.
        {kEKTransformCapitalize, L"\u00e9cole x2y (z)", L"\u00e9cole X2Y (Z)", true},
        {kEKTransformUppercase, L"Stra\u00dfe abc", L"STRA\u00dfE ABC", true},
        {kEKTransformUppercase, L"ABC \u6587", L"ABC \u6587", false},
        {kEKTransformLowercase, L"MiXeD \u00c9", L"mixed \u00c9", true},
        {kEKTransformLowercase, L"lower", L"lower", false},
        {1, L"none stays", L"none stays", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)) + " " + std::to_string(c.transform));
        std::wstring text = c.text;
        // True does not promise a difference: transform 1 answers true and leaves its text as it
        // was. Where the table has false, the text stays the same.
        EXPECT_EQ(c.changes, EKContentProvider::TransformChanges(text.c_str(), int32_t(text.size()), c.transform));
        EKContentProvider::ApplyTransform(text.data(), int32_t(text.size()), c.transform, layout);
        EXPECT_EQ(std::wstring(c.expected), text);
    }
}

}  // namespace
