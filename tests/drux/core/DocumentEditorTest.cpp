// The document editor on books written by druxgen: how it is had, the
// members it makes and removes, the page area, reading modes, page
// sections, template pages and extension parts, references copied and moved
// between pages (drawn and probed), and a new document's lists.
#include <gtest/gtest.h>

#include "EditingTestSupport.h"
#include "drux/core/XPLContainerFile.h"
#include "drux/core/XPLDocCommonData.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/pages/XPLPageSections.h"
#include "drux/pages/XPLPages.h"
#include "drux/text/XPLTemplatePage.h"

#include <string>
#include <vector>

namespace {

using namespace druxtest;

__XEK_PAGESECTIONINFO DocEditSectionInfo(const wchar_t* title)
{
    return __XEK_PAGESECTIONINFO{title, 1, 2, 1, 0, nullptr, nullptr};
}

__XEK_EXTPARTINFO DocEditExtInfo(const wchar_t* partID, const wchar_t* version, const std::string& data)
{
    __XEK_EXTPARTINFO info{};
    info.PartID = partID;
    info.Name = L"Reading";
    info.Version = version;
    info.Data.Data = reinterpret_cast<uint8_t*>(const_cast<char*>(data.data()));
    info.Data.Length = static_cast<int64_t>(data.size());
    return info;
}

TEST(DocumentEditor, IsMadeOnceAndAnswersItsFaces)
{
    OpenedBook book(PagedBook(2));
    ASSERT_EQ(0, book.OpenCode);
    auto* first = static_cast<IXEKDocEditor*>(book.Face->QueryInterface(kXEKIIDDocEditor));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, book.Face->QueryInterface(kXEKIIDDocEditor));
    EXPECT_EQ(static_cast<void*>(book.Face), first->QueryInterface(kXEKIIDDoc));
    EXPECT_EQ(static_cast<void*>(first), first->QueryInterface(kXEKIIDDocEditor));
    EXPECT_EQ(static_cast<void*>(book.Doc), first->QueryInterface(kXEKSelf));

    CXPLDocumentEditor* editor = EditorOf(book.Face);
    const __XEK_PAGEEDITOPTIONS& options = editor->GetPageEditOptions();
    EXPECT_EQ(1, options.UpdateOutlines);
    EXPECT_EQ(1, options.UpdateStructure);
    EXPECT_EQ(1, options.CopyForms);
    EXPECT_EQ(1, options.RebuildPageTree);
    EXPECT_FALSE(editor->IsModified());
}

TEST(DocumentEditor, MembersAreMadeOnRequestAndRemovedOnlyWhenThere)
{
    OpenedBook book(PagedBook(2));
    ASSERT_EQ(0, book.OpenCode);
    CXPLDocumentEditor* editor = EditorOf(book.Face);
    ASSERT_NE(nullptr, editor);
    ASSERT_EQ(nullptr, book.Doc->Outlines);

    // Removing what is not there changes nothing.
    editor->RemoveOutlines();
    editor->RemoveActions();
    editor->RemoveForms();
    editor->RemoveStructureRoot();
    EXPECT_FALSE(editor->IsModified());

    IXEKOutlines* outlines = editor->GetOutlines();
    ASSERT_NE(nullptr, outlines);
    EXPECT_TRUE(editor->IsModified());
    EXPECT_EQ(outlines, editor->GetOutlines());
    EXPECT_EQ(outlines, book.Face->GetOutlines());
    EXPECT_NE(nullptr, editor->GetActions());
    EXPECT_EQ(editor->GetActions(), editor->GetActions());
    EXPECT_NE(nullptr, editor->GetForms());
    EXPECT_EQ(editor->GetForms(), book.Face->GetForms());
    // No structure is made: an empty one could not be written.
    EXPECT_EQ(nullptr, editor->GetStructureRoot());
    editor->RemoveOutlines();
    editor->RemoveForms();
    EXPECT_EQ(nullptr, book.Face->GetOutlines());
    EXPECT_EQ(nullptr, book.Face->GetForms());
}

TEST(DocumentEditor, PageAreaReadingModesAndSections)
{
    OpenedBook book(PagedBook(3));
    ASSERT_EQ(0, book.OpenCode);
    CXPLDocumentEditor* editor = EditorOf(book.Face);
    ASSERT_NE(nullptr, editor);

    const __DK_BOX box{1, 2, 30, 40};
    EXPECT_EQ(5, editor->SetPageArea(4, box));
    EXPECT_EQ(5, editor->SetPageArea(-1, box));
    ASSERT_EQ(nullptr, book.Doc->CommonData->PageArea.BleedBox);
    ASSERT_EQ(0, editor->SetPageArea(3, box));
    __DK_BOX* made = book.Doc->CommonData->PageArea.BleedBox;
    ASSERT_NE(nullptr, made);
    const __DK_BOX other{5, 6, 7, 8};
    ASSERT_EQ(0, editor->SetPageArea(3, other));
    EXPECT_EQ(made, book.Doc->CommonData->PageArea.BleedBox);
    __DK_BOX read{};
    ASSERT_EQ(0, book.Face->GetPageArea(3, &read));
    EXPECT_EQ(5, read.x0);
    EXPECT_EQ(8, read.y1);

    // Reading modes.
    const XEK_READINGMODE reflowLarge{XEK_SCREENSIZE(2), XEK_READINGMODE_TYPE(1)};
    EXPECT_EQ(5, editor->SetReadingMode(0, reflowLarge));
    EXPECT_EQ(5, editor->RemoveReadingMode(0));
    ASSERT_EQ(0, editor->AddReadingMode(XEK_READINGMODE{XEK_SCREENSIZE(0), XEK_READINGMODE_TYPE(0)}));
    EXPECT_EQ(0, editor->SetReadingMode(0, reflowLarge));
    EXPECT_EQ(5, editor->SetReadingMode(1, reflowLarge));
    editor->SetDefaultReadingType(1);
    EXPECT_EQ(1, book.Face->GetDefaultReadingType());
    ASSERT_EQ(1u, book.Face->GetReadingModeCount());
    const XEK_READINGMODE* mode = nullptr;
    ASSERT_EQ(0, book.Face->GetReadingMode(0, &mode));
    EXPECT_EQ(1, mode->Type);
    EXPECT_EQ(0, editor->RemoveReadingMode(0));
    EXPECT_EQ(0u, book.Face->GetReadingModeCount());

    // Page sections: none yet, then made by an append; an index beyond the
    // end appends.
    ASSERT_EQ(0u, book.Face->GetPageSectionCount());
    EXPECT_EQ(kXPLDocEditSetSectionNone, editor->SetPageSection(0, DocEditSectionInfo(L"A")));
    ASSERT_EQ(0, editor->AppendPageSection(DocEditSectionInfo(L"A")));
    ASSERT_EQ(0, editor->InsertPageSection(9, DocEditSectionInfo(L"B")));
    ASSERT_EQ(0, editor->InsertPageSection(0, DocEditSectionInfo(L"C")));
    EXPECT_EQ(kXPLDocEditSetSectionIndex, editor->SetPageSection(3, DocEditSectionInfo(L"D")));
    auto titles = [&] {
        std::string all;
        for (uint32_t i = 0; i < book.Face->GetPageSectionCount(); ++i) {
            __XEK_PAGESECTIONINFO info{};
            EXPECT_EQ(0, book.Face->GetPageSection(i, &info));
            all += Str(info.Title);
        }
        return all;
    };
    EXPECT_EQ("CAB", titles());
    ASSERT_EQ(0, editor->MovePageSection(0, 2));
    EXPECT_EQ("ABC", titles());
    EXPECT_EQ(5, editor->MovePageSection(1, 1));
    ASSERT_EQ(0, editor->SetPageSection(1, DocEditSectionInfo(L"X")));
    ASSERT_EQ(0, editor->RemovePageSection(0));
    EXPECT_EQ("XC", titles());
    ASSERT_EQ(0, editor->RemoveAllPageSections());
    EXPECT_EQ(0u, book.Face->GetPageSectionCount());
}

TEST(DocumentEditor, TemplatePagesAreNamedByTheirNumber)
{
    OpenedBook book(PagedBook(1));
    ASSERT_EQ(0, book.OpenCode);
    CXPLDocumentEditor* editor = EditorOf(book.Face);
    ASSERT_NE(nullptr, editor);
    const int64_t before = book.Doc->Context->GetMaxUnitID();
    IXEKTemplatePage* first = nullptr;
    IXEKTemplatePage* second = nullptr;
    ASSERT_EQ(0, editor->AddTemplatePage(&first));
    ASSERT_EQ(0, editor->AddTemplatePage(&second));
    ASSERT_EQ(2u, book.Face->GetTemplatePageCount());
    auto* a = static_cast<CXPLTemplatePage*>(first);
    auto* b = static_cast<CXPLTemplatePage*>(second);
    EXPECT_EQ("/Doc_1/TemplatePage_0/Content.xml", Text(a->BaseLoc));
    EXPECT_EQ("/Doc_1/TemplatePage_1/Content.xml", Text(b->BaseLoc));
    EXPECT_GT(a->ID, before);
    EXPECT_GT(b->ID, a->ID);
    ASSERT_NE(nullptr, a->GetPage());
    EXPECT_EQ(2, a->GetPage()->LoadLevel);
    EXPECT_EQ(a, book.Face->FindTemplatePage(a->ID));
}

TEST(DocumentEditor, ExtensionPartsByPartIDWithoutRegardToCase)
{
    OpenedBook book(TwoDocumentBook());
    ASSERT_EQ(0, book.OpenCode);
    CXPLDocumentEditor* editor = EditorOf(book.Face);
    ASSERT_NE(nullptr, editor);
    ASSERT_EQ(1u, book.Face->GetExtensionCount());

    struct Case {
        const wchar_t* partID;
        const char* data;
        uint32_t count;  // parts afterwards
    };
    const Case cases[] = {
        {L"readingdata", "<a/>", 1},  // the book's own part, in another case
        {L"Notes", "<n/>", 2},
        {L"NOTES", "<m/>", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.partID));
        const std::string bytes = c.data;
        const __XEK_EXTPARTINFO info = DocEditExtInfo(c.partID, L"2.0", bytes);
        ASSERT_EQ(0, editor->SetExtensionPart(&info));
        EXPECT_EQ(c.count, book.Face->GetExtensionCount());
        __XEK_EXTPARTINFO read{};
        read.PartID = c.partID;
        ASSERT_EQ(0, book.Face->GetExtensionByID(&read));
        EXPECT_EQ(std::string(c.data), std::string(read.Data.Data, read.Data.Data + read.Data.Length));
        EXPECT_EQ("2.0", Str(read.Version));
        book.Face->FreeExtensionData(&read);
    }
    // The new part's data path comes from the road map.
    CXPLExtensionPart* notes = book.Doc->FindExtensionPart(L"Notes");
    ASSERT_NE(nullptr, notes);
    EXPECT_EQ("/Doc_1/Extension/Notes.dat", Text(notes->Data.GetPath()));
    EXPECT_TRUE(editor->IsModified());

    EXPECT_EQ(5, editor->RemoveExtensionPart(L""));
    EXPECT_EQ(5, editor->RemoveExtensionPart(nullptr));
    EXPECT_EQ(3003, editor->RemoveExtensionPart(L"Other"));
    EXPECT_EQ(3003, editor->RemoveExtensionPartAt(2));
    EXPECT_EQ(0, editor->RemoveExtensionPart(L"notes"));
    EXPECT_EQ(0, editor->RemoveExtensionPartAt(0));
    EXPECT_EQ(0u, book.Face->GetExtensionCount());
    EXPECT_EQ(3003, editor->RemoveExtensionPartAt(0));
}

// A copy draws on its target and leaves its source as it was drawn; a move
// takes the square off its source. Page 1's square is held by page 1's own
// resource part only, so the copy also checks that page 2 reaches it.
TEST(DocumentEditor, ACopiedSquareLeavesItsSourceAsItWasAndAMovedOneLeavesIt)
{
    OpenedBook book(SquaresBook(3));
    ASSERT_EQ(0, book.OpenCode);
    CXPLDocumentEditor* editor = EditorOf(book.Face);
    ASSERT_NE(nullptr, editor);
    const uint32_t red = Rgb(kSquareColours[0]);
    const DrawnPage before(book.Face, 1);
    ASSERT_EQ(0, before.Code);
    ASSERT_EQ(red, before.SquareAt(10, SquareTop(1)));

    CXPLPage* page1 = book.Face->LoadPage(1);
    ASSERT_NE(nullptr, page1);
    IXEKGraphicRef* square = page1->FindGraphicRef(SquareRefID(1));
    ASSERT_NE(nullptr, square);
    // A page that is not there, or a reference the page does not place.
    EXPECT_EQ(nullptr, editor->CopyUnitToPage(1, square, 9));
    EXPECT_EQ(nullptr, editor->CopyUnitToPage(2, square, 3));
    IXEKGraphicRef* copy = editor->CopyUnitToPage(1, square, 2);
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(copy, square);
    EXPECT_GT(static_cast<CXPLGraphicRef*>(copy)->ID, 100 * 4);

    const DrawnPage source(book.Face, 1);
    EXPECT_EQ(before.Pixels, source.Pixels) << "the copy changed its source page";
    const DrawnPage target(book.Face, 2);
    EXPECT_EQ(red, target.SquareAt(10, SquareTop(1)));
    EXPECT_EQ(Rgb(kSquareColours[1]), target.SquareAt(10, SquareTop(2)));

    IXEKGraphicRef* moved = editor->MoveUnitToPage(1, square, 3);
    EXPECT_EQ(square, moved);
    book.Face->ReleasePage(page1);
    EXPECT_EQ(kWhite, DrawnPage(book.Face, 1).SquareAt(10, SquareTop(1)));
    EXPECT_EQ(red, DrawnPage(book.Face, 3).SquareAt(10, SquareTop(1)));
    EXPECT_EQ(red, DrawnPage(book.Face, 2).SquareAt(10, SquareTop(1)));
}

TEST(DocumentEditor, ACompositeUnitIsNeitherCopiedNorMoved)
{
    druxgen::Book book = PagedBook(2);
    book.Documents[0].MaxUnitID = L"50";
    book.Documents[0].PublicRes = {L"Res/Res_1.xml"};
    druxgen::ResourcePart part;
    part.Path = L"Doc_1/Res/Res_1.xml";
    druxgen::CompositeUnit unit;
    unit.ID = L"10";
    unit.Width = L"10";
    unit.Height = L"10";
    part.Collections.push_back(druxgen::Element{L"CompositeGraphicUnits", {}, L"", {druxgen::CompositeElement(unit)}});
    book.Resources.push_back(part);
    druxgen::PageObject object;
    object.ID = L"20";
    object.BaseRef = L"10";
    druxgen::PageBlock block;
    block.ID = L"21";
    druxgen::BlockItem item;
    item.Object = object;
    block.Items = {item};
    druxgen::Layer layer;
    layer.Blocks = {block};
    book.Pages[0].Layers = {layer};

    OpenedBook opened(book);
    ASSERT_EQ(0, opened.OpenCode);
    CXPLDocumentEditor* editor = EditorOf(opened.Face);
    CXPLPage* page = opened.Face->LoadPage(1);
    ASSERT_NE(nullptr, page);
    IXEKGraphicRef* reference = page->FindGraphicRef(20);
    ASSERT_NE(nullptr, reference);
    EXPECT_EQ(nullptr, editor->CopyUnitToPage(1, reference, 2));
    EXPECT_EQ(nullptr, editor->MoveUnitToPage(1, reference, 2));
    EXPECT_EQ(reference, page->FindGraphicRef(20));
    EXPECT_FALSE(editor->IsModified());
    opened.Face->ReleasePage(page);
}

TEST(DocumentEditor, ANewDocumentGetsItsListsAndResources)
{
    OpenedBook book(PagedBook(1));
    ASSERT_EQ(0, book.OpenCode);
    // A document of three pages made over the opened book's package.
    auto* context = new CXPLDocContext(CUnicodeString(L"/"));
    context->SetContainer(book.Doc->Context->Container);
    CXPLDocument document(context, CUnicodeString(L"/Doc_2/Document.xml"), 1, nullptr, nullptr);
    document.PageCount = 3;
    CXPLDocumentEditor* editor = EditorOf(&document);
    ASSERT_NE(nullptr, editor);
    ASSERT_EQ(0, editor->InitNewDocument());
    EXPECT_EQ(4u, document.PagePaths.size());
    EXPECT_NE(nullptr, document.GetPagePath(3));
    EXPECT_FALSE(document.IsPageLoaded(3));
    ASSERT_NE(nullptr, document.CommonData);
    EXPECT_DOUBLE_EQ(0.1, document.CommonData->DefaultUnit);
    ASSERT_NE(nullptr, document.CommonData->PageArea.PhysicalBox);
    EXPECT_EQ(0, document.CommonData->PageArea.PhysicalBox->x1);
    EXPECT_NE(nullptr, document.Pages);
    EXPECT_NE(nullptr, document.PublicResources);
    EXPECT_EQ("/Doc_2/", Text(context->RoadMap->GetRoot()));
    EXPECT_EQ(0, context->GetMaxUnitID());
    EXPECT_TRUE(editor->IsModified());
}

}  // namespace
