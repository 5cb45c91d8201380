// The text geometry of a reflowed DRUX page over a structure whose rows a
// test writes: lines under points with their one-sided reach, hit tests,
// the word under a point as one table, the text of a line, the page's ends
// and the rectangles of positions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engines/drux/CMKDRUXFlowPage.h"
#include "support/CMKSegmentor.h"
#include "core/Env.h"
#include "core/Text.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "testkit/Harness.h"

namespace {

// A row: its box, its first position and its elements.
struct FlowPageRow {
    __DK_BOX box;
    __DK_FLOWPOSITION start;
    std::vector<XEK_FLOWELEMRECT> elements;
};

// Characters ten pixels apart from x, each a visible text element.
std::vector<XEK_FLOWELEMRECT> FlowPageChars(const std::u32string& text, double x) {
    std::vector<XEK_FLOWELEMRECT> elements;
    for (char32_t c : text) {
        XEK_FLOWELEMRECT element;
        element.Code = static_cast<int32_t>(c);
        element.X = x;
        elements.push_back(element);
        x += 10;
    }
    return elements;
}

// A structure whose current layout is the rows; its text of a range is the
// rows' characters, or refused (51).
class FlowPageStructure : public CXPLStructureRoot {
public:
    int GetLineElements(int32_t line, __DK_BOX* box, __DK_FLOWPOSITION* start, int32_t* count,
                        XEK_FLOWELEMRECT** elements) override {
        if (line < 0 || static_cast<size_t>(line) >= rows.size()) return 5;
        const FlowPageRow& row = rows[static_cast<size_t>(line)];
        *box = row.box;
        *start = row.start;
        *count = static_cast<int32_t>(row.elements.size());
        *elements = nullptr;
        if (!row.elements.empty()) {
            *elements = new XEK_FLOWELEMRECT[row.elements.size()];
            std::copy(row.elements.begin(), row.elements.end(), *elements);
            ++handedOut;
        }
        return 0;
    }
    void FreeLineElements(XEK_FLOWELEMRECT* elements) override {
        --handedOut;
        delete[] elements;
    }
    int GetText(const __DK_FLOWPOSITION* start, const __DK_FLOWPOSITION* end, wchar_t** text,
                int32_t* length) override {
        ++textAsked;
        if (refused) return 51;
        std::u32string out;
        for (const FlowPageRow& row : rows)
            for (size_t k = 0; k < row.elements.size(); ++k) {
                const __DK_FLOWPOSITION at(row.start.nParaIndex, row.start.nElemIndex + uint32_t(k));
                const bool from = at.nParaIndex > start->nParaIndex ||
                                  (at.nParaIndex == start->nParaIndex && at.nElemIndex >= start->nElemIndex);
                const bool to = at.nParaIndex < end->nParaIndex ||
                                (at.nParaIndex == end->nParaIndex && at.nElemIndex < end->nElemIndex);
                if (from && to && row.elements[k].Kind == 1) out += static_cast<char32_t>(row.elements[k].Code);
            }
        *text = new wchar_t[out.size() + 1];
        for (size_t i = 0; i < out.size(); ++i) (*text)[i] = static_cast<wchar_t>(out[i]);
        (*text)[out.size()] = 0;
        *length = static_cast<int32_t>(out.size());
        return 0;
    }

    std::vector<FlowPageRow> rows;
    bool refused = false;
    int handedOut = 0;
    int textAsked = 0;
};

// Three rows 20 high with gaps of 10: "Hi, café 中文字" on (10, 10)–(200, 30)
// ending in an invisible line break; "a𠀀b" on (10, 40)–(200, 60) of
// paragraph 1; an image of 30 × 20 then "z" on (10, 70)–(200, 90) of
// paragraph 2.
class FlowPageFixture {
public:
    FlowPageFixture() {
        FlowPageRow first{__DK_BOX{10, 10, 200, 30}, __DK_FLOWPOSITION(0, 0),
                          FlowPageChars(U"Hi, caf\u00e9 \u4e2d\u6587\u5b57\n", 10)};
        first.elements.back().Visible = 0;
        FlowPageRow second{__DK_BOX{10, 40, 200, 60}, __DK_FLOWPOSITION(1, 5), FlowPageChars(U"a\U00020000b", 10)};
        XEK_FLOWELEMRECT image;
        image.Kind = 2;
        image.Code = 0xFFFC;
        image.X = 10;
        image.PageRef = 1002;
        image.UnitID = 77;
        image.Box = __DK_BOX{10, 70, 40, 90};
        FlowPageRow third{__DK_BOX{10, 70, 200, 90}, __DK_FLOWPOSITION(2, 0), {image}};
        std::vector<XEK_FLOWELEMRECT> z = FlowPageChars(U"z", 50);
        third.elements.push_back(z[0]);
        structure.rows = {first, second, third};
        __DK_FLOWRENDERRESULT result;
        result.nRowCount = 3;
        result.posStart = __DK_FLOWPOSITION(0, 0);
        result.posEnd = __DK_FLOWPOSITION(2, 2);
        page = std::make_shared<CMKDRUXFlowPage>(0, 1, plat::Rect(), result, &structure);
    }

    FlowPageStructure structure;
    std::shared_ptr<CMKDRUXFlowPage> page;
};

}  // namespace

TEST(DRUXFlowPage, TheLineTableHasEveryRowWithWidthsToTheNextElementOrTheRowsEdge) {
    plat::test::Harness harness;
    FlowPageFixture fixture;
    const auto& lines = fixture.page->lines();
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(0, fixture.structure.handedOut);
    EXPECT_EQ(plat::Rect(10, 10, 190, 20), lines[0].rcRow);
    EXPECT_EQ(13u, lines[0].nElemCount);
    EXPECT_EQ(10, lines[0].pElemInfo[0].nWidth);
    // The last element reaches the row's right edge.
    EXPECT_EQ(130, lines[0].pElemInfo[12].nStartX);
    EXPECT_EQ(70, lines[0].pElemInfo[12].nWidth);
    EXPECT_FALSE(lines[0].pElemInfo[12].bVisible);
    EXPECT_EQ(0x20000u, lines[1].pElemInfo[1].chText);
    EXPECT_EQ(5u, lines[1].nElemIndex);
    EXPECT_EQ(2, lines[2].pElemInfo[0].nElemType);
    EXPECT_EQ(0, lines[2].pElemInfo[0].nWidth);
    EXPECT_EQ(plat::Rect(10, 70, 30, 20), lines[2].pElemInfo[0].rcBoundary);

    // A row that reports no elements is an empty line.
    FlowPageStructure empty;
    empty.rows = {FlowPageRow{__DK_BOX{0, 0, 100, 20}, __DK_FLOWPOSITION(3, 0), {}}};
    __DK_FLOWRENDERRESULT one;
    one.nRowCount = 2;
    CMKDRUXFlowPage blank(0, 1, plat::Rect(), one, &empty);
    ASSERT_EQ(2u, blank.lines().size());
    EXPECT_EQ(0u, blank.lines()[0].nElemCount);
    EXPECT_EQ(plat::Rect(), blank.lines()[0].rcRow);
    EXPECT_EQ(1, blank.getLineIndexByPoint(plat::Point{50, 10}));
    __DK_FLOWPOSITION position;
    plat::Point point;
    EXPECT_FALSE(blank.getLastElemToPointEnd(&position, &point));
    EXPECT_FALSE(blank.getSelectAllEndToPointStartToPointEnd(&position, &position, &point, &point));
}

TEST(DRUXFlowPage, LinesReachFourPixelsBeyondTheirLeftAndTopEdgesOnly) {
    plat::test::Harness harness;
    FlowPageFixture fixture;
    struct Row {
        double x, y;
        int64_t line;
    };
    const Row rows[] = {
        {7, 50, 1},     // 3 left of the middle row
        {203, 50, -1},  // 3 right of it
        {100, 36, 1},   // 4 above its top
        {100, 35, -1},  // in the gap
        {100, 61, -1},  // 1 below its bottom, in the gap
        {100, 2, 0},    // above the first row
        {100, 95, 2},   // below the last row
        {250, 85, 2},   // beside the last row, below its top
        {6, 6, 0},      // the first row's reach at its top-left corner
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << ", " << row.y);
        EXPECT_EQ(row.line, fixture.page->getLineIndexByPoint(plat::Point{row.x, row.y}));
    }
    // A word in the gap: none.
    plat::Rect rect;
    __DK_FLOWPOSITION start, end;
    plat::Point a, b;
    EXPECT_FALSE(fixture.page->getSentenceByPointRcStartEndToPointStartToPointEnd(plat::Point{30, 35}, &rect, &start,
                                                                                  &end, &a, &b));
    CMKDRUXFlowPage none(0, 1, plat::Rect(), __DK_FLOWRENDERRESULT(), &fixture.structure);
    EXPECT_EQ(-1, none.getLineIndexByPoint(plat::Point{100, 50}));
    EXPECT_EQ(0, none.hitTestAtPoint(plat::Point{100, 50}));
}

TEST(DRUXFlowPage, TheWordUnderAPoint) {
    plat::test::Harness harness;
    FlowPageFixture fixture;
    // The segmenter's word of the Chinese run "中文字" holding "文", with the
    // bundle's dictionaries: shorter than the run, so that the row shows the
    // segmenter was asked.
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    ASSERT_TRUE(CMKSegmentor::sharedInstance().hasDictionaries());
    int64_t cutStart = 0, cutEnd = 0;
    ASSERT_TRUE(CMKSegmentor::sharedInstance().cutSentenceCurIndexStartIndexEndIndex(u"\u4e2d\u6587\u5b57", 1,
                                                                                      &cutStart, &cutEnd));
    ASSERT_LT(cutEnd - cutStart, 2);
    struct Row {
        const char* name;
        double x, y;
        bool found;
        uint32_t para, first, last;
        double left, width;
    };
    const Row rows[] = {
        {"space", 45, 20, false, 0, 0, 0, 0, 0},
        {"comma alone", 35, 20, true, 0, 2, 2, 30, 10},
        {"a word without its comma", 15, 20, true, 0, 0, 1, 10, 20},
        {"letters before an accented one", 55, 20, true, 0, 4, 6, 50, 30},
        {"an accented letter alone", 85, 20, true, 0, 7, 7, 80, 10},
        {"the segmenter's Chinese word", 115, 20, true, 0, uint32_t(9 + cutStart), uint32_t(9 + cutEnd),
         100 + 10.0 * cutStart, 10.0 * (cutEnd - cutStart + 1)},
        {"an image", 20, 80, false, 0, 0, 0, 0, 0},
        {"a letter beside an image", 55, 80, true, 2, 1, 1, 50, 150},
        {"past the row's last element", 205, 20, false, 0, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plat::Rect rect;
        __DK_FLOWPOSITION start, end;
        plat::Point a, b;
        const bool found = fixture.page->getSentenceByPointRcStartEndToPointStartToPointEnd(
            plat::Point{row.x, row.y}, &rect, &start, &end, &a, &b);
        ASSERT_EQ(row.found, found);
        if (!found) continue;
        const double top = row.para == 2 ? 70 : 10;
        EXPECT_EQ(__DK_FLOWPOSITION(row.para, row.first), start);
        EXPECT_EQ(__DK_FLOWPOSITION(row.para, row.last), end);
        EXPECT_EQ(plat::Rect(row.left, top, row.width, 20), rect);
        EXPECT_DOUBLE_EQ(top + 10, a.y);
        if (row.first == row.last) {
            EXPECT_EQ(a.x, b.x);
        } else {
            EXPECT_DOUBLE_EQ(row.left + 5, a.x);
            EXPECT_DOUBLE_EQ(row.left + row.width - 5, b.x);
        }
    }
    // The comma's handles are both at its centre.
    plat::Rect rect;
    __DK_FLOWPOSITION start, end;
    plat::Point a, b;
    ASSERT_TRUE(fixture.page->getSentenceByPointRcStartEndToPointStartToPointEnd(plat::Point{35, 20}, &rect, &start,
                                                                                 &end, &a, &b));
    EXPECT_EQ((plat::Point{35, 20}), a);
    EXPECT_EQ((plat::Point{35, 20}), b);

    // Text access refused: the whole Chinese run stays selected.
    fixture.structure.refused = true;
    ASSERT_TRUE(fixture.page->getSentenceByPointRcStartEndToPointStartToPointEnd(plat::Point{115, 20}, &rect, &start,
                                                                                 &end, &a, &b));
    EXPECT_EQ(__DK_FLOWPOSITION(0, 9), start);
    EXPECT_EQ(__DK_FLOWPOSITION(0, 11), end);
    EXPECT_FALSE(fixture.page->getPageContent().has_value());
}

TEST(DRUXFlowPage, HitsTextOfLinesPageEndsAndPositions) {
    plat::test::Harness harness;
    FlowPageFixture fixture;
    CMKDRUXFlowPage& page = *fixture.page;
    // Hits with a pixel of reach on either side of an element.
    EXPECT_EQ(1, page.hitTestAtPoint(plat::Point{9, 20}));
    EXPECT_EQ(2, page.hitTestAtPoint(plat::Point{41, 80}));
    EXPECT_EQ(1, page.hitTestAtPoint(plat::Point{199, 80}));
    EXPECT_EQ(1, page.hitTestAtPoint(plat::Point{100, 95}));
    EXPECT_EQ(0, page.hitTestAtPoint(plat::Point{100, 35}));
    int64_t pageID = 0, refID = 0;
    plat::Rect bound;
    ASSERT_TRUE(page.getImageContentPagIDRefIDRcBound(plat::Point{25, 80}, &pageID, &refID, &bound));
    EXPECT_EQ(1002, pageID);
    EXPECT_EQ(77, refID);
    EXPECT_EQ(plat::Rect(10, 70, 30, 20), bound);
    EXPECT_FALSE(page.getImageContentPagIDRefIDRcBound(plat::Point{60, 80}, &pageID, &refID, &bound));

    // The text of a line: the visible characters, whole (a character above
    // U+FFFF as its pair).
    struct Row {
        int64_t startX, endX, line;
        bool found;
        std::u16string text;
        plat::Rect rect;
    };
    const Row rows[] = {
        {-1, -1, 0, true, u"Hi, caf\u00e9 \u4e2d\u6587\u5b57", plat::Rect(10, 10, 120, 20)},
        {-1, -1, 1, true, u"a\U00020000b", plat::Rect(10, 40, 190, 20)},
        {25, 55, 0, true, u"i, c", plat::Rect(20, 10, 40, 20)},
        {-1, -1, 3, false, u"", plat::Rect()},
        {-1, -1, -1, false, u"", plat::Rect()},
        {300, -1, 0, false, u"", plat::Rect()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        plat::Str text;
        plat::Rect rect;
        EXPECT_EQ(row.found, page.getLineTextContentEndXLineIndexRcStr(row.startX, row.endX, row.line, &rect, &text));
        EXPECT_EQ(row.text, text);
        if (row.found) { EXPECT_EQ(row.rect, rect); }
    }

    __DK_FLOWPOSITION start, end;
    plat::Point a, b;
    ASSERT_TRUE(page.getSelectAllEndToPointStartToPointEnd(&start, &end, &a, &b));
    EXPECT_EQ(__DK_FLOWPOSITION(0, 0), start);
    EXPECT_EQ(__DK_FLOWPOSITION(2, 1), end);
    EXPECT_EQ((plat::Point{15, 20}), a);
    EXPECT_EQ((plat::Point{125, 80}), b);
    ASSERT_TRUE(page.getLastElemToPointEnd(&end, &b));
    EXPECT_EQ(__DK_FLOWPOSITION(2, 1), end);
    EXPECT_EQ((plat::Point{125, 80}), b);

    plat::Rect rect;
    ASSERT_TRUE(page.getPosbyParaIndexElemIndexRcValue(1, 6, &rect));
    EXPECT_EQ(plat::Rect(20, 40, 10, 20), rect);
    // An image carries no x or width.
    ASSERT_TRUE(page.getPosbyParaIndexElemIndexRcValue(2, 0, &rect));
    EXPECT_EQ(plat::Rect(0, 70, 0, 20), rect);
    EXPECT_FALSE(page.getPosbyParaIndexElemIndexRcValue(1, 4, &rect));
    EXPECT_FALSE(page.getPosbyParaIndexElemIndexRcValue(1, 8, &rect));

    // The page's text from its start to its end.
    std::optional<plat::Str> content = page.getPageContent();
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(u"Hi, caf\u00e9 \u4e2d\u6587\u5b57\na\U00020000bz", *content);
}
