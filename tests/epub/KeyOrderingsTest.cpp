// The orderings of the kit's tables and the per-book identifier sequence.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "epub/package/EpubPackage.h"
#include "epub/xhtml/KeyOrderings.h"

namespace {

EKCharRange Range(const std::wstring& text)
{
    return {text.data(), text.data() + text.size()};
}

}  // namespace

TEST(KeyOrderings, VocabularyFoldsAsciiOnly)
{
    EXPECT_FALSE(VocabularyLess(L"div", L"DIV"));
    EXPECT_FALSE(VocabularyLess(L"DIV", L"div"));
    EXPECT_TRUE(VocabularyLess(L"di", L"div"));
    EXPECT_FALSE(VocabularyLess(L"div", L"di"));
    EXPECT_TRUE(VocabularyLess(nullptr, L""));
    EXPECT_FALSE(VocabularyLess(L"", nullptr));
    EXPECT_FALSE(VocabularyLess(nullptr, nullptr));
    const wchar_t* same = L"p";
    EXPECT_FALSE(VocabularyLess(same, same));
    // Letters outside ASCII keep their case: U+00C9 and U+00E9 differ. A
    // capital compares as its small letter: "Z" sorts after "[" as "z" does.
    EXPECT_TRUE(VocabularyLess(L"\u00C9", L"\u00E9"));
    EXPECT_TRUE(VocabularyLess(L"[", L"Z"));

    // A table keyed by the order finds a name in any letter case.
    std::map<const wchar_t*, int, VocabularyOrder> table{{L"rootfile", 1}, {L"navPoint", 2}};
    EXPECT_EQ(2, table.at(L"NAVPOINT"));
    EXPECT_EQ(1, table.at(L"RootFile"));
}

TEST(KeyOrderings, Ranges)
{
    const std::wstring a = L"a", red = L"red", Red = L"Red", reds = L"reds", empty;
    EXPECT_TRUE(RangeLess(Range(empty), Range(a)));
    EXPECT_FALSE(RangeLess(Range(a), Range(empty)));
    EXPECT_TRUE(RangeLess(EKCharRange{}, Range(a)));
    EXPECT_FALSE(RangeLess(Range(red), Range(Red)));
    EXPECT_FALSE(RangeLess(Range(Red), Range(red)));
    EXPECT_TRUE(RangeLess(Range(red), Range(reds)));
    EXPECT_EQ(0, RangeCompare(Range(red), Range(Red)));
    EXPECT_EQ(-1, RangeCompare(Range(red), Range(reds)));
    EXPECT_EQ(1, RangeCompare(Range(reds), Range(Red)));
    EXPECT_EQ(-1, RangeCompare(EKCharRange{}, Range(a)));
    EXPECT_EQ(0, RangeCompare(Range(empty), EKCharRange{}));
    // A range inside a longer text ends where it says.
    const std::wstring text = L"color: RED;";
    EXPECT_EQ(0, RangeCompare({text.data() + 7, text.data() + 10}, Range(red)));
}

TEST(KeyOrderings, StacksFontsAndCharsets)
{
    EXPECT_TRUE(StyleStackLess({9}, {1, 2}));
    EXPECT_TRUE(StyleStackLess({1, 2}, {1, 3}));
    EXPECT_FALSE(StyleStackLess({1, 3}, {1, 3}));
    EXPECT_TRUE(StyleStackLess({-5, 0}, {1, 0}));

    EXPECT_TRUE(StyleCharsetLess({5, 0}, {1, 134}));
    EXPECT_TRUE(StyleCharsetLess({1, 134}, {5, 134}));

    // Aliases: numbers first, then names without letter case.
    EXPECT_FALSE(FontAliasLess({L"Serif", 0, 0}, {L"serif", 0, 0}));
    EXPECT_TRUE(FontAliasLess({L"zzz", 0, 0}, {L"aaa", 134, 0}));
    EXPECT_TRUE(FontAliasLess({L"", 0, 0}, {L"a", 0, 0}));
    EXPECT_TRUE(FontAliasLess({L"b", 0, 1}, {L"a", 0, 2}));

    // Font records: source, then style, then weight, then exact names.
    EXPECT_TRUE(FontRecordLess({0, L"z", 900, 1}, {1, L"a", 100, 1}));
    EXPECT_TRUE(FontRecordLess({0, L"z", 900, 1}, {0, L"a", 100, 2}));
    EXPECT_TRUE(FontRecordLess({0, L"z", 400, 1}, {0, L"a", 700, 1}));
    EXPECT_TRUE(FontRecordLess({0, L"Serif", 400, 1}, {0, L"serif", 400, 1}));
    EXPECT_TRUE(FontRecordLess({0, L"", 400, 1}, {0, L"a", 400, 1}));
}

// Identifiers start at 1 in every book and count per book.
TEST(KeyOrderings, IdentifiersCountPerBook)
{
    EpubPackage first, second;
    EXPECT_EQ(1, first.NewID());
    EXPECT_EQ(2, first.NewID());
    EXPECT_EQ(1, second.NewID());
    EXPECT_EQ(3, first.NewID());
}
