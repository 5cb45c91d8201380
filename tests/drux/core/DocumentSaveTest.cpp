// Documents saved back into their books and read again: extension data
// appended as one more block, a save with nothing to write, a protected
// book rewritten, pages inserted and deleted with the package's parts and
// the outline following, the document part as each version and subset
// writes it, and a save cancelled after a page.
#include <gtest/gtest.h>

#include "EditingTestSupport.h"
#include "drux/core/XEKDRUXFileEditor.h"
#include "drux/core/XPLDRUXFileEditor.h"
#include "drux/core/XPLDocCommonData.h"
#include "drux/core/XPLDocContext.h"
#include "drux/pages/XPLPages.h"
#include "drux/text/XPLOutlineElem.h"
#include "package/xda/XDAContainer.h"
#include "DruxGenSecurity.h"
#include "MemoryFileOp.h"
#include "drux/security/XPLModelStream.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace druxtest;

__XEK_EXTPARTINFO DocSaveExt(const wchar_t* partID, const std::string& data)
{
    __XEK_EXTPARTINFO info{};
    info.PartID = partID;
    info.Name = L"Reading data";
    info.Version = L"1.0";
    info.Author = L"Lectra";
    info.Data.Data = reinterpret_cast<uint8_t*>(const_cast<char*>(data.data()));
    info.Data.Length = static_cast<int64_t>(data.size());
    return info;
}

std::string DocSaveExtData(IXEKDoc* document, const wchar_t* partID)
{
    __XEK_EXTPARTINFO read{};
    read.PartID = partID;
    if (document == nullptr || document->GetExtensionByID(&read) != 0)
        return "(none)";
    std::string text(read.Data.Data, read.Data.Data + read.Data.Length);
    document->FreeExtensionData(&read);
    return text;
}

// The document part's text as the editor writes it.
std::string DocSaveDocumentXML(CXPLDocumentEditor* editor, uint32_t subset, int32_t version, int* code = nullptr)
{
    XPLModelStreamPtr stream = XPLNewModelStream();
    const int rc = editor->WriteDocumentXML(stream.get(), subset, version);
    if (code != nullptr)
        *code = rc;
    return TakeStreamText(stream.release());
}

TEST(DocumentSave, ExtensionDataGoesInAsOneMoreBlockAndReadsBack)
{
    EditedBook book(SquaresBook(2));
    ASSERT_EQ(0, book.OpenCode);
    ASSERT_NE(nullptr, book.Editor);
    const int32_t blocks = book.Blocks();
    const std::string annotations = "<Annotations><Highlight page=\"1\"/></Annotations>";
    const __XEK_EXTPARTINFO info = DocSaveExt(L"ReadingData", annotations);
    ASSERT_EQ(0, book.Editor->SetExtensionPart(&info));
    ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
    EXPECT_FALSE(book.Editor->IsModified());
    EXPECT_EQ(blocks + 1, book.Blocks());

    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    EXPECT_EQ(blocks + 1, book.Blocks());
    EXPECT_EQ(annotations, DocSaveExtData(book.Face, L"ReadingData"));
    // The pages read as before.
    const DrawnPage page(book.Face, 2);
    ASSERT_EQ(0, page.Code);
    EXPECT_EQ(Rgb(kSquareColours[1]), page.SquareAt(10, SquareTop(2)));

    // Nothing changed: nothing is written and nothing appended.
    const Bytes before = book.FileBytes();
    ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
    EXPECT_EQ(before, book.FileBytes());
    EXPECT_EQ(blocks + 1, book.Blocks());
}

TEST(DocumentSave, TheDocumentPartFollowsTheVersionAndSubset)
{
    EditedBook book(PagedBook(2));
    ASSERT_EQ(0, book.OpenCode);
    CXPLDocumentEditor* editor = book.Editor;
    ASSERT_NE(nullptr, editor);
    XPL_DOCCOMMONDATA* data = book.Doc->CommonData;
    ASSERT_NE(nullptr, data);

    // The unit is written only when it is not 0.1 mm.
    EXPECT_EQ(std::string::npos, DocSaveDocumentXML(editor, 16, 259).find("DefaultUnit"));
    data->DefaultUnit = 0.2;
    EXPECT_NE(std::string::npos, DocSaveDocumentXML(editor, 16, 259).find("<DefaultUnit>0.2</DefaultUnit>"));
    data->DefaultUnit = 0.1;

    // Without a content box 1.1 writes the physical box in its place, 1.2
    // writes none.
    delete data->PageArea.ContentBox;
    data->PageArea.ContentBox = nullptr;
    const std::string at257 = DocSaveDocumentXML(editor, 16, 257);
    const std::string physical = "<PhysicalBox>0 0 210 297</PhysicalBox>";
    EXPECT_NE(std::string::npos, at257.find(physical)) << at257;
    EXPECT_NE(std::string::npos, at257.find("<ContentBox>0 0 210 297</ContentBox>")) << at257;
    EXPECT_EQ(std::string::npos, DocSaveDocumentXML(editor, 16, 258).find("ContentBox"));

    // Subset 1 ends after the outline: no extension list there.
    auto* outlines = static_cast<CXPLOutlines*>(editor->GetOutlines());
    auto* outlinesEditor = dynamic_cast<CXPLOutlinesEditor*>(outlines->GetEditor());
    ASSERT_NE(nullptr, outlinesEditor);
    IXEKOutlineElem* entry = nullptr;
    ASSERT_EQ(0, outlinesEditor->AppendNewChild(&entry));
    auto* entryEditor = dynamic_cast<CXPLOutlineElemEditor*>(static_cast<CXPLOutlineElem*>(entry)->GetEditor());
    ASSERT_NE(nullptr, entryEditor);
    ASSERT_EQ(0, entryEditor->SetTitle(L"Chapter"));
    const std::string notes = "<n/>";
    const __XEK_EXTPARTINFO info = DocSaveExt(L"Notes", notes);
    ASSERT_EQ(0, editor->SetExtensionPart(&info));
    const std::string full = DocSaveDocumentXML(editor, 16, 259);
    const std::string a = DocSaveDocumentXML(editor, 1, 259);
    EXPECT_NE(std::string::npos, full.find("<Extension><ExtPart PartID=\"Notes\""));
    EXPECT_NE(std::string::npos, a.find("</Outlines></Document>")) << a;
    EXPECT_EQ(std::string::npos, a.find("Extension"));
    // ...and is stored deflated, the full subset as binary XML.
    FakeContainer recorder;
    book.Doc->Context->SaveTarget = &recorder;
    for (const auto& [subset, code] : {std::pair<uint32_t, int>{1, 2}, {16, 1}}) {
        ASSERT_EQ(0, editor->WriteDocumentPart(subset, 259));
        ASSERT_FALSE(recorder.Writes.empty());
        EXPECT_EQ(Text(book.Doc->PartPath), Narrow(recorder.Writes.back().Path));
        EXPECT_EQ(code, recorder.Writes.back().Codes.front()) << subset;
    }
    book.Doc->Context->SaveTarget = nullptr;

    // A reflow-only document must name its structure.
    int rc = 0;
    DocSaveDocumentXML(editor, 8, 259, &rc);
    EXPECT_EQ(kXPLDocSaveWriteNoStructurePath, rc);

    // Temporary IDs handed out in a 1.0 document become real ones above the
    // highest ID when it is written at 1.1 or later.
    CXPLDocContext* context = book.Doc->Context;
    const int64_t highest = context->GetMaxUnitID();
    context->Version = 256;
    EXPECT_EQ(-1, context->NewUnitID());
    EXPECT_EQ(-2, context->NewUnitID());
    context->Version = 259;
    const std::string folded = DocSaveDocumentXML(editor, 16, 259);
    EXPECT_NE(std::string::npos, folded.find("<MaxUnitID>" + std::to_string(highest + 2) + "</MaxUnitID>"))
        << folded;
    EXPECT_EQ(0, context->TemporaryIDs);
    EXPECT_EQ(highest + 2, context->GetMaxUnitID());
}

// A progress callback that records the calls and cancels after a page.
class DocSaveProgress : public IXEKSaveProgress {
public:
    void OnDocumentBegin(int32_t count, int32_t index) override { Calls.push_back("doc " + Pair(count, index)); }
    void OnDocumentEnd(int32_t count, int32_t index) override { Calls.push_back("/doc " + Pair(count, index)); }
    void OnPageBegin(uint32_t count, uint32_t page) override { Calls.push_back("page " + Pair(count, page)); }
    void OnPageEnd(uint32_t count, uint32_t page) override
    {
        Calls.push_back("/page " + Pair(count, page));
        ended = page;
    }
    void OnCommitBegin() override { Calls.push_back("commit"); }
    void OnCommitEnd() override { Calls.push_back("/commit"); }
    bool IsCancelled() override { return CancelAfter != 0 && ended >= CancelAfter; }

    uint32_t CancelAfter = 0;
    std::vector<std::string> Calls;

private:
    static std::string Pair(int64_t a, int64_t b) { return std::to_string(a) + "," + std::to_string(b); }
    uint32_t ended = 0;
};

TEST(DocumentSave, ACancelledSaveCommitsNothingAndALaterOneSucceeds)
{
    EditedBook book(SquaresBook(3));
    ASSERT_EQ(0, book.OpenCode);
    ASSERT_EQ(0, book.Editor->InsertPage(2, nullptr, nullptr));
    const std::string notes = "<n/>";
    const __XEK_EXTPARTINFO info = DocSaveExt(L"Notes", notes);
    ASSERT_EQ(0, book.Editor->SetExtensionPart(&info));
    const Bytes before = book.FileBytes();
    DocSaveProgress progress;
    progress.CancelAfter = 1;
    EXPECT_EQ(kXPLSaveCancelled, book.Editor->SaveWithFlags(1, 0, &progress));
    EXPECT_EQ((std::vector<std::string>{"page 4,1", "/page 4,1"}), progress.Calls);
    EXPECT_EQ(before, book.FileBytes());
    EXPECT_TRUE(book.Editor->IsModified());

    DocSaveProgress quiet;
    ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, &quiet));
    EXPECT_EQ("commit", quiet.Calls[quiet.Calls.size() - 2]);
    EXPECT_EQ("/commit", quiet.Calls.back());
    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    EXPECT_EQ(4u, book.Face->GetPageCountValue());
    EXPECT_EQ(notes, DocSaveExtData(book.Face, L"Notes"));
    EXPECT_EQ(Rgb(kSquareColours[1]), DrawnPage(book.Face, 3).SquareAt(10, SquareTop(2)));
}

// The names in a folder.
std::vector<std::string> DocSaveFolder(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DocumentSave, TwoNewDocumentsSavedAsANewBook)
{
    BundleKit kit;
    const std::wstring source = kit.Dir.WFile("source.drux");
    ASSERT_EQ("", druxgen::WriteFile(SquaresBook(3), source));
    IXEKDRUXFile* made = nullptr;
    ASSERT_EQ(0, DruxKitCreateFile(&made));
    FilePtr file(made);
    auto* fileEditor = static_cast<IXEKDRUXFileEditor*>(file->QueryInterface(kXEKIIDDRUXFileEditor));
    ASSERT_NE(nullptr, fileEditor);
    EXPECT_EQ(static_cast<void*>(file.get()), fileEditor->QueryInterface(kXEKIIDDRUXFile));
    IXEKDoc* first = nullptr;
    IXEKDoc* second = nullptr;
    EXPECT_EQ(5, fileEditor->InsertDoc(1, &first));
    ASSERT_EQ(0, fileEditor->InsertDoc(0, &first));
    ASSERT_EQ(0, fileEditor->InsertDoc(1, &second));
    EXPECT_EQ("/Doc_1/Document.xml", Text(static_cast<CXPLDocument*>(first->QueryInterface(kXEKSelf))->PartPath));
    EXPECT_EQ("/Doc_2/Document.xml", Text(static_cast<CXPLDocument*>(second->QueryInterface(kXEKSelf))->PartPath));
    for (IXEKDoc* document : {first, second}) {
        CXPLDocumentEditor* editor = EditorOf(document);
        ASSERT_NE(nullptr, editor);
        ASSERT_EQ(0, editor->InsertPagesFromFile(1, source.c_str(), 1, 3));
        __DK_BOX box{0, 0, 100, 200};
        ASSERT_EQ(0, editor->SetPageArea(0, box));
    }

    const std::wstring target = kit.Dir.WFile("saved.drux");
    DocSaveProgress progress;
    ASSERT_EQ(0, fileEditor->SaveAs(target.c_str(), 259, 16, &progress));
    EXPECT_EQ("doc 2,0", progress.Calls.front());
    EXPECT_EQ("/commit", progress.Calls.back());
    // Nothing is left beside the book, and the work folders are gone.
    EXPECT_EQ((std::vector<std::string>{"saved.drux", "source.drux", "work"}), DocSaveFolder(kit.Dir.Path()));

    IXEKDRUXFile* opened = nullptr;
    ASSERT_EQ(0, DruxKitCreateFile(&opened));
    FilePtr reread(opened);
    ASSERT_EQ(0, reread->OpenFile(target.c_str(), 0));
    int32_t documents = 0;
    ASSERT_EQ(0, reread->GetDocCount(&documents));
    ASSERT_EQ(2, documents);
    IXEKDRUXFile* original = nullptr;
    ASSERT_EQ(0, DruxKitCreateFile(&original));
    FilePtr sourceFile(original);
    ASSERT_EQ(0, sourceFile->OpenFile(source.c_str(), 0));
    IXEKDoc* sourceDoc = nullptr;
    ASSERT_EQ(0, sourceFile->OpenDoc(&sourceDoc, 0, nullptr));
    for (int32_t d = 0; d < 2; ++d) {
        IXEKDoc* document = nullptr;
        ASSERT_EQ(0, reread->OpenDoc(&document, d, nullptr));
        ASSERT_EQ(3u, document->GetPageCountValue());
        for (uint32_t n = 1; n <= 3; ++n) {
            const DrawnPage saved(document, n);
            const DrawnPage expected(sourceDoc, n);
            ASSERT_EQ(0, saved.Code);
            EXPECT_EQ(expected.Pixels, saved.Pixels) << d << "/" << n;
            EXPECT_EQ(Rgb(kSquareColours[(n - 1) % 3]), saved.SquareAt(10, SquareTop(static_cast<int>(n))));
        }
    }
}

// The book saved as "copy.drux" beside it (version 1.3, the full subset)
// and that file opened; null when either fails.
FilePtr DocSaveAsCopy(EditedBook& book)
{
    auto* fileEditor = static_cast<IXEKDRUXFileEditor*>(book.File->QueryInterface(kXEKIIDDRUXFileEditor));
    const std::wstring target = book.Kit.Dir.WFile("copy.drux");
    IXEKDRUXFile* made = nullptr;
    if (fileEditor == nullptr || fileEditor->SaveAs(target.c_str(), 259, 16, nullptr) != 0 ||
        DruxKitCreateFile(&made) != 0)
        return nullptr;
    FilePtr copy(made);
    return copy->OpenFile(target.c_str(), 0) == 0 ? std::move(copy) : nullptr;
}

// A composite unit read from the book and changed through its editor: the
// drawing parameter of its own resource part fills green instead of blue,
// and a drawing parameter is added to that part. Every kind of save writes
// the part back: the page draws green when the book is read again, and the
// part holds the new unit.
TEST(DocumentSave, ACompositeUnitsOwnPartChangedThroughItsEditorIsWrittenBack)
{
    enum class Kind { kIncremental, kRewrite, kSaveAs };
    for (Kind kind : {Kind::kIncremental, Kind::kRewrite, Kind::kSaveAs}) {
        SCOPED_TRACE(kind == Kind::kIncremental ? "incremental" : kind == Kind::kRewrite ? "rewrite" : "save as");
        EditedBook book(CompositeSquaresBook(2));
        ASSERT_EQ(0, book.OpenCode);
        ASSERT_EQ(Rgb(kSquareColours[1]), DrawnPage(book.Face, 1).SquareAt(10, SquareTop(1)));
        ASSERT_TRUE(FillCompositeSquare(book.Face, kSquareColours[2]));
        ASSERT_EQ(Rgb(kSquareColours[2]), DrawnPage(book.Face, 1).SquareAt(10, SquareTop(1)));
        CXPLSingleResource* own = CompositeSquareOf(book.Face)->OwnResource;
        ASSERT_NE(nullptr, own);
        EXPECT_EQ(CUnicodeString(kCompositeSquarePart), own->PartPath);
        auto* ownEditor = dynamic_cast<CXPLSingleResourceEditor*>(own->GetEditor());
        ASSERT_NE(nullptr, ownEditor);
        IXEKBaseUnit* added = ownEditor->CreateResourceUnit(kXPLUnitDrawParam);
        ASSERT_NE(nullptr, added);
        const int64_t addedID = XPLUnitOf(added)->ID;

        FilePtr copy;
        IXEKDoc* document = nullptr;
        if (kind == Kind::kSaveAs) {
            copy = DocSaveAsCopy(book);
            ASSERT_NE(nullptr, copy);
            ASSERT_EQ(0, copy->OpenDoc(&document, 0, nullptr));
        } else {
            ASSERT_EQ(0, book.Editor->SaveWithFlags(kind == Kind::kIncremental ? 1 : 0, 0, nullptr));
            EXPECT_FALSE(book.Editor->IsModified());
            book.Reopen();
            ASSERT_EQ(0, book.OpenCode);
            document = book.Face;
        }
        EXPECT_EQ(Rgb(kSquareColours[2]), DrawnPage(document, 1).SquareAt(10, SquareTop(1)));
        EXPECT_EQ(Rgb(kSquareColours[1]), DrawnPage(document, 2).SquareAt(10, SquareTop(2)));
        CXPLCompositeGraphicUnit* read = CompositeSquareOf(document);
        ASSERT_NE(nullptr, read);
        ASSERT_NE(nullptr, read->OwnResource);
        EXPECT_NE(nullptr, read->OwnResource->LookupUnit(addedID, kXPLUnitDrawParam));
    }
}

// Protects a written book with the passwords "owner" and "reader", the
// reader allowed to view.
void DocSaveProtect(const std::wstring& path)
{
    druxgen::Protection protection;
    protection.OwnerPassword = L"owner";
    protection.UserPassword = L"reader";
    protection.Permissions = {{0, 1, 0xFFFF}};
    EXPECT_EQ("", druxgen::ProtectFile(path, protection, 0));
}

TEST(DocumentSave, SaveAsRefusesWhatItCannotWriteAndLeavesTheTargetAsItWas)
{
    EditedBook book(SquaresBook(2), "book.drux", L"owner", DocSaveProtect);
    ASSERT_EQ(0, book.OpenCode);
    auto* fileEditor = static_cast<IXEKDRUXFileEditor*>(book.File->QueryInterface(kXEKIIDDRUXFileEditor));
    ASSERT_NE(nullptr, fileEditor);
    const std::wstring target = book.Kit.Dir.WFile("copy.drux");
    EXPECT_EQ(5, fileEditor->SaveAs(L"", 259, 16, nullptr));
    // 1.0 cannot hold a password protection.
    EXPECT_EQ(53, fileEditor->SaveAs(target.c_str(), 256, 16, nullptr));
    EXPECT_FALSE(EosFileExists(target.c_str()));
    // A protected document that is not open cannot be written.
    book.File->CloseDoc(book.Face);
    book.Face = nullptr;
    EXPECT_EQ(50, fileEditor->SaveAs(target.c_str(), 259, 16, nullptr));
    EXPECT_FALSE(EosFileExists(target.c_str()));

    // A save that stops (here cancelled after a page) leaves a file that
    // was at the target as it was, and nothing beside it.
    const std::string old = "an older file";
    WriteFileBytes(Narrow(target), Bytes(old.begin(), old.end()));
    ASSERT_EQ(0, book.File->OpenDoc(&book.Face, 0, L"owner"));
    DocSaveProgress cancelling;
    cancelling.CancelAfter = 1;
    EXPECT_EQ(kXPLSaveCancelled, fileEditor->SaveAs(target.c_str(), 259, 16, &cancelling));
    EXPECT_EQ(Bytes(old.begin(), old.end()), ReadFileBytes(Narrow(target)));
    const std::vector<std::string> left = DocSaveFolder(book.Kit.Dir.Path());
    EXPECT_EQ((std::vector<std::string>{"book.drux", "copy.drux", "work"}), left);
    // One work folder is the package file's own; the save's is gone.
    EXPECT_EQ(1u, DocSaveFolder(Narrow(book.Kit.Work)).size());
    // Then it succeeds, the protection carried over and the replaced
    // file's permissions kept.
    ASSERT_EQ(0, chmod(Narrow(target).c_str(), 0640));
    ASSERT_EQ(0, fileEditor->SaveAs(target.c_str(), 259, 16, nullptr));
    struct stat saved;
    ASSERT_EQ(0, stat(Narrow(target).c_str(), &saved));
    EXPECT_EQ(0640u, saved.st_mode & 0777);
    IXEKDRUXFile* opened = nullptr;
    ASSERT_EQ(0, DruxKitCreateFile(&opened));
    FilePtr copy(opened);
    ASSERT_EQ(0, copy->OpenFile(target.c_str(), 0));
    EXPECT_EQ(1, copy->IsDocProtected(0));
    IXEKDoc* document = nullptr;
    EXPECT_EQ(50, copy->OpenDoc(&document, 0, L"wrong"));
    ASSERT_EQ(0, copy->OpenDoc(&document, 0, L"reader"));
    EXPECT_EQ(Rgb(kSquareColours[1]), DrawnPage(document, 2).SquareAt(10, SquareTop(2)));
}

// A book saved as a new book after its protection changed, and not saved
// since: the new book's document names the security part that goes with it
// (a protection given now opens with its passwords), or none (a protection
// taken away opens without one).
TEST(DocumentSave, ASaveAsANewBookCarriesTheProtectionAsItStandsNow)
{
    const struct {
        const char* what;
        bool protectedBefore;
        std::function<int(CXPLDocumentEditor*)> change;
        const wchar_t* password;  // that opens the new book, null: none is asked for
    } cases[] = {
        {"protected now", false,
         [](CXPLDocumentEditor* editor) {
             int rc = editor->SetAdminPassword(L"owner");
             if (rc == 0)
                 rc = editor->SetUserPassword(L"reader");
             // The reader may view.
             return rc != 0 ? rc : editor->SetPermission(0, 1, 0xFFFF);
         },
         L"reader"},
        {"unprotected now", true, [](CXPLDocumentEditor* editor) { return editor->RemoveSecurity(); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditedBook book(SquaresBook(2), "book.drux", c.protectedBefore ? L"owner" : nullptr,
                        c.protectedBefore ? std::function<void(const std::wstring&)>(DocSaveProtect) : nullptr);
        ASSERT_EQ(0, book.OpenCode);
        ASSERT_EQ(0, c.change(book.Editor));
        FilePtr copy = DocSaveAsCopy(book);
        ASSERT_NE(nullptr, copy);
        EXPECT_EQ(c.password != nullptr ? 1 : 0, copy->IsDocProtected(0));
        IXEKDoc* document = nullptr;
        if (c.password != nullptr) {
            EXPECT_EQ(50, copy->OpenDoc(&document, 0, L"wrong"));
        }
        ASSERT_EQ(0, copy->OpenDoc(&document, 0, c.password));
        EXPECT_EQ(Rgb(kSquareColours[1]), DrawnPage(document, 2).SquareAt(10, SquareTop(2)));
    }
}

// Under a new path a resource part that holds a script and form controls
// (units this model cannot write yet) is carried as stored, and a composite
// unit's own resource part goes with it.
TEST(DocumentSave, SavedAsANewBookEveryResourcePartGoesAlong)
{
    druxgen::Book stored = SquaresBook(1);
    stored.Documents[0].PublicRes = {L"Res/Res_1.xml"};
    druxgen::ResourcePart every;
    every.Path = L"Doc_1/Res/Res_1.xml";
    every.Collections = druxgen::EveryUnitKind(1000, L"Own.xml");
    stored.Resources.push_back(every);
    druxgen::ResourcePart own;
    own.Path = L"Doc_1/Res/Own.xml";
    own.Collections.push_back(druxgen::Element{
        L"ColorSpaces", {}, L"",
        {druxgen::Element{L"ColorSpace", {{L"ID", L"2000"}, {L"Type", L"RGB"}, {L"BitsPerComponent", L"8"}}, L"", {}}}});
    stored.Resources.push_back(own);
    stored.Documents[0].MaxUnitID = L"3000";
    EditedBook book(stored);
    ASSERT_EQ(0, book.OpenCode);
    FilePtr copy = DocSaveAsCopy(book);
    ASSERT_NE(nullptr, copy);
    IXEKDoc* document = nullptr;
    ASSERT_EQ(0, copy->OpenDoc(&document, 0, nullptr));
    auto* saved = static_cast<CXPLDocument*>(document->QueryInterface(kXEKSelf));
    druxns::IEosContainer* package = saved->Context->Container;
    EXPECT_NE(0, package->GetEntryType(L"/Doc_1/Res/Res_1.xml"));
    EXPECT_NE(0, package->GetEntryType(L"/Doc_1/Res/Own.xml"));
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    ASSERT_EQ(0, saved->Context->ReadPartBytes(CUnicodeString(L"/Doc_1/Res/Own.xml"), XPLCryptInfo(), &bytes, &size,
                                               true));
    const std::string part(reinterpret_cast<char*>(bytes), static_cast<size_t>(size));
    delete[] bytes;
    EXPECT_NE(std::string::npos, part.find("ColorSpace")) << part;
    EXPECT_EQ(Rgb(kSquareColours[0]), DrawnPage(document, 1).SquareAt(10, SquareTop(1)));
}

// The stored structure goes into a new book as the package stores it: its
// root part "StructureRoot.xml" and the story part it names. A story the
// book names but does not hold is not made up; a root the package holds
// but that cannot be read, or that does not parse (so that the parts it
// names cannot be found), stops the save with 20432289 and leaves no book
// at the path, instead of a book without them.
TEST(DocumentSave, SavedAsANewBookTheStoredStructureGoesAlongOrTheSaveStops)
{
    const wchar_t* rootPath = L"/Doc_1/StructureRoot.xml";
    const wchar_t* storyPath = L"/Doc_1/Story_1.xml";
    const std::string rootXML = "<StructureRoot><StoryRoot>Story_1.xml</StoryRoot></StructureRoot>";
    struct Case {
        const char* name;
        std::string root;  // the root part's text
        bool story;        // the story part is in the book
        bool damaged;      // the root's stored bytes are overwritten
        int code;
    };
    const Case cases[] = {
        {"whole", rootXML, true, false, 0},
        {"a story the book lacks", rootXML, false, false, 0},
        {"a root that cannot be read", rootXML, true, true, kXPLDocSaveStoredPartUnreadable},
        {"a root that does not parse", "<StructureRoot><StoryRoot>Story_1.xml</StoryRoot>", true, false,
         kXPLDocSaveStoredPartUnreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        druxgen::Book stored = SquaresBook(1);
        stored.Documents[0].StructureRoot = L"StructureRoot.xml";
        stored.Parts.push_back(druxgen::Part{rootPath, druxgen::Bytes(c.root.begin(), c.root.end())});
        const std::string story = "<Story/>";
        if (c.story)
            stored.Parts.push_back(druxgen::Part{storyPath, druxgen::Bytes(story.begin(), story.end())});
        EditedBook book(stored);
        ASSERT_EQ(0, book.OpenCode);
        if (c.damaged) {
            // The root's bytes as the package stores them (deflated), made
            // into bytes no inflation reads.
            __XDA_ECSITEM asStored{static_cast<uint8_t>(kXDACodeStored), nullptr};
            int64_t length = 0;
            ASSERT_EQ(0, book.Doc->Context->Container->ReadEntry(rootPath, nullptr, &length, 0, &asStored));
            Bytes raw(static_cast<size_t>(length));
            ASSERT_EQ(0, book.Doc->Context->Container->ReadEntry(rootPath, raw.data(), &length, 0, &asStored));
            book.Close();
            Bytes file = book.FileBytes();
            const auto at = std::search(file.begin(), file.end(), raw.begin(), raw.end());
            ASSERT_NE(file.end(), at);
            std::fill(at, at + static_cast<std::ptrdiff_t>(raw.size()), uint8_t{0xFF});
            WriteFileBytes(Narrow(book.Path), file);
            book.Open();
            ASSERT_EQ(0, book.OpenCode);
        }
        if (c.code != 0) {
            auto* fileEditor = static_cast<IXEKDRUXFileEditor*>(book.File->QueryInterface(kXEKIIDDRUXFileEditor));
            ASSERT_NE(nullptr, fileEditor);
            const std::wstring target = book.Kit.Dir.WFile("copy.drux");
            EXPECT_EQ(c.code, fileEditor->SaveAs(target.c_str(), 259, 16, nullptr));
            EXPECT_NE(0, access(Narrow(target).c_str(), F_OK)) << "a book was left at the path";
            continue;
        }
        FilePtr copy = DocSaveAsCopy(book);
        ASSERT_NE(nullptr, copy);
        IXEKDoc* document = nullptr;
        ASSERT_EQ(0, copy->OpenDoc(&document, 0, nullptr));
        auto* saved = static_cast<CXPLDocument*>(document->QueryInterface(kXEKSelf));
        EXPECT_EQ(2, saved->Context->Container->GetEntryType(rootPath));
        EXPECT_EQ(c.story ? 2 : 0, saved->Context->Container->GetEntryType(storyPath));
    }
}

// A save as a new book leaves the open book as unsaved as it was: the
// parts its new pages were given are not in it yet, and its deleted pages
// still have theirs. A page inserted afterwards takes a part of its own, and
// the save in place writes every page and takes the deleted page's parts
// out.
TEST(DocumentSave, ASaveAsANewBookLeavesTheBookToSaveStillToSave)
{
    EditedBook book(SquaresBook(3));
    ASSERT_EQ(0, book.OpenCode);
    const CXPLDocument* document = book.Doc;
    const CUnicodeString deletedPart = document->PagePaths[3];
    const wchar_t* deletedResources = L"/Doc_1/Pages/Res/Page_3.xml";
    ASSERT_NE(0, book.Doc->Context->Container->GetEntryType(deletedPart.GetBuffer()));
    ASSERT_NE(0, book.Doc->Context->Container->GetEntryType(deletedResources));
    // The green page goes; the blue one is copied to the end, as page 3.
    ASSERT_EQ(0, book.Editor->DeletePages(3, 1));
    ASSERT_EQ(0, book.Editor->InsertPage(3, static_cast<IXEKPage*>(book.Face->LoadPage(2)), nullptr));
    auto* fileEditor = static_cast<IXEKDRUXFileEditor*>(book.File->QueryInterface(kXEKIIDDRUXFileEditor));
    const std::wstring target = book.Kit.Dir.WFile("copy.drux");
    ASSERT_EQ(0, fileEditor->SaveAs(target.c_str(), 259, 16, nullptr));
    // A blank page takes place 3; the copy moves to 4.
    ASSERT_EQ(0, book.Editor->InsertPage(3, nullptr, nullptr));
    ASSERT_EQ(5u, document->PagePaths.size());
    EXPECT_NE(std::wstring(document->PagePaths[3].GetBuffer()), std::wstring(document->PagePaths[4].GetBuffer()));
    ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));

    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    ASSERT_EQ(4u, book.Face->GetPageCountValue());
    EXPECT_EQ(Rgb(kSquareColours[0]), DrawnPage(book.Face, 1).SquareAt(10, SquareTop(1)));
    EXPECT_EQ(Rgb(kSquareColours[1]), DrawnPage(book.Face, 2).SquareAt(10, SquareTop(2)));
    const DrawnPage blank(book.Face, 3);
    EXPECT_TRUE(std::all_of(blank.Pixels.begin(), blank.Pixels.end(), [](uint8_t b) { return b == 0xFF; }))
        << "the blank page has ink";
    EXPECT_EQ(Rgb(kSquareColours[1]), DrawnPage(book.Face, 4).SquareAt(10, SquareTop(2)));
    EXPECT_EQ(0, book.Doc->Context->Container->GetEntryType(deletedPart.GetBuffer()));
    EXPECT_EQ(0, book.Doc->Context->Container->GetEntryType(deletedResources));
}

// A book a caller hands in through a file-operation callback is saved
// through it, and the binary-XML parts the save wrote read back through it.
TEST(DocumentSave, ABookOfACallbackIsSavedAndReadThroughIt)
{
    BundleKit kit;
    Bytes bytes;
    ASSERT_EQ("", druxgen::WriteBytes(SquaresBook(2), bytes));
    druxgen::MemoryFileOp callback(bytes);
    {
        IXEKDRUXFile* made = nullptr;
        ASSERT_EQ(0, DruxKitCreateFile(&made));
        FilePtr file(made);
        ASSERT_EQ(0, file->OpenFileOP(&callback, 0));
        IXEKDoc* document = nullptr;
        ASSERT_EQ(0, file->OpenDoc(&document, 0, nullptr));
        CXPLDocumentEditor* editor = EditorOf(document);
        ASSERT_NE(nullptr, editor);
        ASSERT_EQ(0, editor->InsertPage(1, nullptr, nullptr));
        ASSERT_EQ(0, editor->SaveWithFlags(1, 0, nullptr));
    }
    EXPECT_GT(callback.Bytes().size(), bytes.size());
    druxgen::MemoryFileOp reread(callback.Bytes(), true);
    IXEKDRUXFile* made = nullptr;
    ASSERT_EQ(0, DruxKitCreateFile(&made));
    FilePtr file(made);
    ASSERT_EQ(0, file->OpenFileOP(&reread, 0));
    IXEKDoc* document = nullptr;
    ASSERT_EQ(0, file->OpenDoc(&document, 0, nullptr));
    ASSERT_EQ(3u, document->GetPageCountValue());
    EXPECT_EQ(Rgb(kSquareColours[1]), DrawnPage(document, 3).SquareAt(10, SquareTop(2)));
}

}  // namespace
