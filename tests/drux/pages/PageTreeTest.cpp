// The page tree: numbering by reading order whatever the file's counts say,
// insertion and removal with template inheritance, page sections that
// follow their pages, and the "Pages" element as written per version.
#include <gtest/gtest.h>

#include "../core/DruxTestSupport.h"
#include "drux/pages/XPLPages.h"

#include <memory>
#include <vector>

namespace {

using namespace druxtest;

// Makes a page whose BaseLoc is relative, so ID 4 gets "Pages/P4.xml". The raw pointer goes
// straight into the child list of a set; no test here deletes it.
CXPLPageLeaf* Leaf(int64_t id)
{
    auto* leaf = new CXPLPageLeaf();
    leaf->ID = id;
    leaf->BaseLoc = (L"Pages/P" + std::to_wstring(id) + L".xml").c_str();
    return leaf;
}

// The default count of 99 is wrong for each set built here, so a right Count can only come from
// UpdateCount. Nested calls run first, as arguments, so inner sets hold corrected counts before
// the outer set is made.
CXPLPageSet* Set(std::vector<CXPLPageNode*> children, std::vector<int64_t> templates = {}, uint32_t count = 99)
{
    auto* set = new CXPLPageSet();
    set->Count = count;  // what a file may say; UpdateCount corrects it
    set->Children = new std::vector<CXPLPageNode*>(std::move(children));
    // Without templates the pointer stays null instead of naming an empty list. GetPageTemplates
    // is expected to give null for the pages of such a set.
    if (!templates.empty())
        set->Template = new std::vector<int64_t>(std::move(templates));
    // Has to follow the assignment of Children, from which the count is taken. It counts pages
    // through all nested sets: the root in SixPages has three children but gets 6.
    set->UpdateCount();
    return set;
}

// Root [set A (templates 12 15) [1 2 3], set B [4 5], 6], numbered as a
// loaded document is.
std::unique_ptr<CXPLPages> SixPages()
{
    auto pages = std::make_unique<CXPLPages>();
    pages->PageSet = Set({Set({Leaf(1), Leaf(2), Leaf(3)}, {12, 15}), Set({Leaf(4), Leaf(5)}), Leaf(6)});
    // The lookups by page number and by ID are used only after this call, once the whole tree
    // hangs under PageSet.
    pages->BuildIndex();
    std::vector<CUnicodeString> locations;
    // Puts the base in front of each relative location, so "Pages/P4.xml" becomes
    // "/Doc_0/Pages/P4.xml". The collected list itself is not read here.
    pages->AppendPages(locations, CUnicodeString(L"/Doc_0/"));
    return pages;
}

// Reads the tree back through GetPageID. Page numbers start at 1, so the loop includes the count
// itself.
std::vector<int64_t> IDs(const CXPLPages& pages)
{
    std::vector<int64_t> ids;
    for (uint32_t n = 1; n <= pages.GetPageCount(); ++n)
        ids.push_back(pages.GetPageID(n));
    return ids;
}

TEST(PageTree, PagesAreNumberedInReadingOrder)
{
    auto pages = SixPages();
    // The file's claim was 99 and the root has three direct children; 6 is the number of pages at
    // all depths.
    EXPECT_EQ(pages->PageSet->Count, 6u);
    EXPECT_EQ(pages->GetPageCount(), 6u);
    EXPECT_EQ(IDs(*pages), (std::vector<int64_t>{1, 2, 3, 4, 5, 6}));
    // FindPageIndex goes from ID to page number, the reverse of GetPageID. In this tree each ID
    // equals its number, so one loop variable serves both sides.
    for (int64_t id = 1; id <= 6; ++id)
        EXPECT_EQ(pages->FindPageIndex(id), static_cast<uint32_t>(id));
    EXPECT_EQ(pages->GetPageNum(5), 5u);
    // Page numbers start at 1, which leaves 0 free to mean "no such ID".
    EXPECT_EQ(pages->FindPageIndex(77), 0u);
    // Numbers just outside 1 to 6, on either side, give ID 0 rather than an error.
    EXPECT_EQ(pages->GetPageID(0), 0);
    EXPECT_EQ(pages->GetPageID(7), 0);
    EXPECT_EQ(Text(pages->GetPage(4)->BaseLoc), "/Doc_0/Pages/P4.xml");
    ASSERT_NE(pages->GetPageTemplates(2), nullptr);
    // Page 2 has no templates of its own; the list comes from the set that holds it.
    EXPECT_EQ(*pages->GetPageTemplates(2), (std::vector<int64_t>{12, 15}));
    // Null has two meanings: page 4 exists but its set has no templates, while page 9 does not
    // exist. A caller that must tell them apart has to check the number first.
    EXPECT_EQ(pages->GetPageTemplates(4), nullptr);
    EXPECT_EQ(pages->GetPageTemplates(9), nullptr);
}

TEST(PageTree, InsertionPlacesAndInherits)
{
    {
        // One past the count appends at the root, not inside set B.
        auto pages = SixPages();
        ASSERT_EQ(pages->InsertPage(7, 70, CUnicodeString(L"/Doc_0/Pages/P70.xml")), 0);
        EXPECT_EQ(IDs(*pages), (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 70}));
        // The root began with set A, set B and page 6, so a fourth child shows where the new page
        // went.
        EXPECT_EQ(pages->PageSet->Children->size(), 4u);
        EXPECT_EQ(pages->FindPageIndex(70), 7u);
    }
    {
        // Two past fails and changes nothing.
        auto pages = SixPages();
        EXPECT_EQ(pages->InsertPage(8, 80, CUnicodeString(L"/x.xml")), 1);
        // Page numbers start at 1, so 0 is refused with the same code 1 as a number too far past
        // the end.
        EXPECT_EQ(pages->InsertPage(0, 80, CUnicodeString(L"/x.xml")), 1);
        EXPECT_EQ(IDs(*pages), (std::vector<int64_t>{1, 2, 3, 4, 5, 6}));
        // Count and ID lookup are checked as well as the order, since a half-done insertion could
        // change one without the others.
        EXPECT_EQ(pages->PageSet->Count, 6u);
        EXPECT_EQ(pages->FindPageIndex(80), 0u);
    }
    {
        // At the first page of a nested set: inside it, before that page,
        // with the set's templates; later pages move up.
        auto pages = SixPages();
        ASSERT_EQ(pages->InsertPage(1, 10, CUnicodeString(L"/x.xml")), 0);
        // The first insertion moved page 4 from number 4 to 5, so 5 now names the first page of
        // set B.
        ASSERT_EQ(pages->InsertPage(5, 40, CUnicodeString(L"/y.xml")), 0);
        EXPECT_EQ(IDs(*pages), (std::vector<int64_t>{10, 1, 2, 3, 40, 4, 5, 6}));
        // The casts rely on the root's child order staying set A, set B, page 6. Both insertions
        // land inside the nested sets, so positions 0 and 1 still hold sets.
        auto* setA = static_cast<CXPLPageSet*>((*pages->PageSet->Children)[0]);
        auto* setB = static_cast<CXPLPageSet*>((*pages->PageSet->Children)[1]);
        EXPECT_EQ(setA->Count, 4u);
        EXPECT_EQ(setB->Count, 3u);
        // An insertion raises the count of each set above the new page: A goes from 3 to 4, B from
        // 2 to 3, and the root from 6 to 8.
        EXPECT_EQ(pages->PageSet->Count, 8u);
        // Compares pointers, not contents: the caller gets the set's own list, which the inserted
        // page shares with its neighbours.
        EXPECT_EQ(pages->GetPageTemplates(1), setA->Template);
        EXPECT_EQ(pages->GetPageTemplates(5), nullptr);
        EXPECT_EQ(pages->FindPageIndex(6), 8u);
    }
}

TEST(PageTree, RemovingTheLastPageOfASetLeavesItEmpty)
{
    auto pages = std::make_unique<CXPLPages>();
    pages->PageSet = Set({Leaf(1), Set({Leaf(2)}), Leaf(3)});
    pages->BuildIndex();
    ASSERT_EQ(pages->RemovePage(2), 0);
    EXPECT_EQ(IDs(*pages), (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(pages->FindPageIndex(2), 0u);
    // The emptied set keeps its place as the root's second child; removal takes out the page only.
    auto* nested = static_cast<CXPLPageSet*>((*pages->PageSet->Children)[1]);
    EXPECT_EQ(nested->Count, 0u);
    EXPECT_TRUE(nested->Children->empty());
    // The argument is a page number, not an ID. Page ID 3 still exists, but it is now number 2 of
    // 2, so 3 is out of range.
    EXPECT_EQ(pages->RemovePage(3), 1);
    EXPECT_EQ(pages->RemovePage(0), 1);
    EXPECT_EQ(pages->GetPageCount(), 2u);

    const WrittenXML written = WriteXMLText(L"/Doc_0/", [&](IEosXMLSAXWriter* writer) {
        return pages->Write(writer, 0, 258);
    });
    EXPECT_EQ(written.Code, 0);
    // The emptied set is still written, as an element with Count 0.
    EXPECT_EQ(written.Text, "<PageSet Count=\"2\"><Page ID=\"1\" BaseLoc=\"Pages/P1.xml\"/><PageSet Count=\"0\"/>"
                            "<Page ID=\"3\" BaseLoc=\"Pages/P3.xml\"/></PageSet>");
}

TEST(PageTree, SectionsFollowTheirPages)
{
    auto pages = std::make_unique<CXPLPages>();
    pages->PageSet = Set({Leaf(1), Leaf(2), Leaf(3), Leaf(4), Leaf(5), Leaf(6)});
    pages->BuildIndex();
    pages->PageSections = new CXPLPageSections();
    __XPL_PAGESECTION section;
    section.Title = L"Part";
    section.PageSeqBegin = 3;
    section.PageSeqEnd = 5;
    pages->PageSections->InsertSection(0, section);
    // Done while the section's numbers still match the tree, before any page is edited. Later each
    // round of edits is followed by RemapSections, which brings the numbers up to date.
    ASSERT_EQ(pages->RebuildSections(), 0);

    ASSERT_EQ(pages->RemovePage(4), 0);
    ASSERT_EQ(pages->RemapSections(), 0);
    ASSERT_EQ(pages->PageSections->Count(), 1u);
    // The section covered pages 3, 4 and 5. Without page 4, pages 3 and 5 are numbered 3 and 4, so
    // the range shrinks from its end.
    EXPECT_EQ(pages->PageSections->GetSection(0)->PageSeqBegin, 3u);
    EXPECT_EQ(pages->PageSections->GetSection(0)->PageSeqEnd, 4u);

    // An insertion before the section moves it on.
    ASSERT_EQ(pages->InsertPage(1, 9, CUnicodeString(L"/p9.xml")), 0);
    ASSERT_EQ(pages->RemapSections(), 0);
    // The order is now 9, 1, 2, 3, 5, 6, which puts the section's pages 3 and 5 at numbers 4 and
    // 5.
    EXPECT_EQ(pages->PageSections->GetSection(0)->PageSeqBegin, 4u);
    EXPECT_EQ(pages->PageSections->GetSection(0)->PageSeqEnd, 5u);

    ASSERT_EQ(pages->RemovePage(4), 0);
    // The same number again takes a different page: page 5 moved into place 4 when page 3 left it.
    // The section has now lost its last page, and remapping drops it.
    ASSERT_EQ(pages->RemovePage(4), 0);
    ASSERT_EQ(pages->RemapSections(), 0);
    EXPECT_EQ(pages->PageSections->Count(), 0u);
}

TEST(PageTree, SectionListEdits)
{
    CXPLPageSections sections;
    // An empty list answers 1 to a move, whereas a bad index in a filled list answers 5, as the
    // later checks show.
    EXPECT_EQ(sections.MoveSection(0, 1), 1);
    EXPECT_EQ(sections.RemoveSection(0), 5);
    for (const wchar_t* title : {L"a", L"b", L"c"}) {
        __XPL_PAGESECTION section;
        section.Title = title;
        sections.InsertSection(99, section);  // clamped: appended
    }
    EXPECT_EQ(sections.MoveSection(0, 2), 0);
    // Moving index 0 to 2 turns a, b, c into b, c, a: the target is the index the section has
    // after the move.
    EXPECT_EQ(Text(sections.GetSection(2)->Title), "a");
    EXPECT_EQ(Text(sections.GetSection(0)->Title), "b");
    // A move onto its own place is refused with 5, like an index out of range, and not taken as a
    // success.
    EXPECT_EQ(sections.MoveSection(1, 1), 5);
    EXPECT_EQ(sections.MoveSection(3, 0), 5);
    EXPECT_EQ(sections.RemoveSection(0), 0);
    EXPECT_EQ(sections.Count(), 2u);
    EXPECT_EQ(sections.GetSection(2), nullptr);
}

TEST(PageTree, WrittenPerVersion)
{
    auto pages = std::make_unique<CXPLPages>();
    pages->PageSet = Set({Set({Leaf(1)}, {12, 15}), Leaf(2)});
    pages->BuildIndex();
    std::vector<CUnicodeString> locations;
    pages->AppendPages(locations, CUnicodeString(L"/Doc_0/"));
    pages->PageSections = new CXPLPageSections();
    __XPL_PAGESECTION section;
    section.Title = L"One";
    section.PageSeqBegin = 1;
    section.PageSeqEnd = 2;
    section.PageNumBegin = 3;
    section.NumberStyle = DK_PAGESECTION_NUMBERSTYLE_TYPE(kXPLNumberSimpleChinese);
    section.Prefix = L"p";
    pages->PageSections->InsertSection(0, section);
    // InsertSection has stored a copy, so the struct can be reused. The second section keeps the
    // page range 1 to 2 of the first; the overlap is accepted and written.
    section.Title = L"";
    // Leaves PageNumBegin out of the output, where 3 was written for the first section. An empty
    // Prefix is left out too, but an empty Title is still written.
    section.PageNumBegin = 1;
    section.NumberStyle = DK_PAGESECTION_NUMBERSTYLE_TYPE(kXPLNumberTraditionalChinese);
    section.Prefix = L"";
    pages->PageSections->InsertSection(1, section);

    // The part that is the same for each version. It starts after the opening tags, since only
    // those and the sections differ.
    const std::string tree = "<Page ID=\"1\" BaseLoc=\"Pages/P1.xml\"/></PageSet>"
                             "<Page ID=\"2\" BaseLoc=\"Pages/P2.xml\"/></PageSet>";
    // Version 256 writes neither sections nor templates. Version 257 adds sections and only the
    // first template, 12. Version 258 writes the whole list as "[12 15]" and uses other names for
    // the two Chinese number styles.
    struct Case {
        int32_t version;
        std::string expected;
    } cases[] = {
        {256, "<PageSet Count=\"2\"><PageSet Count=\"1\">" + tree},
        {257, "<PageSections><PageSection Title=\"One\" PageSeqBegin=\"1\" PageSeqEnd=\"2\" PageNumBegin=\"3\" "
              "NumberStyle=\"SimpleChineseNumeral\" Prefix=\"p\"/><PageSection Title=\"\" PageSeqBegin=\"1\" "
              "PageSeqEnd=\"2\" NumberStyle=\"TraditionalChineseNumeral\"/></PageSections>"
              "<PageSet Count=\"2\"><PageSet Count=\"1\" Template=\"12\">" +
                  tree},
        {258, "<PageSections><PageSection Title=\"One\" PageSeqBegin=\"1\" PageSeqEnd=\"2\" PageNumBegin=\"3\" "
              "NumberStyle=\"LowercaseChineseNumeral\" Prefix=\"p\"/><PageSection Title=\"\" PageSeqBegin=\"1\" "
              "PageSeqEnd=\"2\" NumberStyle=\"UppercaseChineseNumeral\"/></PageSections>"
              "<PageSet Count=\"2\"><PageSet Count=\"1\" Template=\"[12 15]\">" +
                  tree},
    };
    // One model is written for each version in turn, so a Write that altered it would spoil a
    // later case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const WrittenXML written = WriteXMLText(L"/Doc_0/", [&](IEosXMLSAXWriter* writer) {
            return pages->Write(writer, 0, c.version);
        });
        EXPECT_EQ(written.Code, 0);
        EXPECT_EQ(written.Text, c.expected);
    }
    // Mode 1 leaves the sections out.
    const WrittenXML modeOne = WriteXMLText(L"/Doc_0/", [&](IEosXMLSAXWriter* writer) {
        return pages->Write(writer, 1, 258);
    });
    // A search that may only match at position 0 is a prefix test. "<PageSet" and "<PageSections"
    // part after "<PageSe", so the prefix tells them apart.
    EXPECT_EQ(modeOne.Text.rfind("<PageSet", 0), 0u);
}

TEST(PageTree, WriteFailures)
{
    struct Case {
        int64_t id;
        const wchar_t* baseLoc;
        int expected;
    } cases[] = {
        {0, L"/Doc_0/P.xml", kXPLPageLeafNoID},
        {5, L"", kXPLPageLeafNoBaseLoc},
    };
    for (const Case& c : cases) {
        CXPLPages pages;
        auto* leaf = new CXPLPageLeaf();
        leaf->ID = c.id;
        leaf->BaseLoc = c.baseLoc;
        // BuildIndex is not called: writing walks the tree itself, and the leaf's error code comes
        // up unchanged through the set.
        pages.PageSet = Set({leaf});
        const WrittenXML written = WriteXMLText(L"/Doc_0/", [&](IEosXMLSAXWriter* writer) {
            return pages.Write(writer, 0, 258);
        });
        EXPECT_EQ(written.Code, c.expected);
    }
    CXPLPages empty;
    // The object has no root either, yet the answer is 5: the writer is checked before the tree.
    EXPECT_EQ(empty.Write(nullptr, 0, 258), 5);
    const WrittenXML noRoot = WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) { return empty.Write(writer, 0, 258); });
    EXPECT_EQ(noRoot.Code, kXPLPagesNoRoot);

    CXPLPageSections sections;
    __XPL_PAGESECTION bad;
    // Pages are numbered from 1, so a range that begins at 0 is invalid. The test expects the
    // error from Write.
    bad.PageSeqBegin = 0;
    sections.InsertSection(0, bad);
    const WrittenXML badRange = WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) {
        return sections.Write(writer, 0, 258);
    });
    EXPECT_EQ(badRange.Code, kXPLSectionsWriteBadRange);
    const WrittenXML modeOne = WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) {
        return sections.Write(writer, 1, 258);
    });
    // The same bad section gives another code in mode 1, so the mode is checked before the ranges.
    EXPECT_EQ(modeOne.Code, kXPLSectionsWriteGated);
}

TEST(PageTree, ANewDocumentGetsAnEmptyTree)
{
    CXPLPages pages;
    EXPECT_EQ(pages.EnsurePageSet(), 0);
    ASSERT_NE(pages.PageSet, nullptr);
    EXPECT_EQ(pages.GetPageCount(), 0u);
    // In an empty tree the count is 0, so number 1 is one past the end and appends at the root
    // that EnsurePageSet made.
    ASSERT_EQ(pages.InsertPage(1, 3, CUnicodeString(L"/Doc_0/Pages/Page_0/Content.xml")), 0);
    EXPECT_EQ(pages.GetPageCount(), 1u);
    EXPECT_EQ(pages.GetPageID(1), 3);
}

}  // namespace
