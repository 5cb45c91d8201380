// The DRUX reflow strategy: the layout request and the reader's settings in
// the style table over a structure that records its requests, and a book
// with a stored structure (DRUXReflowBook.h) read reflowed through the
// engine: stepping both ways, pages by fixed page number and by point, and
// a drawn page probed pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "DRUXEngineFakes.h"
#include "DRUXReflowBook.h"
#include "DocEngineTestSupport.h"
#include "engines/drux/CMKDRUXEngine.h"
#include "engines/drux/CMKDRUXFlow.h"
#include "engines/base/CMKDocDictKeys.h"
#include "shared/CMKSettingData.h"
#include "core/Env.h"
#include "drux/text/XPLPieceStyle.h"
#include "drux/text/XPLStyleTable.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "testkit/Harness.h"

namespace {

// A structure that is not empty, lays out nothing and records its last
// layout request; its style table holds two styles whose book values the
// test sets.
class DRUXFlowRecordingRoot : public CXPLStructureRoot {
public:
    DRUXFlowRecordingRoot() {
        StyleTable = new CXPLStyleTable();
        for (int i = 0; i < 2; ++i) {
            auto* style = new CXPLPieceStyle();
            __XEK_PIECESTYLETEXTINFO text;
            text.LineGap = 1.3;
            text.ParaSpacing = 0.25;
            style->SetText(&text);
            StyleTable->PieceStyles.push_back(style);
        }
    }
    bool IsEmpty() override { return false; }
    int RenderPage(const __DK_FLOWRENDEROPTION* option, __DK_FLOWRENDERRESULT* result) override {
        last = *option;
        ++layouts;
        *result = __DK_FLOWRENDERRESULT();
        result->posStart = option->posStart;
        result->posEnd = __DK_FLOWPOSITION(option->posStart.nParaIndex + 1, 0);
        return 0;
    }
    int GetPositionPage(const __DK_FLOWPOSITION*, int32_t* page, __DK_POS*) override {
        *page = 2;
        return 0;
    }

    __DK_FLOWRENDEROPTION last;
    int layouts = 0;
};

std::shared_ptr<CMKDRUXDocPageData> DRUXFlowPage(plat::Size size) {
    auto page = std::dynamic_pointer_cast<CMKDRUXDocPageData>(
        CMKDocPageData::sharedWithDocFormatWithPageSize(CMKDocPageData::kDocFormatDRUX, size));
    return page;
}

__XEK_PIECESTYLETEXTINFO DRUXFlowStyleText(IXEKStyleTable* table, uint32_t index) {
    __XEK_PIECESTYLETEXTINFO text;
    IXEKPieceStyle* style = index == UINT32_MAX ? table->GetDefaultStyle() : table->GetStyle(index);
    if (style) style->GetText(&text);
    return text;
}

}  // namespace

TEST(DRUXFlow, TheRequestClampsTheScaleIntoItsBoundsAndTheSettings) {
    plat::test::Harness harness;
    CMKSettingData::sharedSetting()->setAppDPI(132);
    DRUXFlowRecordingRoot root;
    CMKDRUXFlow flow(nullptr, nullptr, &root, 3);
    struct Row {
        double scale, used;
    };
    for (const Row& row : {Row{0.3, 0.5}, Row{6, 5}, Row{1.25, 1.25}, Row{NAN, 0.5}}) {
        SCOPED_TRACE(row.scale);
        flow.setDScale(row.scale);
        auto page = DRUXFlowPage(plat::Size{320, 480});
        ASSERT_NE(nullptr, flow.getDocPageDatafromWithAction(page, 2));
        EXPECT_DOUBLE_EQ(row.used, root.last.dScale);
        EXPECT_DOUBLE_EQ(row.used, flow.dScale());
        EXPECT_DOUBLE_EQ(row.used, CMKSettingData::sharedSetting()->dScale());
        EXPECT_EQ(1, root.last.nOutputType);
        EXPECT_EQ(132, root.last.nDPI);
        EXPECT_EQ(CMKDRUXFlow::kRenderFlags, root.last.nRenderFlags);
        EXPECT_DOUBLE_EQ(1.0, root.last.stGamma.Gamma);
        EXPECT_TRUE(root.last.bLayoutOnly);
    }
    __DK_FLOWRENDEROPTION request;
    flow.setBaseReflowRenderOptionRcPaintWithbTextGamma(&request, __DK_BOX{1, 2, 3, 4}, true);
    EXPECT_DOUBLE_EQ(CMKDRUXFlow::kTextGamma, request.stGamma.Gamma);
    EXPECT_DOUBLE_EQ(4, request.rcPaint.y1);
}

TEST(DRUXFlow, TheReadersSettingsGoIntoTheStyleTableBeforeEachLayout) {
    plat::test::Harness harness;
    auto setting = CMKSettingData::sharedSetting();
    struct Row {
        const char* name;
        int32_t hyphenation;
        int32_t language;  // the table's, from 5 before
        bool textColor;
        double lineSpace, paraSpace;
        bool reset;  // each working copy rebuilt from the book's style
        double lineGap, paraSpacing;
    };
    const Row rows[] = {
        {"book line gap, spacing 1.5", 3, 1, false, 100, 1.5, true, 1.3, 1.5},
        {"both set", 7, 5, true, 1.2, 0.5, false, 1.2, 0.5},
        {"book spacing", 0, 0, false, 2, 100, true, 2, 0.25},
        {"both below the reset", 1, 2, true, 1.0, 50, false, 1.0, 50},
        {"hyphenation 2", 2, 3, false, 1.5, 1.5, false, 1.5, 1.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DRUXFlowRecordingRoot root;
        CXPLStyleTable* table = root.StyleTable;
        table->SetHyphenationOption(5);
        // A mark in the working copy of style 0 that only a reset drops.
        __XEK_PIECESTYLETEXTINFO marked = DRUXFlowStyleText(table, 0);
        marked.Align = 2;
        table->GetStyle(0)->SetText(&marked);
        setting->setNHyphenationLanguage(row.hyphenation);
        setting->setTextColor(row.textColor ? std::optional<plat::Color>(plat::Color::rgba(0.2, 0.4, 0.8, 1.0))
                                            : std::nullopt);
        setting->setLineSpace(row.lineSpace);
        setting->setParaSpace(row.paraSpace);
        CMKDRUXFlow flow(nullptr, nullptr, &root, 3);
        ASSERT_NE(nullptr, flow.getDocPageDatafromWithAction(DRUXFlowPage(plat::Size{320, 480}), 2));

        EXPECT_EQ(row.language, table->GetHyphenationOption());
        EXPECT_EQ(static_cast<uint32_t>(row.textColor ? -17 : -1), table->GetLayoutOptions());
        double cap = 0;
        EXPECT_EQ(1, table->GetMaximumFontSize(&cap));
        EXPECT_DOUBLE_EQ(50, cap);
        for (uint32_t i : {0u, 1u, UINT32_MAX}) {
            SCOPED_TRACE(i);
            const __XEK_PIECESTYLETEXTINFO text = DRUXFlowStyleText(table, i);
            // The default style has no book values: its own defaults stay
            // where the setting keeps the book's.
            const double bookGap = i == UINT32_MAX ? 1.0 : 1.3, bookSpacing = i == UINT32_MAX ? 0.0 : 0.25;
            EXPECT_DOUBLE_EQ(row.lineSpace == 100 ? bookGap : row.lineGap, text.LineGap);
            EXPECT_DOUBLE_EQ(row.paraSpace == 100 ? bookSpacing : row.paraSpacing, text.ParaSpacing);
            if (row.textColor) {
                EXPECT_EQ((std::vector<int32_t>{51, 102, 204, 255}),
                          (std::vector<int32_t>{text.Red, text.Green, text.Blue, text.Alpha}));
            } else {
                EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 255}),
                          (std::vector<int32_t>{text.Red, text.Green, text.Blue, text.Alpha}));
            }
        }
        EXPECT_EQ(row.reset ? 0 : 2, DRUXFlowStyleText(table, 0).Align);
        // The book's own styles are never changed.
        __XEK_PIECESTYLETEXTINFO book;
        table->GetStyleAt(0)->GetText(&book);
        EXPECT_DOUBLE_EQ(1.3, book.LineGap);
        EXPECT_DOUBLE_EQ(0.25, book.ParaSpacing);
    }
    setting->setTextColor(std::nullopt);
}

TEST(DRUXFlow, StepsStopAtTheEndsAndWithoutPageDataEverythingIsAllowed) {
    plat::test::Harness harness;
    DRUXFlowRecordingRoot root;
    CMKDRUXFlow flow(nullptr, nullptr, &root, 3);
    auto page = DRUXFlowPage(plat::Size{320, 480});
    // From (0, 0) there is no previous page, and nothing is laid out.
    EXPECT_EQ(nullptr, flow.getDocPageDatafromWithAction(page, 0));
    __DK_FLOWRENDERRESULT end;
    end.bDocEnd = true;
    page->setRenderResult(end);
    page->setPosStart(__DK_FLOWPOSITION(4, 2));
    EXPECT_EQ(nullptr, flow.getDocPageDatafromWithAction(page, 1));
    EXPECT_EQ(0, root.layouts);
    EXPECT_FALSE(flow.canPageNext(page));
    EXPECT_TRUE(flow.canPagePrevious(page));
    EXPECT_TRUE(flow.canPageNext(nullptr));
    EXPECT_TRUE(flow.canPagePrevious(nullptr));

    // The same page keeps its start, also when the layout reports another;
    // the given page data never changes.
    auto same = std::dynamic_pointer_cast<CMKDRUXDocPageData>(flow.getDocPageDatafromWithAction(page, 2));
    ASSERT_NE(nullptr, same);
    EXPECT_NE(page, same);
    EXPECT_EQ(__DK_FLOWPOSITION(4, 2), same->posStart());
    EXPECT_EQ(__DK_FLOWPOSITION(5, 0), same->posEnd());
    EXPECT_EQ(2, same->nPageNumber());
    EXPECT_TRUE(page->renderResult().bDocEnd);
    EXPECT_EQ(1, page->nPageNumber());

    // The previous page is laid out upward from the given page's start to the
    // paint box's bottom.
    ASSERT_NE(nullptr, flow.getDocPageDatafromWithAction(page, 0));
    EXPECT_EQ(1, root.last.nAlignMode);
    EXPECT_EQ(__DK_FLOWPOSITION(4, 2), root.last.posStart);
    EXPECT_DOUBLE_EQ(root.last.rcPaint.y1, root.last.dStartOffset);

    // Without a structure: no fixed page of a position, and switching still
    // succeeds.
    CMKDRUXFlow bare(nullptr, nullptr, nullptr, 3);
    EXPECT_EQ(-1, bare.getPageNumberFromReflowPos(__DK_FLOWPOSITION(1, 1)));
    EXPECT_TRUE(bare.switchStrategy(page));
    EXPECT_EQ(nullptr, bare.getDocPageDatafromWithAction(page, 2));
    EXPECT_TRUE(flow.switchStrategy(page));
    EXPECT_EQ(2, page->nPageNumber());
}

namespace {

struct DRUXFlowRGB {
    int r, g, b;
};

DRUXFlowRGB DRUXFlowPixel(const uint8_t* pixels, int64_t width, int64_t x, int64_t y) {
    const uint8_t* p = pixels + (y * width + x) * 4;
    return {p[2], p[1], p[0]};
}

// The reflow book opened by the DRUX engine on the reflow tests' phone.
class DRUXFlowBook {
public:
    DRUXFlowBook() {
        orveltest::OrvelReflowPhone();
        engine = std::make_shared<CMKDRUXEngine>();
        opened = engine->openBookfromPath(kit.Book(orveltest::DRUXReflowBook(), "reflow.drux"));
    }
    ~DRUXFlowBook() { engine->closeBook(); }

    std::shared_ptr<CMKDRUXDocPageData> First() {
        auto page = DRUXFlowPage(plat::Size{375, 667});
        page->setRcPage(plat::Rect(0, 0, 375, 667));
        return page;
    }
    std::shared_ptr<CMKDRUXDocPageData> Step(const std::shared_ptr<CMKDRUXDocPageData>& page, int32_t action) {
        return std::dynamic_pointer_cast<CMKDRUXDocPageData>(engine->getDocPageDatafromWithAction(page, action));
    }
    CMKDRUXFlow* Flow() { return dynamic_cast<CMKDRUXFlow*>(engine->flowStrategy().get()); }

    orveltest::OrvelDruxKit kit;
    std::shared_ptr<CMKDRUXEngine> engine;
    int32_t opened = 0;
};

}  // namespace

TEST(DRUXFlowBook, PagesStepForwardToTheEndAndBackWithTheSameStarts) {
    plat::test::Harness harness;
    DRUXFlowBook book;
    ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
    ASSERT_NE(nullptr, book.Flow());
    ASSERT_EQ(CMKDocEngine::kStrategyFlow, book.engine->getCurrentStrategy());

    auto page = book.First();
    EXPECT_EQ(nullptr, book.Step(page, 0));
    // The first page, laid out again from (0, 0).
    page = book.Step(page, 2);
    ASSERT_NE(nullptr, page);
    EXPECT_TRUE(page->renderResult().bDocBegin);
    EXPECT_EQ(1, page->nPageNumber());

    std::vector<__DK_FLOWPOSITION> starts{page->posStart()};
    std::vector<int64_t> numbers{page->nPageNumber()};
    while (!page->renderResult().bDocEnd && starts.size() < 200) {
        auto next = book.Step(page, 1);
        ASSERT_NE(nullptr, next) << starts.size();
        EXPECT_EQ(page->posEnd(), next->posStart());
        page = next;
        starts.push_back(page->posStart());
        numbers.push_back(page->nPageNumber());
    }
    ASSERT_TRUE(page->renderResult().bDocEnd);
    ASSERT_GT(starts.size(), 4u);
    EXPECT_EQ(nullptr, book.Step(page, 1));
    EXPECT_FALSE(book.engine->canPageNext(page));
    // Page numbers are the fixed pages of the starts: from 1 to 3, never
    // going back, several reflowed pages sharing one.
    EXPECT_EQ(1, numbers.front());
    EXPECT_EQ(orveltest::kDRUXReflowPages, numbers.back());
    for (size_t i = 1; i < numbers.size(); ++i) EXPECT_LE(numbers[i - 1], numbers[i]);

    for (size_t i = starts.size() - 1; i > 0; --i) {
        auto previous = book.Step(page, 0);
        ASSERT_NE(nullptr, previous) << i;
        EXPECT_EQ(starts[i - 1].nParaIndex, previous->posStart().nParaIndex) << i;
        EXPECT_EQ(starts[i - 1].nElemIndex, previous->posStart().nElemIndex) << i;
        page = previous;
    }
    EXPECT_TRUE(page->renderResult().bDocBegin);
    EXPECT_EQ(nullptr, book.Step(page, 0));

    // Fixed page 2 begins with paragraph 10; page 3 with paragraph 20.
    for (int64_t fixed : {2, 3}) {
        auto numbered = book.First();
        numbered->setNPageNumber(fixed);
        numbered = book.Step(numbered, 3);
        ASSERT_NE(nullptr, numbered);
        EXPECT_EQ(__DK_FLOWPOSITION(uint32_t((fixed - 1) * orveltest::kDRUXReflowParagraphsPerPage), 0),
                  numbered->posStart());
        EXPECT_EQ(fixed, numbered->nPageNumber());
    }

    // The page that shows a point of fixed page 2 beside its fourth text
    // (paragraph 13) holds that paragraph.
    auto found = book.First();
    found->setNPageNumber(2);
    book.Flow()->getPageImageByPointWithPoint(found, plat::Point{12, 20 + 25 * 3 + 2});
    EXPECT_LE(found->posStart().nParaIndex, 13u);
    EXPECT_GT(found->posEnd().nParaIndex, 13u);
    EXPECT_EQ(2, found->nPageNumber());
    EXPECT_EQ(2, book.Flow()->getPageNumberFromReflowPos(__DK_FLOWPOSITION(13, 0)));
}

TEST(DRUXFlowBook, AReflowedPageHasInkInItsPaintBoxAndTheBackgroundInItsMargins) {
    plat::test::Harness harness;
    DRUXFlowBook book;
    ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
    auto setting = CMKSettingData::sharedSetting();
    setting->setBackgroundColor(plat::Color::rgba(1.0, 0.9, 0.8, 1.0));
    auto page = book.Step(book.First(), 2);
    ASSERT_NE(nullptr, page);
    page = book.Step(page, 1);
    ASSERT_NE(nullptr, page);
    page = book.Step(page, 1);
    ASSERT_NE(nullptr, page);
    const __DK_FLOWPOSITION start = page->posStart();
    int64_t width = 0, height = 0;
    auto pixels = book.engine->getPageImageBytesToWidthToHeight(page, &width, &height);
    ASSERT_NE(nullptr, pixels);
    EXPECT_EQ(750, width);
    EXPECT_EQ(1334, height);
    EXPECT_EQ(start, page->posStart());
    int ink = 0, marks = 0, background = 0, probes = 0;
    for (int64_t y = 0; y < height; y += 2) {
        for (int64_t x = 0; x < width; x += 2) {
            const DRUXFlowRGB p = DRUXFlowPixel(pixels.get(), width, x, y);
            const bool inside = x >= 40 && x < width - 40 && y >= 60 && y < height - 60;
            const bool dark = p.r + p.g + p.b < 300;
            if (inside) {
                ink += dark;
            } else {
                ++probes;
                marks += dark;
                background += std::abs(p.r - 255) <= 2 && std::abs(p.g - 230) <= 2 && std::abs(p.b - 204) <= 2;
            }
        }
    }
    EXPECT_GT(ink, 1000);
    EXPECT_EQ(0, marks);
    EXPECT_EQ(probes, background);
    setting->setBackgroundColor(std::nullopt);
    // The drawn image of the same page.
    EXPECT_NE(nullptr, book.engine->getPageImage(page));
}

TEST(DRUXFlowBook, TheReadersSpacingAndTextColourChangeTheReflowedPage) {
    plat::test::Harness harness;
    DRUXFlowBook book;
    ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
    auto setting = CMKSettingData::sharedSetting();
    struct Row {
        double lineSpace;
        std::optional<plat::Color> color;
    };
    // The book's style has a line gap of 1.2; 100 keeps it.
    const Row rows[] = {{1.0, std::nullopt}, {2.0, std::nullopt}, {100, std::nullopt},
                        {1.0, plat::Color::rgba(0.8, 0, 0, 1)}};
    std::vector<__DK_FLOWPOSITION> ends;
    std::vector<int> red;
    for (const Row& row : rows) {
        setting->setLineSpace(row.lineSpace);
        setting->setParaSpace(100);
        setting->setTextColor(row.color);
        auto page = book.First();
        int64_t width = 0, height = 0;
        auto pixels = book.engine->getPageImageBytesToWidthToHeight(page, &width, &height);
        ASSERT_NE(nullptr, pixels);
        ends.push_back(page->posEnd());
        int reddish = 0;
        for (int64_t y = 0; y < height; ++y)
            for (int64_t x = 0; x < width; ++x) {
                const DRUXFlowRGB p = DRUXFlowPixel(pixels.get(), width, x, y);
                reddish += p.r > 120 && p.g < 80 && p.b < 80;
            }
        red.push_back(reddish);
    }
    auto before = [](__DK_FLOWPOSITION a, __DK_FLOWPOSITION b) {
        return a.nParaIndex < b.nParaIndex || (a.nParaIndex == b.nParaIndex && a.nElemIndex < b.nElemIndex);
    };
    // Twice the line gap holds less text; the book's 1.2 lies between.
    EXPECT_TRUE(before(ends[1], ends[2]));
    EXPECT_TRUE(before(ends[2], ends[0]));
    EXPECT_EQ(ends[0], ends[3]);
    EXPECT_EQ(0, red[0]);
    EXPECT_GT(red[3], 500);
    setting->setTextColor(std::nullopt);
    setting->setLineSpace(100);
}

TEST(DRUXFixedSearch, EachStepSearchesOnePageWithContextsAndMovesOn) {
    plat::test::Harness harness;
    DRUXFlowBook book;
    ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
    book.engine->setCurrentStrategy(CMKDocEngine::kStrategyFixed);
    struct Row {
        const char* title;
        std::u16string first;  // the first hit's context
        int64_t begin, length;
        size_t hits;
    };
    // "rivers" has 21 characters before it and 20 behind: "..." in front
    // only. "raph" has 5 before and 20 behind: "..." behind only.
    const Row rows[] = {
        {"RIVERS", u"...aragraph 0 tells of rivers, hills and quiet to", 23, 6, 10},
        {"raph", u"Paragraph 0 tells of rivers, ...", 5, 4, 10},
        {"nowhere", u"", 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        auto search = plat::Dict::make();
        search->set(kCMKSearchTitle, plat::str::fromUtf8(row.title));
        book.engine->searchingFor(search);
        EXPECT_EQ(2, search->get(kCMKPosPage).toInt());
        EXPECT_FALSE(search->get(kCMKSearchIsEnd).toBool());
        auto results = search->get(kCMKSearchResultsArray).array();
        ASSERT_NE(nullptr, results);
        ASSERT_EQ(row.hits, results->size());
        if (!row.hits) continue;
        auto hit = results->at(0).dict();
        ASSERT_NE(nullptr, hit);
        EXPECT_EQ(row.first, hit->get(kCMKResultContentText).toStr());
        EXPECT_EQ(row.begin, hit->get(kCMKResultMatchBegin).toInt());
        EXPECT_EQ(row.length, hit->get(kCMKResultMatchLength).toInt());
        EXPECT_EQ(u"1", hit->get(kCMKPosPage).toStr());
        auto rects = hit->get(kCMKResultRects).array();
        ASSERT_NE(nullptr, rects);
        ASSERT_EQ(1u, rects->size());
        // Paragraph 0's text stands 20 units from the page's top.
        EXPECT_NEAR(25, rects->at(0).toRect().origin.y, 8);
    }

    // Stepping to the end: the last page sets "isEnd" and stays; a page that
    // does not load and a dictionary without a title replace the hits
    // before with none.
    auto search = plat::Dict::make();
    search->set(kCMKSearchTitle, plat::Str(u"mill"));
    size_t total = 0;
    for (int step = 0; step < 3; ++step) {
        book.engine->searchingFor(search);
        total += search->get(kCMKSearchResultsArray).array()->size();
    }
    EXPECT_EQ(30u, total);
    EXPECT_EQ(3, search->get(kCMKPosPage).toInt());
    EXPECT_TRUE(search->get(kCMKSearchIsEnd).toBool());
    search->set(kCMKPosPage, int64_t(7));
    book.engine->searchingFor(search);
    EXPECT_EQ(0u, search->get(kCMKSearchResultsArray).array()->size());
    EXPECT_EQ(7, search->get(kCMKPosPage).toInt());
    search->set(kCMKPosPage, int64_t(1));
    search->set(kCMKSearchIsEnd, false);
    search->remove(kCMKSearchTitle);
    search->set(kCMKSearchResultsArray, plat::Array::make());
    search->get(kCMKSearchResultsArray).array()->push(plat::Dict::make());
    book.engine->searchingFor(search);
    EXPECT_EQ(0u, search->get(kCMKSearchResultsArray).array()->size());
    EXPECT_EQ(2, search->get(kCMKPosPage).toInt());
}

TEST(DRUXFlowSearch, EveryParagraphIsSearchedToTheEndWithHitsInContext) {
    plat::test::Harness harness;
    DRUXFlowBook book;
    ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
    auto search = plat::Dict::make();
    search->set(kCMKSearchTitle, plat::Str(u"RIVERS"));
    std::vector<std::shared_ptr<plat::Dict>> hits;
    int steps = 0, empty = 0;
    while (!search->get(kCMKSearchIsEnd).toBool() && steps < 1000) {
        book.engine->searchingFor(search);
        ++steps;
        auto results = search->get(kCMKSearchResultsArray).array();
        ASSERT_NE(nullptr, results);
        empty += results->empty();
        for (const plat::Value& value : results->items()) hits.push_back(value.dict());
    }
    ASSERT_TRUE(search->get(kCMKSearchIsEnd).toBool());
    ASSERT_EQ(30u, hits.size());
    // Each paragraph with its hit, then its search from the hit's end on
    // without one.
    EXPECT_GE(empty, 30);
    for (size_t i = 0; i < hits.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& hit = hits[i];
        EXPECT_EQ(int64_t(i), hit->get(kCMKPosPara).toInt());
        EXPECT_EQ(hit->get(kCMKPosPara).toInt(), hit->get(kCMKResultEndPara).toInt());
        EXPECT_EQ(hit->get(kCMKPosElem).toInt() + 6, hit->get(kCMKResultEndElem).toInt());
        // The page is a string: the fixed page of the paragraph.
        EXPECT_EQ(plat::str::fromUtf8(std::to_string(1 + i / orveltest::kDRUXReflowParagraphsPerPage)),
                  hit->get(kCMKPosPage).toStr());
        EXPECT_EQ(6, hit->get(kCMKResultMatchLength).toInt());
        const plat::Str content = hit->get(kCMKResultContentText).toStr();
        const auto begin = static_cast<size_t>(hit->get(kCMKResultMatchBegin).toInt());
        ASSERT_LE(begin + 6, content.size());
        EXPECT_EQ(u"rivers", content.substr(begin, 6));
    }
    // Before paragraph 0's rivers stand 21 characters: "..." in front.
    EXPECT_EQ(u"...aragraph 0 tells of rivers, hills and quiet to", hits[0]->get(kCMKResultContentText).toStr());
    EXPECT_EQ(23, hits[0]->get(kCMKResultMatchBegin).toInt());
    // In the last paragraph a character above U+FFFF, two UTF-16 units, is
    // one of the 20 before the match.
    EXPECT_EQ(24, hits[29]->get(kCMKResultMatchBegin).toInt());
    EXPECT_EQ(u"...graph 29 tells of \U00020000 rivers, hills and quiet to",
              hits[29]->get(kCMKResultContentText).toStr());

    // A paragraph without a hit moves the search to the next one's start
    // (the dictionary's "page" a number); past the last paragraph the
    // search ends back at (0, 0).
    auto later = plat::Dict::make();
    later->set(kCMKSearchTitle, plat::Str(u"graph 29 tells"));
    later->set(kCMKPosElem, int64_t(4));
    book.engine->searchingFor(later);
    EXPECT_TRUE(later->get(kCMKSearchResultsArray).array()->empty());
    EXPECT_EQ(1, later->get(kCMKPosPara).toInt());
    EXPECT_EQ(0, later->get(kCMKPosElem).toInt());
    EXPECT_EQ(1, later->get(kCMKPosPage).toInt());
    EXPECT_TRUE(later->get(kCMKPosPage).isNumber());
    EXPECT_FALSE(later->get(kCMKSearchIsEnd).toBool());
    later->set(kCMKPosPara, int64_t(29));
    book.engine->searchingFor(later);
    ASSERT_EQ(1u, later->get(kCMKSearchResultsArray).array()->size());
    EXPECT_FALSE(later->get(kCMKSearchIsEnd).toBool());
    book.engine->searchingFor(later);
    EXPECT_TRUE(later->get(kCMKSearchResultsArray).array()->empty());
    EXPECT_EQ(30, later->get(kCMKPosPara).toInt());
    book.engine->searchingFor(later);
    EXPECT_TRUE(later->get(kCMKSearchIsEnd).toBool());
    EXPECT_EQ(0, later->get(kCMKPosPara).toInt());
    EXPECT_EQ(0, later->get(kCMKPosElem).toInt());

    // An empty title ends the search at once.
    auto nothing = plat::Dict::make();
    nothing->set(kCMKSearchTitle, plat::Str());
    book.engine->searchingFor(nothing);
    EXPECT_TRUE(nothing->get(kCMKSearchIsEnd).toBool());
    EXPECT_TRUE(nothing->get(kCMKSearchResultsArray).array()->empty());
}

TEST(DRUXFlowSearch, AHitsRectanglesAreOnItsPageInViewPointsWhateverPageWasLaidOutLast) {
    plat::test::Harness harness;
    DRUXFlowBook book;
    ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
    // The first two pages; "rivers" of paragraph 0 lies on the first.
    auto first = book.Step(book.First(), 2);
    ASSERT_NE(nullptr, first);
    auto second = book.Step(first, 1);
    ASSERT_NE(nullptr, second);
    auto search = plat::Dict::make();
    search->set(kCMKSearchTitle, plat::Str(u"rivers"));
    book.engine->searchingFor(search);
    auto hit = search->get(kCMKSearchResultsArray).array()->at(0).dict();
    ASSERT_NE(nullptr, hit);
    hit->set(kCMKPosCurrent, plat::Value(std::static_pointer_cast<plat::Object>(first)));
    auto rects = book.engine->getRectsfromPosition(hit);
    ASSERT_NE(nullptr, rects);
    ASSERT_EQ(1u, rects->size());
    const plat::Rect rect = rects->at(0).toRect();
    // In view points of the 375 x 667 page, inside its margins of 20 x 30
    // (the first line at the top one).
    EXPECT_GT(rect.origin.x, 20);
    EXPECT_GE(rect.origin.y, 30);
    EXPECT_LT(rect.origin.x + rect.size.width, 375);
    EXPECT_LT(rect.origin.y + rect.size.height, 667);
    EXPECT_GT(rect.size.width, 10);
    // The same after the second page was laid out (a drawing in between).
    int64_t width = 0, height = 0;
    ASSERT_NE(nullptr, book.engine->getPageImageBytesToWidthToHeight(second, &width, &height));
    auto again = book.engine->getRectsfromPosition(hit);
    ASSERT_NE(nullptr, again);
    ASSERT_EQ(1u, again->size());
    EXPECT_EQ(rect, again->at(0).toRect());
    // Without a page data: none.
    hit->remove(kCMKPosCurrent);
    EXPECT_EQ(nullptr, book.engine->getRectsfromPosition(hit));
}
