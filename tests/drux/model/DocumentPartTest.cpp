// The document part read into the document: common data and what the
// context takes from it, the page tree numbered in reading order, page
// sections, outlines, document actions, template pages and extension parts.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "drux/core/XPLContainerFile.h"
#include "drux/core/XPLDocCommonData.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/interactive/XPLActions.h"
#include "drux/pages/XPLPages.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/trees/XPLSchemaSet.h"
#include "drux/text/XPLOutlineElem.h"
#include "drux/text/XPLTemplatePage.h"
#include "support/LiveHeap.h"

namespace {

using namespace modeltest;
using druxgen::Element;
using druxgen::OutlineEntry;
using druxgen::PageNode;

Element Dest(const wchar_t* type, const wchar_t* page)
{
    return Element{L"Dest", {{L"Type", type}, {L"PageNum", page}}, L"", {}};
}

// The mini-book's document part: no DefaultUnit, pages in nested sets whose
// stated counts are wrong, two sections, a template page, outlines five
// deep, actions and an extension part.
druxgen::Document MiniBookDocument()
{
    druxgen::Document document;
    document.MaxUnitID = L"40";
    document.PublicRes = {L"Res/Res_1.xml", L"/Shared/Res.xml"};
    document.TemplatePages = {{L"7", L"Templates/T1.xml", L"Cover", L"Foreground"},
                              {L"8", L"../T2.xml", L"", L""}};
    document.HasSections = true;
    document.Sections = {{L"Front", L"1", L"2", L"", L"", L"", L""},
                         {L"Body", L"3", L"7", L"1", L"UppercaseRomanNumeral", L"p.", L"-"}};
    // A set stating 5 holds three pages; pages and sets alternate.
    document.Pages =
        PageSetNode(L"1", {PageLeafNode(L"101", L"Page_1/Content.xml"),
                           PageSetNode(L"5", {PageLeafNode(L"102", L"Page_2.xml"), PageLeafNode(L"103", L"Page_3.xml"),
                                              PageLeafNode(L"104", L"Page_4.xml")}),
                           PageSetNode(L"0", {PageLeafNode(L"105", L"Page_5.xml"),
                                              PageSetNode(L"7", {PageLeafNode(L"106", L"../Loose/P6.xml")})}),
                           PageLeafNode(L"107", L"/Page_7.xml")});
    OutlineEntry styled = OutlineItem(L"Styled");
    styled.TextStyle = L"1F";
    styled.TextColor = L"[R #FF #0 #0]";
    styled.Expanded = L"false";
    OutlineEntry untitled = OutlineItem(L"");
    untitled.Children = {OutlineItem(L"Lost with its parent")};
    document.Outlines = {
        OutlineItem(L"1", {OutlineItem(L"1.1",
                                       {OutlineItem(L"1.1.1", {OutlineItem(L"1.1.1.1", {OutlineItem(L"1.1.1.1.1")})})}),
                           OutlineItem(L"1.2")}),
        untitled, styled, OutlineItem(L"3")};
    document.Outlines[3].TextStyle = L"03";

    Element area{L"Area", {{L"Start", L"0 0"}}, L"", {{L"Line", {}, L"100 0", {}}, {L"Line", {}, L"100 50", {}}}};
    Element region{L"Region", {}, L"", {area}};
    Element click{L"Action", {{L"Event", L"Click"}}, L"", {
        {L"Goto", {}, L"", {Dest(L"Fit", L"2")}},
        {L"URI", {{L"URI", L"https://example.org/"}}, L"", {}},
        region,
        {L"Goto", {}, L"", {Dest(L"XYZ", L"5")}},
    }};
    Element regionOnly{L"Action", {{L"Event", L"Click"}}, L"", {region}};
    document.Actions = {click, regionOnly};
    document.Extensions = {{L"ReadingData", L"Reading", L"1.0", L"", L"", L"Ext/ReadingData.dat", {}}};
    return document;
}

TEST(DocumentPart, TheMiniBookDocumentLoadsIntoTheDocument)
{
    TestDocument test(kXPLVersion1_3);
    ASSERT_EQ(0, test.Load(DocumentText(MiniBookDocument())));
    CXPLDocument& document = *test.Document;
    EXPECT_TRUE(document.Loaded);

    // The unit defaults to 0.1 mm; the highest unit ID reaches the context.
    ASSERT_NE(nullptr, document.CommonData);
    EXPECT_DOUBLE_EQ(0.1, document.CommonData->DefaultUnit);
    EXPECT_DOUBLE_EQ(0.1, test.Context().Unit);
    EXPECT_EQ(40, test.Context().GetMaxUnitID());
    EXPECT_EQ(L"/Doc_1/", std::wstring(test.Context().RoadMap->GetRoot().GetBuffer()));

    // Paths read relative to the document's folder become package paths.
    ASSERT_NE(nullptr, document.CommonData->PublicRes);
    EXPECT_EQ("/Doc_1/Res/Res_1.xml", druxtest::Text((*document.CommonData->PublicRes)[0]));
    EXPECT_EQ("/Shared/Res.xml", druxtest::Text((*document.CommonData->PublicRes)[1]));
    ASSERT_NE(nullptr, document.CommonData->TemplatePages);
    ASSERT_EQ(2u, document.CommonData->TemplatePages->size());
    const CXPLTemplatePage* cover = (*document.CommonData->TemplatePages)[0];
    EXPECT_EQ(7, cover->ID);
    EXPECT_EQ("/Doc_1/Templates/T1.xml", druxtest::Text(cover->BaseLoc));
    EXPECT_EQ("Cover", druxtest::Text(cover->Name));
    EXPECT_EQ(0, cover->ZOrderType);
    EXPECT_EQ("/T2.xml", druxtest::Text((*document.CommonData->TemplatePages)[1]->BaseLoc));
    EXPECT_EQ(1, (*document.CommonData->TemplatePages)[1]->ZOrderType);
    EXPECT_EQ(nullptr, document.CommonData->PreferredReadingMode);

    // Pages are numbered from 1 depth first; every set counts its pages.
    ASSERT_NE(nullptr, document.Pages);
    EXPECT_EQ(7u, document.PageCount);
    EXPECT_EQ(7u, document.Pages->PageSet->Count);
    const auto& children = *document.Pages->PageSet->Children;
    EXPECT_EQ(3u, static_cast<const CXPLPageSet*>(children[1])->Count);
    EXPECT_EQ(2u, static_cast<const CXPLPageSet*>(children[2])->Count);
    for (uint32_t n = 1; n <= 7; ++n) {
        EXPECT_EQ(100 + static_cast<int64_t>(n), document.Pages->GetPageID(n)) << n;
        EXPECT_EQ(n, document.Pages->FindPageIndex(100 + n)) << n;
    }
    EXPECT_EQ(0, document.Pages->GetPageID(8));
    EXPECT_EQ(0u, document.Pages->FindPageIndex(99));
    EXPECT_EQ("/Doc_1/Page_1/Content.xml", druxtest::Text(*document.GetPagePath(1)));
    EXPECT_EQ("/Doc_1/Page_4.xml", druxtest::Text(*document.GetPagePath(4)));
    EXPECT_EQ("/Loose/P6.xml", druxtest::Text(*document.GetPagePath(6)));
    EXPECT_EQ("/Page_7.xml", druxtest::Text(*document.GetPagePath(7)));
    EXPECT_EQ(nullptr, document.GetPagePath(0));
    EXPECT_EQ(nullptr, document.GetPagePath(8));

    // A section with its required attributes only keeps the defaults.
    const CXPLPageSections* sections = document.Pages->PageSections;
    ASSERT_NE(nullptr, sections);
    ASSERT_EQ(2u, sections->Count());
    const __XPL_PAGESECTION* front = sections->GetSection(0);
    EXPECT_EQ("Front", druxtest::Text(front->Title));
    EXPECT_EQ(1u, front->PageSeqBegin);
    EXPECT_EQ(2u, front->PageSeqEnd);
    EXPECT_EQ(1u, front->PageNumBegin);
    EXPECT_EQ(0, front->NumberStyle);
    EXPECT_TRUE(front->Prefix.IsEmpty());
    EXPECT_TRUE(front->Suffix.IsEmpty());
    const __XPL_PAGESECTION* body = sections->GetSection(1);
    EXPECT_EQ(5, body->NumberStyle);
    EXPECT_EQ("p.", druxtest::Text(body->Prefix));
    EXPECT_EQ(107, sections->NumberIndex.at(7));

    // The extension part is owned by the record, the record by the
    // document, and its data path is a package path.
    ASSERT_NE(nullptr, document.Extension);
    EXPECT_EQ(&document, document.Extension->Owner);
    ASSERT_EQ(1u, document.Extension->ExtParts->size());
    CXPLExtensionPart* part = (*document.Extension->ExtParts)[0];
    EXPECT_EQ(document.Extension, part->Owner);
    EXPECT_EQ(part, part->Data.Owner);
    EXPECT_EQ("/Doc_1/Ext/ReadingData.dat", druxtest::Text(part->Data.GetPath()));
    EXPECT_EQ(&test.Context(), part->Context);
}

TEST(DocumentPart, OutlinesKeepTheirOrderAtEveryDepth)
{
    TestDocument test(kXPLVersion1_3);
    ASSERT_EQ(0, test.Load(DocumentText(MiniBookDocument())));
    const CXPLOutlines* outlines = test.Document->Outlines;
    ASSERT_NE(nullptr, outlines);
    ASSERT_NE(nullptr, outlines->Children);
    // The untitled entry is dropped with its sub-entry; its siblings stay.
    std::vector<std::string> top;
    for (const CXPLOutlineElem* entry : *outlines->Children)
        top.push_back(druxtest::Text(entry->Title));
    EXPECT_EQ((std::vector<std::string>{"1", "Styled", "3"}), top);

    const CXPLOutlineElem* entry = (*outlines->Children)[0];
    const char* const path[] = {"1.1", "1.1.1", "1.1.1.1", "1.1.1.1.1"};
    for (const char* title : path) {
        ASSERT_NE(nullptr, entry->Children) << title;
        const CXPLOutlineElem* parent = entry;
        entry = entry->Children->front();
        EXPECT_EQ(title, druxtest::Text(entry->Title));
        EXPECT_EQ(parent, entry->Owner);
        EXPECT_TRUE(entry->Expanded);
    }
    EXPECT_EQ(nullptr, entry->Children);
    EXPECT_EQ("1.2", druxtest::Text((*(*outlines->Children)[0]->Children)[1]->Title));

    // "1F" is 31; the title colour is taken and both loading fields freed.
    const CXPLOutlineElem* styled = (*outlines->Children)[1];
    EXPECT_EQ(31, styled->StyleFlags);
    EXPECT_FALSE(styled->Expanded);
    EXPECT_EQ(0xFFFF0000u, styled->Color.argb);
    EXPECT_EQ(nullptr, styled->TextStyle);
    EXPECT_EQ(nullptr, styled->TextColor);
    EXPECT_EQ(3, (*outlines->Children)[2]->StyleFlags);
    EXPECT_EQ(0u, (*outlines->Children)[0]->Color.argb);

    // The untitled entry fails (its hook's 1250 is reported as the
    // element's failure, 1023); the deprecated style and colour elements
    // are read with a notice each; then the region-only action fails. The
    // two public resource parts the mini book names are not in this
    // package: each is logged as it is loaded at the end of the part.
    EXPECT_EQ((std::vector<int64_t>{1023, 1006, 1006, 1006, 1023, 1170, 1170}), test.TakeCodes());
}

TEST(DocumentPart, DocumentActionsKeepTheirOperationsAndTheirAreasAreFilled)
{
    TestDocument test(kXPLVersion1_3);
    ASSERT_EQ(0, test.Load(DocumentText(MiniBookDocument())));
    const CXPLActions* actions = test.Document->Actions;
    ASSERT_NE(nullptr, actions);
    EXPECT_EQ(test.Document.get(), actions->Owner);
    // The region-only action fails (1090) and is dropped.
    ASSERT_EQ(1u, actions->Actions->size());
    const CXPLAction* action = actions->Actions->front();
    ASSERT_NE(nullptr, action->Operations);
    std::vector<int32_t> kinds;
    for (const CXPLActionOp* operation : *action->Operations)
        kinds.push_back(operation->GetType());
    EXPECT_EQ((std::vector<int32_t>{kXPLActionGoto, kXPLActionURI, kXPLActionGoto}), kinds);
    const auto* second = static_cast<const CXPLGotoActionOp*>((*action->Operations)[2]);
    EXPECT_EQ(1, second->Dest.Type);
    EXPECT_EQ(5u, second->Dest.PageNum);
    EXPECT_EQ(action, second->Owner);

    ASSERT_NE(nullptr, action->Region);
    ASSERT_EQ(1u, action->Region->Areas->size());
    const CXPLRegionArea* area = action->Region->Areas->front();
    EXPECT_TRUE(area->Fill);
    EXPECT_FALSE(area->Stroke);
    ASSERT_EQ(3u, area->Data->size());
    EXPECT_EQ(kXPLSegmentStart, area->Data->front()->GetSegmentType());
    const auto* last = static_cast<const CXPLPathLineData*>(area->Data->back());
    EXPECT_EQ(100, last->Point.x);
    EXPECT_EQ(50, last->Point.y);
    EXPECT_EQ(area, last->Owner);

    // The failures carry the path of the element that failed: the untitled
    // outline entry, then the action without operation.
    CXPLParseLog& log = test.Context().ParseLog;
    std::vector<std::wstring> failed;
    for (uint32_t i = 0; i < log.GetCount(); ++i) {
        if (log.GetLogEntry(i)->Code == 1023)
            failed.emplace_back(log.GetLogEntry(i)->XPath.GetBuffer());
    }
    EXPECT_EQ((std::vector<std::wstring>{L"/Document/Outlines/OutlineElem", L"/Document/Actions/Action"}),
              failed);
}

TEST(DocumentPart, ActionsThatReachOutsideAreOnlyRead)
{
    // Launch, URI, Submit, RunScript and GotoR name things outside the book;
    // reading keeps their texts as written and opens nothing else.
    druxgen::Document document;
    Element launch{L"Launch", {{L"OSType", L"Windows"}}, L"",
                   {{L"File", {}, L"../../bin/tool.exe", {}}, {L"Parameters", {}, L"--all", {}}}};
    Element goRemote{L"GotoR", {}, L"", {{L"File", {}, L"/etc/passwd", {}}, Dest(L"Fit", L"1")}};
    Element submit{L"Submit", {{L"Type", L"Mail"}}, L"",
                   {{L"URI", {}, L"mailto:someone@example.org", {}}, {L"Fields", {}, L"name", {}}}};
    Element script{L"RunScript", {}, L"", {{L"Script", {}, L"9", {}}}};
    document.Actions = {Element{L"Action", {{L"Event", L"Open"}}, L"", {launch, goRemote, submit, script}}};
    TestDocument test(kXPLVersion1_3);
    ASSERT_EQ(0, test.Load(DocumentText(document)));
    const CXPLAction* action = test.Document->Actions->Actions->front();
    ASSERT_EQ(4u, action->Operations->size());
    const auto* launched = static_cast<const CXPLLaunchActionOp*>((*action->Operations)[0]);
    EXPECT_EQ("../../bin/tool.exe", druxtest::Text(launched->File.GetPath()));
    EXPECT_EQ(launched, launched->File.Owner);
    EXPECT_EQ("/etc/passwd",
              druxtest::Text(static_cast<const CXPLGotoRActionOp*>((*action->Operations)[1])->File));
    EXPECT_EQ(1u, test.Package.Opens.size());
    EXPECT_EQ(1, test.Package.Opens[kDocumentPart]);
}

TEST(DocumentPart, ADroppedCommonDataFreesItsTemplatePages)
{
    // Without MaxUnitID the common data fails after its template pages were
    // read, and the part fails at its root: nothing may be left behind.
    druxgen::Document document;
    document.MaxUnitID.clear();
    document.TemplatePages = {{L"7", L"T1.xml", L"", L""}, {L"8", L"T2.xml", L"", L""}};
    const std::string text = DocumentText(document);
    auto load = [&text] {
        TestDocument test(kXPLVersion1_3);
        EXPECT_NE(0, test.Load(text));
        EXPECT_FALSE(test.Document->Loaded);
        EXPECT_EQ(nullptr, test.Document->CommonData);
    };
    // The first read builds what lives as long as the process (the set's
    // tree, the converters); the second must give back all it takes.
    load();
    const LiveHeapMark mark;
    load();
    EXPECT_EQ(0, mark.Change());
}

TEST(DocumentPart, AFailedReadLeavesNothingAndTheNextReadStartsClean)
{
    // Without "Pages" the root fails after the common data, the outlines
    // and the forms path were read.
    const std::string text =
        DocumentWith("<PublicRes>R.xml</PublicRes>", "", "",
                     "<Outlines><OutlineElem Title=\"T\"/></Outlines><Forms>F.xml</Forms>");
    const size_t pages = text.find("<Pages>");
    std::string broken = text;
    broken.erase(pages, text.find("</Pages>") + 8 - pages);
    TestDocument test(kXPLVersion1_3);
    EXPECT_NE(0, test.Load(broken));
    CXPLDocument& document = *test.Document;
    EXPECT_FALSE(document.Loaded);
    EXPECT_EQ(nullptr, document.CommonData);
    EXPECT_EQ(nullptr, document.Outlines);
    EXPECT_TRUE(document.Forms.IsEmpty());

    ASSERT_EQ(0, test.Load(text));
    ASSERT_NE(nullptr, document.CommonData);
    ASSERT_NE(nullptr, document.CommonData->PublicRes);
    EXPECT_EQ(1u, document.CommonData->PublicRes->size());
    ASSERT_NE(nullptr, document.Outlines);
    EXPECT_EQ(1u, document.Outlines->Children->size());
    EXPECT_EQ("/Doc_1/F.xml", druxtest::Text(document.Forms));
}

}  // namespace
