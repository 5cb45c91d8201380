// Long paragraphs (thousands of characters, hundreds of lines) through the
// paragraph engine and the HTML block processor, with the font engine of
// fixed metrics (size 10: Latin letters 5 wide, ideographs 10, ascent 8,
// descent -2, lines 10 apart). The expected lines and positions come from a
// plain greedy fill written here from the metrics, not from the processors.
#include "reflow/ComplexBlockProcessor.h"
#include "reflow/HTMLBlockProcessor.h"

#include "BlockContentSource.h"
#include "ComplexProcessorFixture.h"
#include "support/TestWatchdog.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using reflowtest::BlockContentSource;
using reflowtest::ComplexProcessorTest;
using reflowtest::FakeFontEngine;
using reflowtest::Result;
using reflowtest::Text;

// Words of 1 to 12 letters, one space apart, about `length` characters.
std::wstring LongLatinParagraph(size_t length) {
    std::wstring text;
    uint32_t seed = 7;
    while (text.size() < length) {
        seed = seed * 1103515245u + 12345u;
        const size_t letters = 1 + (seed >> 16) % 12;
        if (!text.empty()) text += L' ';
        for (size_t k = 0; k < letters; ++k) {
            text += static_cast<wchar_t>(L'a' + (seed >> (4 + 2 * k)) % 26);
        }
    }
    return text;
}

// Where a character lies: its line and its column (characters from the
// line's start), and for a letter the number of words before it on the line.
struct ExpectedPlace {
    size_t line = 0;
    size_t column = 0;
    size_t wordOnLine = 0;
};

struct ExpectedLayout {
    std::vector<ExpectedPlace> places;   // one per character
    std::vector<size_t> lineStarts;      // the first character of each line
    std::vector<size_t> lineColumns;     // columns up to the end of the last letter
    std::vector<size_t> lineWords;
};

// Greedy filling of lines `columns` characters long: a word goes on the
// line when its last letter ends within the line, and the space after a
// word stays on the word's line.
ExpectedLayout FillGreedily(const std::wstring& text, size_t columns) {
    ExpectedLayout layout;
    layout.places.resize(text.size());
    size_t line = 0, column = 0, word = 0;
    layout.lineStarts.push_back(0);
    layout.lineColumns.push_back(0);
    layout.lineWords.push_back(0);
    for (size_t i = 0; i < text.size();) {
        size_t end = i;
        while (end < text.size() && text[end] != L' ') ++end;
        if (column > 0 && column + (end - i) > columns) {
            ++line;
            column = word = 0;
            layout.lineStarts.push_back(i);
            layout.lineColumns.push_back(0);
            layout.lineWords.push_back(0);
        }
        for (size_t k = i; k < end; ++k) layout.places[k] = {line, column++, word};
        layout.lineColumns[line] = column;
        layout.lineWords[line] = ++word;
        if (end < text.size()) layout.places[end] = {line, column++, word};
        i = end + 1;
    }
    return layout;
}

constexpr double kLetter = 5;
constexpr double kLineWidth = 203;  // 40 letters and 3 units to spare

TEST_F(ComplexProcessorTest, LongLatinParagraphKeepsEveryGlyphInPlace) {
    const std::wstring text = LongLatinParagraph(6000);
    const ExpectedLayout expected = FillGreedily(text, static_cast<size_t>(kLineWidth / kLetter));
    ASSERT_GT(expected.lineStarts.size(), 150u);
    Frame(kLineWidth, DBL_MAX);

    for (const int32_t alignment : {0, 3}) {
        MPBlockElement element = Text(text.c_str());
        element.length = static_cast<int32_t>(text.size());
        element.alignment = alignment;
        const Result r = Run({element});
        ASSERT_EQ(kVeskLayoutDone, r.code);
        ASSERT_EQ(text, r.text) << alignment;
        EXPECT_EQ(static_cast<int32_t>(text.size()), r.characters);
        ASSERT_EQ(expected.lineStarts.size(), r.lines.size()) << alignment;
        for (size_t k = 0; k < r.lines.size(); ++k) {
            const MPLayoutLine& line = r.lines[k];
            EXPECT_EQ(static_cast<int32_t>(expected.lineStarts[k]), line.firstChar) << k;
            EXPECT_EQ(line.firstChar, line.firstGlyph) << k;
            EXPECT_DOUBLE_EQ(8 + 10.0 * static_cast<double>(k), line.baseline) << k;
            // Justified lines but the last end at the line's end.
            const bool stretched = alignment == 3 && k + 1 < r.lines.size() &&
                                   expected.lineWords[k] > 1;
            const double end = stretched
                                   ? kLineWidth
                                   : kLetter * static_cast<double>(expected.lineColumns[k]);
            EXPECT_NEAR(end, line.end, 1e-9) << alignment << " line " << k;
        }
        for (size_t i = 0; i < text.size(); ++i) {
            const MPLayoutGlyph& glyph = r.glyphs[i];
            const ExpectedPlace& place = expected.places[i];
            const double baseline = 8 + 10.0 * static_cast<double>(place.line);
            EXPECT_EQ(text[i] != L' ', glyph.visible != 0) << i;
            EXPECT_EQ(0, glyph.elementIndex);
            if (text[i] == L' ') continue;
            double x = kLetter * static_cast<double>(place.column);
            const bool stretched = alignment == 3 && place.line + 1 < expected.lineStarts.size() &&
                                   expected.lineWords[place.line] > 1;
            if (stretched) {
                const double free =
                    kLineWidth - kLetter * static_cast<double>(expected.lineColumns[place.line]);
                x += free * static_cast<double>(place.wordOnLine) /
                     static_cast<double>(expected.lineWords[place.line] - 1);
            }
            ASSERT_NEAR(x, glyph.x, 1e-9) << alignment << " character " << i;
            ASSERT_EQ(baseline, glyph.y) << i;
            ASSERT_NEAR(x, glyph.box.X0, 1e-9) << i;
            ASSERT_NEAR(x + kLetter, glyph.box.X1, 1e-9) << i;
            ASSERT_EQ(baseline - 8, glyph.box.Y0) << i;
            ASSERT_EQ(baseline + 2, glyph.box.Y1) << i;
        }
    }
}

TEST_F(ComplexProcessorTest, LongChineseParagraphFillsLinesOfTwentyIdeographs) {
    std::wstring text;
    for (size_t i = 0; i < 5003; ++i) text += static_cast<wchar_t>(0x4E00 + (i * 7919) % 3000);
    Frame(205, DBL_MAX);
    MPBlockElement element = Text(text.c_str());
    element.length = static_cast<int32_t>(text.size());
    const Result r = Run({element});
    ASSERT_EQ(kVeskLayoutDone, r.code);
    ASSERT_EQ(text, r.text);
    ASSERT_EQ((text.size() + 19) / 20, r.lines.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const double x = 10.0 * static_cast<double>(i % 20);
        const double baseline = 8 + 10.0 * static_cast<double>(i / 20);
        const MPLayoutGlyph& glyph = r.glyphs[i];
        ASSERT_EQ(x, glyph.x) << i;
        ASSERT_EQ(baseline, glyph.y) << i;
        ASSERT_EQ(x, glyph.box.X0) << i;
        ASSERT_EQ(x + 10, glyph.box.X1) << i;
        ASSERT_EQ(baseline - 8, glyph.box.Y0) << i;
        ASSERT_EQ(baseline + 2, glyph.box.Y1) << i;
    }
}

// A paragraph of one element a character, as a chapter of many short
// runs gives it: the lines are those of the same text in one element, each
// glyph names its own element, and the layout takes about as long per
// character as a paragraph of one run (finding a position's element from
// the first element every time made it quadratic: minutes for this one).
TEST_F(ComplexProcessorTest, ParagraphOfManyElementsIsLaidOutAsOneOfItsText) {
    const std::wstring text = LongLatinParagraph(60000);
    const ExpectedLayout expected = FillGreedily(text, static_cast<size_t>(kLineWidth / kLetter));
    std::vector<MPBlockElement> elements;
    elements.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        MPBlockElement element = Text(text.c_str() + i);
        element.length = 1;
        elements.push_back(element);
    }
    Frame(kLineWidth, DBL_MAX);
    testsupport::TestWatchdog watchdog("a paragraph of 60,000 elements", std::chrono::seconds(30));
    const Result r = Run(elements);
    ASSERT_EQ(kVeskLayoutDone, r.code);
    ASSERT_EQ(text, r.text);
    ASSERT_EQ(expected.lineStarts.size(), r.lines.size());
    for (size_t k = 0; k < r.lines.size(); ++k)
        ASSERT_EQ(static_cast<int32_t>(expected.lineStarts[k]), r.lines[k].firstChar) << k;
    for (size_t i = 0; i < text.size(); ++i) {
        const MPLayoutGlyph& glyph = r.glyphs[i];
        ASSERT_EQ(static_cast<int32_t>(i), glyph.elementIndex) << i;
        if (text[i] == L' ') continue;
        ASSERT_EQ(kLetter * static_cast<double>(expected.places[i].column), glyph.x) << i;
        ASSERT_EQ(8 + 10.0 * static_cast<double>(expected.places[i].line), glyph.y) << i;
    }
}

// The HTML block processor as the EPUB chapter layout uses it: a column
// without a bottom, walked item by item with the line of each item.
TEST(LongParagraphHTML, ItemsKeepTheirPositionsAndLines) {
    const std::wstring text = LongLatinParagraph(6000);
    const ExpectedLayout expected = FillGreedily(text, static_cast<size_t>(kLineWidth / kLetter));
    FakeFontEngine engine;
    BlockContentSource source;
    CHTMLBlockProcessor processor({0, 0, 0, 0});
    processor.BindFonts(&engine, 0, 72);
    processor.SetCallback(&source, &BlockContentSource::Callback);
    source.AddText(L"ab", 2);
    source.AddParagraphEnd();
    source.AddText(text.c_str(), static_cast<int32_t>(text.size())).margins = {4, 0, 6, 0};
    processor.SetRect({0, 0, kLineWidth + 4, DBL_MAX});
    ASSERT_EQ(kVeskLayoutDone, processor.Layout());

    IHTMLBlockLayoutEnumerator* e = processor.GetLayoutEnumerator();
    ASSERT_EQ(static_cast<int32_t>(expected.lineStarts.size() + 1), e->GetLineCount());
    e->Reset();
    size_t index = 0;
    while (e->Next()) {
        BlockItem item;
        e->GetCurrent(&item);
        BlockLine line;
        e->GetLineOfCurrent(&line);
        if (index < 2) {
            EXPECT_EQ(static_cast<int64_t>(index), item.position);
            EXPECT_EQ(0, line.position);
            ++index;
            continue;
        }
        // The long paragraph begins at position 3, 6 below the first line's
        // bottom (10) and 4 in from the left.
        const size_t i = index - 2;
        const ExpectedPlace& place = expected.places[i];
        const double top = 16 + 10.0 * static_cast<double>(place.line);
        ASSERT_EQ(static_cast<int64_t>(i + 3), item.position) << i;
        ASSERT_EQ(text[i], item.character) << i;
        ASSERT_EQ(static_cast<int64_t>(expected.lineStarts[place.line] + 3), line.position) << i;
        ASSERT_EQ(top, line.top) << i;
        ASSERT_EQ(top + 10, line.bottom) << i;
        if (text[i] != L' ') {
            const double x = 4 + kLetter * static_cast<double>(place.column);
            ASSERT_EQ(x, item.x) << i;
            ASSERT_EQ(top + 8, item.y) << i;
            ASSERT_EQ(x, item.box.X0) << i;
            ASSERT_EQ(x + kLetter, item.box.X1) << i;
            ASSERT_EQ(top, item.box.Y0) << i;
            ASSERT_EQ(top + 10, item.box.Y1) << i;
        }
        ++index;
    }
    EXPECT_EQ(text.size() + 2, index);
    EXPECT_EQ(static_cast<int32_t>(text.size() + 2), e->GetCharCount());
}

}  // namespace
