// The package file: opening books written by druxgen by path and through
// file-operation callbacks, the queries on their main entry, documents
// opened, closed and protected, revisions, the test load, and damaged books.
#include <gtest/gtest.h>

#include "DruxGenSecurity.h"
#include "KitTestSupport.h"
#include "MemoryFileOp.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/XEKDocInfo.h"
#include "drux/core/XPLDRUXFile.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLMainEntry.h"

#include <sys/stat.h>

#include <memory>

namespace {

using namespace druxtest;
using druxgen::MemoryFileOp;

// A failed create is recorded with EXPECT and not ASSERT, because the ASSERT macros return without
// a value and so cannot stand in a function that returns one. The caller owns the object through
// the returned pointer.
FilePtr NewFile()
{
    IXEKDRUXFile* file = nullptr;
    EXPECT_EQ(0, DruxKitCreateFile(&file));
    return FilePtr(file);
}

// Gives the tests the object behind the interface, so that they can look at fields such as
// Documents, TempFolder and Container. The pointer is borrowed: it holds only while the FilePtr it
// came from lives.
CXPLDRUXFile* FileObject(IXEKDRUXFile* file)
{
    return static_cast<CXPLDRUXFile*>(file->QueryInterface(kXEKSelf));
}

// Everything the information of a document tells through the kit.
std::string Describe(IXEKDocInfo* info)
{
    // A missing document becomes a text of its own, so a wrong index shows up as a failed
    // comparison and not as a crash on the null pointer.
    if (info == nullptr)
        return "(none)";
    std::string out = Str(info->GetDocID()) + " rev=" + Str(info->GetRevisionID()) +
                      " title=" + Str(info->GetTitle()) + " author=" + Str(info->GetAuthor()) +
                      " subject=" + Str(info->GetSubject()) + " keywords=" + Str(info->GetKeywords()) +
                      " type=" + Str(info->GetDocType()) + " moddate=" + Str(info->GetModDate());
    // The creator, the modifier and the cover add to the text only when their query returns 0. A
    // document without them therefore leaves out the whole group, while an absent plain field
    // shows as "(null)".
    __XEK_DOCCREATORINFO creator = {};
    if (info->GetCreatorInfo(&creator) == 0)
        out += " creator=" + Str(creator.Creator) + "/" + Str(creator.CreationDate) + "/" +
               Str(creator.Version) + "/" + Str(creator.CreatorID);
    __XEK_DOCMODIFIERINFO modifier = {};
    if (info->GetModifierInfo(&modifier) == 0)
        out += " modifier=" + Str(modifier.Modifier) + "/" + Str(modifier.ModDate) + "/" +
               Str(modifier.Version) + "/" + Str(modifier.ModifierID);
    // Custom items are joined in index order, so the expected text also fixes their order: shelf
    // comes before colour.
    for (int32_t i = 0; i < info->GetCustomInfoCount(); ++i) {
        __XEK_DOCCUSTOMINFO item = {};
        EXPECT_EQ(0, info->GetCustomInfo(i, &item));
        out += ' ' + Str(item.ItemName) + "=" + Str(item.ItemValue);
    }
    // The cover is reduced to its type and length, as in "jpg:6". FreeCover has to clear the
    // pointer, the length and the type name, so that the caller's buffer no longer refers to
    // released data.
    __XEK_DATABUFFER cover = {};
    if (info->GetCover(&cover) == 0) {
        out += " cover=" + Narrow(cover.TypeName) + ":" + std::to_string(cover.Length);
        info->FreeCover(&cover);
        EXPECT_EQ(nullptr, cover.Data);
        EXPECT_EQ(0, cover.Length);
        EXPECT_EQ(0, cover.TypeName[0]);
    }
    return out;
}

// The ampersand in the title has to come back as a plain character, although XML stores it
// escaped. The modifier has no ID, which shows as "(null)" inside a group that is otherwise
// present.
const char kFirstInfo[] =
    "0123456789ABCDEF0123456789ABCDEF rev=0123456789ABCDEF0123456789ABCDEF title=First & foremost "
    "author=Alice subject=Subject keywords=one two type=Book moddate=(null) "
    "creator=Maker/2020-01-02/1.0/M-1 modifier=Editor/2021-03-04/2.0/(null) shelf=3 colour=red "
    "cover=jpg:6";
// This ID is in lower case, and the information must return it in that spelling even though the
// search by ID ignores case.
const char kSecondInfo[] =
    "abcdef00000000000000000000000002 rev=abcdef00000000000000000000000002 title=Second "
    "author=(null) subject=(null) keywords=(null) type=(null) moddate=(null)";

class DRUXFile : public ::testing::Test {
protected:
    // A fixture member outlives the locals of the test body, so the files a test opens are
    // released before the session ends.
    KitSession kit;
};

TEST_F(DRUXFile, ATwoDocumentBookOpensByPathAndByCallbackWritableOrNot)
{
    const std::wstring path = kit.Book(TwoDocumentBook());
    const std::wstring locked = kit.Book(TwoDocumentBook(), "locked.drux");
    // Without the write bit the book cannot be opened for writing by an ordinary user, so the open
    // has to succeed with read access alone.
    ASSERT_EQ(0, chmod(Narrow(locked).c_str(), 0444));
    const Bytes bytes = ReadFileBytes(Narrow(path));

    enum Way { kPath, kReadOnlyFile, kCallback, kReadOnlyCallback };
    for (Way way : {kPath, kReadOnlyFile, kCallback, kReadOnlyCallback}) {
        SCOPED_TRACE(way);
        // Declared before the file, the callback is destroyed after it. The file goes on reading
        // through the callback until it is released, so this order must stay.
        MemoryFileOp callback(bytes, way == kReadOnlyCallback);
        FilePtr file = NewFile();
        if (way == kPath || way == kReadOnlyFile) {
            ASSERT_EQ(0, file->OpenFile((way == kPath ? path : locked).c_str(), 0));
        } else {
            ASSERT_EQ(0, file->OpenFileOP(&callback, 0));
            // The count is 1 for the read-only callback as well: writable access is asked for
            // once, and its refusal must not fail the open.
            EXPECT_EQ(1, callback.GetCounts().WritableOpens);
        }
        int32_t version = 0;
        int32_t subset = 0;
        ASSERT_EQ(0, file->GetVersion(&version, &subset));
        // The version packs major and minor into two bytes: 259 is 0x103, which stands for 1.3.
        EXPECT_EQ(259, version);
        EXPECT_EQ(16, subset);
        int32_t count = 0;
        ASSERT_EQ(0, file->GetRevisionCount(&count));
        EXPECT_EQ(1, count);
        ASSERT_EQ(0, file->GetDocCount(&count));
        EXPECT_EQ(2, count);
        EXPECT_EQ(kFirstInfo, Describe(file->GetDocInfo(0)));
        EXPECT_EQ(kSecondInfo, Describe(file->GetDocInfo(1)));
        // The book has indexes 0 and 1, so 2 is the first index past the end and -1 the first
        // before the start. Both give null instead of an error code.
        EXPECT_EQ(nullptr, file->GetDocInfo(2));
        EXPECT_EQ(nullptr, file->GetDocInfo(-1));

        IXEKDoc* document = nullptr;
        EXPECT_EQ(0, file->OpenDoc(&document, 1, nullptr));
        EXPECT_NE(nullptr, document);
        EXPECT_EQ(0, file->IsDocProtected(0));
        EXPECT_EQ(0, file->GetDocProtectionKind(1));
    }
    EXPECT_EQ(0, chmod(Narrow(locked).c_str(), 0644));
}

TEST_F(DRUXFile, DocumentsAreFoundByTheirIDWithoutRegardToCase)
{
    FilePtr file = NewFile();
    // The 7 is a value that no case expects. Finding -1 afterwards proves that a failed search
    // writes the index and does not leave it as it was.
    int32_t index = 7;
    EXPECT_EQ(1, file->FindDoc(L"0123456789ABCDEF0123456789ABCDEF", &index));
    EXPECT_EQ(-1, index);
    ASSERT_EQ(0, file->OpenFile(kit.Book(TwoDocumentBook()).c_str(), 0));
    // Letter case may differ in part of the ID or throughout. The fourth ID differs from the
    // second document's ID at its end and must not match, and an empty or null ID is a plain miss
    // with code 1.
    const struct {
        const wchar_t* id;
        int code;
        int32_t index;
    } cases[] = {
        {L"0123456789abcdef0123456789ABCDEF", 0, 0},
        {L"ABCDEF00000000000000000000000002", 0, 1},
        {L"abcdef00000000000000000000000002", 0, 1},
        {L"ABCDEF0000000000000000000000000", 1, -1},
        {L"", 1, -1},
        {nullptr, 1, -1},
    };
    for (const auto& c : cases) {
        // Set again on each turn, so that a result left over from the case before cannot pass for
        // a new one.
        index = 7;
        EXPECT_EQ(c.code, file->FindDoc(c.id, &index)) << Str(c.id);
        EXPECT_EQ(c.index, index) << Str(c.id);
    }
}

TEST_F(DRUXFile, AMainEntryWithoutVersionOrSubsetIsRefused)
{
    // The third case lacks both values and expects the version's code, which fixes the order of
    // the checks: version first, then subset.
    const struct {
        const wchar_t* version;
        const wchar_t* subset;
        int code;
    } cases[] = {
        {L"-", L"DRUX_Full", kXPLFileNoVersion},
        {L"1.3", L"-", kXPLFileNoSubset},
        {L"-", L"-", kXPLFileNoVersion},
    };
    // One object serves the three cases. From the second turn on, the refused book is opened over
    // a good one that is still open.
    FilePtr file = NewFile();
    const std::wstring good = kit.Book(TwoDocumentBook(), "good.drux");
    for (const auto& c : cases) {
        druxgen::Book book = TwoDocumentBook();
        book.Version = c.version;
        book.Subset = c.subset;
        EXPECT_EQ(c.code, file->OpenFile(kit.Book(book).c_str(), 0));
        int32_t count = 0;
        // The refused open must leave no book behind, neither the bad one nor the good one of the
        // turn before. A count query therefore answers 1, as on a new object.
        EXPECT_EQ(1, file->GetDocCount(&count));
        EXPECT_EQ(0, file->OpenFile(good.c_str(), 0));
    }
}

TEST_F(DRUXFile, WithoutAnOpenBookEveryQuerySaysSo)
{
    FilePtr file = NewFile();
    // A null or empty path and a null callback are refused as arguments with code 5, which differs
    // from the 1 that the count and version queries give when no book is open.
    EXPECT_EQ(5, file->OpenFile(L"", 0));
    EXPECT_EQ(5, file->OpenFile(nullptr, 0));
    EXPECT_EQ(5, file->OpenFileOP(nullptr, 0));
    EXPECT_EQ(nullptr, file->Duplicate(0));
    int32_t value = 0;
    EXPECT_EQ(1, file->GetVersion(&value, &value));
    EXPECT_EQ(1, file->GetRevisionCount(&value));
    EXPECT_EQ(1, file->GetDocCount(&value));
    EXPECT_EQ(nullptr, file->GetDocInfo(0));
    // The protection queries have no separate answer for a closed file. They return 0, the same as
    // for an unprotected document.
    EXPECT_EQ(0, file->IsDocProtected(0));
    EXPECT_EQ(0, file->GetDocProtectionKind(0));
    IXEKDoc* document = nullptr;
    EXPECT_EQ(kXPLFileOpenDocNoMainEntry, file->OpenDoc(&document, 0, nullptr));
    __XEK_VALIDATIONENTRY* entries = nullptr;
    EXPECT_EQ(kXPLFileValidateNoMainEntry, file->ValidateDoc(0, &entries, &value, nullptr));
    EXPECT_NE(0, file->OpenFile(kit.Dir.WFile("missing.drux").c_str(), 0));
    // Closing must be harmless on an object whose opens have failed, and harmless again when
    // repeated.
    file->Close();
    file->Close();
}

TEST_F(DRUXFile, ADocumentIsOpenedOnceAndClosedByItsFile)
{
    FilePtr file = NewFile();
    ASSERT_EQ(0, file->OpenFile(kit.Book(TwoDocumentBook()).c_str(), 0));
    IXEKDoc* first = nullptr;
    ASSERT_EQ(0, file->OpenDoc(&first, 0, nullptr));
    ASSERT_NE(nullptr, first);
    // Asked for its own interface, the document returns the same pointer. The information is a
    // separate object, so asking the document for that interface gives null.
    EXPECT_EQ(first, first->QueryInterface(kXEKIIDDoc));
    auto* document = static_cast<CXPLDocument*>(first->QueryInterface(kXEKSelf));
    // The part path starts at the package root, and the folder is that path up to and including
    // its last slash: "/Doc_1/Document.xml" gives "/Doc_1/".
    EXPECT_EQ(CUnicodeString(L"/Doc_1/Document.xml"), document->PartPath);
    EXPECT_EQ(CUnicodeString(L"/Doc_1/"), document->Folder);
    EXPECT_EQ(nullptr, first->QueryInterface(kXEKIIDDocInfo));

    // An unprotected document is handed out again, whatever the password.
    IXEKDoc* again = nullptr;
    EXPECT_EQ(0, file->OpenDoc(&again, 0, L"anything"));
    EXPECT_EQ(first, again);

    // The pointer starts as a value that is neither null nor a document, so the null found after
    // the bad index must have been written by OpenDoc.
    IXEKDoc* none = reinterpret_cast<IXEKDoc*>(1);
    EXPECT_EQ(kXPLFileOpenDocBadIndex, file->OpenDoc(&none, 2, nullptr));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(kXPLFileOpenDocBadIndex, file->OpenDoc(&none, -1, nullptr));
    EXPECT_EQ(5, file->OpenDoc(nullptr, 0, nullptr));

    file->CloseDoc(nullptr);
    // The address of a local is no document of this file. CloseDoc has to ignore it, just as it
    // ignores null, and still close the real document in the next call.
    file->CloseDoc(reinterpret_cast<IXEKDoc*>(&none));
    file->CloseDoc(first);
    // Closing empties the slot in the file, so the next OpenDoc loads the document anew. The
    // pointer in first must not be used from here on.
    EXPECT_EQ(nullptr, FileObject(file.get())->Documents[0]);
    ASSERT_EQ(0, file->OpenDoc(&again, 0, nullptr));
    ASSERT_EQ(0, file->OpenDoc(&none, 1, nullptr));
    // Released with both documents open.
}

TEST_F(DRUXFile, ADocumentWhoseSecurityCannotBeReadNeverOpens)
{
    druxgen::Book book = TwoDocumentBook();
    // The main entry names the part without a leading slash, while the part itself is stored under
    // "/Doc_1/Security.xml". The two have to be matched up before the content can be judged
    // unreadable.
    book.Documents[0].SecurityPath = L"Doc_1/Security.xml";
    book.Parts.push_back({L"/Doc_1/Security.xml", {'<', 'S', '/', '>'}});
    FilePtr file = NewFile();
    ASSERT_EQ(0, file->OpenFile(kit.Book(book).c_str(), 0));
    // A security part that cannot be understood still counts as protection. Reporting 0 here would
    // tell the caller that the document opens without a password.
    EXPECT_EQ(1, file->IsDocProtected(0));
    EXPECT_EQ(1, file->GetDocProtectionKind(0));
    IXEKDoc* document = nullptr;
    // The cast gives the braced list one element type. A bare nullptr beside string literals would
    // leave the type of the list undeduced.
    for (const wchar_t* password : {static_cast<const wchar_t*>(nullptr), L"", L"secret"})
        EXPECT_EQ(kXPLFileWrongPassword, file->OpenDoc(&document, 0, password)) << Str(password);
    EXPECT_EQ(nullptr, document);
    __XEK_VALIDATIONENTRY* entries = nullptr;
    int32_t count = 0;
    EXPECT_EQ(kXPLFileWrongPassword, file->ValidateDoc(0, &entries, &count, L"secret"));

    // Protection is kept for each document, so the unreadable security of the first one must not
    // keep the second from opening.
    EXPECT_EQ(0, file->IsDocProtected(1));
    EXPECT_EQ(0, file->GetDocProtectionKind(1));
    EXPECT_EQ(0, file->OpenDoc(&document, 1, nullptr));
}

TEST_F(DRUXFile, AnOpenProtectedDocumentIsHandedOutOnlyForItsPassword)
{
    const std::wstring path = kit.Book(TwoDocumentBook());
    // Either password must open the document. The test opens with the owner's and later asks again
    // with the user's.
    druxgen::Protection protection;
    protection.OwnerPassword = L"secret";
    protection.UserPassword = L"reader";
    // The book is rewritten in place, so this has to happen before the file object opens the path.
    ASSERT_EQ("", druxgen::ProtectFile(path, protection, 0));
    FilePtr file = NewFile();
    ASSERT_EQ(0, file->OpenFile(path.c_str(), 0));
    CXPLDRUXFile* object = FileObject(file.get());
    EXPECT_EQ(1, file->IsDocProtected(0));

    IXEKDoc* document = nullptr;
    EXPECT_EQ(kXPLFileWrongPassword, file->OpenDoc(&document, 0, L"wrong"));
    // A wrong password must leave the slot empty. A document kept there could be handed out by a
    // later call.
    EXPECT_EQ(nullptr, object->Documents[0]);
    IXEKDoc* opened = nullptr;
    ASSERT_EQ(0, file->OpenDoc(&opened, 0, L"secret"));
    // The document is already loaded now, but the password is checked again on each request.
    // Without that check, one successful open would unlock it for later callers with a wrong
    // password or none.
    EXPECT_EQ(kXPLFileWrongPassword, file->OpenDoc(&document, 0, L"wrong"));
    EXPECT_EQ(nullptr, document);
    EXPECT_EQ(kXPLFileWrongPassword, file->OpenDoc(&document, 0, nullptr));
    ASSERT_EQ(0, file->OpenDoc(&document, 0, L"reader"));
    EXPECT_EQ(opened, document);
    // The body in the main entry and the context of the document share one security object, so
    // what the password unlocked is seen by both.
    EXPECT_EQ(object->MainEntry->GetDocBody(0)->Security,
              static_cast<CXPLDocument*>(opened->QueryInterface(kXEKSelf))->Context->Security);
}

TEST_F(DRUXFile, DuplicateOpensAnEarlierOrTheLatestRevision)
{
    druxgen::Book first = TwoDocumentBook();
    druxgen::Book second = first;
    second.Documents[1].Title = L"Second, revised";
    // The two books go into one package as successive revisions, which is why the count below is
    // 2.
    const std::wstring path = kit.Book({first, second});
    // The callback outlives every file opened through it.
    MemoryFileOp callback(ReadFileBytes(Narrow(path)));

    for (bool byCallback : {false, true}) {
        SCOPED_TRACE(byCallback);
        FilePtr file = NewFile();
        ASSERT_EQ(0, byCallback ? file->OpenFileOP(&callback, 0) : file->OpenFile(path.c_str(), 0));
        int32_t count = 0;
        ASSERT_EQ(0, file->GetRevisionCount(&count));
        EXPECT_EQ(2, count);
        // The number says how many revisions to read. 1 stops after the first and finds the old
        // title, while 0 and a number beyond the count, such as 5, both mean the latest.
        const struct {
            int32_t revisions;
            const char* title;
        } cases[] = {{1, "Second"}, {2, "Second, revised"}, {5, "Second, revised"}, {0, "Second, revised"}};
        for (const auto& c : cases) {
            FilePtr copy(file->Duplicate(c.revisions));
            ASSERT_NE(nullptr, copy) << c.revisions;
            EXPECT_EQ(c.title, Str(copy->GetDocInfo(1)->GetTitle())) << c.revisions;
            // A duplicate has to read through a container of its own. With a shared one, going
            // back to revision 1 would change what the source file sees.
            EXPECT_TRUE(FileObject(copy.get())->Container != FileObject(file.get())->Container);
        }
        EXPECT_EQ("Second, revised", Str(file->GetDocInfo(1)->GetTitle()));
    }
    // Every callback clone made for a duplicate (and for reading) went with
    // its stream.
    EXPECT_LT(0, callback.GetCounts().Clones);
    // The counts can be compared only here: the files and copies of the loop are released at the
    // end of their scopes, and each takes its clones with it.
    EXPECT_EQ(callback.GetCounts().Clones, callback.GetCounts().Destroyed);

    FilePtr older = NewFile();
    // The last argument of OpenFile counts revisions in the same way as Duplicate, so 1 opens the
    // older state directly.
    ASSERT_EQ(0, older->OpenFile(path.c_str(), 1));
    EXPECT_EQ("Second", Str(older->GetDocInfo(1)->GetTitle()));
    FilePtr file = NewFile();
    ASSERT_EQ(0, file->OpenFileOP(&callback, 0));
    // Cloning is switched off after the open, so the failure that follows belongs to Duplicate
    // alone, which needs a clone of the callback.
    callback.CanClone = false;
    EXPECT_EQ(nullptr, file->Duplicate(1));
}

TEST_F(DRUXFile, CloseRemovesThePrivateWorkFolderAndKeepsThePath)
{
    const std::wstring path = kit.Book(TwoDocumentBook());
    FilePtr file = NewFile();
    ASSERT_EQ(0, file->OpenFile(path.c_str(), 0));
    CXPLDRUXFile* object = FileObject(file.get());
    const std::string folder = Text(object->TempFolder);
    // Position 0 means that the folder name starts with the work folder and the "~DRUX" prefix, so
    // the folder lies where the session expects it.
    EXPECT_EQ(0u, folder.find(Narrow(kit.Work) + "/~DRUX")) << folder;
    struct stat info = {};
    ASSERT_EQ(0, stat(folder.c_str(), &info));
    // The mask drops the file type bits from the mode. What is left must be 0700: the owner has
    // full access, group and others have none.
    EXPECT_EQ(0700u, info.st_mode & 0777);
    // A document stays open on purpose, so that Close has to release it as well before the folder
    // can go. The pointer is dead after Close.
    IXEKDoc* document = nullptr;
    ASSERT_EQ(0, file->OpenDoc(&document, 0, nullptr));

    file->Close();
    EXPECT_NE(0, stat(folder.c_str(), &info));
    // Close forgets the folder but keeps the source path, so the path can still be read from a
    // closed object.
    EXPECT_EQ(CUnicodeString(path.c_str()), object->SourcePath);
    EXPECT_TRUE(object->TempFolder.IsEmpty());
    int32_t count = 0;
    EXPECT_EQ(1, file->GetDocCount(&count));
    file->Close();

    // Reopened, the object makes a new folder.
    ASSERT_EQ(0, file->OpenFile(path.c_str(), 0));
    EXPECT_FALSE(object->TempFolder.IsEmpty());
}

TEST_F(DRUXFile, TheTestLoadReportsAMissingStructureRootInSubsetM)
{
    // A reflow-only document must name its structure: without it the
    // document part fails at its root (1010 for the element, 1001 for the
    // part) and the document cannot be read (1180).
    struct Case {
        const wchar_t* subset;
        std::vector<std::pair<int64_t, int32_t>> entries;  // code and level
    };
    const Case cases[] = {
        {L"DRUX_M", {{1010, 2}, {1001, 3}, {1180, 3}}},
        {L"DRUX_Full", {}},
        {L"DRUX_A", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.subset));
        druxgen::Book book = TwoDocumentBook();
        book.Subset = c.subset;
        FilePtr file = NewFile();
        ASSERT_EQ(0, file->OpenFile(kit.Book(book).c_str(), 0));
        __XEK_VALIDATIONENTRY* entries = nullptr;
        // Starting at -1 shows whether the count is written when nothing was found. If it stayed
        // -1, the check that a zero count goes with a null list would fail.
        int32_t count = -1;
        // The call returns 0 even when it has findings. The code tells whether the test load ran,
        // and the entries tell what it found.
        ASSERT_EQ(0, file->ValidateDoc(0, &entries, &count, nullptr));
        std::vector<std::pair<int64_t, int32_t>> logged;
        for (int32_t i = 0; i < count; ++i) {
            logged.emplace_back(entries[i].Code, entries[i].Level);
            EXPECT_EQ("/Doc_1/Document.xml", Str(entries[i].Part));
            EXPECT_NE(nullptr, entries[i].Message);
        }
        EXPECT_EQ(c.entries, logged);
        EXPECT_EQ(count == 0, entries == nullptr);
        // The list belongs to the caller until it is given back with its count. The codes were
        // copied into logged before, and the entries must not be read after this.
        file->FreeValidateResult(entries, count);
        // The test load leaves no document open.
        EXPECT_EQ(nullptr, FileObject(file.get())->Documents[0]);
    }
    FilePtr file = NewFile();
    ASSERT_EQ(0, file->OpenFile(kit.Book(TwoDocumentBook()).c_str(), 0));
    __XEK_VALIDATIONENTRY* entries = nullptr;
    int32_t count = 0;
    EXPECT_EQ(kXPLFileValidateBadIndex, file->ValidateDoc(2, &entries, &count, nullptr));
    EXPECT_EQ(5, file->ValidateDoc(0, nullptr, &count, nullptr));
    // A null list is accepted whatever the count says, so a caller may free the result without
    // looking at it first.
    file->FreeValidateResult(nullptr, 3);
}

TEST_F(DRUXFile, DamagedBooksAreRefusedAndLeaveTheObjectReusable)
{
    const Bytes good = ReadFileBytes(Narrow(kit.Book(TwoDocumentBook())));
    druxgen::Book notXML = TwoDocumentBook();
    // This package is intact and only the text of this part is no XML, so the failure comes from
    // parsing and not from reading the package.
    notXML.Parts.push_back({L"/__main.xml", {'n', 'o', 't', ' ', 'x', 'm', 'l'}});
    druxgen::Book noBodies = TwoDocumentBook();
    noBodies.Documents.clear();
    // The first three cases damage the package itself: no bytes, the first half, and the full
    // length filled with one value. The last two are readable packages whose content cannot be
    // used.
    const Bytes cases[] = {
        {},
        Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
        Bytes(good.size(), 0x5A),
        ReadFileBytes(Narrow(kit.Book(notXML, "notxml.drux"))),
        ReadFileBytes(Narrow(kit.Book(noBodies, "nobodies.drux"))),
    };
    MemoryFileOp callback(good);
    FilePtr file = NewFile();
    for (const Bytes& bytes : cases) {
        // This callback dies at the end of the turn while the file lives on. A stream kept after
        // the failed open would refer to a destroyed object.
        MemoryFileOp damaged(bytes);
        EXPECT_NE(0, file->OpenFileOP(&damaged, 0)) << bytes.size();
        int32_t count = 0;
        EXPECT_EQ(1, file->GetDocCount(&count));
        EXPECT_TRUE(FileObject(file.get())->TempFolder.IsEmpty());
        // A failed open lets go of the callback.
        EXPECT_EQ(nullptr, FileObject(file.get())->SourceStream);
    }
    // The same object opens a good book after five failures, so none of them may leave state that
    // blocks the next open.
    EXPECT_EQ(0, file->OpenFileOP(&callback, 0));
}

}  // namespace
