#include "reflow/ComplexBlockLayoutEnumerator.h"
#include "reflow/HTMLBlockLayoutEnumerator.h"
#include "reflow/SimpleBlockLayoutEnumerator.h"
#include "reflow/StreamBlockLayoutEnumerator.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

namespace {

void ExpectTransform(const MPLayoutTransform& t, std::vector<double> want) {
    std::vector<double> got = {t.a, t.b, t.c, t.d, t.e, t.f};
    EXPECT_EQ(got, want);
}

using Lines = std::vector<std::vector<int32_t>>;

// The walk a caller makes after Reset: NextLine, the line's record, then
// NextItem for each further item of the line; gives each line's characters
// and hands the line record as it stands after its last item to atLineEnd.
template <class LineRecord, class ItemRecord, class E, class Count, class CharOf, class AtLineEnd>
Lines WalkLines(E* e, Count countOf, CharOf charOf, AtLineEnd atLineEnd) {
    Lines lines;
    LineRecord line{};
    ItemRecord item{};
    while (e->NextLine()) {
        e->GetLine(&line);
        std::vector<int32_t> text;
        for (int32_t i = 0; i < countOf(line); ++i) {
            if (i > 0 && e->NextItem() != 1) {
                ADD_FAILURE() << "the line's items end early";
                return lines;
            }
            e->GetItem(&item);
            text.push_back(charOf(item));
        }
        lines.push_back(text);
        e->GetLine(&line);
        atLineEnd(line);
    }
    return lines;
}

// Glyphs for the characters of lines of the given lengths; every character
// is one glyph, and hyphenAfter (when >= 0) adds an inserted hyphen after
// that glyph, at the end of its line.
CComplexBlockLayoutEnumerator* FillComplex(CComplexBlockLayoutEnumerator* e,
                                           std::vector<int32_t> lineLengths, int hyphenAfter = -1) {
    int32_t character = 0;
    int32_t glyphs = 0;
    for (int32_t length : lineLengths) {
        MPLayoutLine line;
        line.firstChar = character;
        line.firstGlyph = glyphs;
        for (int32_t i = 0; i < length; ++i) {
            MPLayoutGlyph glyph;
            glyph.character = 'a' + character;
            glyph.x = 10.0 * i;
            e->AddGlyph(glyph);
            ++glyphs;
            if (character++ == hyphenAfter) {
                MPLayoutGlyph hyphen;
                hyphen.character = '-';
                hyphen.inserted = 1;
                e->AddGlyph(hyphen);
                ++glyphs;
            }
        }
        line.glyphCount = glyphs - line.firstGlyph;
        e->AddLine(line);
        e->AddCharCount(length);
    }
    return e;
}

TEST(ComplexEnumerator, WalksTwoLinesOfFiveAndFour) {
    CComplexBlockLayoutEnumerator e;
    FillComplex(&e, {5, 4});
    e.Reset();
    MPLayoutLine line;
    MPLayoutGlyph glyph;
    ASSERT_EQ(e.NextLine(), 1);
    e.GetLine(&line);
    EXPECT_EQ(line.firstChar, 0);
    e.GetGlyph(&glyph);
    EXPECT_EQ(glyph.character, 'a');
    ASSERT_EQ(e.NextLine(), 1);
    e.GetGlyph(&glyph);
    EXPECT_EQ(glyph.character, 'f') << "the sixth glyph record";
    e.GetLine(&line);
    EXPECT_EQ(line.firstChar, 5);
    EXPECT_EQ(line.glyphCount, 4);
    EXPECT_EQ(e.NextLine(), 0);
    EXPECT_EQ(e.GetPlacedCharCount(), 9);
}

TEST(ComplexEnumerator, GlyphWalkAndInsertedHyphen) {
    CComplexBlockLayoutEnumerator e;
    // "abcde-" on the first line (the hyphen after e), "fgh" on the second.
    FillComplex(&e, {5, 3}, 4);
    e.Reset();
    std::vector<int32_t> characters;
    std::vector<int32_t> lineOfEach;
    MPLayoutGlyph glyph;
    MPLayoutLine line;
    while (e.NextGlyph()) {
        e.GetGlyph(&glyph);
        e.GetLine(&line);
        characters.push_back(glyph.character);
        lineOfEach.push_back(line.firstChar);
    }
    EXPECT_EQ(characters, (std::vector<int32_t>{'a', 'b', 'c', 'd', 'e', '-', 'f', 'g', 'h'}));
    // The hyphen does not advance the character index: it still reports the
    // first line, and the second line starts with f.
    EXPECT_EQ(lineOfEach, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 5, 5, 5}));
    EXPECT_EQ(e.GetPlacedCharCount(), 8) << "the letters only";
    EXPECT_EQ(e.GetGlyphRecordCount(), 9);
}

TEST(ComplexEnumerator, ObjectGlyphKeepsTheCallersOrigin) {
    CComplexBlockLayoutEnumerator e;
    MPLayoutGlyph object;
    object.elementType = kElementImage;
    object.x = 5;
    object.glyphIndex = 9;
    object.box = {1, 2, 3, 4};
    object.quarterTurns = 3;
    e.AddGlyph(object);
    e.Reset();
    ASSERT_EQ(e.NextGlyph(), 1);
    MPLayoutGlyph out;
    out.x = 77;
    out.glyphIndex = 66;
    e.GetGlyph(&out);
    EXPECT_EQ(out.elementType, kElementImage);
    EXPECT_EQ(out.box.X1, 3);
    EXPECT_EQ(out.quarterTurns, 3);
    EXPECT_EQ(out.x, 77);
    EXPECT_EQ(out.glyphIndex, 66);
}

TEST(ComplexEnumerator, VerticalTransform) {
    CComplexBlockLayoutEnumerator e;
    MPLayoutTransform t;
    e.GetTransform(&t);
    ExpectTransform(t, {1, 0, 0, 1, 0, 0});
    const double w = 300;
    e.SetTransform({0, 1, -1, 0, w, 0});
    e.GetTransform(&t);
    ExpectTransform(t, {0, 1, -1, 0, 300, 0});
    // Layout point (x along the line, y across) lands at (w - y, x).
    EXPECT_EQ(t.a * 20 + t.c * 30 + t.e, 270);
    EXPECT_EQ(t.b * 20 + t.d * 30 + t.f, 20);
}

__MP_CHARINFO Char(int32_t ch, bool hyphen = false) {
    __MP_CHARINFO info{};
    info.nChar = ch;
    info.bVisible = true;
    info.bHyphen = hyphen;
    return info;
}

__MP_LINEINFO Line(int32_t start, int32_t first, int32_t count) {
    __MP_LINEINFO line{};
    line.nStartPos = start;
    line.nFirstChar = first;
    line.nCharCount = count;
    return line;
}

TEST(SimpleEnumerator, WalkOfLinesAndItems) {
    CSimpleBlockLayoutEnumerator e;
    // "abc" / "de" + inserted hyphen / "fg"
    for (int32_t ch : {'a', 'b', 'c'}) e.AddItem(Char(ch));
    e.AddLine(Line(0, 0, 3));
    e.AddItem(Char('d'));
    e.AddItem(Char('e'));
    e.AddItem(Char('-', true));
    e.AddLine(Line(3, 3, 3));
    e.AddItem(Char('f'));
    e.AddItem(Char('g'));
    e.AddLine(Line(5, 6, 2));
    e.AddCharCount(7);
    e.Reset();

    std::vector<int32_t> lineStarts;
    auto lines = WalkLines<__MP_LINEINFO, __MP_CHARINFO>(
        &e, [](const __MP_LINEINFO& l) { return l.nCharCount; },
        [](const __MP_CHARINFO& c) { return c.nChar; },
        // After the hyphen, GetLine still reports the hyphen's line.
        [&](const __MP_LINEINFO& l) { lineStarts.push_back(l.nStartPos); });
    EXPECT_EQ(lines, (Lines{{'a', 'b', 'c'}, {'d', 'e', '-'}, {'f', 'g'}}));
    EXPECT_EQ(lineStarts, (std::vector<int32_t>{0, 3, 5}));
}

TEST(SimpleEnumerator, OneLineOnly) {
    CSimpleBlockLayoutEnumerator e;
    e.AddItem(Char('a'));
    e.AddItem(Char('b'));
    e.AddLine(Line(0, 0, 2));
    e.Reset();
    EXPECT_EQ(e.NextLine(), 1);
    EXPECT_EQ(e.NextLine(), 0);
}

TEST(SimpleEnumerator, AppendsAndCountsIntoTheLastLine) {
    CSimpleBlockLayoutEnumerator e;
    e.AddCharsToLastLine(4);  // no line: nothing
    e.AddLine(Line(0, 0, 1));
    e.AddCharsToLastLine(2);
    e.AddCharCount(3);
    e.AddCharCount(2);
    EXPECT_EQ(e.GetCharCount(), 5);
    e.Reset();
    e.NextLine();
    __MP_LINEINFO line;
    e.GetLine(&line);
    EXPECT_EQ(line.nCharCount, 3);
}

BlockItem Glyph(int64_t position, int32_t ch) {
    BlockItem item;
    item.position = position;
    item.character = ch;
    item.x = 10.0 * position;
    return item;
}

BlockLine BLine(int64_t position, int32_t count, double bottom) {
    BlockLine line;
    line.position = position;
    line.itemCount = count;
    line.bottom = bottom;
    return line;
}

template <class Enumerator>
void FillBlocks(Enumerator* e) {
    // Two lines: items 0-2 and 3-4.
    for (int32_t i = 0; i < 5; ++i) e->AddItem(Glyph(i, 'a' + i));
    e->AddLine(BLine(0, 3, 20));
    e->AddLine(BLine(3, 2, 40));
    e->SetCharCount(5);
}

template <class T>
class BlockEnumerators : public testing::Test {};
using BlockEnumeratorTypes = testing::Types<CStreamBlockLayoutEnumerator, CHTMLBlockLayoutEnumerator>;
TYPED_TEST_SUITE(BlockEnumerators, BlockEnumeratorTypes);

TYPED_TEST(BlockEnumerators, WalkByRunningSums) {
    TypeParam e;
    FillBlocks(&e);
    e.Reset();
    EXPECT_EQ(e.GetLineCount(), 2);
    auto lines = WalkLines<BlockLine, BlockItem>(
        &e, [](const BlockLine& l) { return l.itemCount; },
        [](const BlockItem& item) { return item.character; }, [](const BlockLine&) {});
    EXPECT_EQ(lines, (Lines{{'a', 'b', 'c'}, {'d', 'e'}}));
    EXPECT_EQ(e.NextItem(), 0);
}

TYPED_TEST(BlockEnumerators, ObjectItemKeepsTheCallersGlyphFields) {
    TypeParam e;
    BlockItem object;
    object.position = 7;
    object.kind = kContentObject;
    object.box = {0, 0, 50, 100};
    object.objectRotation = 3;
    object.character = 'x';
    e.AddItem(object);
    e.Reset();
    ASSERT_EQ(e.NextItem(), 1);
    BlockItem out;
    out.character = 'k';
    out.x = 12;
    e.GetItem(&out);
    EXPECT_EQ(out.position, 7);
    EXPECT_EQ(out.kind, kContentObject);
    EXPECT_EQ(out.box.Y1, 100);
    EXPECT_EQ(out.objectRotation, 3);
    EXPECT_EQ(out.character, 'k');
    EXPECT_EQ(out.x, 12);
}

TEST(HTMLEnumerator, ContentBottomAndRotation) {
    CHTMLBlockLayoutEnumerator e;
    EXPECT_EQ(e.GetContentBottom(), 0);
    FillBlocks(&e);
    EXPECT_EQ(e.GetBottom(), 40);

    MPLayoutTransform t;
    e.GetRotationTransform(1, &t);
    ExpectTransform(t, {0, 1, -1, 0, 0, 0});
    e.GetRotationTransform(2, &t);
    ExpectTransform(t, {-1, 0, 0, -1, 0, 0});
    e.GetRotationTransform(3, &t);
    ExpectTransform(t, {0, -1, 1, 0, 0, 0});
    for (int32_t code : {0, 7, -1}) {
        e.GetRotationTransform(code, &t);
        ExpectTransform(t, {1, 0, 0, 1, 0, 0});
    }
    e.GetTransform(&t);
    ExpectTransform(t, {1, 0, 0, 1, 0, 0});
}

// What every enumerator shares: a walk of an empty result stops at once, and
// Clear then Reset leaves nothing to walk.
template <class T>
class AllEnumerators : public testing::Test {};
using AllEnumeratorTypes = testing::Types<CSimpleBlockLayoutEnumerator, CStreamBlockLayoutEnumerator,
                                          CHTMLBlockLayoutEnumerator, CComplexBlockLayoutEnumerator>;
TYPED_TEST_SUITE(AllEnumerators, AllEnumeratorTypes);

template <class E>
void FillAny(E* e) {
    if constexpr (std::is_same_v<E, CSimpleBlockLayoutEnumerator>) {
        e->AddItem(Char('a'));
        e->AddLine(Line(0, 0, 1));
    } else if constexpr (std::is_same_v<E, CComplexBlockLayoutEnumerator>) {
        FillComplex(e, {1});
    } else {
        FillBlocks(e);
    }
    e->AddCharCount(1);
}

TYPED_TEST(AllEnumerators, EmptyAndCleared) {
    TypeParam e;
    e.Reset();
    EXPECT_EQ(e.NextItem(), 0);
    EXPECT_EQ(e.NextLine(), 0);
    FillAny(&e);
    e.Reset();
    EXPECT_EQ(e.NextItem(), 1);
    e.Clear();
    EXPECT_EQ(e.GetCharCount(), 0);
    e.Reset();
    EXPECT_EQ(e.NextItem(), 0);
    EXPECT_EQ(e.NextLine(), 0);
}

}  // namespace
