// The DRUX fixed layout's selection through the engine: the word under a
// point on a page of placed runs (DRUXTextBook.h) as one table, the overlap
// measure, the text between two points with its positions in page-object
// order, and the page's start, end and whole text over the reflow book read
// in its fixed layout. Points come from the page's text enumerator.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DRUXReflowBook.h"
#include "DruxGenSecurity.h"
#include "annotations/CMKAnnotationObject.h"
#include "DRUXTextBook.h"
#include "support/CMKSegmentor.h"
#include "engines/drux/CMKDRUXFixed.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Secret.h"
#include "core/Text.h"
#include "testkit/Harness.h"

namespace {

using orveltest::DRUXTextCentre;
using orveltest::DRUXTextFixedBook;
using orveltest::DRUXTextPieces;

// Page 1, unit by unit: a sentence with a comma and an accented word; two
// words in runs parted by a wide gap, two in runs that nearly touch; a
// word at a line's end above the next line's first word (the lines'
// boxes overlap); a Chinese run; two Chinese words parted by an
// ideographic comma.
druxgen::Book DRUXFixedSelectBook() {
    return orveltest::DRUXTextBook({{
        {20, 30, {{L"0", L"5", L"Hello, world and caf\u00e9", L"", {}}}},
        {20, 60, {{L"0", L"5", L"ab", L"", {}}, {L"30", L"5", L"cd", L"", {}}}},
        {20, 80, {{L"0", L"5", L"ab", L"", {}}, {L"2.65", L"5", L"cd", L"", {}}}},
        {20, 100, {{L"40", L"5", L"abc", L"", {}}, {L"0", L"7", L"def", L"", {}}}},
        {20, 130, {{L"0", L"5", L"\u6211\u4eec\u4eca\u5929\u53bb\u5317\u4eac", L"", {}}}, L"6", L"91"},
        {20, 150, {{L"0", L"5", L"\u5317\u4eac\u3001\u4e0a\u6d77", L"", {}}}, L"6", L"91"},
    }});
}

}  // namespace

TEST(DRUXFixedSelect, TheOverlapOfTwoRangesCountsWholeUnits) {
    EXPECT_EQ(6, CMKDRUXFixed::intersectline(0, 10, 5, 20));
    EXPECT_EQ(1, CMKDRUXFixed::intersectline(0, 10, 10, 20));
    EXPECT_EQ(0, CMKDRUXFixed::intersectline(0, 10, 12, 20));
    EXPECT_EQ(11, CMKDRUXFixed::intersectline(0, 10, -5, 20));
}

TEST(DRUXFixedSelect, TheWordUnderAPoint) {
    plat::test::Harness harness;
    DRUXTextFixedBook book(DRUXFixedSelectBook());
    ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
    ASSERT_EQ(CMKDocEngine::kStrategyFixed, book.engine->getCurrentStrategy());
    const auto units = DRUXTextPieces(*book.engine, 1);
    ASSERT_EQ(6u, units.size());
    // The segmenter's word of the Chinese run holding "北", with the
    // bundle's dictionaries.
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    const plat::Str chinese = u"\u6211\u4eec\u4eca\u5929\u53bb\u5317\u4eac";
    int64_t cutStart = 0, cutEnd = 0;
    plat::Str chineseWord = chinese;
    ASSERT_TRUE(CMKSegmentor::sharedInstance().cutSentenceCurIndexStartIndexEndIndex(chinese, 5, &cutStart, &cutEnd));
    chineseWord = chinese.substr(static_cast<size_t>(cutStart), static_cast<size_t>(cutEnd - cutStart + 1));
    ASSERT_LT(chineseWord.size(), chinese.size());

    struct Row {
        const char* name;
        size_t unit, piece, character;  // the character pressed
        const char16_t* word;           // null: nothing
        double dy = 0;                  // from the character's centre
    } rows[] = {
        {"a space selects nothing", 0, 0, 6, nullptr},
        {"a comma is a word of its own", 0, 0, 5, u","},
        {"an ASCII word ends before its comma", 0, 0, 1, u"Hello"},
        {"an ASCII word between spaces", 0, 0, 9, u"world"},
        {"an accented letter pressed is alone", 0, 0, 20, u"\u00e9"},
        {"an accented letter ends an ASCII word", 0, 0, 17, u"caf"},
        {"a wide gap parts two words", 1, 0, 0, u"ab"},
        {"the word after the gap", 1, 1, 1, u"cd"},
        {"runs that nearly touch make one word", 2, 1, 0, u"abcd"},
        {"the next line does not join a word", 3, 0, 1, u"abc", 0.9},
        {"the segmenter cuts a Chinese run", 4, 0, 5, nullptr},
        {"an ideographic comma is a word of its own", 5, 0, 2, u"\u3001"},
    };
    for (const Row& row : rows) {
        const auto& piece = units[row.unit][row.piece];
        ASSERT_LT(row.character, piece.text.size()) << row.name;
        __DK_POS at = DRUXTextCentre(piece, row.character);
        at.y += row.dy;
        // The page in a view of half its size: two page units a point.
        auto page = book.Page(1);
        page->setRcPage(plat::Rect(0, 0, 105, 148.5));
        plat::Point start, end;
        auto info = book.engine->getWordByPoint(page, plat::Point{at.x / 2, at.y / 2}, &start, &end, false);
        const plat::Str* want = nullptr;
        plat::Str expected;
        if (row.word) {
            expected = row.word;
            want = &expected;
        } else if (row.unit == 4) {
            want = &chineseWord;
        }
        if (!want) {
            EXPECT_EQ(nullptr, info) << row.name;
            continue;
        }
        ASSERT_NE(nullptr, info) << row.name;
        EXPECT_EQ(plat::str::toUtf8(*want), plat::str::toUtf8(info->strContent())) << row.name;
        // The out points lie on the word's line, in view points.
        EXPECT_NEAR(at.y / 2, start.y, 3) << row.name;
        EXPECT_LE(start.x, end.x) << row.name;
        auto range = std::dynamic_pointer_cast<CMKRefContentObject>(info->refContent());
        ASSERT_NE(nullptr, range) << row.name;
        EXPECT_EQ(uint64_t(orveltest::DRUXTextObjectID(1, static_cast<int>(row.unit))), range->startPos()->nRefID())
            << row.name;
    }
    // Off the text: nothing; the whole page with its corners.
    plat::Point start, end;
    EXPECT_EQ(nullptr, book.engine->getWordByPoint(book.Page(1), plat::Point{150, 250}, &start, &end, false));
    auto all = book.engine->getWordByPoint(book.Page(1), plat::Point{}, &start, &end, true);
    ASSERT_NE(nullptr, all);
    EXPECT_EQ(0u, plat::str::toUtf8(all->strContent()).find("Hello, world"));
    EXPECT_NEAR(units[0][0].box.x0, start.x, 1e-6);
    EXPECT_NEAR(units[0][0].box.y0, start.y, 1e-6);
    EXPECT_NEAR(units[5][0].box.x1, end.x, 1e-6);
    EXPECT_EQ(0, book.engine->parsedPageCount(1));
}

TEST(DRUXFixedSelect, TheTextBetweenTwoPointsRunsInPageObjectOrder) {
    plat::test::Harness harness;
    DRUXTextFixedBook book(DRUXFixedSelectBook());
    ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
    const auto units = DRUXTextPieces(*book.engine, 1);
    ASSERT_EQ(6u, units.size());
    const __DK_POS hello = DRUXTextCentre(units[0][0], 1), cd = DRUXTextCentre(units[1][1], 0);
    struct Row {
        const char* name;
        __DK_POS from, to;
    } rows[] = {{"forward", hello, cd}, {"from the later page object back", cd, hello}};
    for (const Row& row : rows) {
        auto info = book.engine->hitTestByLineFromStartToEnd(book.Page(1), plat::Point{row.from.x, row.from.y},
                                                             plat::Point{row.to.x, row.to.y});
        ASSERT_NE(nullptr, info) << row.name;
        auto range = std::dynamic_pointer_cast<CMKRefContentObject>(info->refContent());
        ASSERT_NE(nullptr, range) << row.name;
        EXPECT_EQ(uint64_t(orveltest::DRUXTextObjectID(1, 0)), range->startPos()->nRefID()) << row.name;
        EXPECT_EQ(1u, range->startPos()->nObjectElemIndex()) << row.name;
        EXPECT_EQ(uint64_t(orveltest::DRUXTextObjectID(1, 1)), range->endPos()->nRefID()) << row.name;
        EXPECT_EQ(2u, range->endPos()->nObjectElemIndex()) << row.name;
        EXPECT_EQ("ello, world and caf\u00e9\nab c", plat::str::toUtf8(info->strContent())) << row.name;
    }
    // From the page's start and to its end need the book's structure.
    EXPECT_EQ(nullptr, book.engine->selectTextFromPageStartToEnd(book.Page(1), plat::Point{cd.x, cd.y}));
    EXPECT_EQ(nullptr, book.engine->selectTextToPageEndFromStart(book.Page(1), plat::Point{cd.x, cd.y}));
    EXPECT_EQ(nullptr, book.engine->hitTestByLineFromStartToEnd(book.Page(4), plat::Point{1, 1}, plat::Point{2, 2}));
}

TEST(DRUXFixedSelect, FromThePagesStartAndToItsEndInABookWithAStructure) {
    plat::test::Harness harness;
    DRUXTextFixedBook book(orveltest::DRUXReflowBook());
    ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
    ASSERT_EQ(CMKDocEngine::kStrategyFixed, book.engine->getCurrentStrategy());
    const auto units = DRUXTextPieces(*book.engine, 2);
    ASSERT_EQ(size_t(orveltest::kDRUXReflowParagraphsPerPage), units.size());
    // A point in paragraph 13 ("Paragraph 13 tells ..."), the page's fourth.
    const __DK_POS at = DRUXTextCentre(units[3][0], 4);
    auto head = book.engine->selectTextFromPageStartToEnd(book.Page(2), plat::Point{at.x, at.y});
    ASSERT_NE(nullptr, head);
    const std::string text = plat::str::toUtf8(head->strContent());
    EXPECT_EQ(0u, text.find("Paragraph 10 tells")) << text;
    EXPECT_EQ(".\nParag", text.substr(text.size() - 7)) << text;
    auto range = std::dynamic_pointer_cast<CMKRefContentObject>(head->refContent());
    ASSERT_NE(nullptr, range);
    // Its reflow positions: paragraph 10's start to paragraph 13's element 4.
    EXPECT_EQ(10u, range->startPos()->nParaIndex());
    EXPECT_EQ(0u, range->startPos()->nParaElemIndex());
    EXPECT_EQ(13u, range->endPos()->nParaIndex());
    EXPECT_EQ(4u, range->endPos()->nParaElemIndex());

    // The whole page runs from its first paragraph's start to the next
    // page's; the last page's to its last character.
    plat::Point corner, far;
    auto all = book.engine->getWordByPoint(book.Page(2), plat::Point{}, &corner, &far, true);
    ASSERT_NE(nullptr, all);
    range = std::dynamic_pointer_cast<CMKRefContentObject>(all->refContent());
    ASSERT_NE(nullptr, range);
    EXPECT_EQ(10u, range->startPos()->nParaIndex());
    EXPECT_EQ(0u, range->startPos()->nParaElemIndex());
    EXPECT_EQ(20u, range->endPos()->nParaIndex());
    EXPECT_EQ(0u, range->endPos()->nParaElemIndex());
    all = book.engine->getWordByPoint(book.Page(3), plat::Point{}, &corner, &far, true);
    ASSERT_NE(nullptr, all);
    range = std::dynamic_pointer_cast<CMKRefContentObject>(all->refContent());
    ASSERT_NE(nullptr, range);
    EXPECT_EQ(20u, range->startPos()->nParaIndex());
    EXPECT_EQ(29u, range->endPos()->nParaIndex());
    EXPECT_EQ(uint64_t(orveltest::DRUXReflowParagraph(29).size() - 1), range->endPos()->nParaElemIndex());

    auto tail = book.engine->selectTextToPageEndFromStart(book.Page(2), plat::Point{at.x, at.y});
    ASSERT_NE(nullptr, tail);
    const std::string rest = plat::str::toUtf8(tail->strContent());
    EXPECT_EQ(0u, rest.find("graph 13 tells")) << rest;
    EXPECT_NE(std::string::npos, rest.find("Paragraph 19 tells")) << rest;
    EXPECT_EQ(0, book.engine->parsedPageCount(2));
}

// A book whose rights let the reader view its pages but take none of their
// text: no selection, no word, no covered text; a selection's text info
// keeps only its anchors.
TEST(DRUXFixedSelect, ABookThatRefusesItsTextGivesNoSelection) {
    plat::test::Harness harness;
    plat::fs::TempFolder folder("lectra-drux-refused-");
    const std::string path = folder.path() + "/refused.drux";
    {
        orveltest::OrvelDruxKit kit;
        ASSERT_EQ("", druxgen::WriteFile(DRUXFixedSelectBook(), orveltest::OrvelWide(path)));
        druxgen::Protection protection;
        protection.OwnerPassword = L"owner";
        protection.UserPassword = L"reader";
        protection.Permissions = {{0, 1, 0xFFFF}};  // viewing only
        ASSERT_EQ("", druxgen::ProtectFile(orveltest::OrvelWide(path), protection, 0));
    }
    DRUXTextFixedBook book(DRUXFixedSelectBook());
    book.engine->closeBook();
    const plat::Secret password("reader");
    ASSERT_EQ(CMKDocEngine::kOpenDone, book.engine->openBookfromPathWithCode(plat::str::fromUtf8(path), &password));
    ASSERT_TRUE(DRUXTextPieces(*book.engine, 1).empty());
    // Where "Hello" lies on the open book's page.
    const plat::Point hello{22.2, 34.3}, cd{51.8, 64.3};
    plat::Point start, end;
    EXPECT_EQ(nullptr, book.engine->getWordByPoint(book.Page(1), hello, &start, &end, false));
    EXPECT_EQ(nullptr, book.engine->getWordByPoint(book.Page(1), hello, &start, &end, true));
    EXPECT_EQ(nullptr, book.engine->hitTestByLineFromStartToEnd(book.Page(1), hello, cd));
    auto range = std::make_shared<CMKRefContentObject>();
    range->setStartPos(std::make_shared<CMKRefPosObject>(orveltest::DRUXTextObjectID(1, 0), 1, 1, 0, 0));
    range->setEndPos(std::make_shared<CMKRefPosObject>(orveltest::DRUXTextObjectID(1, 0), 1, 4, 0, 0));
    auto annotation = std::make_shared<CMKAnnHighlightObject>();
    annotation->setRefObject(range);
    EXPECT_EQ(nullptr, book.engine->getContentTextforAnnObject(annotation));
    EXPECT_EQ(nullptr, book.engine->getRectsfromRefContentDocPageViewPageDataToView(range, nullptr, book.Page(1),
                                                                                    nullptr));
    __DK_GREFELEMPOS a{orveltest::DRUXTextObjectID(1, 0), 0, 1}, b{orveltest::DRUXTextObjectID(1, 0), 0, 4};
    auto info = book.engine->getTextInfofromElemPos(a, b, 1, 1, __DK_POS{hello.x, hello.y}, __DK_POS{cd.x, cd.y},
                                                    plat::Rect(0, 0, 210, 297), false);
    ASSERT_NE(nullptr, info);
    EXPECT_NE(nullptr, info->refContent());
    EXPECT_TRUE(info->strContent().empty());
    EXPECT_EQ(nullptr, info->textRectArray());
    book.engine->closeBook();
}
