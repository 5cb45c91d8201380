// The layout strategy bases (page stepping, coordinate conversions, the
// merge of a selection over two pages) and the engine's use of them: every
// forwarded request reaching the current strategy, the scales, and the
// switch between the fixed and the reflow strategy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocEngineTestSupport.h"
#include "testkit/Harness.h"

namespace {

using orveltest::OrvelTestEngine;

// Builds the smallest page the strategies here need. The tests vary only the number; the PDF
// format and the 100 by 100 size are fixed filler.
std::shared_ptr<CMKDocPageData> StrategyPage(int64_t number) {
    auto page = CMKDocPageData::sharedWithDocFormatWithPageSize(CMKDocPageData::kDocFormatPDF, {100, 100});
    page->setNPageNumber(number);
    return page;
}

TEST(DocStrategy, PagesStepWithinTheBookAsTheBaseCountsThem) {
    CMKDocStrategy strategy;
    EXPECT_EQ(1.0, strategy.dScale());
    // The total bounds stepping forward, so it has to be set before the rows are asked. With 10
    // pages the rows expect a next page for numbers up to and including 10, and a previous page
    // for numbers above 1, even for 11, which lies past the end.
    strategy.setNTotalNumber(10);
    struct Row {
        int64_t page;
        bool next, previous;
    } rows[] = {
        {1, true, false}, {2, true, true}, {9, true, true},
        {10, true, true},  // the last page still answers yes
        {11, false, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.next, strategy.canPageNext(StrategyPage(row.page))) << row.page;
        EXPECT_EQ(row.previous, strategy.canPagePrevious(StrategyPage(row.page))) << row.page;
    }
    // A null page has no number to compare with the total, so the answer must be no.
    EXPECT_FALSE(strategy.canPageNext(nullptr));
    // The base strategy hands back the size of the rectangle it is given, 300 by 500, and drops
    // the origin (5, 5).
    EXPECT_EQ((plat::Size{300, 500}), strategy.getPageSizeToViewFromRectFitType(1, plat::Rect(5, 5, 300, 500), 1));
}

// A fixed strategy whose pages have a given box.
class BoxedFixed : public CMKDocFixed {
public:
    // Stands in for the page box lookup that the fixed conversions depend on. It gives the same
    // box for whatever page and crop type it is asked, and keeps both arguments so that a test can
    // check what the conversion passed on.
    plat::Rect getPageRectByPageNumberPageNumber(int32_t cropsType, int64_t pageNumber) override {
        askedCropsType = cropsType;
        askedPage = pageNumber;
        return box;
    }
    plat::Rect box;
    // Starts at -1 because 0 is a real answer: it is the crop type asked for when no crop settings
    // are present. A remaining -1 would mean the lookup never ran.
    int32_t askedCropsType = -1;
    int64_t askedPage = -1;
};

TEST(DocStrategy, AFixedPageConvertsThroughItsBoxShownWholeInTheView) {
    BoxedFixed fixed;
    fixed.box = plat::Rect(0, 0, 600, 800);
    const plat::Rect view(40, 60, 300, 500);  // only its size counts
    // s = min(600 ÷ 300, 800 ÷ 500) = 1.6 page units a point.
    EXPECT_EQ((plat::Point{100, 100}), fixed.logicalToDevicePointWithViewRectAndPageNumber({160, 160}, view, 3));
    // The way back multiplies by the same scale, 100 × 1.6 = 160, so the two directions undo each
    // other. The view's origin (40, 60) appears in neither result.
    EXPECT_EQ((plat::Point{160, 160}), fixed.deviceToLogicalPointWithViewRectAndPageNumber({100, 100}, view, 3));
    EXPECT_EQ(3, fixed.askedPage);
    // No crop settings have been given to the strategy yet, so the box is looked up with crop type
    // 0.
    EXPECT_EQ(0, fixed.askedCropsType);
    // Sizes are scaled like positions: 80 ÷ 1.6 = 50 and 40 ÷ 1.6 = 25.
    EXPECT_EQ(plat::Rect(100, 100, 50, 25), fixed.logicalToDeviceRectWithViewRectAndPageNumber({160, 160, 80, 40}, view, 3));
    EXPECT_EQ(plat::Rect(160, 160, 80, 40), fixed.deviceToLogicalRectWithViewRectAndPageNumber({100, 100, 50, 25}, view, 3));

    // The box's origin is the page's, and the crop settings pick the box.
    fixed.box = plat::Rect(30, 40, 600, 800);
    auto crops = std::make_shared<CMKBookCropsInfo>();
    crops->setECropsType(2);
    // From here on the crop type is taken from these settings, which is why the later lookup is
    // seen asking with 2 in place of 0.
    fixed.setCropsInfo(crops);
    // The origin is taken off before scaling: (190 − 30) ÷ 1.6 = 100 and (200 − 40) ÷ 1.6 = 100.
    // The box keeps its size, so the scale is still 1.6.
    EXPECT_EQ((plat::Point{100, 100}), fixed.logicalToDevicePointWithViewRectAndPageNumber({190, 200}, view, 1));
    // In this direction the origin is added after scaling: 100 × 1.6 + 30 = 190 and 100 × 1.6 + 40
    // = 200. Adding it first would give a different point.
    EXPECT_EQ((plat::Point{190, 200}), fixed.deviceToLogicalPointWithViewRectAndPageNumber({100, 100}, view, 1));
    EXPECT_EQ(2, fixed.askedCropsType);

    // An empty box or view has no scale: the zero point and rectangle.
    for (auto [box, viewRect] : {std::pair{plat::Rect(0, 0, 0, 800), view}, std::pair{plat::Rect(0, 0, 600, 800), plat::Rect(0, 0, 300, 0)},
                                 std::pair{plat::Rect(), plat::Rect()}}) {
        // The three cases are a box without width, a view without height, and both empty. Each
        // would otherwise lead to a scale of zero or a division by zero, so all four conversions
        // must give up before using it.
        fixed.box = box;
        EXPECT_EQ(plat::Point(), fixed.logicalToDevicePointWithViewRectAndPageNumber({160, 160}, viewRect, 1));
        EXPECT_EQ(plat::Point(), fixed.deviceToLogicalPointWithViewRectAndPageNumber({160, 160}, viewRect, 1));
        EXPECT_EQ(plat::Rect(), fixed.logicalToDeviceRectWithViewRectAndPageNumber({1, 2, 3, 4}, viewRect, 1));
        EXPECT_EQ(plat::Rect(), fixed.deviceToLogicalRectWithViewRectAndPageNumber({1, 2, 3, 4}, viewRect, 1));
    }
    // The base fixed strategy knows no box.
    CMKDocFixed plain;
    // The view is a normal one here, so the zero point can only come from the box that is lacking.
    EXPECT_EQ(plat::Point(), plain.logicalToDevicePointWithViewRectAndPageNumber({160, 160}, view, 1));
}

TEST(DocStrategy, AReflowPageIsAlreadyInViewCoordinates) {
    CMKDocFlow flow;
    const plat::Rect view(0, 0, 300, 500);
    // The negative coordinate shows that the point is passed through as it is, without being
    // clamped to the page or the view.
    EXPECT_EQ((plat::Point{7, -3}), flow.logicalToDevicePointWithViewRectAndPageNumber({7, -3}, view, 2));
    EXPECT_EQ((plat::Point{7, -3}), flow.deviceToLogicalPointWithViewRectAndPageNumber({7, -3}, view, 2));
    EXPECT_EQ(plat::Rect(1, 2, 3, 4), flow.logicalToDeviceRectWithViewRectAndPageNumber({1, 2, 3, 4}, view, 2));
    EXPECT_EQ(plat::Rect(1, 2, 3, 4), flow.deviceToLogicalRectWithViewRectAndPageNumber({1, 2, 3, 4}, view, 2));
    // The base strategy converts nothing.
    CMKDocStrategy base;
    EXPECT_EQ(plat::Point(), base.logicalToDevicePointWithViewRectAndPageNumber({7, 3}, view, 2));
}

// Makes one part of a selection. Null text gives a null part and an empty string gives a part with
// empty content, so the rows can tell the two kinds of nothing apart. The part also carries a
// rectangle array and a range, so that their absence from the merged object means something.
std::shared_ptr<CMKPageTextObject> StrategyText(const char16_t* text) {
    if (!text) return nullptr;
    auto info = std::make_shared<CMKPageTextObject>();
    info->setStrContent(text);
    info->setTextRectArray(plat::Array::make());
    info->setRefContent(std::make_shared<CMKRefContentObject>());
    return info;
}

TEST(DocStrategy, ASelectionOverTwoPagesJoinsTextOnlyWhenBothPartsHaveSome) {
    CMKDocStrategy strategy;
    struct Row {
        const char16_t* first;
        const char16_t* second;
        const char16_t* merged;
    } rows[] = {
        {u"abc", u"def", u"abcdef"},
        {u"abc", u"", u""},
        {u"", u"def", u""},
        {u"abc", nullptr, u""},
    };
    // The first part is never null in these rows, which lets the loop read its content again at
    // the end. Only the second part may be null.
    for (const Row& row : rows) {
        auto first = StrategyText(row.first), second = StrategyText(row.second);
        auto merged = strategy.mergeTextInfoWithTextInfo(first, second);
        // Has to stop the test on failure, since the lines below read through the pointer. Even a
        // null second part must yield an object, one with empty content.
        ASSERT_NE(nullptr, merged);
        EXPECT_EQ(row.merged, merged->strContent());
        // A new object without rectangles or range; the parts stay as they
        // were.
        EXPECT_NE(first, merged);
        // Both parts came with an array, or at least the first did, so a null here shows that the
        // merge does not carry rectangles over.
        EXPECT_EQ(nullptr, merged->textRectArray());
        EXPECT_EQ(nullptr, merged->refContent());
        EXPECT_EQ(row.first, first->strContent());
    }
}

// ---- Forwarding --------------------------------------------------------------------------

// Records every request with its arguments and answers with objects the test
// can recognise.
class RecordingStrategy : public CMKDocFlow {
public:
    std::shared_ptr<CMKPageTextObject> hitTestByLineFromStartToEnd(const PageData& pageData, plat::Point start,
                                                                    plat::Point end) override {
        record("hitTestByLine", pageData, start, end);
        return text;
    }
    // The point that a request does not have is recorded as 0,0. The end therefore stays in the
    // second place, and mixing up start and end would show in the record.
    std::shared_ptr<CMKPageTextObject> selectTextFromPageStartToEnd(const PageData& pageData, plat::Point end) override {
        record("selectTextFromPageStart", pageData, {}, end);
        return text;
    }
    std::shared_ptr<CMKPageTextObject> selectTextToPageEndFromStart(const PageData& pageData, plat::Point start) override {
        record("selectTextToPageEnd", pageData, start, {});
        return text;
    }
    // The flag goes into the recorded name, as the record has no field for it. The two fixed
    // points are written through the caller's pointers without a check, so callers must pass valid
    // ones.
    std::shared_ptr<CMKPageTextObject> getWordByPoint(const PageData& pageData, plat::Point point, plat::Point* start,
                                                      plat::Point* end, bool selectAll) override {
        record(selectAll ? "getWordByPoint all" : "getWordByPoint", pageData, point, {});
        *start = {1, 2};
        *end = {3, 4};
        return text;
    }
    // The first part is compared by identity with the object this strategy owns. The second is
    // neither recorded nor compared.
    std::shared_ptr<CMKPageTextObject> mergeTextInfoWithTextInfo(const std::shared_ptr<CMKPageTextObject>& first,
                                                                  const std::shared_ptr<CMKPageTextObject>&) override {
        record("merge", nullptr, {}, {});
        EXPECT_EQ(text, first);
        return text;
    }
    void searchingFor(const std::shared_ptr<plat::Dict>& search) override {
        record("searchingFor", nullptr, {}, {});
        EXPECT_EQ(dict, search);
    }
    std::shared_ptr<plat::Array> getRectsfromPosition(const std::shared_ptr<plat::Dict>& position) override {
        record("getRectsfromPosition", nullptr, {}, {});
        EXPECT_EQ(dict, position);
        return array;
    }
    std::shared_ptr<plat::Array> getAnnObjectsfromPage(const PageData& pageData) override {
        record("getAnnObjectsfromPage", pageData, {}, {});
        return array;
    }
    // The zoom is put in the x of the first point, so a zoom of 3 is recorded as 3,0.
    void setDocZoomScale(double zoom) override {
        record("setDocZoomScale", nullptr, {zoom, 0}, {});
    }
    // Only the view's origin is recorded, not its size. The two directions answer with different
    // numbers, 11, 12 here and 21, 22 for the way back, so a request forwarded to the wrong
    // direction is noticed by its result too.
    plat::Point logicalToDevicePointWithViewRectAndPageNumber(plat::Point point, plat::Rect view, int64_t page) override {
        record("logicalToDevicePoint", nullptr, point, view.origin, page);
        return {11, 12};
    }
    plat::Rect logicalToDeviceRectWithViewRectAndPageNumber(plat::Rect rect, plat::Rect view, int64_t page) override {
        record("logicalToDeviceRect", nullptr, rect.origin, view.origin, page);
        return {11, 12, 13, 14};
    }
    plat::Point deviceToLogicalPointWithViewRectAndPageNumber(plat::Point point, plat::Rect view, int64_t page) override {
        record("deviceToLogicalPoint", nullptr, point, view.origin, page);
        return {21, 22};
    }
    plat::Rect deviceToLogicalRectWithViewRectAndPageNumber(plat::Rect rect, plat::Rect view, int64_t page) override {
        record("deviceToLogicalRect", nullptr, rect.origin, view.origin, page);
        return {21, 22, 23, 24};
    }
    // Answers false on purpose: the switching test relies on this to show that the engine goes
    // ahead whatever the strategy says.
    bool switchStrategy(const PageData& pageData) override {
        record("switchStrategy", pageData, {}, {});
        return false;
    }

    // Writes one line per request: name, number of the page data (0 when null), first point,
    // second point, page argument. A hit test on page 5 from (5, 6) to (7, 8) becomes
    // "hitTestByLine 5 5,6 7,8 0". Coordinates are cut to whole numbers, so tests should use whole
    // ones or differences will be lost.
    void record(const std::string& name, const PageData& pageData, plat::Point a, plat::Point b, int64_t page = 0) {
        calls.push_back(name + " " + std::to_string(pageData ? pageData->nPageNumber() : 0) + " " +
                        std::to_string(static_cast<int>(a.x)) + "," + std::to_string(static_cast<int>(a.y)) + " " +
                        std::to_string(static_cast<int>(b.x)) + "," + std::to_string(static_cast<int>(b.y)) + " " +
                        std::to_string(page));
    }

    std::vector<std::string> calls;
    // These three objects are created once for each strategy and compared by pointer, so a test
    // can tell that the engine returned this very object and not a copy or an empty one.
    std::shared_ptr<CMKPageTextObject> text = std::make_shared<CMKPageTextObject>();
    std::shared_ptr<plat::Array> array = plat::Array::make();
    std::shared_ptr<plat::Dict> dict = plat::Dict::make();
};

TEST(DocEngineForwarding, EveryRequestReachesTheCurrentStrategyWithItsArguments) {
    // Declared first, so it is destroyed after the engine and the strategies.
    plat::test::Harness h;
    auto engine = std::make_shared<OrvelTestEngine>();
    auto strategy = std::make_shared<RecordingStrategy>();
    auto other = std::make_shared<RecordingStrategy>();
    auto fixed = std::make_shared<CMKDocFixed>();
    // The third argument is the current strategy. The recording one fills both the reflow and the
    // current place, while the fixed one is present but must not be used.
    engine->setStrategies(fixed, strategy, strategy);
    auto page = StrategyPage(5);
    plat::Point start{5, 6}, end{7, 8};

    EXPECT_EQ(strategy->text, engine->hitTestByLineFromStartToEnd(page, start, end));
    EXPECT_EQ(strategy->text, engine->selectTextFromPageStartToEnd(page, end));
    EXPECT_EQ(strategy->text, engine->selectTextToPageEndFromStart(page, start));
    plat::Point wordStart, wordEnd;
    EXPECT_EQ(strategy->text, engine->getWordByPoint(page, start, &wordStart, &wordEnd, true));
    EXPECT_EQ((plat::Point{1, 2}), wordStart);
    EXPECT_EQ((plat::Point{3, 4}), wordEnd);
    // The null second part must be forwarded too; the engine may not answer by itself because one
    // part is absent.
    EXPECT_EQ(strategy->text, engine->mergeTextInfoWithTextInfo(strategy->text, nullptr));
    engine->searchingFor(strategy->dict);
    EXPECT_EQ(strategy->array, engine->getRectsfromPosition(strategy->dict));
    EXPECT_EQ(strategy->array, engine->getAnnObjectsfromPage(page));
    engine->setDocZoomScale(3);
    const plat::Rect view(9, 10, 300, 500);
    EXPECT_EQ((plat::Point{11, 12}), engine->logicalToDevicePointWithViewRectAndPageNumber(start, view, 4));
    // The rectangle starts at (5, 6) like the start point, so its record differs from the point's
    // only in the name.
    EXPECT_EQ(plat::Rect(11, 12, 13, 14), engine->logicalToDeviceRectWithViewRectAndPageNumber({5, 6, 1, 1}, view, 4));
    EXPECT_EQ((plat::Point{21, 22}), engine->deviceToLogicalPointWithViewRectAndPageNumber(start, view, 4));
    EXPECT_EQ(plat::Rect(21, 22, 23, 24), engine->deviceToLogicalRectWithViewRectAndPageNumber({5, 6, 1, 1}, view, 4));

    // Listed in the order of the calls above, since the vectors are compared element by element. A
    // new request in the middle needs its line at the same place.
    const std::vector<std::string> expected = {
        "hitTestByLine 5 5,6 7,8 0",        "selectTextFromPageStart 5 0,0 7,8 0",
        "selectTextToPageEnd 5 5,6 0,0 0",  "getWordByPoint all 5 5,6 0,0 0",
        "merge 0 0,0 0,0 0",                "searchingFor 0 0,0 0,0 0",
        "getRectsfromPosition 0 0,0 0,0 0", "getAnnObjectsfromPage 5 0,0 0,0 0",
        "setDocZoomScale 0 3,0 0,0 0",      "logicalToDevicePoint 0 5,6 9,10 4",
        "logicalToDeviceRect 0 5,6 9,10 4", "deviceToLogicalPoint 0 5,6 9,10 4",
        "deviceToLogicalRect 0 5,6 9,10 4",
    };
    EXPECT_EQ(expected, strategy->calls);
    EXPECT_TRUE(other->calls.empty());

    // Without a current strategy: nothing, nil and zero.
    engine->setStrategies(nullptr, nullptr, nullptr);
    EXPECT_EQ(nullptr, engine->hitTestByLineFromStartToEnd(page, start, end));
    EXPECT_EQ(nullptr, engine->mergeTextInfoWithTextInfo(strategy->text, strategy->text));
    EXPECT_EQ(nullptr, engine->getWordByPoint(page, start, &wordStart, &wordEnd, false));
    EXPECT_EQ(nullptr, engine->getRectsfromPosition(strategy->dict));
    EXPECT_EQ(plat::Point(), engine->logicalToDevicePointWithViewRectAndPageNumber(start, view, 4));
    EXPECT_EQ(plat::Rect(), engine->deviceToLogicalRectWithViewRectAndPageNumber({5, 6, 1, 1}, view, 4));
    engine->searchingFor(strategy->dict);
    engine->setDocZoomScale(2);
    // The count is unchanged, so none of the requests made after the strategies were removed
    // reached the old one.
    EXPECT_EQ(expected.size(), strategy->calls.size());
}

TEST(DocEngineForwarding, SwitchingNeedsBothStrategiesAndAsksTheOneBeingLeft) {
    plat::test::Harness h;
    auto engine = std::make_shared<OrvelTestEngine>();
    auto fixed = std::make_shared<CMKDocFixed>();
    auto page = StrategyPage(2);

    // Only a fixed strategy: no switch, and 1 or 2 change nothing.
    engine->setStrategies(fixed, nullptr, fixed);
    // The fixed strategy stays current after a refused switch, so the engine is never left
    // pointing at a strategy it does not have.
    EXPECT_FALSE(engine->switchStrategy(page));
    EXPECT_EQ(CMKDocEngine::kStrategyFixed, engine->getCurrentStrategy());
    engine->setCurrentStrategy(1);
    engine->setCurrentStrategy(2);
    engine->setCurrentStrategy(-1);
    EXPECT_EQ(fixed, engine->currentStrategy());
    EXPECT_TRUE(engine->hasFixedStrategy());
    EXPECT_FALSE(engine->hasReflowStrategy());

    // Both: the strategy being left is asked (its answer does not matter),
    // then the other becomes current, back and forth.
    auto flow = std::make_shared<RecordingStrategy>();
    // Only the reflow strategy records, so its list alone shows which side was asked at each
    // switch.
    engine->setStrategies(fixed, flow, fixed);
    EXPECT_TRUE(engine->switchStrategy(page));
    EXPECT_EQ(flow, engine->currentStrategy());
    EXPECT_EQ(CMKDocEngine::kStrategyFlow, engine->getCurrentStrategy());
    // This switch left the fixed strategy, so the one being entered must have heard nothing.
    EXPECT_TRUE(flow->calls.empty());
    EXPECT_TRUE(engine->switchStrategy(page));
    EXPECT_EQ(fixed, engine->currentStrategy());
    // Exactly one record, with page 2, after two switches: the reflow strategy was asked only when
    // it was left, and its false did not stop the change.
    EXPECT_EQ(std::vector<std::string>{"switchStrategy 2 0,0 0,0 0"}, flow->calls);
    // 1 selects the reflow strategy and 0 the fixed one, now that both are present.
    engine->setCurrentStrategy(1);
    EXPECT_EQ(flow, engine->currentStrategy());
    engine->setCurrentStrategy(0);
    EXPECT_EQ(fixed, engine->currentStrategy());
}

TEST(DocEngineForwarding, ScalesReachTheStrategyTheyName) {
    plat::test::Harness h;
    auto engine = std::make_shared<OrvelTestEngine>();
    auto fixed = std::make_shared<CMKDocFixed>();
    auto flow = std::make_shared<CMKDocFlow>();
    engine->setStrategies(fixed, flow, fixed);
    engine->setCurrentPageScale(2);
    // The page scale is a factor on top of the present one: 1 × 2 × 2 = 4. A second identical call
    // is therefore not without effect.
    engine->setCurrentPageScale(2);
    EXPECT_EQ(4.0, fixed->dScale());
    EXPECT_EQ(1.0, flow->dScale());
    // Unlike the page scale, this replaces the value of the current strategy: 4 becomes 1.5, not
    // 6.
    engine->setStrategyScale(1.5);
    EXPECT_EQ(1.5, fixed->dScale());
    // Reaches the reflow strategy although the fixed one is current; the scale goes by the
    // strategy named, not by the current one.
    engine->setFlowScale(0.85);
    engine->setFixedScale(3);
    EXPECT_EQ(0.85, flow->dScale());
    EXPECT_EQ(3.0, fixed->dScale());
    // A missing strategy's scale is not set anywhere.
    engine->setStrategies(fixed, nullptr, fixed);
    engine->setFlowScale(9);
    // Still the 3 set before: the 9 meant for the absent reflow strategy did not fall through to
    // the current one.
    EXPECT_EQ(3.0, fixed->dScale());
    engine->setStrategies(nullptr, nullptr, nullptr);
    // With no strategies there is nothing to read back, so these calls only have to return without
    // crashing.
    engine->setCurrentPageScale(2);
    engine->setStrategyScale(2);
}

}  // namespace
