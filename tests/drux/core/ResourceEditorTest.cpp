// Resources edited and written back: units made by creation code, added to
// a part or to a collection of parts, removed with their data files, and
// parts saved into the book, committed and read again.
#include <gtest/gtest.h>

#include "DocumentTestSupport.h"
#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLContainerFile.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/core/XPLResourceEditor.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/pages/XEKGraphicUnit.h"
#include "drux/pages/XPLAxialShd.h"
#include "drux/pages/XPLColorSpace.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPath.h"
#include "drux/pages/XPLPathEditor.h"
#include "drux/pages/XPLShadingEditor.h"
#include "drux/pages/images/XPLImage.h"
#include "drux/pages/images/XPLImageEditor.h"
#include "package/xda/XDAContainer.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using druxtest::OpenedBook;
using druxtest::OpenedBookFile;

// A 4 x 2 picture of one colour as PNG bytes.
const char kResEditPngHex[] =
    "89504E470D0A1A0A0000000D4948445200000004000000020802000000F0CAEA34000000104944415478DA6350683800470CC81C008A"
    "1A0B012588B3AE0000000049454E44AE426082";

std::string ResEditPng()
{
    std::string bytes;
    for (size_t i = 0; kResEditPngHex[i] != 0 && kResEditPngHex[i + 1] != 0; i += 2)
        bytes += static_cast<char>(std::stoi(std::string(kResEditPngHex + i, 2), nullptr, 16));
    return bytes;
}

// One page and one public resource part "Doc_1/Res/Res_1.xml" holding an RGB
// colour space (ID 5), with the base location "Res"; unit IDs up to 10 are
// taken. The parts are binary XML, so the package carries the schema that
// binary parts are written with.
druxgen::Book ResEditBook()
{
    druxgen::Book book = druxtest::PagedBook(1);
    book.BinaryXML = true;
    book.Documents[0].PublicRes = {L"Res/Res_1.xml"};
    book.Documents[0].MaxUnitID = L"10";
    druxgen::ResourcePart part;
    part.Path = L"Doc_1/Res/Res_1.xml";
    part.BaseLoc = L"Res";
    part.Collections.push_back(druxgen::Element{
        L"ColorSpaces",
        {},
        L"",
        {druxgen::Element{L"ColorSpace", {{L"ID", L"5"}, {L"Type", L"RGB"}, {L"BitsPerComponent", L"8"}}, L"", {}}}});
    book.Resources.push_back(part);
    return book;
}

CXPLSingleResource* ResEditPart(CXPLDocument* document)
{
    if (document == nullptr || document->PublicResources == nullptr || document->PublicResources->Resources.empty())
        return nullptr;
    return document->PublicResources->Resources[0];
}

CXPLSingleResourceEditor* ResEditPartEditor(CXPLDocument* document)
{
    CXPLSingleResource* part = ResEditPart(document);
    return part != nullptr ? dynamic_cast<CXPLSingleResourceEditor*>(part->GetEditor()) : nullptr;
}

// Commits the book's package (the new revision).
int ResEditCommit(OpenedBookFile& book)
{
    return book.File != nullptr && book.File->Container != nullptr ? book.File->Container->Save(0, 0) : -1;
}

TEST(ResourceEditor, CreationCodesMakeTheirKindsAndNothingElse)
{
    OpenedBook book(ResEditBook());
    ASSERT_EQ(0, book.OpenCode);
    CXPLSingleResourceEditor* editor = ResEditPartEditor(book.Doc);
    ASSERT_NE(nullptr, editor);
    CXPLSingleResource* part = ResEditPart(book.Doc);

    struct Case {
        int family;  // 0 resource unit, 1 graphic unit, 2 control
        int32_t code;
        int32_t kind;  // 0: nothing is made
    };
    const Case cases[] = {
        {0, 7, kXPLUnitColorSpace}, {0, 8, kXPLUnitDrawParam}, {0, 10, kXPLUnitFont},
        {0, 11, kXPLUnitScript},    {0, 12, kXPLUnitFunction}, {0, 9, 0},
        {0, 13, 0},                 {1, 13, kXPLUnitText},     {1, 14, kXPLUnitPath},
        {1, 15, 0},                 {1, 16, kXPLUnitImage},    {1, 17, kXPLUnitAudio},
        {1, 18, kXPLUnitVideo},     {1, 19, kXPLUnitCompositeGraphicUnit},
        {1, 20, 0},                 {1, 21, kXPLUnitShading},  {1, 22, kXPLUnitShading},
        {1, 23, kXPLUnitShading},   {1, 24, kXPLUnitPattern},  {1, 7, 0},
        {2, 1, kXPLUnitControl},    {2, 2, kXPLUnitControl},   {2, 3, kXPLUnitControl},
        {2, 4, kXPLUnitControl},    {2, 5, 0},                 {2, 6, kXPLUnitControl},
        {2, 7, 0},                  {2, 8, kXPLUnitControl},   {2, 9, kXPLUnitControl},
    };
    int64_t lastID = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.family) + "/" + std::to_string(c.code));
        IXEKBaseUnit* face = nullptr;
        if (c.family == 0)
            face = editor->CreateResourceUnit(c.code);
        else if (c.family == 2)
            face = editor->CreateControl(c.code);
        else if (IXEKGraphicUnit* graphic = editor->CreateGraphicUnit(c.code))
            face = static_cast<IXEKBaseUnit*>(XPLUnitOf(graphic));
        if (c.kind == 0) {
            EXPECT_EQ(nullptr, face);
            continue;
        }
        ASSERT_NE(nullptr, face);
        EXPECT_EQ(c.kind, face->GetUnitType());
        // A new ID above every one handed out, and the unit is found there.
        EXPECT_GT(face->GetID(), lastID);
        lastID = face->GetID();
        EXPECT_EQ(static_cast<void*>(XPLUnitOf(face)), static_cast<void*>(part->LookupUnit(lastID, c.kind)));
        EXPECT_NE(part->PendingUnits.end(),
                  std::find(part->PendingUnits.begin(), part->PendingUnits.end(), XPLUnitOf(face)));
    }
    EXPECT_TRUE(editor->IsModified());
    EXPECT_EQ(8, editor->AddUnit(nullptr, false, nullptr));
}

TEST(ResourceEditor, AnEmptyCollectionGetsItsFirstPartNamedInItsFolder)
{
    OpenedBook book(ResEditBook());
    ASSERT_EQ(0, book.OpenCode);
    CXPLResourceCollection pageResources(book.Doc, CUnicodeString(L"/Doc_1/Pages/"), book.Doc->PublicResources);
    auto* editor = dynamic_cast<CXPLResourceCollectionEditor*>(pageResources.GetEditor());
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(editor, static_cast<CXPLResourceCollectionEditor*>(static_cast<IXEKResourceCollectionEditor*>(
                          editor->QueryInterface(kXEKIIDResourceCollectionEditor))));

    IXEKGraphicUnit* path = editor->CreateGraphicUnit(14);
    ASSERT_NE(nullptr, path);
    ASSERT_EQ(1u, pageResources.Resources.size());
    EXPECT_EQ(CUnicodeString(L"/Doc_1/Pages/Res_1.xml"), pageResources.Resources[0]->PartPath);
    EXPECT_EQ(CUnicodeString(L"/Doc_1/Pages/Res/"), pageResources.Resources[0]->GetBaseLoc());
    const int64_t id = XPLUnitOf(path)->ID;
    EXPECT_NE(nullptr, pageResources.FindUnit(id, kXPLUnitPath));

    // A second part goes first when inserted at 0, and an index past the
    // end appends.
    ASSERT_NE(nullptr, editor->InsertResource(0u));
    ASSERT_NE(nullptr, editor->InsertResource(99u));
    ASSERT_EQ(3u, pageResources.Resources.size());
    EXPECT_EQ(CUnicodeString(L"/Doc_1/Pages/Res_2.xml"), pageResources.Resources[0]->PartPath);
    EXPECT_EQ(CUnicodeString(L"/Doc_1/Pages/Res_3.xml"), pageResources.Resources[2]->PartPath);
    EXPECT_EQ(5, editor->RemoveResource(3));
    EXPECT_EQ(0, editor->RemoveResource(2));

    // Removal looks through every part, then the parent: the public
    // resources' colour space goes through the page's collection.
    EXPECT_EQ(1, editor->RemoveUnit(kXPLUnitPath, id, false, true));
    EXPECT_EQ(0, editor->RemoveUnit(kXPLUnitPath, id, false, true));
    EXPECT_EQ(1, editor->RemoveUnit(kXPLUnitColorSpace, 5, true, true));
    EXPECT_EQ(nullptr, book.Doc->PublicResources->FindUnit(5, kXPLUnitColorSpace));

    CXPLResourceCollection noFolder(book.Doc, CUnicodeString(L""), nullptr);
    auto* refused = dynamic_cast<CXPLResourceCollectionEditor*>(noFolder.GetEditor());
    ASSERT_NE(nullptr, refused);
    CXPLSingleResource* made = nullptr;
    EXPECT_EQ(kXPLResCollInsertNoFolder, refused->InsertResource(0, &made));
    EXPECT_EQ(nullptr, refused->CreateResourceUnit(7));
}

// Reads the part's bytes as the package holds them (deflated text comes
// back as text).
std::string ResEditPartText(CXPLDocument* document, const wchar_t* path)
{
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    if (document->Context->ReadPartBytes(CUnicodeString(path), XPLCryptInfo(), &bytes, &size, true) != 0)
        return std::string();
    std::string text(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    delete[] bytes;
    return text;
}

TEST(ResourceEditor, NewUnitsAreSavedCommittedAndFoundAgainInBothSubsets)
{
    druxtest::KitSession kit;
    for (uint32_t subset : {kXPLSubsetFull, kXPLSubsetA}) {
        SCOPED_TRACE(subset);
        const std::wstring path = kit.Book(ResEditBook(), "book" + std::to_string(subset) + ".drux");
        struct Made {
            int64_t id;
            int32_t kind;
        };
        std::vector<Made> made;
        int64_t shading = 0;
        int64_t pathID = 0;
        {
            OpenedBookFile book(path, nullptr);
            ASSERT_EQ(0, book.OpenCode);
            CXPLSingleResourceEditor* editor = ResEditPartEditor(book.Doc);
            ASSERT_NE(nullptr, editor);
            const std::wstring png = kit.Dir.WFile("picture.png");
            std::ofstream(druxtest::Narrow(png.c_str()), std::ios::binary) << ResEditPng();

            // Created in an order the part does not keep: it is written in
            // its fixed order of kinds.
            IXEKGraphicUnit* image = editor->CreateGraphicUnit(16);
            ASSERT_NE(nullptr, image);
            auto* imageEditor = dynamic_cast<CXPLImageEditor*>(XPLUnitOf(image)->GetEditor());
            ASSERT_NE(nullptr, imageEditor);
            ASSERT_EQ(0, imageEditor->SetImageFile(png.c_str(), 4.0f, 2.0f));
            made.push_back({XPLUnitOf(image)->ID, kXPLUnitImage});
            IXEKGraphicUnit* axial = editor->CreateGraphicUnit(21);
            ASSERT_NE(nullptr, axial);
            auto* axialEditor = dynamic_cast<CXPLAxialShdEditor*>(XPLUnitOf(axial)->GetEditor());
            ASSERT_NE(nullptr, axialEditor);
            ASSERT_EQ(0, axialEditor->SetStartPoint(__DK_POS{1, 2}));
            ASSERT_EQ(0, axialEditor->SetEndPoint(__DK_POS{30, 40}));
            shading = XPLUnitOf(axial)->ID;
            made.push_back({shading, kXPLUnitShading});
            IXEKBaseUnit* space = editor->CreateResourceUnit(7);
            ASSERT_NE(nullptr, space);
            // A new colour space has no type until one is given (its editor
            // offers no setter yet).
            static_cast<CXPLColorSpace*>(XPLUnitOf(space))->Type = DK_COLORSPACE_TYPE(2);
            static_cast<CXPLColorSpace*>(XPLUnitOf(space))->BitsPerComponent = 8;
            static_cast<CXPLColorSpace*>(XPLUnitOf(space))->BitsInUse = 8;
            made.push_back({space->GetID(), kXPLUnitColorSpace});
            IXEKBaseUnit* param = editor->CreateResourceUnit(8);
            ASSERT_NE(nullptr, param);
            made.push_back({param->GetID(), kXPLUnitDrawParam});
            IXEKGraphicUnit* path = editor->CreateGraphicUnit(14);
            ASSERT_NE(nullptr, path);
            auto* pathEditor = static_cast<IXEKPathEditor*>(XPLUnitOf(path)->QueryInterface(kXEKIIDPathEditor));
            ASSERT_NE(nullptr, pathEditor);
            ASSERT_EQ(0, pathEditor->AddRect(__DK_BOX{1, 2, 11, 22}));
            ASSERT_EQ(0, pathEditor->SetFill(true));
            pathID = XPLUnitOf(path)->ID;
            made.push_back({pathID, kXPLUnitPath});

            ASSERT_EQ(0, editor->SavePart(subset, 259, nullptr));
            EXPECT_TRUE(ResEditPart(book.Doc)->PendingUnits.empty());
            EXPECT_FALSE(editor->IsModified());
            if (subset == kXPLSubsetA) {
                const std::string text = ResEditPartText(book.Doc, L"/Doc_1/Res/Res_1.xml");
                const size_t spaces = text.find("<ColorSpaces>");
                const size_t params = text.find("<DrawParams>");
                const size_t shadings = text.find("<Shadings>");
                const size_t images = text.find("<Images>");
                const size_t paths = text.find("<Paths>");
                ASSERT_NE(std::string::npos, images) << text;
                EXPECT_LT(spaces, params);
                EXPECT_LT(params, paths);
                EXPECT_LT(paths, shadings);
                EXPECT_LT(shadings, images);
                EXPECT_NE(std::string::npos, text.find("<Res BaseLoc=\"Res\">")) << text;
            }
            ASSERT_EQ(0, ResEditCommit(book));
            book.Close();
        }
        OpenedBookFile again(path, nullptr);
        ASSERT_EQ(0, again.OpenCode);
        CXPLSingleResource* part = ResEditPart(again.Doc);
        ASSERT_NE(nullptr, part);
        EXPECT_NE(nullptr, part->LookupUnit(5, kXPLUnitColorSpace));
        for (const Made& unit : made)
            EXPECT_NE(nullptr, part->LookupUnit(unit.id, unit.kind)) << unit.id << " kind " << unit.kind;
        auto* readPath = dynamic_cast<CXPLPath*>(part->LookupUnit(pathID, kXPLUnitPath));
        ASSERT_NE(nullptr, readPath);
        readPath->EnsureBuilt();
        EXPECT_TRUE(readPath->Fill);
        EXPECT_EQ((std::vector<uint8_t>{kXPLSegmentRect}), readPath->Commands);
        EXPECT_EQ((std::vector<double>{1, 2, 10, 20}), readPath->Coordinates);
        auto* axial = dynamic_cast<CXPLAxialShd*>(part->LookupUnit(shading, kXPLUnitShading));
        ASSERT_NE(nullptr, axial);
        EXPECT_EQ(30, axial->GetEndPoint().x);
        EXPECT_EQ(40, axial->GetEndPoint().y);
        auto* image = dynamic_cast<CXPLImage*>(part->LookupUnit(made[0].id, kXPLUnitImage));
        ASSERT_NE(nullptr, image);
        XPLFileData data;
        ASSERT_EQ(0, image->GetImageData(&data));
        EXPECT_EQ(ResEditPng(), std::string(reinterpret_cast<const char*>(data.Data), static_cast<size_t>(data.Length)));
        image->ReleaseImageData(&data);
        again.Close();
    }
}

// The book of ResEditBook with the picture units of druxgen: a grey colour
// space (20), an image file cluster (21), an image of the part
// "Image.png" (22) and a tiny image (23).
druxgen::Book ResEditPictureBook()
{
    druxgen::Book book = ResEditBook();
    book.Documents[0].MaxUnitID = L"30";
    const std::string png = ResEditPng();
    for (druxgen::Part& part : druxgen::ImageUnits(book.Resources[0], 20, druxgen::Bytes(png.begin(), png.end())))
        book.Parts.push_back(part);
    return book;
}

// Whether the package gives the part's bytes.
bool ResEditHasEntry(CXPLDocument* document, const wchar_t* path)
{
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    const int rc = document->Context->ReadPartBytes(CUnicodeString(path), XPLCryptInfo(), &bytes, &size, true);
    delete[] bytes;
    return rc == 0 && size > 0;
}

TEST(ResourceEditor, ARemovedImageLeavesWithItsFileAtTheNextOrdinarySaveOnly)
{
    const wchar_t* picture = L"/Doc_1/Res/Res/Image.png";
    druxtest::KitSession kit;
    const std::wstring path = kit.Book(ResEditPictureBook());
    {
        OpenedBookFile book(path, nullptr);
        ASSERT_EQ(0, book.OpenCode);
        CXPLSingleResourceEditor* editor = ResEditPartEditor(book.Doc);
        ASSERT_NE(nullptr, editor);
        ASSERT_TRUE(ResEditHasEntry(book.Doc, picture));
        EXPECT_EQ(1, editor->RemoveUnitWithFiles(kXPLUnitImage, 22));
        EXPECT_EQ(0, editor->RemoveUnitWithFiles(kXPLUnitImage, 22));
        CXPLSingleResource* part = ResEditPart(book.Doc);
        ASSERT_EQ(1u, part->DeletedPaths.size());
        EXPECT_EQ(CUnicodeString(picture), part->DeletedPaths[0]);

        // A save that rewrites everything keeps the file and the list.
        book.Doc->Context->SetRewriteAll(true);
        ASSERT_EQ(0, editor->SavePart(kXPLSubsetFull, 259, nullptr));
        EXPECT_TRUE(ResEditHasEntry(book.Doc, picture));
        EXPECT_EQ(1u, part->DeletedPaths.size());
        book.Doc->Context->SetRewriteAll(false);

        // A control's writer is not there yet: the save fails before the
        // package changes, and keeps both lists.
        IXEKBaseUnit* control = editor->CreateControl(1);
        ASSERT_NE(nullptr, control);
        EXPECT_NE(0, editor->SavePart(kXPLSubsetFull, 259, nullptr));
        EXPECT_TRUE(ResEditHasEntry(book.Doc, picture));
        EXPECT_EQ(1u, part->DeletedPaths.size());
        EXPECT_FALSE(part->PendingUnits.empty());

        // Without it the next save succeeds and the file goes.
        EXPECT_EQ(1, editor->RemoveUnitWithFiles(kXPLUnitControl, control->GetID()));
        ASSERT_EQ(0, editor->SavePart(kXPLSubsetFull, 259, nullptr));
        EXPECT_FALSE(ResEditHasEntry(book.Doc, picture));
        EXPECT_TRUE(part->DeletedPaths.empty());
        EXPECT_TRUE(part->PendingUnits.empty());
        ASSERT_EQ(0, ResEditCommit(book));
        book.Close();
    }
    OpenedBookFile again(path, nullptr);
    ASSERT_EQ(0, again.OpenCode);
    CXPLSingleResource* part = ResEditPart(again.Doc);
    ASSERT_NE(nullptr, part);
    EXPECT_EQ(nullptr, part->LookupUnit(22, kXPLUnitImage));
    EXPECT_NE(nullptr, part->LookupUnit(23, kXPLUnitImage));
    EXPECT_NE(nullptr, part->LookupUnit(21, kXPLUnitImageFileCluster));
    EXPECT_FALSE(ResEditHasEntry(again.Doc, picture));
    EXPECT_TRUE(ResEditHasEntry(again.Doc, L"/Doc_1/Res/Res/Images.dat"));
    again.Close();
}

TEST(ResourceEditor, AFileAnotherUnitStillNamesStays)
{
    druxgen::Book shared = ResEditPictureBook();
    // A second image of the same picture part.
    for (druxgen::Element& collection : shared.Resources[0].Collections) {
        if (collection.Name == L"Images")
            collection.Children.push_back(druxgen::Element{
                L"Image",
                {{L"ID", L"24"}, {L"Width", L"4"}, {L"Height", L"2"}},
                L"",
                {druxgen::Element{L"Data", {}, L"", {druxgen::Element{L"ImageFile", {}, L"Image.png", {}}}}}});
    }
    druxtest::KitSession kit;
    const std::wstring path = kit.Book(shared);
    OpenedBookFile book(path, nullptr);
    ASSERT_EQ(0, book.OpenCode);
    CXPLSingleResourceEditor* editor = ResEditPartEditor(book.Doc);
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(1, editor->RemoveUnitWithFiles(kXPLUnitImage, 22));
    ASSERT_EQ(0, editor->SavePart(kXPLSubsetFull, 259, nullptr));
    EXPECT_TRUE(ResEditHasEntry(book.Doc, L"/Doc_1/Res/Res/Image.png"));

    book.Close();
}

TEST(ResourceEditor, AFileAUnitOfAnotherPartNamesStays)
{
    // The document's part (ResEditPictureBook) and a second part of the same
    // folder, "Doc_1/Res/Res_2.xml", which its owner names: its image 40
    // names the document's "Image.png" as well, unless the owner is "none".
    const wchar_t* picture = L"/Doc_1/Res/Res/Image.png";
    struct Case {
        const char* owner;  // "page", "template", or "none": no second part
        bool loaded;        // the owner is loaded before the save
        bool damaged;       // the second part is stored as bytes that do not read
        bool stays;
    };
    const Case cases[] = {
        {"none", false, false, false},
        {"page", false, false, true},
        {"page", true, false, true},
        {"template", false, false, true},
        {"page", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.owner) + (c.loaded ? " loaded" : "") + (c.damaged ? " damaged" : ""));
        druxgen::Book book = ResEditPictureBook();
        const std::wstring owner(c.owner, c.owner + std::strlen(c.owner));
        if (owner != L"none") {
            druxgen::ResourcePart second;
            second.Path = L"Doc_1/Res/Res_2.xml";
            second.BaseLoc = L"Res";
            second.Collections.push_back(druxgen::Element{
                L"Images",
                {},
                L"",
                {druxgen::Element{
                    L"Image",
                    {{L"ID", L"40"}, {L"Width", L"4"}, {L"Height", L"2"}},
                    L"",
                    {druxgen::Element{L"Data", {}, L"", {druxgen::Element{L"ImageFile", {}, L"Image.png", {}}}}}}}});
            if (c.damaged)
                book.Parts.push_back(druxgen::Part{second.Path, druxgen::Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'a', 'r', 't'}});
            else
                book.Resources.push_back(second);
            if (owner == L"page") {
                book.Pages[0].PageRes = {L"../Res/Res_2.xml"};
            } else {
                book.Documents[0].TemplatePages = {{L"50", L"Templates/T1.xml", L"", L""}};
                druxgen::Page templatePage;
                templatePage.Path = L"Doc_1/Templates/T1.xml";
                templatePage.PageRes = {L"../Res/Res_2.xml"};
                book.Pages.push_back(templatePage);
            }
        }
        OpenedBook opened(book);
        ASSERT_EQ(0, opened.OpenCode);
        CXPLPage* page = c.loaded ? opened.Doc->LoadPage(1u) : nullptr;
        CXPLSingleResourceEditor* editor = ResEditPartEditor(opened.Doc);
        ASSERT_NE(nullptr, editor);
        ASSERT_TRUE(ResEditHasEntry(opened.Doc, picture));
        ASSERT_EQ(1, editor->RemoveUnitWithFiles(kXPLUnitImage, 22));
        ASSERT_EQ(0, editor->SavePart(kXPLSubsetFull, 259, nullptr));
        EXPECT_EQ(c.stays, ResEditHasEntry(opened.Doc, picture));
        if (page != nullptr)
            opened.Doc->ReleasePage(page);
    }
}

}  // namespace

namespace {

// One page placing the path 5 of the document's resource part (text XML)
// with the reference 20, and the path 6 with the reference 21.
druxgen::Book ResEditPlacedPathBook()
{
    druxgen::Book book = druxtest::PagedBook(1);
    book.Documents[0].PublicRes = {L"Res/Res_1.xml"};
    book.Documents[0].MaxUnitID = L"30";
    druxgen::ResourcePart part;
    part.Path = L"Doc_1/Res/Res_1.xml";
    part.BaseLoc = L"Res";
    druxgen::Element paths{L"Paths", {}, L"", {}};
    for (const wchar_t* id : {L"5", L"6"}) {
        paths.Children.push_back(druxgen::Element{
            L"Path",
            {{L"ID", id}, {L"Fill", L"true"}, {L"Stroke", L"false"}},
            L"",
            {druxgen::Element{L"AbbreviatedData", {}, L"R 0 0 10 10", {}}}});
    }
    part.Collections.push_back(paths);
    book.Resources.push_back(part);
    druxgen::PageBlock block;
    block.ID = L"1";
    for (const auto& [id, unit] : {std::pair{L"20", L"5"}, std::pair{L"21", L"6"}}) {
        druxgen::BlockItem item;
        item.Object.ID = id;
        item.Object.BaseRef = unit;
        block.Items.push_back(item);
    }
    druxgen::Layer layer;
    layer.Blocks.push_back(block);
    book.Pages[0].Layers.push_back(layer);
    return book;
}

}  // namespace

TEST(ResourceEditor, AUnitRemovedFromTheDocumentsPartLeavesTheLoadedPages)
{
    OpenedBook book(ResEditPlacedPathBook());
    ASSERT_EQ(0, book.OpenCode);
    CXPLPage* page = book.Doc->LoadPage(1u);
    ASSERT_NE(nullptr, page);
    ASSERT_NE(nullptr, page->FindGraphicRef(20));
    ASSERT_NE(nullptr, page->HitTestGraphicRef(5, 5, false));
    auto* editor = dynamic_cast<CXPLResourceCollectionEditor*>(book.Doc->PublicResources->GetEditor());
    ASSERT_NE(nullptr, editor);
    // The page's reference lets the unit go before it is destroyed; the
    // page draws and answers without it.
    ASSERT_EQ(1, editor->RemoveUnitWithFiles(kXPLUnitPath, 5));
    EXPECT_EQ(nullptr, page->FindGraphicRef(20));
    ASSERT_NE(nullptr, page->FindGraphicRef(21));
    EXPECT_EQ(21, page->HitTestGraphicRef(5, 5, false)->ID);
    EXPECT_EQ(0, page->Draw(nullptr, kDKIdentityMatrix, nullptr, nullptr));
    book.Doc->ReleasePage(page);
}
