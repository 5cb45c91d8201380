// The document outline: its count, lazy listing and relations, titles in
// their encodings, destination pages, the item for a page, and outlines a
// file makes hostile (cycles, more items than 16-bit numbers hold).
#include "DocumentTestSupport.h"
#include "OutlineTestSupport.h"

#include "pdf/document/DLOutline.h"
#include "pdf/document/DPKOutline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pdfdoc::MemoryDoc;
using pdfoutline::FlatOutline;
using pdfoutline::OutlineFile;

std::wstring TitleOf(const DPK_OUTLINEITEM& item) { return item.title ? std::wstring(item.title) : L"(none)"; }

// The titles of the children of an item, in order, through the relations.
std::vector<std::wstring> ChildTitles(IDPKOutline* outline, int32_t id)
{
    std::vector<std::wstring> titles;
    DPK_OUTLINEITEM item;
    for (int32_t found = outline->GetRelative(id, &item, kDPKOutlineFirstChild); found;
         found = outline->GetRelative(item.id, &item, kDPKOutlineNextSibling))
        titles.push_back(TitleOf(item));
    return titles;
}

TEST(PdfOutline, CountIsTheRootsCountMadePositiveElseTheItemsListed)
{
    const struct {
        std::string rootExtra;
        int32_t count;
    } cases[] = {{"/Count -5", 5}, {"/Count 3", 3}, {"/Count 0", 0}, {"", 1}, {"/Count (x)", 1},
                 {"/Count -2147483648", 2147483647}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rootExtra);
        MemoryDoc document(OutlineFile(2, FlatOutline({"/Title (a)", "/Title (b)", "/Title (c)"}, c.rootExtra)));
        ASSERT_EQ(document.Opened(), 1);
        IDPKOutline* outline = document.Doc().GetOutline();
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(outline->QueryInterface(kDPKInterfaceOutline), outline);
        EXPECT_EQ(outline->QueryInterface(kDPKInterfacePage), nullptr);
        // Only the root is read until somebody asks for children.
        EXPECT_EQ(outline->GetCount(), c.count);
    }
    // Listed, an outline without a Count counts its items with the root.
    MemoryDoc document(OutlineFile(2, FlatOutline({"/Title (a)", "/Title (b)", "/Title (c)"})));
    IDPKOutline* outline = document.Doc().GetOutline();
    ChildTitles(outline, 0);
    EXPECT_EQ(outline->GetCount(), 4);
}

TEST(PdfOutline, ADocumentWithoutAReadableRootHasNoOutline)
{
    const struct {
        std::string name;
        std::string catalogOutlines;
        std::vector<std::string> objects;
    } cases[] = {
        {"no dictionary", "", {"[1 2 3]"}},
        {"neither Count nor First", "", {"<< /Last 101 0 R >>"}},
        {"First not a dictionary", "", {"<< /First 5 >>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDoc document(OutlineFile(1, c.objects));
        ASSERT_EQ(document.Opened(), 1);
        EXPECT_EQ(document.Doc().GetOutline(), nullptr);
    }
    // A root with only a Count is an outline without items.
    MemoryDoc counted(OutlineFile(1, {"<< /Count 0 >>"}));
    IDPKOutline* outline = counted.Doc().GetOutline();
    ASSERT_NE(outline, nullptr);
    DPK_OUTLINEITEM item;
    EXPECT_EQ(outline->GetRelative(0, &item, kDPKOutlineFirstChild), 0);
}

TEST(PdfOutline, ChildrenAreNumberedInNextOrderWhenFirstAskedFor)
{
    // Root: A (with children A1, A2, open), B (closed, one child), C (a leaf
    // without Count).
    const std::vector<std::string> objects = {
        "<< /First 101 0 R /Last 103 0 R /Count 3 >>",
        "<< /Title (A) /Parent 100 0 R /Next 102 0 R /First 104 0 R /Last 105 0 R /Count 2 >>",
        "<< /Title (B) /Parent 100 0 R /Prev 101 0 R /Next 103 0 R /First 106 0 R /Last 106 0 R /Count -1 >>",
        "<< /Title (C) /Parent 100 0 R /Prev 102 0 R >>",
        "<< /Title (A1) /Parent 101 0 R /Next 105 0 R >>",
        "<< /Title (A2) /Parent 101 0 R /Prev 104 0 R >>",
        "<< /Title (B1) /Parent 102 0 R >>",
    };
    MemoryDoc document(OutlineFile(1, objects));
    IDPKOutline* outline = document.Doc().GetOutline();
    ASSERT_NE(outline, nullptr);

    DPK_OUTLINEITEM item;
    // Before listing, only the root exists: no item 1, and the root itself
    // is never an item.
    EXPECT_EQ(outline->GetItem(1, &item), 0);
    EXPECT_EQ(outline->GetItem(0, &item), 0);
    ASSERT_EQ(outline->GetRelative(0, &item, kDPKOutlineRoot), 1);
    EXPECT_EQ(item.id, 0);
    EXPECT_EQ(item.title, nullptr);
    EXPECT_EQ(item.hasChildren, 1);
    EXPECT_EQ(item.open, 1);

    EXPECT_EQ(ChildTitles(outline, 0), (std::vector<std::wstring>{L"A", L"B", L"C"}));
    const struct {
        int32_t id;
        std::wstring title;
        uint8_t hasChildren;
        uint8_t open;
    } top[] = {{1, L"A", 1, 1}, {2, L"B", 1, 0}, {3, L"C", 0, 0}};
    for (const auto& t : top) {
        ASSERT_EQ(outline->GetItem(t.id, &item), 1) << t.id;
        EXPECT_EQ(item.id, t.id);
        EXPECT_EQ(TitleOf(item), t.title);
        EXPECT_EQ(item.hasChildren, t.hasChildren) << t.id;
        EXPECT_EQ(item.open, t.open) << t.id;
    }
    // The last child has no next sibling; a leaf has no first child.
    EXPECT_EQ(outline->GetRelative(3, &item, kDPKOutlineNextSibling), 0);
    EXPECT_EQ(outline->GetRelative(3, &item, kDPKOutlineFirstChild), 0);
    // B's children are listed first, so they take the next numbers.
    EXPECT_EQ(ChildTitles(outline, 2), (std::vector<std::wstring>{L"B1"}));
    EXPECT_EQ(ChildTitles(outline, 1), (std::vector<std::wstring>{L"A1", L"A2"}));
    ASSERT_EQ(outline->GetItem(4, &item), 1);
    EXPECT_EQ(TitleOf(item), L"B1");
    ASSERT_EQ(outline->GetItem(6, &item), 1);
    EXPECT_EQ(TitleOf(item), L"A2");
    // B1 is the last of its parent's children even though A1 follows it.
    EXPECT_EQ(outline->GetRelative(4, &item, kDPKOutlineNextSibling), 0);
    EXPECT_EQ(outline->GetRelative(0, &item, kDPKOutlineNextSibling), 0);
    for (int32_t relation : {2, 4, -1})
        EXPECT_EQ(outline->GetRelative(1, &item, relation), 0) << relation;
    for (int32_t id : {-1, 7, 70000})
        EXPECT_EQ(outline->GetRelative(id, &item, kDPKOutlineFirstChild), 0) << id;
}

TEST(PdfOutline, TitlesReadInTheirEncodings)
{
    const struct {
        std::string title;
        std::wstring text;
    } cases[] = {
        {"(Plain)", L"Plain"},
        // UTF-16 with its byte-order mark, the mark dropped.
        {"<FEFF004100204E2D6587>", L"A \u4E2D\u6587"},
        // A byte the document encoding does not map makes the whole title GBK.
        {"<D6D0B0AD>", L"\u4E2D\u788D"},
        // Not a string: no title.
        {"/Name", L"(none)"},
    };
    std::vector<std::string> items;
    for (const auto& c : cases)
        items.push_back("/Title " + c.title);
    MemoryDoc document(OutlineFile(1, FlatOutline(items)));
    IDPKOutline* outline = document.Doc().GetOutline();
    ASSERT_NE(outline, nullptr);
    std::vector<std::wstring> expected;
    for (const auto& c : cases)
        expected.push_back(c.text);
    EXPECT_EQ(ChildTitles(outline, 0), expected);
}

TEST(PdfOutline, DestinationPagesAndTheItemForAPage)
{
    // Ten pages; items go to pages 3, 5 and 9 in every form a destination
    // takes, then items without a page the document has.
    const std::vector<std::string> items = {
        "/Title (three) /Dest [5 0 R /Fit]",
        "/Title (five) /A << /S /GoTo /D [4 /XYZ null null null] >>",
        "/Title (nine) /Dest (nine)",
        "/Title (none)",
        "/Title (beyond) /Dest [2147483647 /Fit]",
        "/Title (negative) /Dest [-3 /Fit]",
        "/Title (not a page) /Dest [1 0 R /Fit]",
        "/Title (uri) /A << /S /URI /URI (http://example.org/) >>",
    };
    MemoryDoc document(OutlineFile(10, FlatOutline(items), "/Names << /Dests 90 0 R >>"));
    ASSERT_EQ(document.Opened(), 1);
    IDPKOutline* outline = document.Doc().GetOutline();
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->FindItemForPage(5), -1);  // nothing listed yet
    ChildTitles(outline, 0);
    // The name lives in a name tree the file does not have: no page.
    const int32_t pages[] = {3, 5, 0, 0, 0, 0, 0, 0};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(outline->GetDestPageNumber(i + 1), pages[i]) << i + 1;
    EXPECT_EQ(outline->GetDestPageNumber(0), 0);
    EXPECT_EQ(outline->GetDestPageNumber(99), 0);
    EXPECT_EQ(outline->HasAction(4), 0);
    EXPECT_EQ(outline->HasAction(8), 1);

    MemoryDoc named(OutlineFile(10, FlatOutline(items), "/Dests << /nine [11 0 R /FitH 30] >>"));
    IDPKOutline* withName = named.Doc().GetOutline();
    ChildTitles(withName, 0);
    EXPECT_EQ(withName->GetDestPageNumber(3), 9);
    const struct {
        int32_t page;
        int32_t item;
    } lookups[] = {
        {7, 2},   // pages 3, 5, 9: the nearest before 7 is page 5
        {5, 2},   // its own page
        {4, 1},   // page 3
        {10, 3},  // page 9
        {2, -1},  // nothing before page 3 (an item without a page is not before it)
        {0, -1},  // no page 0
        {11, -1}, // beyond the last page
    };
    for (const auto& l : lookups)
        EXPECT_EQ(withName->FindItemForPage(l.page), l.item) << l.page;
}

TEST(PdfOutline, ChainsThatComeBackStop)
{
    const struct {
        std::string name;
        std::vector<std::string> objects;
        std::vector<std::wstring> top;
        std::vector<std::wstring> underFirst;
    } cases[] = {
        {"Next back to the first",
         {"<< /First 101 0 R >>", "<< /Title (a) /Next 102 0 R >>", "<< /Title (b) /Next 101 0 R >>"},
         {L"a", L"b"},
         {}},
        {"Next to itself", {"<< /First 101 0 R >>", "<< /Title (a) /Next 101 0 R >>"}, {L"a"}, {}},
        {"First back to the root",
         {"<< /First 101 0 R >>", "<< /Title (a) /First 100 0 R /Next 102 0 R >>", "<< /Title (b) >>"},
         {L"a", L"b"},
         {}},
        {"First to a sibling",
         {"<< /First 101 0 R >>", "<< /Title (a) /First 102 0 R /Next 102 0 R >>", "<< /Title (b) >>"},
         {L"a", L"b"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDoc document(OutlineFile(1, c.objects));
        IDPKOutline* outline = document.Doc().GetOutline();
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(ChildTitles(outline, 0), c.top);
        EXPECT_EQ(ChildTitles(outline, 1), c.underFirst);
    }
}

TEST(PdfOutline, ListingStopsWhereNumbersWouldOutgrowSixteenBits)
{
    // 70,000 top-level items, each one object.
    constexpr int32_t kItems = 70000;
    pdfgen::Builder file;
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>");
    file.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    file.Object(3, "<< /Type /Page /Parent 2 0 R >>");
    file.Object(4, "<< /First 5 0 R /Count " + std::to_string(kItems) + " >>");
    for (int32_t i = 0; i < kItems; ++i) {
        const int32_t number = 5 + i;
        std::string body = "<< /Title (" + std::to_string(i + 1) + ") /Dest [0 /Fit]";
        if (i + 1 < kItems)
            body += " /Next " + std::to_string(number + 1) + " 0 R";
        file.Object(number, body + " >>");
    }
    file.Trailer("/Root 1 0 R");
    file.XRefTable();
    file.StartXRef();
    MemoryDoc document(file.Bytes());
    IDPKOutline* outline = document.Doc().GetOutline();
    ASSERT_NE(outline, nullptr);
    const std::vector<std::wstring> titles = ChildTitles(outline, 0);
    ASSERT_EQ(titles.size(), static_cast<size_t>(kDPKOutlineMaxItems - 1));
    EXPECT_EQ(titles.back(), L"65534");
    EXPECT_EQ(static_cast<CDLOutline*>(outline)->GetItemCount(), kDPKOutlineMaxItems);
    DPK_OUTLINEITEM item;
    ASSERT_EQ(outline->GetItem(65534, &item), 1);
    EXPECT_EQ(item.id, 65534);
    EXPECT_EQ(outline->GetItem(65535, &item), 0);
    EXPECT_EQ(outline->FindItemForPage(1), 1);
}

}  // namespace
