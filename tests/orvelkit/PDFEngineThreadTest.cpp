// The PDF engine's background work beside its renders: pages are drawn on
// one thread while the table of contents of a 20,000-entry outline is built
// on the engine's thread and titles are looked up on a third; then the book
// closes, stopping and joining the build. Searches and selections go on
// beside renders of the same pages, and so do the reader's marks, made,
// read, changed and deleted through the annotation store.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DocEngineTestSupport.h"
#include "PDFEngineTestSupport.h"
#include "core/Text.h"
#include "engines/pdf/CMKPDFAnnotation.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/pdf/CMKPDFEngine.h"
#include "testkit/Harness.h"

namespace {

// Page n takes objects 2 n + 1 and 2 n + 2 of the book, so the 20 pages end at object 42. The
// count has to stay at 498 or below, where the last content is object 998, because 999 holds the
// book's information and the outline starts at 1000.
constexpr int kThreadTestPages = 20;
constexpr int kThreadTestEntries = 20000;

std::string ThreadTestBook() {
    std::vector<orvelpdf::PdfTestPage> pages;
    for (int n = 0; n < kThreadTestPages; ++n)
        pages.push_back({"[0 0 300 400]", "", orvelpdf::PdfFill(10 * n, 20, 50, 60, "0 0.5 1")});
    // This is outline[0], so it becomes object 1000, the outline's root that the catalogue entry
    // below names. It gives only /First, so the entries are reached one after another through
    // their /Next links.
    std::vector<std::string> outline = {"<< /First 1001 0 R /Count " + std::to_string(kThreadTestEntries) + " >>"};
    for (int i = 1; i <= kThreadTestEntries; ++i) {
        // Entry i is object 1000 + i and its target goes round the pages: entry 1 gives 1 % 20 + 1
        // = page 2, which is object 5, and entry 20 gives page 1, object 3.
        std::string body = "<< /Title (Entry " + std::to_string(i) + ") /Dest [" +
                           std::to_string(2 * (i % kThreadTestPages + 1) + 1) + " 0 R /XYZ 0 400 null]";
        // The entry after i is object 1001 + i. The last one gets no /Next, since object 21001
        // does not exist and the chain has to end there.
        if (i < kThreadTestEntries) body += " /Next " + std::to_string(1001 + i) + " 0 R";
        outline.push_back(body + " >>");
    }
    return orvelpdf::PdfTestBook(pages, "/Outlines 1000 0 R", outline);
}

TEST(PDFEngineThreads, RendersGoOnWhileTheContentsBuildAndTheCloseJoinsTheBuild) {
    plat::test::Harness h;
    // Declared before the engine, so that it is destroyed after it: the kit stops only once this
    // test's own hold on the engine is gone.
    orvelpdf::OrvelPdfKit kit;
    auto engine = std::dynamic_pointer_cast<CMKPDFEngine>(CMKDocEngine::createEngineWithType(1));
    // The ASSERT checks stand before the threads start. One that failed later would return from
    // the test with a thread still joinable, and destroying such a thread ends the whole program.
    ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(kit.Write(ThreadTestBook())));
    auto listener = std::make_shared<orveltest::OrvelRecordingDelegate>();
    listener->engine = engine.get();
    engine->setDelegate(listener);
    engine->createDocCatalog();
    // Taken before the build starts and held to the end of the test, so that the entries can still
    // be counted after the book has closed.
    auto catalog = engine->getDocCatalog();
    ASSERT_NE(nullptr, catalog);
    engine->performOutlineInBackground();

    std::atomic<int> drawn{0}, failed{0};
    std::thread renders([&] {
        // 24 drawings over 20 pages: pages 1 to 20 in order, then 1 to 4 a second time.
        for (int i = 0; i < 24; ++i) {
            auto page = std::make_shared<CMKDocPageData>();
            page->setNPageNumber(1 + i % kThreadTestPages);
            page->setRcPage(plat::Rect(0, 0, 150, 200));
            int64_t width = 0, height = 0;
            // A drawing counts only with the right size: the 150 × 200 rectangle has to come back
            // as 300 × 400 pixels, two for each unit. Anything else goes to the failures.
            auto pixels = engine->getPageImageBytesToWidthToHeight(page, &width, &height);
            (pixels && width == 300 && height == 400 ? drawn : failed).fetch_add(1);
        }
    });
    std::atomic<bool> stopLookups{false};
    std::atomic<int> lookups{0};
    std::thread titles([&] {
        // Lookups repeat until the renders are done, so their number differs from run to run and
        // the test asks only for more than none.
        while (!stopLookups.load()) {
            for (int page = 1; page <= kThreadTestPages; ++page) engine->getCatalogTextByNumber(page);
            auto position = plat::Dict::make();
            engine->getPosfromPercentToPos(0.5, position);
            lookups.fetch_add(1);
        }
    });
    renders.join();
    stopLookups.store(true);
    titles.join();
    EXPECT_EQ(24, drawn.load());
    EXPECT_EQ(0, failed.load());
    EXPECT_GT(lookups.load(), 0);

    // The close stops the build where it is and waits for it.
    EXPECT_TRUE(engine->closeBook());
    // The state reads as built, with one completion reported, even when the close cut the build
    // short. Neither therefore says that the table is whole.
    EXPECT_EQ(CMKDocEngine::kOutlineBuilt, engine->eGenerateOutLine());
    EXPECT_EQ(1u, listener->completions().size());
    // Read only after the close has joined the build, so nothing is still adding entries. How far
    // the build came depends on timing, which leaves 20,000 as an upper bound and not an expected
    // value.
    const size_t made = catalog->arrayOfCatalog()->size();
    EXPECT_LE(made, static_cast<size_t>(kThreadTestEntries));
    std::cout << "entries built before the close: " << made << "\n";
    EXPECT_EQ(nullptr, engine->document());
}

// Pages of a line of text each: "page N, a needle".
std::string ThreadTextBook(int pages) {
    pdfgen::Builder file;
    file.Raw("%" + std::string(200, '.') + "\n");
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    // Page n, counted from 0, is object 10 + 2 n and its content 11 + 2 n. Six pages thus end at
    // object 21, well within the room the 200 dots make.
    for (int n = 0; n < pages; ++n) kids += std::to_string(10 + 2 * n) + " 0 R ";
    // The box and the font stand on the page tree's node, and the pages inherit them.
    file.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
                       " /MediaBox [0 0 300 400] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1"
                       " /BaseFont /Helvetica >> >> >> >>");
    for (int n = 0; n < pages; ++n) {
        file.Object(10 + 2 * n, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(11 + 2 * n) + " 0 R >>");
        file.Stream(11 + 2 * n, "<< >>",
                    "BT /F1 20 Tf 20 300 Td (page " + std::to_string(n + 1) + ", a needle) Tj ET 0 0 1 rg 20 20 200 200 re f");
    }
    file.Trailer("/Root 1 0 R");
    file.XRefTable();
    file.StartXRef();
    return file.Bytes();
}

TEST(PDFEngineThreads, SearchesAndSelectionsGoOnWhilePagesRender) {
    plat::test::Harness h;
    orvelpdf::OrvelPdfKit kit;
    constexpr int kPages = 6;
    auto engine = std::dynamic_pointer_cast<CMKPDFEngine>(CMKDocEngine::createEngineWithType(1));
    ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(kit.Write(ThreadTextBook(kPages))));
    // Makes a new page object at each call, so the two threads never share one.
    const auto pageData = [](int number) {
        auto page = std::make_shared<CMKDocPageData>();
        page->setNPageNumber(number);
        page->setRcPage(plat::Rect(0, 0, 150, 200));
        return page;
    };
    std::atomic<int> drawn{0};
    std::thread renders([&] {
        for (int i = 0; i < 3 * kPages; ++i) {
            int64_t width = 0, height = 0;
            if (engine->getPageImageBytesToWidthToHeight(pageData(1 + i % kPages), &width, &height)) drawn.fetch_add(1);
        }
    });
    // Plain integers are enough here: only the text thread writes them, and they are read after
    // its join.
    int hits = 0, selected = 0;
    std::thread texts([&] {
        for (int round = 0; round < 2; ++round) {
            auto search = plat::Dict::make();
            search->set(kCMKSearchTitle, plat::Str(u"needle"));
            // The same dictionary goes into each step and carries the search onward; a new one
            // starts the next round. The limit of one step a page ends the loop even if the end is
            // never reported.
            for (int step = 0; step < kPages && !search->get(kCMKSearchIsEnd).toBool(); ++step) {
                engine->searchingFor(search);
                auto results = search->get(kCMKSearchResultsArray).array();
                // Adds up the matches of each step. With one needle a page, a round has to give 6,
                // and the two rounds 12.
                hits += results ? static_cast<int>(results->size()) : 0;
            }
            for (int n = 1; n <= kPages; ++n) {
                plat::Point start, end;
                // With true as the last argument the test expects the whole text of the page,
                // whatever the point, which is left at its default.
                auto all = engine->getWordByPoint(pageData(n), plat::Point{}, &start, &end, true);
                const std::u16string expected = u"page " + plat::str::fromUtf8(std::to_string(n)) + u", a needle";
                if (all && all->strContent() == expected) ++selected;
                // In the half-size view the text's baseline, 100 units below the page's top, lies
                // at 50, so this point falls on the first word. The answer is not checked; the
                // call only runs beside the renders.
                engine->getWordByPoint(pageData(n), plat::Point{20, 48}, &start, &end, false);
            }
        }
    });
    renders.join();
    texts.join();
    EXPECT_EQ(3 * kPages, drawn.load());
    EXPECT_EQ(2 * kPages, hits);
    EXPECT_EQ(2 * kPages, selected);
    EXPECT_TRUE(engine->closeBook());
}

TEST(PDFEngineThreads, MarksAreMadeReadAndDeletedWhilePagesRender) {
    plat::test::Harness h;
    orvelpdf::OrvelPdfKit kit;
    constexpr int kPages = 6;
    // Kept because the same file is opened again at the end.
    const plat::Str path = kit.Write(ThreadTextBook(kPages));
    auto engine = std::dynamic_pointer_cast<CMKPDFEngine>(CMKDocEngine::createEngineWithType(1));
    ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(path));
    const plat::Rect view(0, 0, 150, 200);
    std::atomic<int> drawn{0};
    // Each drawing hides the kit's own drawing of the marks on its page.
    std::thread renders([&] {
        for (int i = 0; i < 4 * kPages; ++i) {
            auto page = std::make_shared<CMKDocPageData>();
            page->setNPageNumber(1 + i % kPages);
            page->setRcPage(view);
            int64_t width = 0, height = 0;
            if (engine->getPageImageBytesToWidthToHeight(page, &width, &height)) drawn.fetch_add(1);
        }
    });
    int added = 0, read = 0, texts = 0, deleted = 0;
    std::thread marks([&] {
        for (int round = 0; round < 2; ++round) {
            for (int n = 1; n <= kPages; ++n) {
                auto highlight = std::make_shared<CMKAnnHighlightObject>();
                highlight->setNPageNumber(n);
                auto rects = plat::Array::make();
                // In the page's units, not the view's: the negative height runs from 318 down to
                // 294, around the line of text with its baseline at 300.
                rects->push(plat::Rect(20, 318, 150, -24));
                highlight->setRectsArray(rects);
                if (engine->addAnnot(highlight)) ++added;
                auto objects = engine->getAnnObjectsfromPageNumberWithViewRect(n, view);
                // A page that gives no objects is skipped and shows up as a shortfall in the
                // counts checked after the join.
                if (!objects) continue;
                read += static_cast<int>(objects->getAnnotationCount());
                auto first = std::dynamic_pointer_cast<CMKAnnotationObject>(objects->annObjects()->at(0).objectPtr());
                if (engine->getContentTextforAnnObject(first)) ++texts;
                first->setColor(plat::Color::rgba(0, 1, 0, 1));
                engine->updateAnnObject(first);
                // Deleting only in the second round, and after the read, leaves each page one of
                // its two marks.
                if (round == 1 && engine->deleteAnnot(first)) ++deleted;
            }
        }
    });
    renders.join();
    marks.join();
    EXPECT_EQ(4 * kPages, drawn.load());
    EXPECT_EQ(2 * kPages, added);
    // One mark a page in the first round, two in the second.
    EXPECT_EQ(3 * kPages, read);
    EXPECT_EQ(2 * kPages, texts);
    EXPECT_EQ(kPages, deleted);
    EXPECT_TRUE(engine->closeBook());

    // A second engine opens the same path after the first has closed, so the one mark a page has
    // to come from what was stored and not from the first engine's memory.
    auto again = std::dynamic_pointer_cast<CMKPDFEngine>(CMKDocEngine::createEngineWithType(1));
    ASSERT_EQ(CMKDocEngine::kOpenDone, again->openBookfromPath(path));
    for (int n = 1; n <= kPages; ++n) {
        auto objects = again->getAnnObjectsfromPageNumberWithViewRect(n, view);
        ASSERT_NE(nullptr, objects) << n;
        EXPECT_EQ(1, objects->getAnnotationCount()) << n;
    }
    EXPECT_TRUE(again->closeBook());
}

}  // namespace
