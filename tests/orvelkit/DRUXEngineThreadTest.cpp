// Two threads paging one DRUX engine, as the drawing queue and the search
// queue do beside the main thread: page images, page sizes and page holds
// of the same pages at once. Every hold is given back, and each image is
// the page's.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "DRUXLetterBook.h"
#include "DRUXMixedBook.h"
#include "DRUXReflowBook.h"
#include "DRUXTextBook.h"
#include "annotations/CMKAnnotationObject.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/drux/CMKDRUXFlow.h"
#include "DocEngineTestSupport.h"
#include "engines/drux/CMKDRUXEngine.h"
#include "shared/CMKSettingData.h"
#include "core/Env.h"
#include "testkit/Harness.h"

TEST(DRUXEngineThreads, TwoThreadsPagingOneEngine) {
    plat::test::Harness harness;
    plat::Env::current().profile.scale = 2;
    CMKSettingData::sharedSetting()->setAppDPI(72);
    orveltest::OrvelDruxKit kit;
    DruxKitRegisterFont(L"DefaultAnsiFontName", L"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
    auto engine = std::make_shared<CMKDRUXEngine>();
    ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(kit.Book(orveltest::DRUXLetterBook(), "letter.drux")));
    // Page data are made here: the threads only read them.
    std::vector<std::shared_ptr<CMKDocPageData>> pages;
    for (int64_t n = 1; n <= 3; ++n) {
        auto page = CMKDocPageData::sharedWithDocFormatWithPageSize(0, plat::Size{160, 240});
        page->setNPageNumber(n);
        page->setRcPage(plat::Rect(0, 0, 160, 240));
        page->setNFitType(1);
        pages.push_back(page);
    }
    std::atomic<int> wrong{0};
    auto pager = [&](int start) {
        for (int i = 0; i < 12; ++i) {
            const auto& page = pages[static_cast<size_t>((start + i) % 3)];
            const int64_t number = page->nPageNumber();
            if (!engine->getPage(number)) wrong.fetch_add(1);
            // Each thread draws into a page data of its own.
            auto mine = CMKDocPageData::initWithPageData(*page);
            mine->setRcPage(page->rcPage());
            int64_t width = 0, height = 0;
            auto pixels = engine->getPageImageBytesToWidthToHeight(mine, &width, &height);
            if (!pixels || width != 320 || height != 414) wrong.fetch_add(1);
            // Page 1 has red at its rectangle's middle, the others none.
            else if (const uint8_t* p = pixels.get() + (static_cast<int64_t>(170 * 1.48) * width +
                                                        static_cast<int64_t>(125 * 1.48)) * 4;
                     (number == 1) != (p[2] > 200 && p[1] < 60))
                wrong.fetch_add(1);
            if (engine->getPageSizeToViewFromRectFitType(number, page->rcPage(), 1) != plat::Size{160, 207})
                wrong.fetch_add(1);
            engine->releasePage(number);
        }
    };
    // Beside them the word "Text" of page 1 is selected over and over, as
    // a long press on the main thread does.
    auto pressed = CMKDocPageData::sharedWithDocFormatWithPageSize(0, plat::Size{215.9, 279.4});
    pressed->setRcPage(plat::Rect(0, 0, 215.9, 279.4));
    const auto text = orveltest::DRUXTextPieces(*engine, 1);
    ASSERT_EQ(1u, text.size());
    const __DK_POS on = orveltest::DRUXTextCentre(text[0][0], 1);
    auto selectWord = [&] {
        plat::Point start, end;
        auto word = engine->getWordByPoint(pressed, plat::Point{on.x, on.y}, &start, &end, false);
        return word ? word->strContent() : plat::Str(u"(none)");
    };
    const plat::Str quietWord = selectWord();
    ASSERT_EQ(u"Text", quietWord);
    std::thread first(pager, 0), second(pager, 1);
    for (int i = 0; i < 12; ++i)
        if (selectWord() != quietWord) wrong.fetch_add(1);
    first.join();
    second.join();
    EXPECT_EQ(0, wrong.load());
    for (int64_t n = 1; n <= 3; ++n) EXPECT_FALSE(engine->isParsedPage(n));
    engine->closeBook();
}

namespace {

// The starts of the reflowed pages from the first to the last, each page
// drawn.
std::vector<__DK_FLOWPOSITION> DRUXThreadsReflowStarts(CMKDocEngine& engine, int* drawn) {
    std::vector<__DK_FLOWPOSITION> starts;
    auto page = CMKDocPageData::sharedWithDocFormatWithPageSize(0, plat::Size{375, 667});
    for (int guard = 0; page && guard < 200; ++guard) {
        int64_t width = 0, height = 0;
        if (engine.getPageImageBytesToWidthToHeight(page, &width, &height)) ++*drawn;
        starts.push_back(std::static_pointer_cast<CMKDRUXDocPageData>(page)->posStart());
        page = engine.canPageNext(page) ? engine.getDocPageDatafromWithAction(page, 1) : nullptr;
    }
    return starts;
}

}  // namespace

// A drawing thread draws every reflowed page while the main thread steps
// reflowed pages of its own, searches the fixed pages and the reflowed
// text, asks for a hit's rectangles and an annotation's, selects a word
// and a drag on the first page and on fixed page 1: the layouts take turns
// under the render lock, and the pages, rectangles and selections are
// those of a quiet run.
TEST(DRUXEngineThreads, ReflowedPagesDrawnWhileAnotherThreadStepsAndSearches) {
    plat::test::Harness harness;
    orveltest::OrvelReflowPhone();
    orveltest::OrvelDruxKit kit;
    auto engine = std::make_shared<CMKDRUXEngine>();
    ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(kit.Book(orveltest::DRUXReflowBook(), "reflow.drux")));
    ASSERT_EQ(CMKDocEngine::kStrategyFlow, engine->getCurrentStrategy());
    int quietDrawn = 0;
    const std::vector<__DK_FLOWPOSITION> quiet = DRUXThreadsReflowStarts(*engine, &quietDrawn);
    ASSERT_GT(quiet.size(), 3u);

    // The rectangles of the first hit of "rivers" on the first page.
    auto first = engine->getDocPageDatafromWithAction(
        CMKDocPageData::sharedWithDocFormatWithPageSize(0, plat::Size{375, 667}), 2);
    ASSERT_NE(nullptr, first);
    auto rivers = plat::Dict::make();
    rivers->set(kCMKSearchTitle, plat::Str(u"rivers"));
    engine->searchingFor(rivers);
    auto hit = rivers->get(kCMKSearchResultsArray).array()->at(0).dict();
    ASSERT_NE(nullptr, hit);
    hit->set(kCMKPosCurrent, plat::Value(std::static_pointer_cast<plat::Object>(first)));
    auto quietRects = engine->getRectsfromPosition(hit);
    ASSERT_NE(nullptr, quietRects);
    ASSERT_EQ(1u, quietRects->size());
    // The word pressed at the middle of that hit, and a drag from its start
    // down three lines: their texts and rectangles.
    const plat::Rect word = quietRects->at(0).toRect();
    const plat::Point middle{word.origin.x + word.size.width / 2, word.origin.y + word.size.height / 2};
    const plat::Point from{word.origin.x + 1, middle.y}, to{300, middle.y + 3 * word.size.height};
    auto selected = [&](const std::shared_ptr<CMKPageTextObject>& selection) {
        std::vector<plat::Rect> rects;
        if (selection && selection->textRectArray())
            for (const plat::Value& value : selection->textRectArray()->items()) rects.push_back(value.toRect());
        return std::make_pair(selection ? selection->strContent() : plat::Str(u"(none)"), rects);
    };
    plat::Point start, end;
    const auto quietWord = selected(engine->getWordByPoint(first, middle, &start, &end, false));
    const auto quietDrag = selected(engine->hitTestByLineFromStartToEnd(first, from, to));
    ASSERT_EQ(u"rivers", quietWord.first);
    ASSERT_GT(quietDrag.second.size(), 2u);
    // The rectangles of an annotation over that hit on the first page, and
    // the word "Paragraph" pressed on fixed page 1 and its drag to the
    // next paragraph, shown at the page's size.
    auto range = std::make_shared<CMKRefContentObject>();
    range->setStartPos(std::make_shared<CMKRefPosObject>(0, 1, 0, hit->get(kCMKPosPara).toInt(),
                                                         hit->get(kCMKPosElem).toInt()));
    range->setEndPos(std::make_shared<CMKRefPosObject>(0, 1, 0, hit->get(kCMKResultEndPara).toInt(),
                                                       hit->get(kCMKResultEndElem).toInt() - 1));
    auto rectsOf = [](const std::shared_ptr<plat::Array>& array) {
        std::vector<plat::Rect> rects;
        for (size_t i = 0; array && i < array->size(); ++i) rects.push_back(array->at(i).toRect());
        return rects;
    };
    const auto quietAnnotation =
        rectsOf(engine->getRectsfromRefContentDocPageViewPageDataToView(range, nullptr, first, nullptr));
    ASSERT_EQ(quietRects->at(0).toRect(), quietAnnotation.at(0));
    auto fixedPage = CMKDocPageData::sharedWithDocFormatWithPageSize(0, plat::Size{210, 297});
    fixedPage->setRcPage(plat::Rect(0, 0, 210, 297));
    const plat::Point onFixed{15, 28.5};
    const auto quietFixedWord =
        selected(engine->fixedStrategy()->getWordByPoint(fixedPage, onFixed, &start, &end, false));
    const auto quietFixedDrag =
        selected(engine->fixedStrategy()->hitTestByLineFromStartToEnd(fixedPage, onFixed, plat::Point{40, 53.5}));
    ASSERT_EQ(u"Paragraph", quietFixedWord.first);
    ASSERT_EQ(2u, quietFixedDrag.second.size());

    int drawn = 0;
    std::vector<__DK_FLOWPOSITION> busy;
    std::thread drawing([&] { busy = DRUXThreadsReflowStarts(*engine, &drawn); });
    auto* flow = dynamic_cast<CMKDRUXFlow*>(engine->flowStrategy().get());
    auto* fixed = engine->fixedStrategy().get();
    ASSERT_NE(nullptr, flow);
    int hits = 0;
    for (int round = 0; round < 3; ++round) {
        auto page = CMKDocPageData::sharedWithDocFormatWithPageSize(0, plat::Size{375, 667});
        page->setNPageNumber(2);
        page = flow->getDocPageDatafromWithAction(page, 3);
        if (page) page = flow->getDocPageDatafromWithAction(page, 1);
        auto search = plat::Dict::make();
        search->set(kCMKSearchTitle, plat::Str(u"mill"));
        while (!search->get(kCMKSearchIsEnd).toBool()) {
            fixed->searchingFor(search);
            hits += static_cast<int>(search->get(kCMKSearchResultsArray).array()->size());
        }
        auto rects = engine->getRectsfromPosition(hit);
        ASSERT_NE(nullptr, rects);
        ASSERT_EQ(1u, rects->size());
        EXPECT_EQ(quietRects->at(0).toRect(), rects->at(0).toRect());
        EXPECT_EQ(quietWord, selected(engine->getWordByPoint(first, middle, &start, &end, false)));
        EXPECT_EQ(quietDrag, selected(engine->hitTestByLineFromStartToEnd(first, from, to)));
        EXPECT_EQ(quietAnnotation,
                  rectsOf(engine->getRectsfromRefContentDocPageViewPageDataToView(range, nullptr, first, nullptr)));
        EXPECT_EQ(quietFixedWord, selected(fixed->getWordByPoint(fixedPage, onFixed, &start, &end, false)));
        EXPECT_EQ(quietFixedDrag, selected(fixed->hitTestByLineFromStartToEnd(fixedPage, onFixed, plat::Point{40, 53.5})));
        auto reflowed = plat::Dict::make();
        reflowed->set(kCMKSearchTitle, plat::Str(u"mill"));
        for (int step = 0; step < 1000 && !reflowed->get(kCMKSearchIsEnd).toBool(); ++step) {
            flow->searchingFor(reflowed);
            hits += static_cast<int>(reflowed->get(kCMKSearchResultsArray).array()->size());
        }
    }
    drawing.join();
    EXPECT_EQ(180, hits);
    EXPECT_EQ(quietDrawn, drawn);
    ASSERT_EQ(quiet.size(), busy.size());
    for (size_t i = 0; i < quiet.size(); ++i) EXPECT_EQ(quiet[i], busy[i]) << i;
    engine->closeBook();
}

// A drawing thread draws every reflowed page of the mixed book while the
// main thread goes to a stored position, a point and a page, finds a note's
// point on its fixed page and lays out the reflowed page of a fixed page
// for a switch of layout: each answer is that of a quiet run, and so are
// the pages drawn; no page stays held.
TEST(DRUXEngineThreads, PositionsFoundWhileReflowedPagesAreDrawn) {
    plat::test::Harness harness;
    orveltest::OrvelReflowPhone();
    orveltest::OrvelDruxKit kit;
    ASSERT_EQ(0, orveltest::RegisterDRUXMixedFonts());
    auto engine = std::make_shared<CMKDRUXEngine>();
    ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(kit.Book(orveltest::DRUXMixedBook(), "mixed.drux")));
    ASSERT_EQ(CMKDocEngine::kStrategyFlow, engine->getCurrentStrategy());
    auto makePage = [] {
        return std::static_pointer_cast<CMKDRUXDocPageData>(
            CMKDocPageData::sharedWithDocFormatWithPageSize(0, plat::Size{375, 667}));
    };
    auto note = std::make_shared<CMKAnnNoteObject>();
    note->setNParaIndex(4);
    note->setNElemIndex(9);
    struct Answers {
        std::vector<__DK_FLOWPOSITION> starts;
        int64_t notePage = 0;
        plat::Point notePoint;
        bool operator==(const Answers&) const = default;
    };
    auto positions = [&] {
        Answers answers;
        const std::shared_ptr<plat::Dict> dictionaries[] = {
            [] {
                auto d = plat::Dict::make();
                d->set(kCMKPosPage, 1);
                d->set(kCMKPosPara, 3);
                d->set(kCMKPosElem, 120);
                return d;
            }(),
            [] {
                auto d = plat::Dict::make();
                d->set(kCMKPosPage, 3);
                d->set(kCMKPosXPos, 40.0);
                d->set(kCMKPosYPos, 80.0);
                return d;
            }(),
            [] {
                auto d = plat::Dict::make();
                d->set(kCMKPosPage, 4);
                return d;
            }(),
        };
        for (const auto& position : dictionaries) {
            auto page = makePage();
            engine->gotoPositionWithPosition(page, position);
            answers.starts.push_back(page->posStart());
        }
        auto fixed = makePage();
        fixed->setNPageNumber(2);
        engine->fixedStrategy()->switchStrategy(fixed);
        answers.starts.push_back(fixed->posStart());
        engine->getPointfromAnnWithPageDataToPageNumberToPoint(note, nullptr, &answers.notePage, &answers.notePoint);
        return answers;
    };
    int quietDrawn = 0;
    const std::vector<__DK_FLOWPOSITION> quiet = DRUXThreadsReflowStarts(*engine, &quietDrawn);
    const Answers quietAnswers = positions();
    ASSERT_EQ(2, quietAnswers.notePage);
    ASSERT_EQ(__DK_FLOWPOSITION(4, 0), quietAnswers.starts.back());

    int drawn = 0;
    std::vector<__DK_FLOWPOSITION> busy;
    std::thread drawing([&] { busy = DRUXThreadsReflowStarts(*engine, &drawn); });
    for (int round = 0; round < 4; ++round) EXPECT_TRUE(quietAnswers == positions()) << round;
    drawing.join();
    EXPECT_EQ(quietDrawn, drawn);
    EXPECT_EQ(quiet, busy);
    for (int64_t n = 1; n <= orveltest::kDRUXMixedPages; ++n) EXPECT_FALSE(engine->isParsedPage(n));
    engine->closeBook();
}
