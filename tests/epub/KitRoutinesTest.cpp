// References resolved against their document, white space collapsed by
// mode, the ordering of border appearances, and the release of page items
// and kept records.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>

#include "EpubTestSupport.h"
#include "epub/book/EKKeptRecord.h"
#include "epub/book/KitRoutines.h"
#include "epub/layout/EKPageItem.h"

using epubtest::Utf8;

TEST(ResolveReference, Table)
{
    struct Case {
        const wchar_t* reference;
        const wchar_t* base;
        const wchar_t* result;
        int answer;
    } cases[] = {
        {L"../images/a.png", L"OEBPS/text/ch1.xhtml", L"OEBPS/images/a.png", 1},
        {L"./../b.xhtml", L"OEBPS/text/ch1.xhtml", L"OEBPS/b.xhtml", 1},
        // One level too many is dropped at the top of the container.
        {L"../../x.css", L"OEBPS/ch1.xhtml", L"x.css", 1},
        {L"chapter2.xhtml#p4", L"ch1.xhtml", L"chapter2.xhtml#p4", 1},
        {L"img/a%20b.png", L"OEBPS/ch1.xhtml", L"OEBPS/img/a%20b.png", 1},
        // Only leading segments fold.
        {L"a/../b.css", L"OEBPS/ch1.xhtml", L"OEBPS/a/../b.css", 1},
        {L"", L"OEBPS/ch1.xhtml", L"OEBPS/", 1},
        {L"", L"ch1.xhtml", L"", 1},
        {L"/abs/x.css", L"OEBPS/ch1.xhtml", L"/abs/x.css", 1},
        // A base whose only "/" is its first character has no folder.
        {L"x.css", L"/ch1.xhtml", L"x.css", 1},
        // Outside the book or inside the same document: unchanged.
        {L"#note3", L"OEBPS/ch1.xhtml", L"#note3", 0},
        {L"#", L"OEBPS/ch1.xhtml", L"#", 0},
        {L"mailto:someone@example.org", L"OEBPS/ch1.xhtml", L"mailto:someone@example.org", 0},
        {L"http://example.org/a.css", L"OEBPS/ch1.xhtml", L"http://example.org/a.css", 0},
        {L"x://y", L"OEBPS/ch1.xhtml", L"x://y", 0},
        // "://" at the very start is an ordinary relative reference.
        {L"://y", L"OEBPS/ch1.xhtml", L"OEBPS/://y", 1},
        {L"MAILTO:x", L"OEBPS/ch1.xhtml", L"OEBPS/MAILTO:x", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(Utf8(std::wstring(k.reference)) + " against " + Utf8(std::wstring(k.base)));
        CUnicodeString result;
        EXPECT_EQ(k.answer, ResolveReference(result, CUnicodeString(k.reference), CUnicodeString(k.base)));
        EXPECT_EQ(std::wstring(k.result), result.GetBuffer());
    }
}

TEST(CollapseWhitespace, Table)
{
    enum Follows { kNone, kFalse, kTrue };
    struct Case {
        const wchar_t* text;
        int32_t mode;
        Follows follows;
        const wchar_t* result;
        Follows after;  // followsText afterwards (kNone: not given)
    } cases[] = {
        {L"  a \t\n b  ", 1, kNone, L"a b ", kNone},
        {L"  a \t\n b  ", 1, kTrue, L" a b ", kFalse},
        {L"  a \t\n b  ", 1, kFalse, L"a b ", kFalse},
        {L"a b", 1, kFalse, L"a b", kTrue},
        // pre-line keeps line breaks and collapses the runs around them.
        {L"a \n b", 5, kNone, L"a \n b", kNone},
        {L"a  \r\n\n  b", 5, kNone, L"a \r\n\n b", kNone},
        {L"\n  a", 5, kFalse, L"\n a", kTrue},
        // The same text in another mode.
        {L"a \n b", 2, kNone, L"a b", kNone},
        // Soft hyphens go; text made only of them becomes empty.
        {L"hy\u00ADphen", 1, kNone, L"hyphen", kNone},
        {L"\u00AD\u00AD\u00AD", 1, kFalse, L"", kFalse},
        // Control characters are white space; text past U+0020 is kept.
        {L"a\u0001\u001F\u0020b\u00A0c", 1, kNone, L"a b\u00A0c", kNone},
        {L"   ", 1, kTrue, L" ", kFalse},
        {L"   ", 1, kFalse, L"", kFalse},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(Utf8(std::wstring(k.text)) + " mode " + std::to_string(k.mode));
        std::wstring text = k.text;
        bool follows = k.follows == kTrue;
        const int32_t n = CollapseWhitespace(text.data(), -1, k.mode, k.follows == kNone ? nullptr : &follows);
        EXPECT_EQ(std::wstring(k.result), std::wstring(text.c_str()));
        EXPECT_EQ(static_cast<int32_t>(std::wcslen(k.result)), n);
        if (k.after != kNone) {
            EXPECT_EQ(k.after == kTrue, follows);
        }
    }

    // An empty text stays as it is and leaves followsText alone.
    wchar_t empty[1] = {0};
    bool follows = true;
    EXPECT_EQ(0, CollapseWhitespace(empty, 0, 1, &follows));
    EXPECT_TRUE(follows);
}

// Widths within 0.0001 are one key, and the ordering stays a strict weak
// ordering where a plain tolerance would not: 1.0, 1.00007 and 1.00014 give
// two keys however they are inserted.
TEST(BorderAppearance, OrderingOfMapKeys)
{
    const auto appearance = [](double width, int32_t style = 5, int32_t red = 0) {
        EKBorderAppearance a;
        a.widthKind = kEKBorderWidthLength;
        a.widthLength = {4, width};
        a.borderStyle = style;
        a.color = {kEKColorRGB, 255, red, 0, 0};
        return a;
    };
    EXPECT_FALSE(EKBorderAppearanceLess(appearance(1.00004), appearance(1.0)));
    EXPECT_FALSE(EKBorderAppearanceLess(appearance(1.0), appearance(1.00004)));
    EXPECT_TRUE(EKBorderAppearanceLess(appearance(1.0), appearance(1.001)));
    EXPECT_TRUE(EKBorderAppearanceLess(appearance(9.0, 3), appearance(1.0, 4)));
    EXPECT_TRUE(EKBorderAppearanceLess(appearance(9.0, 5, 1), appearance(1.0, 5, 2)));

    const std::array<std::array<double, 3>, 3> orders = {{{1.0, 1.00007, 1.00014},
                                                          {1.00014, 1.0, 1.00007},
                                                          {1.00007, 1.00014, 1.0}}};
    for (const std::array<double, 3>& order : orders) {
        std::map<EKBorderAppearance, int, EKBorderAppearanceOrder> map;
        for (int i = 0; i < 3; ++i)
            map[appearance(order[i])] += 1;
        EXPECT_EQ(2u, map.size());
    }

    // Widths of another kind do not count; a different unit does.
    EKBorderAppearance thin = appearance(1.0), thinner = appearance(7.0);
    thin.widthKind = thinner.widthKind = 2;
    EXPECT_FALSE(EKBorderAppearanceLess(thin, thinner));
    EXPECT_FALSE(EKBorderAppearanceLess(thinner, thin));
    EKBorderAppearance em = appearance(1.0);
    em.widthLength.unit = 3;
    EXPECT_TRUE(EKBorderAppearanceLess(em, appearance(1.0)));
}

// A page item frees its record by kind, with the text run's arrays; the
// leak checker of the sanitizer build sees anything left behind.
TEST(PageItemRelease, FreesTheRecordOfEachKind)
{
    ReleasePageItem(nullptr);

    auto* run = new EKTextItem();
    run->capacity = 4;
    run->origins.reset(new double[8]());
    run->boxes.reset(new double[16]());
    auto* text = new EKPageItem();
    text->kind = kEKPageItemText;
    text->data = run;
    ReleasePageItem(text);

    auto* image = new EKPageItem();
    image->kind = kEKPageItemImage;
    image->data = new EKImageItem();
    ReleasePageItem(image);

    // An item without a record is freed alone.
    ReleasePageItem(new EKPageItem());
}

namespace {

struct KeptRecordProbe : EKKeptObject {
    explicit KeptRecordProbe(int& freed) : freed(freed) {}
    ~KeptRecordProbe() override { ++freed; }
    int& freed;
};

}  // namespace

// Clearing a kept record frees every object and string it holds and leaves
// it ready for the next layout.
TEST(KeptRecord, ClearingFreesEveryObjectAndStringAndTheRecordIsUsedAgain)
{
    int freed = 0;
    EKKeptRecord record;
    for (int round = 1; round <= 2; ++round) {
        record.objects.push_back(std::make_unique<KeptRecordProbe>(freed));
        record.objects.push_back(std::make_unique<KeptRecordProbe>(freed));
        record.strings.emplace_back(new wchar_t[6]{L'k', L'e', L'p', L't', L'!', 0});
        ClearKeptRecord(record);
        EXPECT_EQ(2 * round, freed);
        EXPECT_TRUE(record.objects.empty());
        EXPECT_TRUE(record.strings.empty());
    }
    ClearKeptRecord(record);
    EXPECT_EQ(4, freed);
}
