// A protected book read through the DRUX engine gives of each page what its
// rights let the reader take (DRUXRightsBook.h): a page the reader may not
// see draws blank and gives no hit, text or selection; a page seen whose
// text may not be taken draws and gives its hits without their context,
// but no text or selection; the owner takes everything.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DRUXRightsBook.h"
#include "engines/base/CMKDocDictKeys.h"
#include "core/Files.h"
#include "core/Secret.h"
#include "core/Text.h"
#include "testkit/Harness.h"

namespace {

using orveltest::DRUXTextFixedBook;

// The book's texts are ASCII.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// What a reader is given of one page.
struct PageGiven {
    std::vector<std::string> hits;  // the context of each hit of "zebra"
    std::string enumerated;         // the text of the page's text enumerator
    std::string pageText;           // the page's whole text
    std::string selected;           // the page selected whole, "-" for no selection
    int ink = 0;                    // dark pixels of the page drawn
};

PageGiven GivenOf(DRUXTextFixedBook& book, int64_t n) {
    PageGiven given;
    auto search = plat::Dict::make();
    search->set(kCMKSearchTitle, plat::Str(u"zebra"));
    search->set(kCMKPosPage, n);
    book.engine->searchingFor(search);
    auto results = search->get(kCMKSearchResultsArray).array();
    for (size_t i = 0; results && i < results->size(); ++i) {
        auto hit = results->at(i).dict();
        if (!hit) continue;
        auto rects = hit->get(kCMKResultRects).array();
        EXPECT_TRUE(rects && !rects->empty());
        given.hits.push_back(plat::str::toUtf8(hit->get(kCMKResultContentText).toStr()));
    }
    for (const auto& unit : orveltest::DRUXTextPieces(*book.engine, n))
        for (const auto& piece : unit) given.enumerated += Narrow(piece.text);
    {
        CMKDRUXEngine::PageHold hold(book.engine.get(), n);
        const wchar_t* text = nullptr;
        uint32_t length = 0;
        if (hold.page() && hold.page()->GetText(&text, &length, false, 1) == 0 && text)
            given.pageText = Narrow(text);
    }
    plat::Point start, end;
    auto all = book.engine->getWordByPoint(book.Page(n), plat::Point{}, &start, &end, true);
    given.selected = all ? plat::str::toUtf8(all->strContent()) : "-";
    int64_t width = 0, height = 0;
    auto pixels = book.engine->getPageImageBytesToWidthToHeight(book.Page(n), &width, &height);
    EXPECT_NE(nullptr, pixels);
    for (int64_t i = 0; pixels && i < width * height; ++i)
        if (pixels[size_t(i) * 4 + 1] < 128) ++given.ink;
    return given;
}

}  // namespace

TEST(DRUXRights, EachPageGivesWhatItsRightsLetTheReaderTake) {
    plat::test::Harness harness;
    DRUXTextFixedBook book(orveltest::DRUXRightsSource());
    book.engine->closeBook();
    plat::fs::TempFolder folder("lectra-drux-rights-");
    const std::string path = folder.path() + "/rights.drux";
    ASSERT_EQ("", orveltest::WriteDRUXRightsBook(path));
    struct Row {
        const char* password;
        int64_t page;
        bool seen, textTaken;
    };
    const Row rows[] = {
        {"reader", 1, true, true},  {"reader", 2, false, false}, {"reader", 3, false, false},
        {"reader", 4, true, false}, {"owner", 1, true, true},    {"owner", 2, true, true},
        {"owner", 3, true, true},   {"owner", 4, true, true},
    };
    std::string opened;
    for (const Row& row : rows) {
        const std::string sentence = Narrow(orveltest::DRUXRightsSentence(int(row.page)));
        SCOPED_TRACE(std::string(row.password) + ", page " + std::to_string(row.page));
        if (opened != row.password) {
            book.engine->closeBook();
            const plat::Secret password(row.password);
            ASSERT_EQ(CMKDocEngine::kOpenDone,
                      book.engine->openBookfromPathWithCode(plat::str::fromUtf8(path), &password));
            opened = row.password;
        }
        const PageGiven given = GivenOf(book, row.page);
        if (!row.seen) {
            EXPECT_TRUE(given.hits.empty());
            EXPECT_EQ(0, given.ink);
        } else {
            ASSERT_EQ(1u, given.hits.size());
            EXPECT_EQ(row.textTaken ? sentence : "", given.hits[0]);
            EXPECT_GT(given.ink, 5);
        }
        EXPECT_EQ(row.textTaken ? sentence : "", given.enumerated);
        EXPECT_EQ(row.textTaken ? sentence : "", given.pageText);
        EXPECT_EQ(row.textTaken ? sentence : "-", given.selected);
    }
}
