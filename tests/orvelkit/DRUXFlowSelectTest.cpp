// Selection in the DRUX reflow strategy: over a structure whose laid-out
// rows a test writes (in device pixels) and which checks that each of its
// answers comes under the render lock, and over the reflow book read through
// the engine: the text between two points, from a page's start or to its
// end, the word at a point and the whole page, a note's rectangle and the
// page's annotations from the shared database.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DRUXEngineFakes.h"
#include "DRUXMixedBook.h"
#include "DRUXReflowBook.h"
#include "DocEngineTestSupport.h"
#include "annotations/CMKAnnotationObject.h"
#include "annotations/CMKDataBase.h"
#include "support/CMKLock.h"
#include "support/CMKSegmentor.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/drux/CMKDRUXEngine.h"
#include "engines/drux/CMKDRUXFlow.h"
#include "shared/CMKSettingData.h"
#include "core/Env.h"
#include "core/Text.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "testkit/Harness.h"

namespace {

constexpr uint32_t kDRUXSelectPastEnd = 0xFFFFFFFFu;

// One laid-out row: its box, its first position and its elements ten
// pixels apart.
struct DRUXSelectRow {
    __DK_BOX box;
    __DK_FLOWPOSITION start;
    std::vector<XEK_FLOWELEMRECT> elements;
};

std::vector<XEK_FLOWELEMRECT> DRUXSelectChars(const std::u32string& text, double x) {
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

bool DRUXSelectBefore(const __DK_FLOWPOSITION& a, const __DK_FLOWPOSITION& b) {
    return a.nParaIndex < b.nParaIndex || (a.nParaIndex == b.nParaIndex && a.nElemIndex < b.nElemIndex);
}

// The last page of a book as its structure laid it out, in device pixels:
// "Hi, café 中文字" on (10, 10)–(200, 30) ending in an invisible line break
// (paragraph 0); "a𠀀b" on (10, 40)–(200, 60) (paragraph 1 from element 5);
// an image then "z" on (10, 70)–(200, 90) (paragraph 2, the book's last).
// Hits, rectangles (one box a row, a zero-wide one for an image), text and
// steps follow the rows; a point below the last row hits past the end, as
// the structure answers on the book's last page. Every call made without
// the render lock is counted.
class DRUXSelectStructure : public CXPLStructureRoot {
public:
    DRUXSelectStructure() {
        DRUXSelectRow first{__DK_BOX{10, 10, 200, 30}, __DK_FLOWPOSITION(0, 0),
                            DRUXSelectChars(U"Hi, caf\u00e9 \u4e2d\u6587\u5b57\n", 10)};
        first.elements.back().Visible = 0;
        DRUXSelectRow second{__DK_BOX{10, 40, 200, 60}, __DK_FLOWPOSITION(1, 5), DRUXSelectChars(U"a\U00020000b", 10)};
        XEK_FLOWELEMRECT image;
        image.Kind = 2;
        image.Code = 0xFFFC;
        image.X = 10;
        image.Box = __DK_BOX{10, 70, 40, 90};
        DRUXSelectRow third{__DK_BOX{10, 70, 200, 90}, __DK_FLOWPOSITION(2, 0), {image}};
        third.elements.push_back(DRUXSelectChars(U"z", 50)[0]);
        rows = {first, second, third};
    }

    bool IsEmpty() override { return false; }
    int RenderPage(const __DK_FLOWRENDEROPTION* option, __DK_FLOWRENDERRESULT* result) override {
        check();
        ++layouts;
        *result = Result();
        result->posStart = option->posStart;
        return 0;
    }
    int GetPositionPage(const __DK_FLOWPOSITION*, int32_t* page, __DK_POS*) override {
        *page = 1;
        return 0;
    }
    int GetLineElements(int32_t line, __DK_BOX* box, __DK_FLOWPOSITION* start, int32_t* count,
                        XEK_FLOWELEMRECT** elements) override {
        check();
        if (line < 0 || static_cast<size_t>(line) >= rows.size()) return 5;
        const DRUXSelectRow& row = rows[static_cast<size_t>(line)];
        *box = row.box;
        *start = row.start;
        *count = static_cast<int32_t>(row.elements.size());
        *elements = new XEK_FLOWELEMRECT[row.elements.size()];
        std::copy(row.elements.begin(), row.elements.end(), *elements);
        ++handedOut;
        return 0;
    }
    void FreeLineElements(XEK_FLOWELEMRECT* elements) override {
        --handedOut;
        delete[] elements;
    }
    int HitTestRange(const __DK_POS* a, const __DK_POS* b, __DK_FLOWPOSITION* positionA,
                     __DK_FLOWPOSITION* positionB) override {
        check();
        hitA = *a;
        hitB = *b;
        if (!hit(*a, positionA, false) || !hit(*b, positionB, true)) return 1;
        return 0;
    }
    int GetRangeRects(const __DK_FLOWPOSITION* start, const __DK_FLOWPOSITION* end, __DK_BOX** rects,
                      int32_t* count) override {
        check();
        rectsFrom = *start;
        rectsTo = *end;
        std::vector<__DK_BOX> boxes;
        for (const DRUXSelectRow& row : rows) {
            bool any = false;
            __DK_BOX box{0, row.box.y0, 0, row.box.y1};
            for (size_t k = 0; k < row.elements.size(); ++k) {
                const XEK_FLOWELEMRECT& element = row.elements[k];
                if (!inside(position(row, k), *start, *end)) continue;
                if (element.Kind == 2) {
                    boxes.push_back(__DK_BOX{element.Box.x0, row.box.y0, element.Box.x0, row.box.y1});
                    continue;
                }
                if (!any) box.x0 = element.X;
                box.x1 = element.X + 10;
                any = true;
            }
            if (any) boxes.push_back(box);
        }
        *rects = nullptr;
        *count = 0;
        if (boxes.empty()) return 1;
        *rects = new __DK_BOX[boxes.size()];
        std::copy(boxes.begin(), boxes.end(), *rects);
        *count = static_cast<int32_t>(boxes.size());
        ++handedOut;
        return 0;
    }
    void FreeRects(__DK_BOX* rects) override {
        --handedOut;
        delete[] rects;
    }
    int GetText(const __DK_FLOWPOSITION* start, const __DK_FLOWPOSITION* end, wchar_t** text,
                int32_t* length) override {
        check();
        *text = nullptr;
        if (!DRUXSelectBefore(*start, *end)) return 5;
        if (refused) return 51;
        std::u32string out;
        for (const DRUXSelectRow& row : rows)
            for (size_t k = 0; k < row.elements.size(); ++k)
                if (row.elements[k].Kind == 1 && inside(position(row, k), *start, *end))
                    out += static_cast<char32_t>(row.elements[k].Code);
        *text = new wchar_t[out.size() + 1];
        for (size_t i = 0; i < out.size(); ++i) (*text)[i] = static_cast<wchar_t>(out[i]);
        (*text)[out.size()] = 0;
        *length = static_cast<int32_t>(out.size());
        ++handedOut;
        return 0;
    }
    void FreeText(wchar_t* text) override {
        --handedOut;
        delete[] text;
    }
    int PrevPosition(__DK_FLOWPOSITION* position) override {
        check();
        if (position->nElemIndex > 0) {
            --position->nElemIndex;
            return 0;
        }
        if (position->nParaIndex == 0) return 21451531;
        const uint32_t para = position->nParaIndex - 1;
        *position = __DK_FLOWPOSITION(para, elementsOf(para) - 1);
        return 0;
    }
    // Past the book's last element it fails and leaves the position at the
    // next paragraph, as the structure does.
    int NextPosition(__DK_FLOWPOSITION* position) override {
        check();
        if (position->nElemIndex + 1 < elementsOf(position->nParaIndex)) {
            ++position->nElemIndex;
            return 0;
        }
        *position = __DK_FLOWPOSITION(position->nParaIndex + 1, 0);
        return position->nParaIndex <= 2 ? 0 : 21451579;
    }

    __DK_FLOWRENDERRESULT Result() const {
        __DK_FLOWRENDERRESULT result;
        result.nRowCount = static_cast<uint32_t>(rows.size());
        result.posStart = __DK_FLOWPOSITION(0, 0);
        result.posEnd = __DK_FLOWPOSITION(2, 2);
        result.bDocEnd = true;
        return result;
    }

    std::vector<DRUXSelectRow> rows;
    bool refused = false;
    // Answer a point below the last row with the past-the-end position, or
    // with the position after the last element.
    bool pastEnd = true;
    int layouts = 0;
    int unlocked = 0;
    int handedOut = 0;
    __DK_POS hitA{}, hitB{};
    __DK_FLOWPOSITION rectsFrom, rectsTo;

private:
    void check() {
        if (!CMKLock::isRenderLockHeldByThisThread()) ++unlocked;
    }
    static __DK_FLOWPOSITION position(const DRUXSelectRow& row, size_t k) {
        return __DK_FLOWPOSITION(row.start.nParaIndex, row.start.nElemIndex + static_cast<uint32_t>(k));
    }
    static bool inside(const __DK_FLOWPOSITION& at, const __DK_FLOWPOSITION& start, const __DK_FLOWPOSITION& end) {
        return !DRUXSelectBefore(at, start) && DRUXSelectBefore(at, end);
    }
    uint32_t elementsOf(uint32_t para) const {
        uint32_t count = 0;
        for (const DRUXSelectRow& row : rows)
            if (row.start.nParaIndex == para)
                count = std::max(count, row.start.nElemIndex + static_cast<uint32_t>(row.elements.size()));
        return count;
    }
    // The element under a point (the row's nearest at either side); after:
    // the position after it.
    bool hit(const __DK_POS& point, __DK_FLOWPOSITION* out, bool after) const {
        if (point.y > rows.back().box.y1) {
            const DRUXSelectRow& row = rows.back();
            *out = pastEnd ? __DK_FLOWPOSITION(kDRUXSelectPastEnd, kDRUXSelectPastEnd)
                           : position(row, row.elements.size());
            return true;
        }
        for (const DRUXSelectRow& row : rows) {
            if (point.y < row.box.y0 || point.y > row.box.y1) continue;
            const double index = std::clamp((point.x - row.box.x0) / 10, 0.0, double(row.elements.size() - 1));
            *out = position(row, static_cast<size_t>(index) + (after ? 1 : 0));
            return true;
        }
        return false;
    }
};

// The strategy over that structure, on a screen of the given scale.
class DRUXSelectFixture {
public:
    explicit DRUXSelectFixture(double scale) : flow(nullptr, &doc, &structure, 3) {
        plat::Env::current().profile.scale = scale;
        page = std::dynamic_pointer_cast<CMKDRUXDocPageData>(
            CMKDocPageData::sharedWithDocFormatWithPageSize(CMKDocPageData::kDocFormatDRUX, plat::Size{320, 480}));
        page->setRenderResult(structure.Result());
        page->setPosStart(structure.Result().posStart);
        page->setPosEnd(structure.Result().posEnd);
    }

    orveltest::FakeDruxDoc doc;
    DRUXSelectStructure structure;
    CMKDRUXFlow flow;
    std::shared_ptr<CMKDRUXDocPageData> page;
};

std::vector<plat::Rect> DRUXSelectRects(const std::shared_ptr<CMKPageTextObject>& selection) {
    std::vector<plat::Rect> rects;
    if (selection && selection->textRectArray())
        for (const plat::Value& value : selection->textRectArray()->items()) rects.push_back(value.toRect());
    return rects;
}

// A store of annotations that answers every range with the same list and
// records the range it was asked for.
class DRUXSelectDatabase : public CMKDataBase {
public:
    std::shared_ptr<CMKAnnotationObjects> getAnnotationsfromRange(int64_t startPara, int64_t startElem, int64_t endPara,
                                                                  int64_t endElem) override {
        asked = {startPara, startElem, endPara, endElem};
        return objects;
    }
    std::shared_ptr<CMKAnnotationObjects> objects = std::make_shared<CMKAnnotationObjects>();
    std::vector<int64_t> asked;
};

}  // namespace

TEST(DRUXFlowSelect, TheTextBetweenTwoPointsInViewPointsAtEitherScale) {
    plat::test::Harness harness;
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        DRUXSelectFixture fixture(scale);
        // From "i" of the first row up to "b" of the second, dragged upward:
        // the points are ordered by height, each keeping its own x.
        auto selection = fixture.flow.hitTestByLineFromStartToEnd(
            fixture.page, plat::Point{25 / scale, 50 / scale}, plat::Point{35 / scale, 20 / scale});
        ASSERT_NE(nullptr, selection);
        EXPECT_DOUBLE_EQ(25, fixture.structure.hitA.x);
        EXPECT_DOUBLE_EQ(20, fixture.structure.hitA.y);
        EXPECT_DOUBLE_EQ(35, fixture.structure.hitB.x);
        EXPECT_DOUBLE_EQ(50, fixture.structure.hitB.y);
        EXPECT_EQ(u"i, caf\u00e9 \u4e2d\u6587\u5b57\na\U00020000b", selection->strContent());
        // One rectangle a row, in view points: the structure's halved on a
        // screen of scale 2.
        EXPECT_EQ((std::vector<plat::Rect>{plat::Rect(20 / scale, 10 / scale, 120 / scale, 20 / scale),
                                           plat::Rect(10 / scale, 40 / scale, 30 / scale, 20 / scale)}),
                  DRUXSelectRects(selection));
        EXPECT_EQ(1, fixture.structure.layouts);
        // On one line from right to left: the characters between, both
        // ends included.
        auto back = fixture.flow.hitTestByLineFromStartToEnd(fixture.page, plat::Point{35 / scale, 20 / scale},
                                                             plat::Point{15 / scale, 20 / scale});
        ASSERT_NE(nullptr, back);
        EXPECT_EQ(u"Hi,", back->strContent());
        EXPECT_EQ((std::vector<plat::Rect>{plat::Rect(10 / scale, 10 / scale, 30 / scale, 20 / scale)}),
                  DRUXSelectRects(back));

        // A range's rectangles as well.
        auto range = plat::Dict::make();
        range->set(kCMKPosPara, int64_t(1));
        range->set(kCMKPosElem, int64_t(5));
        range->set(kCMKResultEndPara, int64_t(1));
        range->set(kCMKResultEndElem, int64_t(7));
        range->set(kCMKPosCurrent, plat::Value(std::static_pointer_cast<plat::Object>(fixture.page)));
        auto rects = fixture.flow.getRectsfromPosition(range);
        ASSERT_NE(nullptr, rects);
        ASSERT_EQ(1u, rects->size());
        EXPECT_EQ(plat::Rect(10 / scale, 40 / scale, 20 / scale, 20 / scale), rects->at(0).toRect());
        EXPECT_EQ(0, fixture.structure.unlocked);
        EXPECT_EQ(0, fixture.structure.handedOut);
    }
}

TEST(DRUXFlowSelect, BelowTheBooksLastLineADragSelectsToItsLastCharacter) {
    plat::test::Harness harness;
    struct Row {
        const char* name;
        bool pastEnd;  // the structure answers past the end
        std::u16string text;
    };
    const Row rows[] = {
        {"past the end", true, u"bz"},
        {"after the last element", false, u"bz"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DRUXSelectFixture fixture(1);
        fixture.structure.pastEnd = row.pastEnd;
        auto selection =
            fixture.flow.hitTestByLineFromStartToEnd(fixture.page, plat::Point{35, 50}, plat::Point{60, 150});
        ASSERT_NE(nullptr, selection);
        EXPECT_EQ(row.text, selection->strContent());
        EXPECT_EQ(0, fixture.structure.unlocked);
    }
}

TEST(DRUXFlowSelect, FromThePagesStartAndToItsEnd) {
    plat::test::Harness harness;
    DRUXSelectFixture fixture(2);
    // From the first character's corner to "a" of the second row.
    auto head = fixture.flow.selectTextFromPageStartToEnd(fixture.page, plat::Point{7, 25});
    ASSERT_NE(nullptr, head);
    EXPECT_EQ(u"Hi, caf\u00e9 \u4e2d\u6587\u5b57\na", head->strContent());
    EXPECT_DOUBLE_EQ(10, fixture.structure.hitA.x);
    EXPECT_DOUBLE_EQ(10, fixture.structure.hitA.y);
    // From "𠀀" to the last character's corner, past which the page ends.
    auto tail = fixture.flow.selectTextToPageEndFromStart(fixture.page, plat::Point{12, 25});
    ASSERT_NE(nullptr, tail);
    EXPECT_EQ(u"\U00020000bz", tail->strContent());
    EXPECT_DOUBLE_EQ(60, fixture.structure.hitB.x);
    EXPECT_DOUBLE_EQ(90, fixture.structure.hitB.y);
    EXPECT_EQ(0, fixture.structure.unlocked);
    EXPECT_EQ(0, fixture.structure.handedOut);
}

TEST(DRUXFlowSelect, TheWordAtAPointAndTheWholePage) {
    plat::test::Harness harness;
    // The segmenter's word of "中文字" holding "文", the run itself without
    // its dictionaries.
    int64_t cutStart = 0, cutEnd = 0;
    if (!CMKSegmentor::sharedInstance().cutSentenceCurIndexStartIndexEndIndex(u"\u4e2d\u6587\u5b57", 1, &cutStart,
                                                                              &cutEnd)) {
        cutStart = 0;
        cutEnd = 2;
    }
    const std::u16string chinese = std::u16string(u"\u4e2d\u6587\u5b57")
                                       .substr(static_cast<size_t>(cutStart), static_cast<size_t>(cutEnd - cutStart + 1));
    struct Row {
        const char* name;
        double x, y;  // device pixels
        bool selectAll;
        bool found;
        std::u16string text;
        std::vector<plat::Rect> rects;  // device pixels
        plat::Point start, end;         // device pixels
    };
    const Row rows[] = {
        {"a word without its comma", 15, 20, false, true, u"Hi", {plat::Rect(10, 10, 20, 20)}, {15, 20}, {25, 20}},
        {"a comma alone", 35, 20, false, true, u",", {plat::Rect(30, 10, 10, 20)}, {35, 20}, {35, 20}},
        {"punctuation: an accented letter", 85, 20, false, true, u"\u00e9", {plat::Rect(80, 10, 10, 20)},
         {85, 20}, {85, 20}},
        {"the segmenter's Chinese word", 115, 20, false, true, chinese,
         {plat::Rect(100 + 10.0 * cutStart, 10, 10.0 * (cutEnd - cutStart + 1), 20)},
         {105 + 10.0 * cutStart, 20}, {105 + 10.0 * cutEnd, 20}},
        {"the last character up to the row's edge", 195, 80, false, true, u"z", {plat::Rect(50, 70, 10, 20)},
         {125, 80}, {125, 80}},
        {"a space", 45, 20, false, false, u"", {}, {}, {}},
        {"no sentence: between rows", 30, 35, false, false, u"", {}, {}, {}},
        {"an image", 20, 80, false, false, u"", {}, {}, {}},
        // The whole page: its image's zero-wide rectangle left out, and
        // its last character kept at the book's end.
        {"the whole page",
         0,
         0,
         true,
         true,
         u"Hi, caf\u00e9 \u4e2d\u6587\u5b57\na\U00020000bz",
         {plat::Rect(10, 10, 130, 20), plat::Rect(10, 40, 30, 20), plat::Rect(50, 70, 10, 20)},
         {15, 20},
         {125, 80}},
    };
    for (double scale : {1.0, 2.0}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << row.name << " at scale " << scale);
            DRUXSelectFixture fixture(scale);
            plat::Point start{-1, -1}, end{-1, -1};
            auto selection = fixture.flow.getWordByPoint(fixture.page, plat::Point{row.x / scale, row.y / scale},
                                                         &start, &end, row.selectAll);
            EXPECT_EQ(0, fixture.structure.unlocked);
            EXPECT_EQ(0, fixture.structure.handedOut);
            ASSERT_EQ(row.found, selection != nullptr);
            if (!row.found) {
                EXPECT_EQ((plat::Point{-1, -1}), start);
                continue;
            }
            EXPECT_EQ(row.text, selection->strContent());
            std::vector<plat::Rect> rects;
            for (const plat::Rect& r : row.rects)
                rects.push_back(plat::Rect(r.origin.x / scale, r.origin.y / scale, r.size.width / scale,
                                           r.size.height / scale));
            EXPECT_EQ(rects, DRUXSelectRects(selection));
            EXPECT_EQ((plat::Point{row.start.x / scale, row.start.y / scale}), start);
            EXPECT_EQ((plat::Point{row.end.x / scale, row.end.y / scale}), end);
        }
    }
    // Text access refused: the word's rectangles without its text.
    DRUXSelectFixture fixture(1);
    fixture.structure.refused = true;
    plat::Point start, end;
    auto word = fixture.flow.getWordByPoint(fixture.page, plat::Point{15, 20}, &start, &end, false);
    ASSERT_NE(nullptr, word);
    EXPECT_EQ(u"", word->strContent());
    EXPECT_EQ(1u, DRUXSelectRects(word).size());
}

TEST(DRUXFlowSelect, FixedPageDataGiveNothingAndANotesRectangleIsInViewPoints) {
    plat::test::Harness harness;
    DRUXSelectFixture fixture(2);
    auto fixed = std::make_shared<CMKDocPageData>();
    plat::Point start, end;
    EXPECT_EQ(nullptr, fixture.flow.hitTestByLineFromStartToEnd(fixed, plat::Point{10, 10}, plat::Point{50, 40}));
    EXPECT_EQ(nullptr, fixture.flow.selectTextFromPageStartToEnd(fixed, plat::Point{50, 40}));
    EXPECT_EQ(nullptr, fixture.flow.selectTextToPageEndFromStart(fixed, plat::Point{10, 10}));
    EXPECT_EQ(nullptr, fixture.flow.getWordByPoint(fixed, plat::Point{10, 10}, &start, &end, false));
    EXPECT_EQ(nullptr, fixture.flow.getWordByPoint(fixed, plat::Point{10, 10}, &start, &end, true));
    auto note = std::make_shared<CMKAnnNoteObject>();
    note->setNParaIndex(1);
    note->setNElemIndex(6);
    const plat::Rect untouched(1, 2, 3, 4);
    plat::Rect rect = untouched;
    EXPECT_FALSE(fixture.flow.getRectfromAnnWithPageDataToRcValue(note, fixed, &rect));
    EXPECT_EQ(untouched, rect);
    EXPECT_EQ(0, fixture.structure.layouts);

    // On the reflowed page: the element's rectangle halved; an image's has
    // no x or width; a position the page does not show, or an annotation
    // without a flow position, gives none.
    struct Row {
        uint64_t para, elem;
        bool found;
        plat::Rect rect;
    };
    for (const Row& row : {Row{1, 6, true, plat::Rect(10, 20, 5, 10)}, Row{2, 0, true, plat::Rect(0, 35, 0, 10)},
                           Row{1, 4, false, untouched}, Row{3, 0, false, untouched}}) {
        SCOPED_TRACE(testing::Message() << row.para << "," << row.elem);
        note->setNParaIndex(row.para);
        note->setNElemIndex(row.elem);
        rect = untouched;
        EXPECT_EQ(row.found, fixture.flow.getRectfromAnnWithPageDataToRcValue(note, fixture.page, &rect));
        EXPECT_EQ(row.rect, rect);
    }
    rect = untouched;
    EXPECT_FALSE(
        fixture.flow.getRectfromAnnWithPageDataToRcValue(std::make_shared<CMKAnnHighlightObject>(), fixture.page, &rect));
    EXPECT_EQ(untouched, rect);
    EXPECT_EQ(0, fixture.structure.unlocked);
}

TEST(DRUXFlowSelect, APagesAnnotationsComeFromTheSharedDatabaseForItsFlowRange) {
    plat::test::Harness harness;
    DRUXSelectFixture fixture(1);
    // Before the application hands a database over: none.
    EXPECT_EQ(nullptr, fixture.flow.getAnnObjectsfromPage(fixture.page));

    auto database = std::make_shared<DRUXSelectDatabase>();
    auto note = std::make_shared<CMKAnnNoteObject>();
    database->objects->setAnnObjects(plat::Array::make());
    database->objects->annObjects()->push(plat::Value(std::static_pointer_cast<plat::Object>(note)));
    CMKDataBase::setSharedDatabase(database);
    __DK_FLOWRENDERRESULT result = fixture.structure.Result();
    result.posStart = __DK_FLOWPOSITION(4, 7);
    result.posEnd = __DK_FLOWPOSITION(6, 2);
    fixture.page->setRenderResult(result);
    auto found = fixture.flow.getAnnObjectsfromPage(fixture.page);
    EXPECT_EQ(database->objects->annObjects(), found);
    EXPECT_EQ((std::vector<int64_t>{4, 7, 6, 2}), database->asked);
    // Without a reflowed page the range is all zero.
    fixture.flow.getAnnObjectsfromPage(std::make_shared<CMKDocPageData>());
    EXPECT_EQ((std::vector<int64_t>{0, 0, 0, 0}), database->asked);
    EXPECT_EQ(0, fixture.structure.layouts);
}

namespace {

// A book opened by the DRUX engine on the reflow tests' phone, reflowed.
class DRUXSelectBook {
public:
    // The reflow book, or the mixed one with its Chinese font registered.
    explicit DRUXSelectBook(bool mixed = false) {
        orveltest::OrvelReflowPhone();
        if (mixed && orveltest::RegisterDRUXMixedFonts() != 0) return;
        engine = std::make_shared<CMKDRUXEngine>();
        opened = mixed ? engine->openBookfromPath(kit.Book(orveltest::DRUXMixedBook(), "mixed.drux"))
                       : engine->openBookfromPath(kit.Book(orveltest::DRUXReflowBook(), "reflow.drux"));
    }
    ~DRUXSelectBook() {
        if (engine) engine->closeBook();
    }

    // The first reflowed page, and the last one stepped to from it.
    std::shared_ptr<CMKDocPageData> First() {
        auto page = CMKDocPageData::sharedWithDocFormatWithPageSize(CMKDocPageData::kDocFormatDRUX,
                                                                    plat::Size{375, 667});
        return engine->getDocPageDatafromWithAction(page, 2);
    }
    std::shared_ptr<CMKDocPageData> Last() {
        auto page = First();
        for (int guard = 0; page && engine->canPageNext(page) && guard < 200; ++guard)
            page = engine->getDocPageDatafromWithAction(page, 1);
        return page;
    }

    orveltest::OrvelDruxKit kit;
    std::shared_ptr<CMKDRUXEngine> engine;
    int32_t opened = 0;
};

bool DRUXSelectEndsWith(const plat::Str& text, std::u16string_view end) {
    return text.size() >= end.size() && std::u16string_view(text).substr(text.size() - end.size()) == end;
}

}  // namespace

TEST(DRUXFlowSelectBook, AWordThePagesEndsAndADragBelowTheLastLine) {
    plat::test::Harness harness;
    DRUXSelectBook book;
    ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
    ASSERT_EQ(CMKDocEngine::kStrategyFlow, book.engine->getCurrentStrategy());
    auto first = book.First();
    ASSERT_NE(nullptr, first);

    // "rivers" of paragraph 0, found by the search, pressed at its middle.
    auto search = plat::Dict::make();
    search->set(kCMKSearchTitle, plat::Str(u"rivers"));
    book.engine->searchingFor(search);
    auto hit = search->get(kCMKSearchResultsArray).array()->at(0).dict();
    ASSERT_NE(nullptr, hit);
    hit->set(kCMKPosCurrent, plat::Value(std::static_pointer_cast<plat::Object>(first)));
    auto hitRects = book.engine->getRectsfromPosition(hit);
    ASSERT_NE(nullptr, hitRects);
    ASSERT_EQ(1u, hitRects->size());
    const plat::Rect word = hitRects->at(0).toRect();
    plat::Point start, end;
    auto pressed = book.engine->getWordByPoint(
        first, plat::Point{word.origin.x + word.size.width / 2, word.origin.y + word.size.height / 2}, &start, &end,
        false);
    ASSERT_NE(nullptr, pressed);
    EXPECT_EQ(u"rivers", pressed->strContent());
    ASSERT_EQ(1u, pressed->textRectArray()->size());
    EXPECT_EQ(word, pressed->textRectArray()->at(0).toRect());
    // The handles at the middles of "r" and "s".
    for (const plat::Point& handle : {start, end}) {
        EXPECT_GT(handle.x, word.origin.x);
        EXPECT_LT(handle.x, word.origin.x + word.size.width);
        EXPECT_NEAR(word.origin.y + word.size.height / 2, handle.y, word.size.height / 2);
    }
    EXPECT_LT(start.x, end.x);
    // In the margin beside the first line: no word.
    EXPECT_EQ(nullptr, book.engine->getWordByPoint(first, plat::Point{5, word.origin.y + 2}, &start, &end, false));

    // From the page's start to the end of "rivers".
    auto head = book.engine->selectTextFromPageStartToEnd(
        first, plat::Point{word.origin.x + word.size.width - 1, word.origin.y + word.size.height / 2});
    ASSERT_NE(nullptr, head);
    EXPECT_EQ(u"Paragraph 0 tells of rivers", head->strContent());

    // On the book's last page: from the start of its first line to below its
    // last, from a point to the page's end, and the whole page each end with
    // the book's last character.
    auto last = book.Last();
    ASSERT_NE(nullptr, last);
    ASSERT_FALSE(book.engine->canPageNext(last));
    auto all = book.engine->getWordByPoint(last, plat::Point{}, &start, &end, true);
    ASSERT_NE(nullptr, all);
    EXPECT_TRUE(DRUXSelectEndsWith(all->strContent(), u"past the old mill.\n")) << plat::str::toUtf8(all->strContent());
    ASSERT_FALSE(all->textRectArray()->empty());
    const plat::Rect top = all->textRectArray()->at(0).toRect();
    const plat::Rect bottom = all->textRectArray()->at(all->textRectArray()->size() - 1).toRect();
    auto dragged = book.engine->hitTestByLineFromStartToEnd(
        last, plat::Point{top.origin.x + 1, top.origin.y + top.size.height / 2},
        plat::Point{bottom.origin.x + bottom.size.width - 1, bottom.origin.y + bottom.size.height + 40});
    ASSERT_NE(nullptr, dragged);
    // The drag stops at the last character, the whole page takes the
    // paragraph's end too.
    EXPECT_EQ(all->strContent(), dragged->strContent() + u"\n");
    // Far below the last line, at the page's right edge, beyond the last
    // line's end: to the paragraph's end, though a longer line before the
    // short last one is nearer.
    auto far = book.engine->hitTestByLineFromStartToEnd(
        last, plat::Point{top.origin.x + 1, top.origin.y + top.size.height / 2}, plat::Point{370, 660});
    ASSERT_NE(nullptr, far);
    EXPECT_EQ(all->strContent(), far->strContent());
    auto tail = book.engine->selectTextToPageEndFromStart(
        last, plat::Point{bottom.origin.x + 1, bottom.origin.y + bottom.size.height / 2});
    ASSERT_NE(nullptr, tail);
    EXPECT_TRUE(DRUXSelectEndsWith(tail->strContent(), u"mill.\n")) << plat::str::toUtf8(tail->strContent());
    EXPECT_LT(tail->strContent().size(), all->strContent().size());

    // A note on paragraph 0's "r" of "rivers" (element 21): its character's
    // cell on the first page, beside the word's rectangle.
    auto note = std::make_shared<CMKAnnNoteObject>();
    note->setNParaIndex(hit->get(kCMKPosPara).toInt());
    note->setNElemIndex(hit->get(kCMKPosElem).toInt());
    plat::Rect cell;
    ASSERT_TRUE(book.engine->flowStrategy() != nullptr);
    auto* flow = dynamic_cast<CMKDRUXFlow*>(book.engine->flowStrategy().get());
    ASSERT_NE(nullptr, flow);
    ASSERT_TRUE(flow->getRectfromAnnWithPageDataToRcValue(note, first, &cell));
    EXPECT_NEAR(word.origin.x, cell.origin.x, 1);
    EXPECT_LT(cell.size.width, word.size.width / 2);
    EXPECT_NEAR(word.origin.y + word.size.height / 2, cell.origin.y + cell.size.height / 2, word.size.height / 2);
    EXPECT_FALSE(flow->getRectfromAnnWithPageDataToRcValue(note, last, &cell));
}

namespace {

// Where character t of paragraph i's text stands in its text unit on the
// fixed page: its index over the unit's text codes, one a line (the blank
// at a Latin line's break belongs to no line).
uint64_t DRUXSelectObjectIndex(int i, size_t t) {
    const std::wstring text = orveltest::DRUXMixedText(i);
    uint64_t before = 0;
    size_t from = 0;
    for (const std::wstring& line : orveltest::DRUXMixedLines(i)) {
        const size_t at = text.find(line, from);
        if (t < at + line.size()) return before + (t - at);
        before += line.size();
        from = at + line.size();
    }
    return before;
}

}  // namespace

// The mixed book reflowed on the same phone: a word of a Latin paragraph
// whose text unit holds a text code a line, pressed and dragged over, with
// its anchors on the fixed page; and a word of a Chinese run, as the
// segmenter cuts it.
TEST(DRUXFlowSelectBook, AnchorsOnTheFixedPageAndAChineseWord) {
    plat::test::Harness harness;
    DRUXSelectBook book(true);
    ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
    const std::shared_ptr<CMKDRUXEngine>& engine = book.engine;
    ASSERT_EQ(CMKDocEngine::kStrategyFlow, engine->getCurrentStrategy());
    auto first = book.First();
    ASSERT_NE(nullptr, first);

    // The first hit of a word, its rectangle on the first page.
    auto found = [&](const char16_t* title, plat::Rect* rect) {
        auto search = plat::Dict::make();
        search->set(kCMKSearchTitle, plat::Str(title));
        std::shared_ptr<plat::Dict> hit;
        for (int step = 0; step < 100 && !hit && !search->get(kCMKSearchIsEnd).toBool(); ++step) {
            engine->searchingFor(search);
            auto results = search->get(kCMKSearchResultsArray).array();
            if (results && !results->empty()) hit = results->at(0).dict();
        }
        if (!hit) return hit;
        hit->set(kCMKPosCurrent, plat::Value(std::static_pointer_cast<plat::Object>(first)));
        auto rects = engine->getRectsfromPosition(hit);
        if (!rects || rects->size() != 1) return std::shared_ptr<plat::Dict>();
        *rect = rects->at(0).toRect();
        return hit;
    };

    plat::Rect word;
    auto harbour = found(u"harbour", &word);
    ASSERT_NE(nullptr, harbour);
    ASSERT_EQ(0, harbour->get(kCMKPosPara).toInt());
    const auto elem = static_cast<uint64_t>(harbour->get(kCMKPosElem).toInt());
    const size_t t = orveltest::DRUXMixedText(0).find(L"harbour");
    // On the fixed page the word is not on the unit's first line.
    ASSERT_GT(t, orveltest::kDRUXMixedLatinLine);
    const double middle = word.origin.y + word.size.height / 2;
    plat::Point start, end;
    auto pressed =
        engine->getWordByPoint(first, plat::Point{word.origin.x + word.size.width / 2, middle}, &start, &end, false);
    auto dragged =
        engine->hitTestByLineFromStartToEnd(first, plat::Point{word.origin.x + 1, middle},
                                            plat::Point{word.origin.x + word.size.width - 1, middle});
    for (const auto& selection : {pressed, dragged}) {
        ASSERT_NE(nullptr, selection);
        EXPECT_EQ(u"harbour", selection->strContent());
        auto range = std::dynamic_pointer_cast<CMKRefContentObject>(selection->refContent());
        ASSERT_NE(nullptr, range);
        ASSERT_NE(nullptr, range->startPos());
        ASSERT_NE(nullptr, range->endPos());
        struct Anchor {
            std::shared_ptr<CMKRefPosObject> anchor;
            uint64_t elem;
            size_t character;
        };
        for (const Anchor& row : {Anchor{range->startPos(), elem, t}, Anchor{range->endPos(), elem + 6, t + 6}}) {
            SCOPED_TRACE(row.character);
            EXPECT_EQ(static_cast<uint64_t>(orveltest::DRUXMixedObject(0)), row.anchor->nRefID());
            EXPECT_EQ(1u, row.anchor->nPageNumber());
            EXPECT_EQ(DRUXSelectObjectIndex(0, row.character), row.anchor->nObjectElemIndex());
            EXPECT_EQ(0u, row.anchor->nParaIndex());
            EXPECT_EQ(row.elem, row.anchor->nParaElemIndex());
        }
    }

    // "磨" of "磨坊" in the first Chinese paragraph, whose run between its
    // marks is "河水流过古老的磨坊": the segmenter's word that holds it,
    // with the bundle's dictionaries.
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    ASSERT_TRUE(CMKSegmentor::sharedInstance().hasDictionaries());
    plat::Rect mill;
    auto hit = found(u"\u78e8\u574a", &mill);
    ASSERT_NE(nullptr, hit);
    ASSERT_EQ(1, hit->get(kCMKPosPara).toInt());
    const std::u16string run = u"\u6cb3\u6c34\u6d41\u8fc7\u53e4\u8001\u7684\u78e8\u574a";
    int64_t cutStart = 0, cutEnd = 0;
    ASSERT_TRUE(CMKSegmentor::sharedInstance().cutSentenceCurIndexStartIndexEndIndex(run, 7, &cutStart, &cutEnd));
    ASSERT_LT(cutEnd - cutStart + 1, static_cast<int64_t>(run.size()));
    auto chinese = engine->getWordByPoint(
        first, plat::Point{mill.origin.x + mill.size.width / 4, mill.origin.y + mill.size.height / 2}, &start, &end,
        false);
    ASSERT_NE(nullptr, chinese);
    EXPECT_EQ(run.substr(static_cast<size_t>(cutStart), static_cast<size_t>(cutEnd - cutStart + 1)),
              chinese->strContent());
}
