// The DRUX engine's reading positions over the mixed book (DRUXMixedBook.h):
// the position dictionaries of a page and a fraction in either layout, going
// to a position (a point, a reflow position, a page) in either layout, a
// page that cannot be laid out, a note's point on its fixed page, and the
// round trips of a stored position, a point and a bookmark through a new
// opening of the book and a switch of layout. Every kit page taken is given
// back (the engine's page holds are counted after each call).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DRUXMixedBook.h"
#include "DocEngineTestSupport.h"
#include "annotations/CMKAnnotationObject.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/drux/CMKDRUXEngine.h"
#include "engines/drux/CMKDRUXFlow.h"
#include "shared/CMKSettingData.h"
#include "core/Env.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "testkit/Harness.h"

namespace {

using orveltest::kDRUXMixedLayout;

// A structure that passes everything to the book's own but refuses to lay
// pages out while `fail` is set.
class DRUXPositionsFailingRoot : public CXPLStructureRoot {
public:
    bool IsEmpty() override { return real->IsEmpty(); }
    int RenderPage(const __DK_FLOWRENDEROPTION* option, __DK_FLOWRENDERRESULT* result) override {
        return fail ? 21 : real->RenderPage(option, result);
    }
    int GetPagePosition(int32_t page, __DK_FLOWPOSITION* position) override {
        return real->GetPagePosition(page, position);
    }
    int GetPagePointPosition(int32_t page, double x, double y, __DK_FLOWPOSITION* position) override {
        return real->GetPagePointPosition(page, x, y, position);
    }
    int GetPositionPage(const __DK_FLOWPOSITION* position, int32_t* page, __DK_POS* point) override {
        return real->GetPositionPage(position, page, point);
    }
    CXPLStyleTable* GetStyleTable() override { return real->GetStyleTable(); }

    CXPLStructureRoot* real = nullptr;
    bool fail = false;
};

// The DRUX engine whose reflow strategy lays out through the failing root.
class DRUXPositionsEngine : public CMKDRUXEngine {
public:
    DRUXPositionsFailingRoot root;

protected:
    std::shared_ptr<CMKDocFlow> createFlowStrategy(CXPLStructureRoot* structure) override {
        if (!structure || structure->IsEmpty()) return nullptr;
        root.real = structure;
        return std::make_shared<CMKDRUXFlow>(file(), document(), &root, orveltest::kDRUXMixedPages);
    }
};

// The mixed book on a 375 x 667 point screen at scale 2 (a phone, unless
// `tablet`), appDPI 264, margins 20 x 30 points.
class DRUXPositionsBook {
public:
    DRUXPositionsBook() {
        plat::Env::current().profile.scale = 2;
        plat::Env::current().profile.screen = plat::Size{375, 667};
        auto setting = CMKSettingData::sharedSetting();
        setting->setAppDPI(264);
        setting->setNMarginX(20);
        setting->setNMarginY(30);
        EXPECT_EQ(0, orveltest::RegisterDRUXMixedFonts());
        path = kit.Book(orveltest::DRUXMixedBook(), "mixed.drux");
    }
    ~DRUXPositionsBook() {
        if (engine) engine->closeBook();
    }

    // The book opened anew by a new engine.
    void Open(bool tablet = false) {
        if (engine) engine->closeBook();
        plat::Env::current().profile.idiom = tablet ? plat::Idiom::Pad : plat::Idiom::Phone;
        engine = std::make_shared<DRUXPositionsEngine>();
        ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(path));
    }
    std::shared_ptr<CMKDRUXDocPageData> Page(int64_t number = 1) {
        auto page = std::dynamic_pointer_cast<CMKDRUXDocPageData>(
            CMKDocPageData::sharedWithDocFormatWithPageSize(CMKDocPageData::kDocFormatDRUX, plat::Size{375, 667}));
        page->setNPageNumber(number);
        page->setNFitType(1);
        return page;
    }
    std::shared_ptr<CMKDRUXDocPageData> Step(const std::shared_ptr<CMKDRUXDocPageData>& page, int32_t action) {
        return std::dynamic_pointer_cast<CMKDRUXDocPageData>(engine->getDocPageDatafromWithAction(page, action));
    }
    // The reflowed pages from the first to the last.
    std::vector<std::shared_ptr<CMKDRUXDocPageData>> Reflowed() {
        std::vector<std::shared_ptr<CMKDRUXDocPageData>> pages{Step(Page(), 2)};
        while (pages.back() && !pages.back()->renderResult().bDocEnd && pages.size() < 60)
            pages.push_back(Step(pages.back(), 1));
        return pages;
    }
    std::vector<uint8_t> Draw(const std::shared_ptr<CMKDRUXDocPageData>& page) {
        int64_t width = 0, height = 0;
        auto pixels = engine->getPageImageBytesToWidthToHeight(page, &width, &height);
        if (!pixels) return {};
        return std::vector<uint8_t>(pixels.get(), pixels.get() + width * height * 4);
    }
    // No kit page is held.
    bool NoPageHeld() const {
        for (int64_t n = 0; n <= orveltest::kDRUXMixedPages + 1; ++n)
            if (engine->parsedPageCount(n) != 0) return false;
        return true;
    }
    __DK_FLOWPOSITION FirstOfPage(int64_t page) const {
        for (int i = 0; i < orveltest::kDRUXMixedParagraphs; ++i)
            if (kDRUXMixedLayout[i].page == page) return __DK_FLOWPOSITION(static_cast<uint32_t>(i), 0);
        return {};
    }

    orveltest::OrvelDruxKit kit;
    plat::Str path;
    std::shared_ptr<DRUXPositionsEngine> engine;
};

bool DRUXPositionsBefore(__DK_FLOWPOSITION a, __DK_FLOWPOSITION b) {
    return a.nParaIndex < b.nParaIndex || (a.nParaIndex == b.nParaIndex && a.nElemIndex < b.nElemIndex);
}

// Whether the reflowed page shows the position.
bool DRUXPositionsShows(const CMKDRUXDocPageData& page, __DK_FLOWPOSITION position) {
    return !DRUXPositionsBefore(position, page.posStart()) &&
           (page.renderResult().bDocEnd || DRUXPositionsBefore(position, page.posEnd()));
}

std::shared_ptr<plat::Dict> DRUXPositionsDict(std::initializer_list<std::pair<const char*, plat::Value>> entries) {
    auto dict = plat::Dict::make();
    for (const auto& [key, value] : entries) dict->set(key, value);
    return dict;
}

// A bookmark entry as the page controller hands it to the engine: the
// page, with the reflow position when the reflow layout is current and it
// is not the book's start.
std::shared_ptr<plat::Dict> DRUXPositionsBookmark(const plat::Dict& bookmark, bool reflow) {
    const int64_t para = bookmark.get(kCMKBookMarkParaIndex).toInt(), elem = bookmark.get(kCMKBookMarkElemIndex).toInt();
    auto position = DRUXPositionsDict({{kCMKPosPage, bookmark.get(kCMKBookMarkPageNo)}});
    if (reflow && (para != 0 || elem != 0)) {
        position->set(kCMKPosPara, para);
        position->set(kCMKPosElem, elem);
    }
    return position;
}

}  // namespace

TEST(DRUXEnginePositions, APagesAndAFractionsDictionariesInEitherLayout) {
    plat::test::Harness harness;
    DRUXPositionsBook book;
    book.Open();
    auto& engine = *book.engine;
    ASSERT_EQ(CMKDocEngine::kStrategyFlow, engine.getCurrentStrategy());
    const auto pages = book.Reflowed();
    ASSERT_GE(pages.size(), 4u);
    const auto reflowed = pages[3];
    ASSERT_NE(nullptr, reflowed);

    struct Row {
        const char* name;
        int64_t strategy;
        std::shared_ptr<CMKDRUXDocPageData> page;
        int64_t number;
        __DK_FLOWPOSITION start;
    };
    const Row rows[] = {
        {"fixed page 1", CMKDocEngine::kStrategyFixed, book.Page(1), 1, {}},
        {"fixed page 3 of 4", CMKDocEngine::kStrategyFixed, book.Page(3), 3, {}},
        {"reflowed page", CMKDocEngine::kStrategyFlow, reflowed, reflowed->nPageNumber(), reflowed->posStart()},
        // A page data the fixed layout kept from the reflowed page shown
        // before: its reflow start is written as it is.
        {"fixed page keeping a reflow start", CMKDocEngine::kStrategyFixed, reflowed, reflowed->nPageNumber(),
         reflowed->posStart()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine.setCurrentStrategy(row.strategy);
        auto position = plat::Dict::make();
        ASSERT_TRUE(engine.getPositionfromDataToPosition(row.page, position));
        const bool fixed = row.strategy == CMKDocEngine::kStrategyFixed;
        EXPECT_EQ(fixed, position->has(kCMKPosTotalNumber));
        if (fixed) { EXPECT_EQ(orveltest::kDRUXMixedPages, position->get(kCMKPosTotalNumber).toInt()); }
        EXPECT_EQ(row.number, position->get(kCMKPosPage).toInt());
        EXPECT_DOUBLE_EQ(row.number == 1 ? 0.0 : double(row.number) / orveltest::kDRUXMixedPages,
                         position->get(kCMKPosPercent).toDouble());
        EXPECT_EQ(int64_t(row.start.nParaIndex), position->get(kCMKPosPara).toInt(-1));
        EXPECT_EQ(int64_t(row.start.nElemIndex), position->get(kCMKPosElem).toInt(-1));
        EXPECT_NEAR(CMKDRUXEngine::kFlowScalePhone, position->get(kCMKPosFlowScale).toDouble(), 1e-6);
        EXPECT_EQ(int64_t(row.start.nParaIndex), engine.getReflowParaIndex(row.page));
        EXPECT_EQ(int64_t(row.start.nElemIndex), engine.getReflowElemIndex(row.page));

        auto fraction = plat::Dict::make();
        ASSERT_TRUE(engine.getPosfromPercentToPos(0.55, fraction));
        EXPECT_EQ(2, fraction->get(kCMKPosPage).toInt());
        EXPECT_DOUBLE_EQ(0.5, fraction->get(kCMKPosPercent).toDouble());
        EXPECT_EQ(fixed, fraction->has(kCMKPosTotalNumber));
    }
    // Page data of another kind has no reflow start.
    auto other = CMKDocPageData::sharedWithDocFormatWithPageSize(CMKDocPageData::kDocFormatPDF, plat::Size{375, 667});
    EXPECT_EQ(0, engine.getReflowParaIndex(other));
    EXPECT_EQ(0, engine.getReflowElemIndex(nullptr));
    EXPECT_FALSE(engine.getPositionfromDataToPosition(nullptr, plat::Dict::make()));
    EXPECT_TRUE(book.NoPageHeld());

    // A book without a structure: no reflow start, no point of a note.
    orveltest::OrvelDruxKit plainKit;
    CMKDRUXEngine plain;
    ASSERT_EQ(CMKDocEngine::kOpenDone, plain.openBookfromPath(plainKit.Book(orveltest::OrvelPagedBook(2))));
    auto page = book.Page(2);
    page->setPosStart(__DK_FLOWPOSITION(3, 4));
    EXPECT_EQ(0, plain.getReflowParaIndex(page));
    EXPECT_EQ(0, plain.getReflowElemIndex(page));
    auto note = std::make_shared<CMKAnnNoteObject>();
    int64_t number = -1;
    plat::Point point{-1, -1};
    EXPECT_FALSE(plain.getPointfromAnnWithPageDataToPageNumberToPoint(note, page, &number, &point));
    EXPECT_EQ(-1, number);
    auto position = plat::Dict::make();
    ASSERT_TRUE(plain.getPositionfromDataToPosition(page, position));
    EXPECT_FALSE(position->has(kCMKPosFlowScale));
    plain.closeBook();
}

TEST(DRUXEnginePositions, GoingToAPositionInTheReflowLayout) {
    plat::test::Harness harness;
    DRUXPositionsBook book;
    book.Open();
    auto& engine = *book.engine;
    ASSERT_EQ(CMKDocEngine::kStrategyFlow, engine.getCurrentStrategy());
    const auto pages = book.Reflowed();
    ASSERT_GE(pages.size(), 4u);
    const auto reflowed = pages[3];
    const std::vector<double> tops = orveltest::DRUXMixedTops();
    // The element at a point of the third line of paragraph 9 (page 3).
    const double x = 40, y = tops[9] + 2 * orveltest::kDRUXMixedLinePitch + 3;
    __DK_FLOWPOSITION atPoint;
    ASSERT_EQ(0, engine.structure()->GetPagePointPosition(3, x, y, &atPoint));
    ASSERT_EQ(9u, atPoint.nParaIndex);
    ASSERT_GT(atPoint.nElemIndex, 0u);

    struct Row {
        const char* name;
        std::shared_ptr<plat::Dict> position;
        __DK_FLOWPOSITION shown;  // the position the page shows
        bool exactStart;          // the page starts there
        int64_t number;
        bool rewritten;  // the dictionary learns the page's position
    };
    const Row rows[] = {
        {"a point wins over a reflow position",
         DRUXPositionsDict({{kCMKPosPage, 3}, {kCMKPosXPos, x}, {kCMKPosYPos, y}, {kCMKPosPara, 1}, {kCMKPosElem, 0}}),
         atPoint, false, 3, false},
        {"a reflow position", DRUXPositionsDict({{kCMKPosPage, reflowed->nPageNumber()},
                                                  {kCMKPosPara, int64_t(reflowed->posStart().nParaIndex)},
                                                  {kCMKPosElem, int64_t(reflowed->posStart().nElemIndex)}}),
         reflowed->posStart(), true, reflowed->nPageNumber(), false},
        {"a reflow position without a page", DRUXPositionsDict({{kCMKPosPara, 8.0}, {kCMKPosElem, 0.0}}), {8, 0}, true,
         3, false},
        {"a paragraph alone goes by page", DRUXPositionsDict({{kCMKPosPage, 2}, {kCMKPosPara, 5}}), book.FirstOfPage(2),
         true, 2, true},
        {"a page", DRUXPositionsDict({{kCMKPosPage, plat::Str(u"4")}}), book.FirstOfPage(4), true, 4, true},
        // What the fixed layout writes for page 4 after the reader turned to
        // it from the first reflowed page: the start of that page.
        {"a reflow start of another page goes by page",
         DRUXPositionsDict({{kCMKPosPage, 4}, {kCMKPosPara, 0}, {kCMKPosElem, 0}}), book.FirstOfPage(4), true, 4, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto page = book.Page(1);
        const size_t keys = row.position->size();
        engine.gotoPositionWithPosition(page, row.position);
        EXPECT_TRUE(DRUXPositionsShows(*page, row.shown))
            << page->posStart().nParaIndex << "," << page->posStart().nElemIndex << " - " << page->posEnd().nParaIndex
            << "," << page->posEnd().nElemIndex;
        if (row.exactStart) { EXPECT_EQ(row.shown, page->posStart()); }
        EXPECT_EQ(row.number, page->nPageNumber());
        // The page data is the page that is then drawn.
        auto drawn = std::dynamic_pointer_cast<CMKDRUXDocPageData>(CMKDocPageData::initWithPageData(*page));
        EXPECT_FALSE(book.Draw(drawn).empty());
        EXPECT_EQ(page->posEnd(), drawn->posEnd());
        if (row.rewritten) {
            EXPECT_EQ(row.number, row.position->get(kCMKPosPage).toInt());
            EXPECT_DOUBLE_EQ(double(row.number) / orveltest::kDRUXMixedPages,
                             row.position->get(kCMKPosPercent).toDouble());
            EXPECT_TRUE(row.position->has(kCMKPosFlowScale));
        } else {
            EXPECT_EQ(keys, row.position->size());
        }
        EXPECT_TRUE(book.NoPageHeld());
    }

    // Positions that lead nowhere: past the book's end (a bookmark of
    // another version of the book) or at a point that is not a number. The
    // page data shows what it showed, or a page of the book.
    struct Lost {
        const char* name;
        std::shared_ptr<plat::Dict> position;
    };
    for (const Lost& lost :
         {Lost{"past the end", DRUXPositionsDict({{kCMKPosPage, 4}, {kCMKPosPara, 999}, {kCMKPosElem, 0}})},
          Lost{"past the end without a page", DRUXPositionsDict({{kCMKPosPara, 4.0e12}, {kCMKPosElem, -3.0}})},
          Lost{"a point that is no number",
               DRUXPositionsDict({{kCMKPosPage, 3}, {kCMKPosXPos, std::nan("")}, {kCMKPosYPos, 1e308}})}}) {
        SCOPED_TRACE(lost.name);
        auto page = std::dynamic_pointer_cast<CMKDRUXDocPageData>(CMKDocPageData::initWithPageData(*reflowed));
        engine.gotoPositionWithPosition(page, lost.position);
        EXPECT_GT(page->renderResult().nRowCount, 0u);
        EXPECT_FALSE(book.Draw(page).empty());
        EXPECT_LE(page->posStart().nParaIndex, uint32_t(orveltest::kDRUXMixedParagraphs));
    }
    auto beyond = std::dynamic_pointer_cast<CMKDRUXDocPageData>(CMKDocPageData::initWithPageData(*reflowed));
    engine.gotoPositionWithPosition(beyond, DRUXPositionsDict({{kCMKPosPage, 4}, {kCMKPosPara, 999}, {kCMKPosElem, 0}}));
    EXPECT_EQ(reflowed->posStart(), beyond->posStart());
    EXPECT_EQ(reflowed->nPageNumber(), beyond->nPageNumber());

    // A page that cannot be laid out: the page data shows what it showed,
    // and the dictionary is not rewritten.
    engine.root.fail = true;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto page = std::dynamic_pointer_cast<CMKDRUXDocPageData>(CMKDocPageData::initWithPageData(*reflowed));
        const size_t keys = row.position->size();
        engine.gotoPositionWithPosition(page, row.position);
        EXPECT_EQ(reflowed->nPageNumber(), page->nPageNumber());
        EXPECT_EQ(reflowed->posStart(), page->posStart());
        EXPECT_EQ(reflowed->posEnd(), page->posEnd());
        EXPECT_EQ(reflowed->renderResult().nRowCount, page->renderResult().nRowCount);
        EXPECT_EQ(keys, row.position->size());
    }
    engine.root.fail = false;

    // Nothing without a dictionary or page data.
    auto page = book.Page(2);
    engine.gotoPositionWithPosition(page, nullptr);
    engine.gotoPositionWithPosition(nullptr, DRUXPositionsDict({{kCMKPosPage, 3}}));
    EXPECT_EQ(2, page->nPageNumber());
}

TEST(DRUXEnginePositions, GoingToAPositionInTheFixedLayoutShowsItsPage) {
    plat::test::Harness harness;
    DRUXPositionsBook book;
    book.Open();
    auto& engine = *book.engine;
    engine.setCurrentStrategy(CMKDocEngine::kStrategyFixed);
    struct Row {
        const char* name;
        std::shared_ptr<plat::Dict> position;
        int64_t number;
    };
    const Row rows[] = {
        {"a page", DRUXPositionsDict({{kCMKPosPage, 3}}), 3},
        {"a page as a search result writes it", DRUXPositionsDict({{kCMKPosPage, plat::Str(u"2")}}), 2},
        {"a point of a page", DRUXPositionsDict({{kCMKPosPage, 4}, {kCMKPosXPos, 20.0}, {kCMKPosYPos, 30.0}}), 4},
        {"a reflow position with its page", DRUXPositionsDict({{kCMKPosPage, 2}, {kCMKPosPara, 9}, {kCMKPosElem, 1}}),
         2},
        {"no page", DRUXPositionsDict({{kCMKPosPara, 9}}), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto page = book.Page(1);
        const __DK_FLOWPOSITION start = page->posStart();
        engine.gotoPositionWithPosition(page, row.position);
        EXPECT_EQ(row.number, page->nPageNumber());
        EXPECT_EQ(start, page->posStart());
        if (row.number > 0) { EXPECT_FALSE(book.Draw(page).empty()); }
    }
    EXPECT_TRUE(book.NoPageHeld());
}

TEST(DRUXEnginePositions, ANoteLiesAtTheLeftEdgeOfItsCharacterOnItsFixedPage) {
    plat::test::Harness harness;
    DRUXPositionsBook book;
    book.Open();
    auto& engine = *book.engine;
    const std::vector<double> tops = orveltest::DRUXMixedTops();
    const std::vector<std::wstring> lines = orveltest::DRUXMixedLines(0);
    ASSERT_GE(lines.size(), 2u);
    const auto line0 = static_cast<uint64_t>(lines[0].size());
    // The structure joins the lines of a paragraph with a blank of its own.
    CXPLStructureRoot* structure = engine.structure();
    const __DK_FLOWPOSITION from(0, 0), to(1, 0);
    wchar_t* text = nullptr;
    int32_t length = 0;
    ASSERT_EQ(0, structure->GetText(&from, &to, &text, &length));
    ASSERT_GT(length, static_cast<int32_t>(line0));
    const std::wstring joined(text, static_cast<size_t>(length));
    structure->FreeText(text);
    ASSERT_EQ(lines[0] + L" " + lines[1].substr(0, 3), joined.substr(0, line0 + 4));

    auto note = [](uint64_t para, uint64_t elem) {
        auto made = std::make_shared<CMKAnnNoteObject>();
        made->setNParaIndex(para);
        made->setNElemIndex(elem);
        return std::static_pointer_cast<CMKAnnotationObject>(made);
    };
    struct Row {
        const char* name;
        std::shared_ptr<CMKAnnotationObject> annotation;
        bool found;
        int64_t page;       // -1: not written
        double left, right;  // the x range of the point
        double top;          // the top of its line
    };
    const double pitch = orveltest::kDRUXMixedLinePitch, size = orveltest::kDRUXMixedTextSize * 25.4 / 72;
    const double lineEnd = 10 + size * double(line0);  // no Latin line is wider
    const Row rows[] = {
        {"the first character", note(0, 0), true, 1, 10, 10.3, tops[0]},
        {"the last character of a line", note(0, line0 - 1), true, 1, 11, lineEnd, tops[0]},
        {"the first character of the next line", note(0, line0 + 1), true, 1, 10, 10.3, tops[0] + pitch},
        {"a Chinese character", note(4, 5), true, 2, 10 + 3 * size, 10 + 5 * size, tops[4]},
        {"the picture, which has no text", note(orveltest::kDRUXMixedPictureParagraph, 0), false, 2, 0, 0, 0},
        {"a highlight, which has no reflow position", std::make_shared<CMKAnnHighlightObject>(), false, -1, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int64_t number = -1;
        plat::Point point{-1, -1};
        EXPECT_EQ(row.found, engine.getPointfromAnnWithPageDataToPageNumberToPoint(row.annotation, nullptr, &number,
                                                                                      &point));
        EXPECT_EQ(row.page, number);
        if (row.found) {
            EXPECT_GE(point.x, row.left);
            EXPECT_LE(point.x, row.right);
            // The top of the character's piece lies on its line.
            EXPECT_GE(point.y, row.top - 0.5);
            EXPECT_LT(point.y, row.top + pitch);
        } else {
            EXPECT_DOUBLE_EQ(-1, point.x);
        }
        EXPECT_TRUE(book.NoPageHeld());
    }

    // The blank that joins two lines is no character of either piece: it
    // counts as the last character of its line.
    int64_t number = 0;
    plat::Point last{}, blank{};
    ASSERT_TRUE(engine.getPointfromAnnWithPageDataToPageNumberToPoint(note(0, line0 - 1), nullptr, &number, &last));
    ASSERT_TRUE(engine.getPointfromAnnWithPageDataToPageNumberToPoint(note(0, line0), nullptr, &number, &blank));
    EXPECT_DOUBLE_EQ(last.x, blank.x);
    EXPECT_DOUBLE_EQ(last.y, blank.y);

    // Left edges against the anchor centres: a character's centre lies
    // between its left edge and the next character's.
    const int64_t chinese = 4;
    for (uint64_t c : {1u, 5u, 12u}) {
        SCOPED_TRACE(c);
        plat::Point edge{}, next{};
        ASSERT_TRUE(engine.getPointfromAnnWithPageDataToPageNumberToPoint(note(chinese, c), nullptr, &number, &edge));
        ASSERT_TRUE(engine.getPointfromAnnWithPageDataToPageNumberToPoint(note(chinese, c + 1), nullptr, &number, &next));
        auto anchor = std::make_shared<CMKRefPosObject>(uint64_t(orveltest::DRUXMixedObject(chinese)), 2, c, 0, 0);
        const __DK_POS centre = engine.getPosfromRefPosObject(anchor);
        EXPECT_LT(edge.x, centre.x);
        EXPECT_LT(centre.x, next.x);
        EXPECT_LT(edge.y, centre.y);
    }
    EXPECT_TRUE(book.NoPageHeld());
}

// A reader on a phone leaves a reflowed page, a table-of-contents point and
// a bookmark, and comes back to them after the book is opened again, on the
// fixed page that holds them after a switch of layout, on the same
// reflowed page after switching back, and on a tablet that opens the book
// in the fixed layout.
TEST(DRUXEnginePositions, StoredPositionsPointsAndBookmarksComeBackAfterReopeningAndSwitching) {
    plat::test::Harness harness;
    DRUXPositionsBook book;
    book.Open();
    const std::vector<double> tops = orveltest::DRUXMixedTops();
    // The reflowed pages of the first opening; the one left starts inside a
    // paragraph of text on a fixed page it shares with the page before.
    const auto pages = book.Reflowed();
    ASSERT_GE(pages.size(), 5u);
    std::shared_ptr<CMKDRUXDocPageData> left;
    for (size_t i = 1; i < pages.size() && !left; ++i) {
        const __DK_FLOWPOSITION start = pages[i]->posStart();
        const orveltest::DRUXMixedKind kind = kDRUXMixedLayout[start.nParaIndex].kind;
        if (start.nElemIndex > 0 && pages[i]->nPageNumber() == pages[i - 1]->nPageNumber() &&
            (kind == orveltest::DRUXMixedKind::Latin || kind == orveltest::DRUXMixedKind::Chinese))
            left = pages[i];
    }
    ASSERT_NE(nullptr, left);
    const std::vector<uint8_t> leftPixels = book.Draw(left);
    ASSERT_FALSE(leftPixels.empty());
    auto stored = plat::Dict::make();
    ASSERT_TRUE(book.engine->getPositionfromDataToPosition(left, stored));
    auto bookmark = DRUXPositionsDict({{kCMKBookMarkFlag, true},
                                       {kCMKBookMarkPageNo, left->nPageNumber()},
                                       {kCMKBookMarkParaIndex, book.engine->getReflowParaIndex(left)},
                                       {kCMKBookMarkElemIndex, book.engine->getReflowElemIndex(left)}});
    const double x = 40, y = tops[9] + 2 * orveltest::kDRUXMixedLinePitch + 3;
    auto point = DRUXPositionsDict({{kCMKPosPage, 3}, {kCMKPosXPos, x}, {kCMKPosYPos, y}});
    __DK_FLOWPOSITION atPoint;
    ASSERT_EQ(0, book.engine->structure()->GetPagePointPosition(3, x, y, &atPoint));

    // Opened again: each comes back to its reflowed page.
    book.Open();
    ASSERT_EQ(CMKDocEngine::kStrategyFlow, book.engine->getCurrentStrategy());
    auto shown = book.Page(1);
    book.engine->gotoPositionWithPosition(shown, stored);
    EXPECT_EQ(left->posStart(), shown->posStart());
    EXPECT_EQ(left->nPageNumber(), shown->nPageNumber());
    EXPECT_EQ(leftPixels, book.Draw(shown));
    auto marked = book.Page(1);
    book.engine->gotoPositionWithPosition(marked, DRUXPositionsBookmark(*bookmark, true));
    EXPECT_EQ(left->posStart(), marked->posStart());
    EXPECT_EQ(left->posEnd(), marked->posEnd());
    auto pointed = book.Page(1);
    book.engine->gotoPositionWithPosition(pointed, point);
    EXPECT_TRUE(DRUXPositionsShows(*pointed, atPoint));
    EXPECT_EQ(3, pointed->nPageNumber());

    // To the fixed layout: the page that holds the reflowed page's start.
    ASSERT_TRUE(book.engine->switchStrategy(shown));
    ASSERT_EQ(CMKDocEngine::kStrategyFixed, book.engine->getCurrentStrategy());
    EXPECT_EQ(left->nPageNumber(), shown->nPageNumber());
    EXPECT_FALSE(book.Draw(shown).empty());
    auto fixedPosition = plat::Dict::make();
    ASSERT_TRUE(book.engine->getPositionfromDataToPosition(shown, fixedPosition));
    EXPECT_EQ(left->nPageNumber(), fixedPosition->get(kCMKPosPage).toInt());
    for (const auto& position : {stored, DRUXPositionsBookmark(*bookmark, false), point}) {
        auto fixed = book.Page(1);
        book.engine->gotoPositionWithPosition(fixed, position);
        EXPECT_EQ(position == point ? 3 : left->nPageNumber(), fixed->nPageNumber());
    }
    // The reader turns to the next fixed page and stores it there.
    auto turned = book.Step(shown, 1);
    ASSERT_NE(nullptr, turned);
    auto turnedPosition = plat::Dict::make();
    ASSERT_TRUE(book.engine->getPositionfromDataToPosition(turned, turnedPosition));

    // Back to reflow from the turned page: its first reflowed page; the
    // stored position still finds the page left, and the position stored
    // on the fixed page its fixed page.
    ASSERT_TRUE(book.engine->switchStrategy(turned));
    ASSERT_EQ(CMKDocEngine::kStrategyFlow, book.engine->getCurrentStrategy());
    EXPECT_EQ(book.FirstOfPage(left->nPageNumber() + 1), turned->posStart());
    EXPECT_FALSE(book.Draw(turned).empty());
    EXPECT_EQ(left->nPageNumber() + 1, turned->nPageNumber());
    auto back = book.Page(1);
    book.engine->gotoPositionWithPosition(back, stored);
    EXPECT_EQ(left->posStart(), back->posStart());
    EXPECT_EQ(leftPixels, book.Draw(back));
    auto fromFixed = book.Page(1);
    book.engine->gotoPositionWithPosition(fromFixed, turnedPosition);
    EXPECT_EQ(book.FirstOfPage(left->nPageNumber() + 1), fromFixed->posStart());
    EXPECT_EQ(left->nPageNumber() + 1, fromFixed->nPageNumber());

    // A tablet opens the book in the fixed layout: the fixed pages of the
    // stored position, the bookmark and the point.
    book.Open(true);
    ASSERT_EQ(CMKDocEngine::kStrategyFixed, book.engine->getCurrentStrategy());
    for (const auto& position : {stored, DRUXPositionsBookmark(*bookmark, false), point, turnedPosition}) {
        auto fixed = book.Page(1);
        book.engine->gotoPositionWithPosition(fixed, position);
        const int64_t want = position == point ? 3 : position == turnedPosition ? left->nPageNumber() + 1 : left->nPageNumber();
        EXPECT_EQ(want, fixed->nPageNumber());
        EXPECT_FALSE(book.Draw(fixed).empty());
    }
    EXPECT_TRUE(book.NoPageHeld());
}
