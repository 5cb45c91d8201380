// The PDF table of contents: entries with their children, the title of
// every page, entries without a page, stops, and a real book's outline
// against qpdf's reading of it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PDFEngineTestSupport.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/pdf/CMKPDFCatalog.h"
#include "engines/pdf/CMKPDFEngine.h"
#include "testkit/Harness.h"

namespace {

using orvelpdf::OrvelPdfKit;
using orvelpdf::PdfTestBook;
using orvelpdf::PdfTestPage;

// One top-level entry: its title and destination (a Dest value, "" for
// none), and the Dest values of its children (titled "<title>.1", ...).
struct CatalogTestEntry {
    // Goes into a PDF literal string as it stands, so it must hold no backslash and no unpaired
    // parenthesis.
    std::string title;
    // Written verbatim after /Dest. An empty value leaves the key out altogether, which makes a
    // heading that leads to no page.
    std::string dest;
    // These values must not be empty. /Dest is written for a child without the test that the
    // top-level entry gets, so an empty one would leave the key without a value.
    std::vector<std::string> children;
};

// The outline's objects (root 1000, entries from 1001) for PdfTestBook.
std::vector<std::string> CatalogTestOutline(const std::vector<CatalogTestEntry>& entries) {
    // The index in this vector decides the object number: index i is object 1000 + i. Index 0 is
    // held for the root, which can be written only after the first top-level number is known. For
    // A with two children followed by B, the numbers are 1001 for A, 1002 and 1003 for A.1 and
    // A.2, and 1004 for B.
    std::vector<std::string> objects(1, "");
    // Object numbers of the top-level entries alone. They are not consecutive once an entry has
    // children, so the chain of siblings has to be built from this list.
    std::vector<int32_t> top;
    for (const CatalogTestEntry& entry : entries) {
        const auto number = static_cast<int32_t>(1000 + objects.size());
        top.push_back(number);
        objects.push_back("");  // filled below, once its children's numbers are known
        std::vector<int32_t> kids;
        // Children are appended right after their parent's slot. Their titles count from 1 while i
        // counts from 0, hence the i + 1.
        for (size_t i = 0; i < entry.children.size(); ++i) {
            kids.push_back(static_cast<int32_t>(1000 + objects.size()));
            objects.push_back("<< /Title (" + entry.title + "." + std::to_string(i + 1) + ") /Dest " +
                              entry.children[i] + " >>");
        }
        // The text is built in a local string and stored by index at the end, because the
        // push_back calls above may move the vector's elements and would leave a reference to the
        // slot dangling.
        std::string body = "<< /Title (" + entry.title + ")";
        if (!entry.dest.empty()) body += " /Dest " + entry.dest;
        if (!kids.empty()) {
            // A parent names its first child and the number of its children. The others are
            // reached through the /Next links added below, so an entry with one child gets no
            // /Next at all.
            body += " /First " + std::to_string(kids.front()) + " 0 R /Count " + std::to_string(kids.size());
            for (size_t i = 0; i + 1 < kids.size(); ++i) {
                std::string& child = objects[static_cast<size_t>(kids[i] - 1000)];
                // Every object text ends in ">>", so inserting at size() - 2 puts the link just
                // inside the dictionary. The last child is skipped by the loop bound and so ends
                // the chain.
                child.insert(child.size() - 2, "/Next " + std::to_string(kids[i + 1]) + " 0 R ");
            }
        }
        objects[static_cast<size_t>(number - 1000)] = body + " >>";
    }
    // Top-level entries are linked in a second pass, since the number of the next one depends on
    // how many children the present one has. Writing i + 1 < size() rather than i < size() - 1
    // also keeps an empty list from wrapping around.
    for (size_t i = 0; i + 1 < top.size(); ++i) {
        std::string& entry = objects[static_cast<size_t>(top[i] - 1000)];
        entry.insert(entry.size() - 2, " /Next " + std::to_string(top[i + 1]) + " 0 R ");
    }
    // The root's /Count covers the top-level entries and leaves out their children. With no
    // entries /First would name object 0, but CatalogTestBook then writes no /Outlines key, so
    // nothing refers to this root.
    objects[0] = "<< /First " + std::to_string(top.empty() ? 0 : top.front()) + " 0 R /Count " +
                 std::to_string(entries.size()) + " >>";
    return objects;
}

// The Dest of page n (from 1) of a PdfTestBook.
std::string PageDest(int n) { return "[" + std::to_string(2 * n + 1) + " 0 R /Fit]"; }

// An open engine over a book of `pages` pages with the outline.
class CatalogTestBook {
public:
    // Writes the book, opens it and creates its catalog, in that order. The checks are EXPECT and
    // not ASSERT because a fatal assertion returns from its function, which a constructor cannot
    // do. A failure here is therefore recorded while the test goes on.
    CatalogTestBook(OrvelPdfKit& kit, int pages, const std::vector<CatalogTestEntry>& entries,
                    const std::string& name = "toc.pdf") {
        engine = std::dynamic_pointer_cast<CMKPDFEngine>(CMKDocEngine::createEngineWithType(1));
        const std::vector<PdfTestPage> pageList(static_cast<size_t>(pages));
        EXPECT_EQ(CMKDocEngine::kOpenDone,
                  engine->openBookfromPath(kit.Write(
                      PdfTestBook(pageList, entries.empty() ? "" : "/Outlines 1000 0 R", CatalogTestOutline(entries)),
                      name)));
        engine->createDocCatalog();
        catalog = std::dynamic_pointer_cast<CMKPDFCatalog>(engine->getDocCatalog());
        EXPECT_NE(nullptr, catalog);
    }
    // Closing in the destructor also covers tests that leave early through an ASSERT, and in a
    // loop it closes one book before the next is written under the same name.
    ~CatalogTestBook() { engine->closeBook(); }

    // The title of every page, from 1; "(none)" for a page without one.
    std::vector<std::u16string> Titles(int pages) const {
        // The fallback text keeps two answers apart: a page with no value at all gives "(none)",
        // while a page before the first entry is expected to hold an empty title.
        std::vector<std::u16string> titles;
        for (int page = 1; page <= pages; ++page)
            titles.push_back(catalog->getCatalogTextByNumber(page).value_or(u"(none)"));
        return titles;
    }

    std::shared_ptr<CMKPDFEngine> engine;
    std::shared_ptr<CMKPDFCatalog> catalog;
};

// Expands runs into one title per page: {{2, u""}, {4, u"A"}} becomes two empty titles and then
// four times "A". The counts of a case must add up to its number of pages, or the vectors differ
// in length.
std::vector<std::u16string> Repeat(std::initializer_list<std::pair<int, std::u16string>> runs) {
    std::vector<std::u16string> titles;
    for (const auto& [count, title] : runs) titles.insert(titles.end(), static_cast<size_t>(count), title);
    return titles;
}

// The entry listed last decides, not the one with the nearest page. In the case "5 then 2", A
// first covers pages 5 to 8, then B starts on page 2 and takes all pages from there to the end, so
// A titles nothing.
TEST(PDFCatalog, EveryPageCarriesTheTitleOfTheLastEntryStartingOnOrBeforeIt) {
    plat::test::Harness h;
    OrvelPdfKit kit;
    const struct {
        std::string name;
        int pages;
        std::vector<CatalogTestEntry> entries;
        // One title for each page, the first for page 1.
        std::vector<std::u16string> titles;
        // Start pages of the top-level entries only, with 0 for an entry that leads to no page.
        // Children show up in the titles instead.
        std::vector<int64_t> entryPages;
    } cases[] = {
        {"1, 5 and 9 in 12 pages", 12,
         {{"A", PageDest(1), {}}, {"B", PageDest(5), {}}, {"C", PageDest(9), {}}},
         Repeat({{4, u"A"}, {4, u"B"}, {4, u"C"}}),
         {1, 5, 9}},
        {"3 and 7", 10, {{"A", PageDest(3), {}}, {"B", PageDest(7), {}}}, Repeat({{2, u""}, {4, u"A"}, {4, u"B"}}),
         {3, 7}},
        {"5 then 2", 8, {{"A", PageDest(5), {}}, {"B", PageDest(2), {}}}, Repeat({{1, u""}, {7, u"B"}}), {5, 2}},
        // A heading without destination titles no page and keeps the titles
        // before it.
        {"heading without destination", 10,
         {{"A", PageDest(3), {}}, {"Part II", "", {}}, {"B", PageDest(7), {}}},
         Repeat({{2, u""}, {4, u"A"}, {4, u"B"}}),
         {3, 0, 7}},
        // A page far beyond the book is no page: it titles nothing.
        {"a page of 2^31", 5,
         {{"A", PageDest(2), {}}, {"X", "[2147483647 /Fit]", {}}, {"Y", "[-7 /Fit]", {}}, {"B", PageDest(4), {}}},
         Repeat({{1, u""}, {2, u"A"}, {2, u"B"}}),
         {2, 0, 0, 4}},
        // Children take part in the order they are listed.
        {"children", 9,
         {{"A", PageDest(2), {PageDest(4), PageDest(6)}}, {"B", PageDest(8), {}}},
         Repeat({{1, u""}, {2, u"A"}, {2, u"A.1"}, {2, u"A.2"}, {2, u"B"}}),
         {2, 8}},
    };
    // Each case checks the entries first, then the title of every page, and last a position made
    // from a percentage.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogTestBook book(kit, c.pages, c.entries);
        auto entries = book.catalog->getOutline();
        ASSERT_NE(nullptr, entries);
        ASSERT_EQ(c.entries.size(), entries->size());
        for (size_t i = 0; i < entries->size(); ++i) {
            auto entry = entries->at(i).dict();
            EXPECT_EQ(plat::str::fromUtf8(c.entries[i].title), entry->get(kCMKCatalogTitle).toStr());
            EXPECT_EQ(c.entryPages[i], entry->get(kCMKCatalogPage).toInt());
        }
        EXPECT_EQ(c.titles, book.Titles(c.pages));
        // Positions carry the title.
        auto position = plat::Dict::make();
        // A percentage of 1.0 lands on the last page, so the position has to carry the last title
        // of the list.
        ASSERT_TRUE(book.engine->getPosfromPercentToPos(1.0, position));
        EXPECT_EQ(c.titles.back(), position->get(kCMKPosCatalogInfo).toStr());
    }
}

// Covers the shape of the result: dictionaries nested in arrays, a node tree of the same outline,
// and the rule that repeated calls hand out the same array.
TEST(PDFCatalog, EntriesNestWithTheirChildrenAndAreBuiltOnce) {
    plat::test::Harness h;
    OrvelPdfKit kit;
    CatalogTestBook book(kit, 6, {{"A", PageDest(1), {PageDest(2), PageDest(3)}}, {"B", PageDest(5), {}}});
    auto entries = book.catalog->getOutline();
    ASSERT_NE(nullptr, entries);
    ASSERT_EQ(2u, entries->size());
    auto first = entries->at(0).dict();
    EXPECT_TRUE(first->get(kCMKCatalogHasChild).toBool());
    auto children = first->get(kCMKCatalogChildren).array();
    ASSERT_NE(nullptr, children);
    ASSERT_EQ(2u, children->size());
    EXPECT_EQ(u"A.1", children->at(0).dict()->get(kCMKCatalogTitle).toStr());
    EXPECT_EQ(3, children->at(1).dict()->get(kCMKCatalogPage).toInt());
    // A leaf lacks the children key altogether instead of holding an empty array. Code that walks
    // the entries has to look at the has-child flag, or test for the key, before it reads the
    // children.
    EXPECT_FALSE(children->at(0).dict()->has(kCMKCatalogChildren));
    auto second = entries->at(1).dict();
    EXPECT_FALSE(second->get(kCMKCatalogHasChild).toBool());
    EXPECT_FALSE(second->has(kCMKCatalogChildren));
    // The node tree beside the entries.
    auto root = book.catalog->rootOutlineNode();
    // The root node stands for no entry of its own; its children are the top-level entries A and
    // B.
    ASSERT_NE(nullptr, root);
    ASSERT_EQ(2u, root->children->size());
    auto node = root->children->at(0).object<OutlineNode>();
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(u"A", node->name.value_or(u""));
    EXPECT_TRUE(node->isGroup);
    EXPECT_EQ(2u, node->children->size());
    // Built once: the same entries again.
    EXPECT_EQ(entries, book.catalog->getOutline());
    // These compare pointers and not contents, so a second build with equal entries would fail
    // here.
    EXPECT_EQ(entries, book.engine->getOutline());
}

// Both books answer a null outline, not an empty array: one has no /Outlines key, the other has
// one whose count is 0.
TEST(PDFCatalog, BooksWithoutUsableOutlinesHaveNoEntries) {
    plat::test::Harness h;
    OrvelPdfKit kit;
    CatalogTestBook none(kit, 3, {}, "none.pdf");
    EXPECT_EQ(nullptr, none.catalog->getOutline());
    EXPECT_TRUE(none.catalog->titlesDictionary().empty());

    // A Count of 0 or below says the outline has no items.
    auto zero = std::dynamic_pointer_cast<CMKPDFEngine>(CMKDocEngine::createEngineWithType(1));
    // The hand-written outline has a reachable item with a valid destination on page 1, which is
    // object 3. Only the count can therefore be the reason for the null answer. The two strings
    // become objects 1000 and 1001, as the references between them require.
    ASSERT_EQ(CMKDocEngine::kOpenDone,
              zero->openBookfromPath(kit.Write(
                  PdfTestBook({{}, {}}, "/Outlines 1000 0 R",
                              {"<< /First 1001 0 R /Count 0 >>", "<< /Title (hidden) /Dest [3 0 R /Fit] >>"}),
                  "zero.pdf")));
    zero->createDocCatalog();
    EXPECT_EQ(nullptr, zero->getDocCatalog()->getOutline());
    EXPECT_TRUE(zero->closeBook());
}

// The stop is seen only after an entry is complete, so A comes with its child while B and C are
// missing. Titles are given to pages after the entries, and a stopped build does not get that far.
TEST(PDFCatalog, AStoppedBuildKeepsTheEntriesItMade) {
    plat::test::Harness h;
    OrvelPdfKit kit;
    CatalogTestBook book(kit, 9, {{"A", PageDest(2), {PageDest(3)}}, {"B", PageDest(5), {}}, {"C", PageDest(7), {}}});
    // Stopped before it starts: the first entry (with its children) is made,
    // then the build ends without titling pages.
    book.catalog->generateCatalogEnd();
    auto entries = book.catalog->getOutline();
    ASSERT_NE(nullptr, entries);
    ASSERT_EQ(1u, entries->size());
    EXPECT_EQ(1u, entries->at(0).dict()->get(kCMKCatalogChildren).array()->size());
    EXPECT_TRUE(book.catalog->titlesDictionary().empty());
    // The partial list is what a later build answers.
    book.catalog->generateCatalogBegin();
    EXPECT_EQ(entries, book.catalog->getOutline());
}

TEST(PDFCatalog, ARealBooksOutlineAsQpdfReadsIt) {
    plat::test::Harness h;
    OrvelPdfKit kit;
    const plat::Str path = orvelpdf::PdfCorpus("pdflatex-outline.pdf");
    // The corpus may be absent, in which case its path comes back empty. The skip ends the test
    // here, before the reference file is opened.
    if (path.empty()) GTEST_SKIP() << "no corpus";
    // qpdf --json --json-key=outlines --json-key=pages of the same file.
    std::ifstream in(std::string(LECTRA_TEST_DATA_DIR) + "/pdf/pdflatex-outline.qpdf.json");
    ASSERT_TRUE(in.good());
    const nlohmann::json qpdf = nlohmann::json::parse(in);
    // Maps an object reference, in the text form used by the JSON, to the page's position counted
    // from 1. Destinations name page objects, while the catalog answers page numbers.
    std::map<std::string, int64_t> pageOfObject;
    for (const auto& page : qpdf["pages"]) pageOfObject[page["object"]] = page["pageposfrom1"];

    auto engine = std::dynamic_pointer_cast<CMKPDFEngine>(CMKDocEngine::createEngineWithType(1));
    ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(path));
    engine->createDocCatalog();
    auto entries = engine->getDocCatalog()->getOutline();
    ASSERT_NE(nullptr, entries);

    // Entries in order with their titles, pages and children; and the title
    // each page carries, worked out from qpdf's pages.
    std::map<int64_t, std::u16string> lastStart;
    // A std::function is needed because the lambda calls itself for the children. The ASSERTs
    // inside return from the current call only, so a mismatch at one level does not stop the
    // levels above it.
    std::function<void(const nlohmann::json&, const std::shared_ptr<plat::Array>&)> compare =
        [&](const nlohmann::json& items, const std::shared_ptr<plat::Array>& ours) {
            ASSERT_NE(nullptr, ours);
            ASSERT_EQ(items.size(), ours->size());
            for (size_t i = 0; i < items.size(); ++i) {
                const auto& item = items[i];
                auto entry = ours->at(i).dict();
                const plat::Str title = plat::str::fromUtf8(item["title"].get<std::string>());
                EXPECT_EQ(title, entry->get(kCMKCatalogTitle).toStr());
                const int64_t page = pageOfObject[item["dest"]["/D"][0].get<std::string>()];
                EXPECT_EQ(page, entry->get(kCMKCatalogPage).toInt()) << item["title"];
                // Parents are visited before their children and siblings in order, so a later
                // entry on the same page replaces an earlier one. If a chapter and its first
                // section both start on page 3, page 3 carries the section's title.
                lastStart[page] = title;
                EXPECT_EQ(!item["kids"].empty(), entry->get(kCMKCatalogHasChild).toBool());
                if (!item["kids"].empty()) compare(item["kids"], entry->get(kCMKCatalogChildren).array());
            }
        };
    compare(qpdf["outlines"], entries);
    // Starts as an empty title, which is what pages before the first entry must answer. Carrying
    // the last start forward agrees with the catalog as long as the outline never steps back to an
    // earlier page, because the catalog lets the later entry win.
    std::u16string current;
    for (int64_t page = 1; page <= static_cast<int64_t>(engine->nTotalPageNumber()); ++page) {
        if (lastStart.count(page)) current = lastStart[page];
        EXPECT_EQ(current, engine->getCatalogTextByNumber(page).value_or(u"(none)")) << page;
    }
    EXPECT_TRUE(engine->closeBook());
}

}  // namespace
