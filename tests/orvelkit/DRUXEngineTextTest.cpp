// The DRUX engine's text services over small fixed books (DRUXTextBook.h),
// the letter book and the reflow book: anchors from character positions
// and back, the text info of a selection, the text and rectangles an
// annotation covers in both layouts, and the media object under a point.
// Expected places come from the page's own text enumerator, a second path
// to the characters' boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "DRUXLetterBook.h"
#include "DRUXReflowBook.h"
#include "DRUXTextBook.h"
#include "DocEngineTestSupport.h"
#include "annotations/CMKAnnotationObject.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/drux/CMKDRUXEngine.h"
#include "engines/drux/CMKDRUXFlow.h"
#include "shared/CMKSettingData.h"
#include "core/Env.h"
#include "drux/core/kit/XEKEnumerators.h"
#include "drux/pages/XPLPage.h"
#include "testkit/Harness.h"

namespace {

using orveltest::DRUXTextCentre;
using orveltest::DRUXTextFixedBook;
using orveltest::DRUXTextPiece;
using orveltest::DRUXTextPieces;

std::shared_ptr<CMKAnnHighlightObject> DRUXTextAnnotation(std::shared_ptr<CMKRefPosObject> start,
                                                          std::shared_ptr<CMKRefPosObject> end) {
    auto range = std::make_shared<CMKRefContentObject>();
    range->setStartPos(std::move(start));
    range->setEndPos(std::move(end));
    auto annotation = std::make_shared<CMKAnnHighlightObject>();
    annotation->setRefObject(range);
    return annotation;
}

std::vector<plat::Rect> DRUXTextRects(const std::shared_ptr<plat::Array>& array) {
    std::vector<plat::Rect> rects;
    for (size_t i = 0; array && i < array->size(); ++i) rects.push_back(array->at(i).toRect());
    return rects;
}

// Page 1: one unit of three pieces of 5, 4 and 5 characters. Page 2: three
// units in content order at the heights 50, 10 and 30.
druxgen::Book DRUXTextAnchorBook() {
    return orveltest::DRUXTextBook(
        {{{20, 40, {{L"0", L"5", L"Hello", L"", {}}, {L"40", L"5", L"worl", L"", {}}, {L"80", L"5", L"d end", L"", {}}}}},
         {{20, 50, {{L"0", L"5", L"fifty line", L"", {}}}},
          {20, 10, {{L"0", L"5", L"ten line", L"", {}}}},
          {20, 30, {{L"0", L"5", L"thirty line", L"", {}}}}}});
}

}  // namespace

TEST(DRUXEngineText, AnchorsCountOverTheWholeUnitAndComeBackToTheCharactersCentre) {
    plat::test::Harness harness;
    DRUXTextFixedBook book(DRUXTextAnchorBook());
    ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
    CMKDRUXEngine& engine = *book.engine;
    const int64_t ref = orveltest::DRUXTextObjectID(1, 0);
    // Piece 2, character 3 after pieces of 5 and 4 characters: 12.
    struct Row {
        __DK_GREFELEMPOS position;
        int64_t page;
        uint64_t index;
    } rows[] = {
        {{ref, 2, 3}, 1, 12},
        {{ref, 0, 4}, 1, 4},
        {{ref, 1, 0}, 1, 5},
        {{ref, 9, 1}, 1, 15},     // pieces counted no further than the unit has
        {{ref + 50, 1, 1}, 1, 0}, // no such reference
        {{ref, 1, 1}, 7, 0},      // no such page
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.index, engine.getRefElemObjIndexPage(row.position, row.page))
            << row.position.CodeIndex << "," << row.position.CharIndex << " on " << row.page;

    const auto pieces = DRUXTextPieces(engine, 1);
    ASSERT_EQ(1u, pieces.size());
    ASSERT_EQ(3u, pieces[0].size());
    ASSERT_EQ(4u, pieces[0][1].rights.size());
    struct Centre {
        uint64_t index;
        size_t piece, character;
    } centres[] = {
        {6, 1, 1},    // the centre of character 1 of the second piece
        {0, 0, 0},    // from the piece's left edge
        {13, 2, 4},   // the last character
        {200, 2, 4},  // past the unit's text: its last character
    };
    for (const Centre& c : centres) {
        const __DK_POS want = DRUXTextCentre(pieces[0][c.piece], c.character);
        const __DK_POS got = engine.getPosfromRefPosObject(std::make_shared<CMKRefPosObject>(ref, 1, c.index, 0, 0));
        EXPECT_NEAR(want.x, got.x, 1e-3) << c.index;
        EXPECT_NEAR(want.y, got.y, 1e-3) << c.index;
    }
    const __DK_POS none = engine.getPosfromRefPosObject(std::make_shared<CMKRefPosObject>(ref, 3, 1, 0, 0));
    EXPECT_EQ(0, none.x);
    EXPECT_EQ(0, none.y);
    EXPECT_EQ(0, engine.parsedPageCount(1));
}

TEST(DRUXEngineText, ASelectionsTextInfoHasItsAnchorsTextAndRectanglesInOrderOfTheirTops) {
    plat::test::Harness harness;
    DRUXTextFixedBook book(DRUXTextAnchorBook());
    ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
    CMKDRUXEngine& engine = *book.engine;
    const auto units = DRUXTextPieces(engine, 2);
    ASSERT_EQ(3u, units.size());
    // From "fifty" (drawn first, lowest) to "thirty" (drawn last).
    const __DK_POS from = DRUXTextCentre(units[0][0], 1), to = DRUXTextCentre(units[2][0], 5);
    __DK_GREFELEMPOS start, end;
    {
        CMKDRUXEngine::PageHold hold(&engine, 2);
        ASSERT_EQ(0, CMKDRUXEngine::hitTestByLine(hold.page(), from, to, &start, &end));
    }
    const plat::Rect crop(10, 4, 190, 280);
    auto info = engine.getTextInfofromElemPos(start, end, 2, 0.5, from, to, crop, false);
    ASSERT_NE(nullptr, info);
    auto range = std::dynamic_pointer_cast<CMKRefContentObject>(info->refContent());
    ASSERT_NE(nullptr, range);
    EXPECT_EQ(uint64_t(orveltest::DRUXTextObjectID(2, 0)), range->startPos()->nRefID());
    EXPECT_EQ(1u, range->startPos()->nObjectElemIndex());
    EXPECT_EQ(uint64_t(orveltest::DRUXTextObjectID(2, 2)), range->endPos()->nRefID());
    EXPECT_EQ(5u, range->endPos()->nObjectElemIndex());
    EXPECT_EQ(2u, range->endPos()->nPageNumber());
    EXPECT_EQ(plat::Str(u"ifty line\nten line\nthirty"), info->strContent());
    // The boxes drawn at 50, 10 and 30 come ordered 10, 30, 50, at 0.5
    // page units a point from the crop rectangle's corner.
    const std::vector<plat::Rect> rects = DRUXTextRects(info->textRectArray());
    ASSERT_EQ(3u, rects.size());
    const double tops[] = {units[1][0].box.y0, units[2][0].box.y0, units[0][0].box.y0};
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR((tops[i] - crop.origin.y) / 0.5, rects[i].origin.y, 1e-6) << i;
    EXPECT_NEAR((units[1][0].box.x0 - crop.origin.x) / 0.5, rects[0].origin.x, 1e-6);
    EXPECT_LT(rects[0].origin.y, rects[1].origin.y);
    EXPECT_LT(rects[1].origin.y, rects[2].origin.y);

    // Joining the parts of two pages: the text of both, the outer anchors.
    auto second = engine.getTextInfofromElemPos(start, end, 2, 1, from, from, crop, false);
    ASSERT_NE(nullptr, second);
    auto merged = engine.mergeTextInfoWithTextInfo(info, second);
    ASSERT_NE(nullptr, merged);
    EXPECT_EQ(info->strContent() + second->strContent(), merged->strContent());
    EXPECT_EQ(nullptr, merged->textRectArray());
    auto mergedRange = std::dynamic_pointer_cast<CMKRefContentObject>(merged->refContent());
    ASSERT_NE(nullptr, mergedRange);
    EXPECT_EQ(range->startPos(), mergedRange->startPos());
    EXPECT_EQ(std::dynamic_pointer_cast<CMKRefContentObject>(second->refContent())->endPos(), mergedRange->endPos());

    // No page: nil; every page given back.
    EXPECT_EQ(nullptr, engine.getTextInfofromElemPos(start, end, 9, 1, from, to, crop, false));
    EXPECT_EQ(0, engine.parsedPageCount(2));
}

// Pages 3 to 5 of a five-page book, one line each; an annotation from page
// 3 to page 5.
TEST(DRUXEngineText, AnAnnotationsTextAndRectanglesInTheFixedLayoutReadItsEndPagesOnly) {
    plat::test::Harness harness;
    auto line = [](const wchar_t* text) {
        return std::vector<orveltest::DRUXTextUnit>{{20, 40, {{L"0", L"5", text, L"", {}}}}};
    };
    DRUXTextFixedBook book(orveltest::DRUXTextBook(
        {line(L"one"), line(L"two"), line(L"Alpha beta"), line(L"Gamma delta"), line(L"Omega end")}));
    ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
    CMKDRUXEngine& engine = *book.engine;
    // From "b" of page 3 to "a" (index 4) of "Omega" on page 5.
    auto across = DRUXTextAnnotation(book.Anchor(3, 0, 6), book.Anchor(5, 0, 4));
    auto text = engine.getContentTextforAnnObject(across);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(plat::Str(u"betaOmega"), text->strContent());
    EXPECT_EQ(across->refObject(), text->refContent());
    // On one page: between the two anchors' centres, lines joined.
    auto within = DRUXTextAnnotation(book.Anchor(4, 0, 1), book.Anchor(4, 0, 8));
    text = engine.getContentOfAnnObject(within);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(plat::Str(u"amma del"), text->strContent());
    EXPECT_EQ(nullptr, engine.getContentOfAnnObject(std::make_shared<CMKAnnNoteObject>()));

    // Rectangles in a view of the page's size: on the first page from the
    // start anchor, on a page between from corner to corner (the whole
    // page), on the last page up to the end anchor.
    struct Row {
        int page;
        size_t from, to;  // characters of the page's line
    } rows[] = {{3, 6, 9}, {4, 0, 10}, {5, 0, 4}};
    for (const Row& row : rows) {
        const auto units = DRUXTextPieces(engine, row.page);
        ASSERT_EQ(1u, units.size());
        const DRUXTextPiece& piece = units[0][0];
        auto rects = DRUXTextRects(
            engine.getRectsfromRefContentDocPageViewPageDataToView(across->refObject(), nullptr, book.Page(row.page),
                                                                   nullptr));
        ASSERT_EQ(1u, rects.size()) << row.page;
        const double left = row.from == 0 ? piece.box.x0 : piece.rights[row.from - 1];
        EXPECT_NEAR(left, rects[0].origin.x, 0.01) << row.page;
        EXPECT_NEAR(piece.rights[row.to], rects[0].origin.x + rects[0].size.width, 0.01) << row.page;
    }
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(0, engine.parsedPageCount(n));
}

TEST(DRUXEngineText, TheObjectUnderAPointIsAVideoWithItsIDAndBoxOrNothing) {
    plat::test::Harness harness;
    DRUXTextFixedBook book(orveltest::DRUXLetterBook());
    ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
    CMKDRUXEngine& engine = *book.engine;
    auto page = CMKDocPageData::sharedWithDocFormatWithPageSize(0, plat::Size{320, 480});
    page->setRcPage(plat::Rect(0, 0, 320, 480));
    auto at = [&](double x, double y) {
        return engine.logicalToDevicePointWithViewRectAndPageNumber(plat::Point{x, y}, page->rcPage(), 1);
    };
    // The video at (40, 200), 40 x 30.
    auto video = engine.hitTestObjectByPos(page, at(60, 215));
    ASSERT_NE(nullptr, video);
    EXPECT_EQ(2, video->get(kCMKHitType).toInt());
    EXPECT_EQ(190, video->get(kCMKHitID).toInt());
    const plat::Rect box = engine.hitTestObjectBoxByPos(page, at(60, 215));
    EXPECT_NEAR(40, box.origin.x, 1e-6);
    EXPECT_NEAR(200, box.origin.y, 1e-6);
    EXPECT_NEAR(40, box.size.width, 1e-6);
    EXPECT_NEAR(30, box.size.height, 1e-6);
    // The red rectangle and the empty paper: nothing.
    EXPECT_EQ(nullptr, engine.hitTestObjectByPos(page, at(120, 170)));
    EXPECT_EQ(nullptr, engine.hitTestObjectByPos(page, at(190, 100)));
    EXPECT_TRUE(engine.hitTestObjectBoxByPos(page, at(190, 100)).isNull());
    page->setNPageNumber(9);
    EXPECT_EQ(nullptr, engine.hitTestObjectByPos(page, at(60, 215)));
    EXPECT_EQ(0, engine.parsedPageCount(1));
}

namespace {

// The reflow book opened on a 375 x 667 point phone at scale 2.
class DRUXTextFlowBook {
public:
    DRUXTextFlowBook() {
        plat::Env::current().profile.scale = 2;
        plat::Env::current().profile.screen = plat::Size{375, 667};
        plat::Env::current().profile.idiom = plat::Idiom::Phone;
        auto setting = CMKSettingData::sharedSetting();
        setting->setAppDPI(264);
        setting->setNMarginX(20);
        setting->setNMarginY(30);
        engine = std::make_shared<CMKDRUXEngine>();
        opened = engine->openBookfromPath(kit.Book(orveltest::DRUXReflowBook(), "reflow.drux"));
    }
    ~DRUXTextFlowBook() { engine->closeBook(); }
    CMKDRUXFlow* Flow() { return dynamic_cast<CMKDRUXFlow*>(engine->flowStrategy().get()); }
    std::shared_ptr<CMKDRUXDocPageData> Step(const std::shared_ptr<CMKDocPageData>& page, int32_t action) {
        return std::dynamic_pointer_cast<CMKDRUXDocPageData>(engine->getDocPageDatafromWithAction(page, action));
    }
    std::shared_ptr<CMKDRUXDocPageData> First() {
        auto page = std::dynamic_pointer_cast<CMKDRUXDocPageData>(
            CMKDocPageData::sharedWithDocFormatWithPageSize(CMKDocPageData::kDocFormatDRUX, plat::Size{375, 667}));
        page->setRcPage(plat::Rect(0, 0, 375, 667));
        return Step(page, 2);
    }
    // The rectangles (view points) of a flow range as the reflow search's
    // rectangles give them.
    std::vector<plat::Rect> SearchRects(const std::shared_ptr<CMKDRUXDocPageData>& page, __DK_FLOWPOSITION from,
                                        __DK_FLOWPOSITION to) {
        auto position = plat::Dict::make();
        position->set(kCMKPosPara, int64_t(from.nParaIndex));
        position->set(kCMKPosElem, int64_t(from.nElemIndex));
        position->set(kCMKResultEndPara, int64_t(to.nParaIndex));
        position->set(kCMKResultEndElem, int64_t(to.nElemIndex));
        position->set(kCMKPosCurrent, plat::Value(std::static_pointer_cast<plat::Object>(page)));
        std::vector<plat::Rect> rects;
        for (const plat::Rect& rect : DRUXTextRects(engine->getRectsfromPosition(position)))
            if (rect.size.width != 0) rects.push_back(rect);
        return rects;
    }

    orveltest::OrvelDruxKit kit;
    std::shared_ptr<CMKDRUXEngine> engine;
    int32_t opened = 0;
};

std::shared_ptr<CMKRefPosObject> DRUXTextFlowAnchor(uint64_t para, uint64_t elem) {
    return std::make_shared<CMKRefPosObject>(0, 1, 0, para, elem);
}

}  // namespace

TEST(DRUXEngineText, AnAnnotationsTextAndRectanglesInReflowAreClampedToTheShownPage) {
    plat::test::Harness harness;
    DRUXTextFlowBook book;
    ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
    ASSERT_EQ(CMKDocEngine::kStrategyFlow, book.engine->getCurrentStrategy());
    auto first = book.First();
    ASSERT_NE(nullptr, first);
    auto second = book.Step(first, 1);
    ASSERT_NE(nullptr, second);
    auto third = book.Step(second, 1);
    ASSERT_NE(nullptr, third);
    const __DK_FLOWPOSITION start = second->renderResult().posStart, end = second->renderResult().posEnd;
    ASSERT_LT(0u, start.nParaIndex + start.nElemIndex);

    // The covered text runs to the end anchor's element included.
    auto note = DRUXTextAnnotation(DRUXTextFlowAnchor(1, 0), DRUXTextFlowAnchor(1, 8));
    auto text = book.engine->getContentTextforAnnObject(note);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(plat::Str(u"Paragraph"), text->strContent());

    struct Row {
        const char* name;
        __DK_FLOWPOSITION from, to;              // the annotation's first and last element
        __DK_FLOWPOSITION expectFrom, expectTo;  // the range shown on the page
    } rows[] = {
        {"around the page", {0, 0}, {29, 40}, start, end},
        {"from the page's start", {start.nParaIndex, 0}, {start.nParaIndex, start.nElemIndex + 9}, start,
         {start.nParaIndex, start.nElemIndex + 10}},
        {"inside", {end.nParaIndex > 0 ? end.nParaIndex - 1 : 0, 2}, {end.nParaIndex > 0 ? end.nParaIndex - 1 : 0, 6},
         {end.nParaIndex > 0 ? end.nParaIndex - 1 : 0, 2}, {end.nParaIndex > 0 ? end.nParaIndex - 1 : 0, 7}},
    };
    for (const Row& row : rows) {
        auto annotation = DRUXTextAnnotation(DRUXTextFlowAnchor(row.from.nParaIndex, row.from.nElemIndex),
                                             DRUXTextFlowAnchor(row.to.nParaIndex, row.to.nElemIndex));
        // Another page laid out last: the shown page is laid out again.
        int64_t width = 0, height = 0;
        ASSERT_NE(nullptr, book.engine->getPageImageBytesToWidthToHeight(third, &width, &height));
        const auto rects = DRUXTextRects(book.engine->getRectsfromRefContentDocPageViewPageDataToView(
            annotation->refObject(), nullptr, second, nullptr));
        const auto want = book.SearchRects(second, row.expectFrom, row.expectTo);
        ASSERT_FALSE(want.empty()) << row.name;
        EXPECT_EQ(want, rects) << row.name;
        for (const plat::Rect& rect : rects) {
            EXPECT_GT(rect.size.width, 0) << row.name;
            EXPECT_LE(rect.origin.y + rect.size.height, 667) << row.name;
        }
    }
    // A note's rectangle comes from the reflow strategy: on the page that
    // shows its element, not on another.
    auto pinned = std::make_shared<CMKAnnNoteObject>();
    pinned->setNParaIndex(start.nParaIndex);
    pinned->setNElemIndex(start.nElemIndex);
    plat::Rect cell, again;
    ASSERT_TRUE(book.engine->getRectfromAnnWithPageDataToRcValue(pinned, second, &cell));
    ASSERT_TRUE(book.Flow()->getRectfromAnnWithPageDataToRcValue(pinned, second, &again));
    EXPECT_EQ(again, cell);
    EXPECT_FALSE(book.engine->getRectfromAnnWithPageDataToRcValue(pinned, third, &cell));
    // A range without its anchors, or no page data: nil.
    EXPECT_EQ(nullptr, book.engine->getRectsfromRefContentDocPageViewPageDataToView(
                           std::make_shared<CMKRefContentObject>(), nullptr, second, nullptr));
    EXPECT_EQ(nullptr,
              book.engine->getRectsfromRefContentDocPageViewPageDataToView(note->refObject(), nullptr, nullptr, nullptr));
}
