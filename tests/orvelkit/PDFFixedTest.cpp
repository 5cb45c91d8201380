// The PDF fixed-layout strategy: coordinate conversions and the fit zoom,
// and the page-by-page search with its result dictionaries (over a fake
// page, since the kit's pages find no text yet).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PDFEngineTestSupport.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/pdf/CMKPDFFixed.h"
#include "testkit/Harness.h"

namespace {

using orvelpdf::FakeSearchDoc;

// Chapter titles by page, as the engine answers them.
class FixedTestTitles : public CMKDocStrategyDelegate {
public:
    std::optional<plat::Str> getCatalogTextByNumber(int64_t page) override {
        if (page == 2) return plat::Str(u"Chapter Two");
        return std::nullopt;
    }
};

TEST(PDFFixed, ConversionsRoundTripThroughThePageRectangle) {
    plat::test::Harness h;
    FakeSearchDoc document(3);  // pages of 600 × 800 units
    CMKPDFFixed fixed(&document, 3);
    const plat::Rect view(0, 0, 300, 400);  // s = 2
    EXPECT_EQ(plat::Rect(0, 0, 600, 800), fixed.getPageRectByPageNumberPageNumber(0, 1));
    EXPECT_EQ(plat::Point({50, 50}), fixed.logicalToDevicePointWithViewRectAndPageNumber({100, 700}, view, 1));
    EXPECT_EQ(plat::Point({100, 700}), fixed.deviceToLogicalPointWithViewRectAndPageNumber({50, 50}, view, 1));
    EXPECT_EQ(plat::Rect(50, 50, 20, 30),
              fixed.logicalToDeviceRectWithViewRectAndPageNumber(plat::Rect(100, 700, 40, 60), view, 1));
    for (plat::Point p : {plat::Point{0, 0}, plat::Point{123.25, 456.5}, plat::Point{-10, 900}}) {
        const plat::Point there = fixed.logicalToDevicePointWithViewRectAndPageNumber(p, view, 2);
        EXPECT_EQ(p, fixed.deviceToLogicalPointWithViewRectAndPageNumber(there, view, 2));
    }
    for (plat::Rect r : {plat::Rect(10, 20, 30, 40), plat::Rect(599.5, 0.25, 0.5, 0.75)}) {
        const plat::Rect there = fixed.logicalToDeviceRectWithViewRectAndPageNumber(r, view, 3);
        EXPECT_EQ(r, fixed.deviceToLogicalRectWithViewRectAndPageNumber(there, view, 3));
    }
    // No page, or no view: nothing to convert through.
    EXPECT_EQ(plat::Point(), fixed.logicalToDevicePointWithViewRectAndPageNumber({100, 700}, view, 4));
    EXPECT_EQ(plat::Rect(), fixed.getPageRectByPageNumberPageNumber(0, 0));
    EXPECT_EQ(plat::Rect(), fixed.deviceToLogicalRectWithViewRectAndPageNumber(plat::Rect(1, 1, 1, 1),
                                                                              plat::Rect(0, 0, 0, 400), 1));

    auto page = std::make_shared<CMKDocPageData>();
    page->setNPageNumber(1);
    page->setRcPage(view);
    fixed.setDocZoomScale(page);
    EXPECT_DOUBLE_EQ(0.5, page->dDocZoomScale());
    page->setRcPage(plat::Rect(0, 0, 1200, 1800));  // the height decides: s = 4 / 9
    fixed.setDocZoomScale(page);
    EXPECT_DOUBLE_EQ(2.25, page->dDocZoomScale());
    // A page the document cannot give leaves the zoom.
    document.missingPage = 2;
    page->setNPageNumber(2);
    fixed.setDocZoomScale(page);
    EXPECT_DOUBLE_EQ(2.25, page->dDocZoomScale());
}

// A match of the fake page: context text, match start and length (in
// characters), one box.
struct FixedTestMatch {
    std::wstring text;
    int32_t start;
    int32_t length;
    DPKBox box;
};

void Offer(FakeSearchDoc& document, std::vector<FixedTestMatch>& matches) {
    document.page.matches.clear();
    for (auto& m : matches) {
        DPKSearchResult result;
        result.rects = &m.box;
        result.rectCount = 1;
        result.text = m.text.data();
        result.start = m.start;
        result.length = m.length;
        document.page.matches.push_back(result);
    }
}

TEST(PDFFixed, SearchStepsThroughThePagesAndMarksCutContext) {
    plat::test::Harness h;
    FakeSearchDoc document(3);
    CMKPDFFixed fixed(&document, 3);
    FixedTestTitles titles;
    fixed.setDocEngineDelegate(&titles);
    const std::wstring twenty = L"abcdefghijklmnopqrst";
    std::vector<FixedTestMatch> matches = {
        // Cut before the match: "..." in front, the match 3 later.
        {twenty + L"word tail", 20, 4, DPKBox{10, 700, 50, 680}},
        // Exactly twenty characters after the match: cut after it.
        {L"a word" + twenty, 2, 4, DPKBox{0, 100, 30, 90}},
        // Both, and a character beyond 16 bits before the match.
        {std::wstring(L"\U00020000") + twenty.substr(1) + L"word" + twenty, 20, 4, DPKBox{1, 2, 3, 1}},
        // Neither.
        {L"short word", 6, 4, DPKBox{5, 5, 6, 4}},
    };
    Offer(document, matches);

    auto search = plat::Dict::make();
    search->set(kCMKSearchTitle, plat::Str(u"word"));
    // Without "page" the first page is searched.
    fixed.searchingFor(search);
    EXPECT_EQ(1, document.page.searches);
    EXPECT_EQ(L"word", document.page.lastText);
    EXPECT_EQ(20, document.page.lastContext);
    EXPECT_EQ(0, document.page.lastOptions);
    EXPECT_EQ(std::vector<int32_t>{0}, document.released);
    EXPECT_EQ(2, search->get(kCMKPosPage).toInt());
    EXPECT_FALSE(search->has(kCMKSearchIsEnd));
    auto results = search->get(kCMKSearchResultsArray).array();
    ASSERT_NE(nullptr, results);
    ASSERT_EQ(4u, results->size());
    const struct {
        std::u16string text;
        int64_t begin;
        int64_t length;
        plat::Rect rect;
    } expected[] = {
        {u"...abcdefghijklmnopqrstword tail", 23, 4, plat::Rect(10, 700, 40, 20)},
        {u"a wordabcdefghijklmnopqrst...", 2, 4, plat::Rect(0, 100, 30, 10)},
        {u"...\U00020000bcdefghijklmnopqrstwordabcdefghijklmnopqrst...", 24, 4, plat::Rect(1, 2, 2, 1)},
        {u"short word", 6, 4, plat::Rect(5, 5, 1, 1)},
    };
    for (size_t i = 0; i < results->size(); ++i) {
        SCOPED_TRACE(i);
        auto result = results->at(i).dict();
        ASSERT_NE(nullptr, result);
        EXPECT_EQ(expected[i].text, result->get(kCMKResultContentText).toStr());
        EXPECT_EQ(expected[i].begin, result->get(kCMKResultMatchBegin).toInt());
        EXPECT_EQ(expected[i].length, result->get(kCMKResultMatchLength).toInt());
        EXPECT_EQ(u"1", result->get(kCMKPosPage).toStr());
        EXPECT_FALSE(result->has(kCMKPosCatalogInfo));
        auto rects = result->get(kCMKResultRects).array();
        ASSERT_NE(nullptr, rects);
        ASSERT_EQ(1u, rects->size());
        EXPECT_EQ(expected[i].rect, rects->at(0).toRect());
    }

    // Page 2 has a chapter title; page 3 is the last and ends the search
    // where it is.
    fixed.searchingFor(search);
    auto second = search->get(kCMKSearchResultsArray).array();
    ASSERT_EQ(4u, second->size());
    EXPECT_EQ(u"Chapter Two", second->at(0).dict()->get(kCMKPosCatalogInfo).toStr());
    EXPECT_EQ(u"2", second->at(0).dict()->get(kCMKPosPage).toStr());
    document.page.matches.clear();
    fixed.searchingFor(search);
    EXPECT_TRUE(search->get(kCMKSearchIsEnd).toBool());
    EXPECT_EQ(3, search->get(kCMKPosPage).toInt());
    EXPECT_EQ(0u, search->get(kCMKSearchResultsArray).array()->size());
    EXPECT_EQ(3, document.page.searches);
}

TEST(PDFFixed, ASearchWithNothingToFindEndsAtOnce) {
    plat::test::Harness h;
    FakeSearchDoc document(5);
    CMKPDFFixed fixed(&document, 5);
    for (bool withTitle : {false, true}) {
        auto search = plat::Dict::make();
        search->set(kCMKPosPage, int64_t(2));
        if (withTitle) search->set(kCMKSearchTitle, plat::Str());
        fixed.searchingFor(search);
        EXPECT_TRUE(search->get(kCMKSearchIsEnd).toBool()) << withTitle;
        auto results = search->get(kCMKSearchResultsArray).array();
        ASSERT_NE(nullptr, results);
        EXPECT_TRUE(results->empty());
    }
    EXPECT_EQ(0, document.page.searches);
    EXPECT_TRUE(document.released.empty());

    // A page the document cannot give is passed over without hits.
    document.missingPage = 2;
    auto search = plat::Dict::make();
    search->set(kCMKSearchTitle, plat::Str(u"x"));
    search->set(kCMKPosPage, int64_t(2));
    fixed.searchingFor(search);
    EXPECT_EQ(3, search->get(kCMKPosPage).toInt());
    EXPECT_TRUE(search->get(kCMKSearchResultsArray).array()->empty());
    EXPECT_EQ(0, document.page.searches);
}

}  // namespace
