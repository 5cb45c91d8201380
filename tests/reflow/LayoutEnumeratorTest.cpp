#include "reflow/ComplexBlockLayoutEnumerator.h"
#include "reflow/HTMLBlockLayoutEnumerator.h"
#include "reflow/SimpleBlockLayoutEnumerator.h"
#include "reflow/StreamBlockLayoutEnumerator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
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

// Records of many kinds in one result: runs of records that share their
// baseline, cell height, element and turns, broken by a change of one of
// those (to -0 or a NaN too) or by single records, cells that start at their
// origin or elsewhere, in numbers that fill several blocks of the
// enumerators' stores. Every record is a text glyph
// (kind 0), whose every field the enumerators hand back.
class EnumeratorRecordMaker {
public:
    explicit EnumeratorRecordMaker(uint32_t seed) : m_seed(seed) {}

    MPLayoutGlyph NextGlyph() {
        ChangeShared();
        MPLayoutGlyph g;
        // One draw a statement, so that every compiler makes the same records.
        g.character = static_cast<int32_t>(Next() % 0x30000);
        g.character -= Next() % 50 == 0 ? 70000 : 0;
        g.visible = static_cast<uint8_t>(Next() % 3);
        g.inserted = static_cast<uint8_t>(Next() % 7 == 0);
        g.x = Value();
        // Cells start at the origin, or elsewhere for a stretch of records.
        g.box.X0 = m_ownStarts != (Next() % 30 == 0) ? Value() : g.x;
        g.box.X1 = Value();
        g.y = m_y;
        g.box.Y0 = m_top;
        g.box.Y1 = m_bottom;
        g.scale = m_scale;
        g.glyphIndex = m_index;
        g.elementIndex = m_element;
        g.quarterTurns = m_turns;
        g.sideways = m_sideways;
        return g;
    }
    BlockItem NextItem() {
        const MPLayoutGlyph g = NextGlyph();
        BlockItem item;
        // Positions run on by one, stay (a hyphen, a count-only layout),
        // jump, go back or wrap around the largest value.
        switch (Next() % 12) {
        case 0: m_position = static_cast<int64_t>(Next()) - 5000; break;
        case 1: m_position = std::numeric_limits<int64_t>::max(); break;
        case 2: case 3: break;
        default:
            m_position = static_cast<int64_t>(static_cast<uint64_t>(m_position) + 1);
            break;
        }
        item.position = m_position;
        item.visible = g.visible;
        item.character = g.character;
        item.x = g.x;
        item.y = g.y;
        item.glyphIndex = g.glyphIndex;
        item.horizontalScale = g.scale;
        item.box = g.box;
        item.objectRotation = g.quarterTurns;
        item.glyphRotation = g.sideways;
        return item;
    }

private:
    uint32_t Next() {
        m_seed = m_seed * 1103515245u + 12345u;
        return m_seed >> 8;
    }
    double Value() {
        switch (Next() % 16) {
        case 0: return -0.0;
        case 1: return std::bit_cast<double>(uint64_t{0x7FF8000000000000} | (Next() % 9));
        case 2: return std::numeric_limits<double>::infinity();
        default: return (static_cast<double>(Next() % 200000) - 1000) / 7;
        }
    }
    // A shared field's new value: often one that equals the old one but for
    // its bits (0 after -0 and the reverse, another NaN), or any other.
    double SharedValue(double old) {
        switch (Next() % 5) {
        case 0: case 1: return old == 0 ? -old : 0.0;
        case 2: return std::bit_cast<double>(uint64_t{0x7FF8000000000001} + Next() % 2);
        default: return Value();
        }
    }
    // Most records continue the run; some change one shared field.
    void ChangeShared() {
        if (Next() % 40 != 0) return;
        switch (Next() % 9) {
        case 0: m_y = SharedValue(m_y); break;
        case 1: m_top = SharedValue(m_top); break;
        case 2: m_bottom = SharedValue(m_bottom); break;
        case 3: m_scale = SharedValue(m_scale); break;
        case 4: m_index = static_cast<int32_t>(Next() % 500); break;
        case 5: m_element = static_cast<int64_t>(Next()) << (Next() % 24); break;
        case 6: m_turns = static_cast<int32_t>(Next() % 4); break;
        case 7: m_sideways = static_cast<int32_t>(Next() % 2); break;
        default: m_ownStarts = !m_ownStarts; break;
        }
    }

    uint32_t m_seed;
    double m_y = 12;
    double m_top = 2;
    double m_bottom = 15;
    double m_scale = 1;
    int32_t m_index = 0;
    int64_t m_element = 0;
    int32_t m_turns = 0;
    int32_t m_sideways = 0;
    int64_t m_position = 0;
    bool m_ownStarts = false;
};

bool SameEnumeratorBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

bool SameEnumeratorBox(const __MP_BOX& a, const __MP_BOX& b) {
    return SameEnumeratorBits(a.X0, b.X0) && SameEnumeratorBits(a.Y0, b.Y0) &&
           SameEnumeratorBits(a.X1, b.X1) && SameEnumeratorBits(a.Y1, b.Y1);
}

bool SameEnumeratorGlyph(const MPLayoutGlyph& a, const MPLayoutGlyph& b) {
    return a.character == b.character && a.visible == b.visible && a.inserted == b.inserted &&
           SameEnumeratorBits(a.x, b.x) && SameEnumeratorBits(a.y, b.y) &&
           a.glyphIndex == b.glyphIndex && SameEnumeratorBits(a.scale, b.scale) &&
           a.elementType == b.elementType && SameEnumeratorBox(a.box, b.box) &&
           a.elementIndex == b.elementIndex && a.quarterTurns == b.quarterTurns &&
           a.sideways == b.sideways;
}

bool SameEnumeratorItem(const BlockItem& a, const BlockItem& b) {
    return a.position == b.position && a.kind == b.kind && a.visible == b.visible &&
           a.character == b.character && SameEnumeratorBits(a.x, b.x) &&
           SameEnumeratorBits(a.y, b.y) && a.glyphIndex == b.glyphIndex &&
           SameEnumeratorBits(a.horizontalScale, b.horizontalScale) &&
           SameEnumeratorBox(a.box, b.box) && a.objectRotation == b.objectRotation &&
           a.glyphRotation == b.glyphRotation;
}

TEST(ComplexEnumerator, HandsBackEveryGlyphBitForBit) {
    CComplexBlockLayoutEnumerator e;
    // Filled, cleared and filled again with other records: nothing of the
    // first fill may show through.
    for (uint32_t seed : {1u, 2u}) {
        e.Clear();
        EnumeratorRecordMaker maker(seed);
        std::vector<MPLayoutGlyph> added;
        for (int32_t i = 0; i < 5000; ++i) {
            added.push_back(maker.NextGlyph());
            e.AddGlyph(added.back());
        }
        e.Reset();
        for (size_t i = 0; i < added.size(); ++i) {
            ASSERT_EQ(1, e.NextGlyph());
            MPLayoutGlyph out;
            e.GetGlyph(&out);
            ASSERT_TRUE(SameEnumeratorGlyph(added[i], out)) << "seed " << seed << " glyph " << i;
        }
        EXPECT_EQ(0, e.NextGlyph());
    }
}

TYPED_TEST(BlockEnumerators, HandBackEveryItemBitForBit) {
    TypeParam e;
    for (uint32_t seed : {3u, 4u}) {
        e.Clear();
        EnumeratorRecordMaker maker(seed);
        std::vector<BlockItem> added;
        for (int32_t i = 0; i < 5000; ++i) {
            added.push_back(maker.NextItem());
            e.AddItem(added.back());
        }
        e.Reset();
        for (size_t i = 0; i < added.size(); ++i) {
            ASSERT_EQ(1, e.NextItem());
            BlockItem out;
            e.GetItem(&out);
            ASSERT_TRUE(SameEnumeratorItem(added[i], out)) << "seed " << seed << " item " << i;
        }
        EXPECT_EQ(0, e.NextItem());
    }
}

// Many lines, some of them without items: each line step lands on the first
// item after the items of the lines before, and GetLine reports the line
// whose items hold the position (a line without items never does).
TYPED_TEST(BlockEnumerators, LineStepsOverManyLinesLandOnTheirFirstItems) {
    TypeParam e;
    EnumeratorRecordMaker maker(5);
    std::vector<BlockItem> added;
    std::vector<int32_t> counts;
    uint32_t seed = 9;
    while (added.size() < 6000) {
        seed = seed * 1103515245u + 12345u;
        const int32_t count = (seed >> 9) % 5 == 0 ? 0 : static_cast<int32_t>((seed >> 12) % 90);
        counts.push_back(count);
        for (int32_t k = 0; k < count; ++k) {
            added.push_back(maker.NextItem());
            e.AddItem(added.back());
        }
        e.AddLine(BLine(static_cast<int64_t>(counts.size()), count, 0));
    }
    // The lines that hold items, with their first items.
    std::vector<size_t> holding;
    std::vector<size_t> firstItems;
    size_t first = 0;
    for (size_t line = 0; line < counts.size(); ++line) {
        if (counts[line] > 0) {
            holding.push_back(line);
            firstItems.push_back(first);
        }
        first += static_cast<size_t>(counts[line]);
    }
    e.Reset();
    for (size_t k = 0; k < holding.size(); ++k) {
        ASSERT_EQ(1, e.NextLine()) << k;
        BlockItem item;
        e.GetItem(&item);
        ASSERT_TRUE(SameEnumeratorItem(added[firstItems[k]], item)) << "line " << holding[k];
        BlockLine line;
        e.GetLine(&line);
        ASSERT_EQ(static_cast<int64_t>(holding[k] + 1), line.position) << k;
        // The line's last item still lies in it.
        for (int32_t step = 1; step < counts[holding[k]]; ++step) ASSERT_EQ(1, e.NextItem());
        e.GetLine(&line);
        ASSERT_EQ(static_cast<int64_t>(holding[k] + 1), line.position) << k;
    }
    EXPECT_EQ(0, e.NextLine());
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
