// The library service on the test's own catalogue, with a recording document
// service and presenting page: importing, states, opening, numbers,
// deleting, the answers to the page, and the first server's values and
// reports against a loopback server.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "AppTestSupport.h"
#include "core/Files.h"
#include "core/Runtime.h"
#include "core/Secret.h"
#include "net/HttpMessage.h"
#include "shared/BridgeCommandNames.h"
#include "shared/CatalogueDatabase.h"
#include "shared/LibraryNotices.h"
#include "shared/LibraryService.h"
#include "shared/RecordStore.h"
#include "support/LoopbackHttpServer.h"
#include "testkit/Harness.h"

using app::BridgeCommandNames;
using app::CatalogueDatabase;
using app::FileInfo;
using app::LibraryService;
using apptest::AwaitTask;
using testsupport::LoopbackHttpServer;
using testsupport::ScriptedReply;

namespace {

// The file service of the library tests: covers are files in the caches
// folder, and every saved image is recorded in the document's log, so the
// order of information and cover shows. With `naive` set it joins a root
// and a relative path the way a careless platform would: an absolute path
// stays itself, so a row can name any file.
class LibraryFileService : public apptest::FakeFileService {
public:
    explicit LibraryFileService(std::vector<std::string>* log) : m_log(log) {}
    std::string FullPath(const std::string& relativePath, int32_t storageKind) override {
        if (naive && !relativePath.empty() && relativePath.front() == '/') return relativePath;
        return FakeFileService::FullPath(relativePath, storageKind);
    }
    std::string SaveImage(std::shared_ptr<plat::Image>) override {
        m_log->push_back("save cover");
        std::string folder = plat::Sandbox::current().caches() + "/Covers";
        plat::fs::createDirectories(folder, 0700);
        std::string name = "cover-" + std::to_string(++m_covers) + ".png";
        plat::fs::writeAtomic(folder + "/" + name, "png");
        return name;
    }
    std::string ResolvePath(const std::string& storedLocation) override {
        if (!storedLocation.empty() && storedLocation.front() == '/') return storedLocation;
        return plat::Sandbox::current().caches() + "/Covers/" + storedLocation;
    }
    bool naive = false;

private:
    std::vector<std::string>* m_log;
    int m_covers = 0;
};

// The platform services of a library test, registered before the library
// is first used.
struct LibraryFixture {
    LibraryFixture() {
        documents = std::make_shared<apptest::FakeDocumentService>();
        files = std::make_shared<LibraryFileService>(&documents->log);
        page = std::make_shared<apptest::FakePresentingPage>();
        plat::tk::ServiceLocator::registerService<app::FileService>(files);
        plat::tk::ServiceLocator::registerService<app::FolderService>(std::make_shared<apptest::FakeFolderService>());
        plat::tk::ServiceLocator::registerService<app::DocumentService>(documents);
        plat::tk::ServiceLocator::registerService<app::PresentingPage>(page);
    }
    // A book file in Documents; answers its full path.
    std::string BookFile(const std::string& relative) const {
        std::string path = plat::Sandbox::current().documents() + "/" + relative;
        plat::fs::createDirectories(plat::fs::parent(path), 0700);
        plat::fs::writeAtomic(path, "book");
        return path;
    }
    std::optional<FileInfo> Row(plat::test::Harness& h, const std::string& name) const {
        return AwaitTask(h, CatalogueDatabase::Instance()->FindFileByTextAAsync(name));
    }
    // Adds a row for `name` whose file is at `path` (relative to Documents).
    void AddBook(plat::test::Harness& h, const std::string& name, const std::string& path) const {
        auto library = LibraryService::Instance();
        AwaitTask(h, library->AddFileAsync(name, app::kStorageDocuments));
        if (!path.empty()) AwaitTask(h, library->SetFileLocationAsync(name, path));
    }

    std::shared_ptr<apptest::FakeDocumentService> documents;
    std::shared_ptr<LibraryFileService> files;
    std::shared_ptr<apptest::FakePresentingPage> page;
};

}  // namespace

TEST(LibraryService, ImportsABookOnceWithItsInformationInOrder) {
    plat::test::Harness h;
    LibraryFixture f;
    const std::string path = f.BookFile("dir/My.Book.epub");
    auto library = LibraryService::Instance();

    std::string name;
    AwaitTask(h, library->ImportFromPath(path, name));
    EXPECT_EQ(name, "My.Book");
    const std::vector<std::string> expected = {"open " + path, "text1", "text2", "text3",
                                               "number", "cover", "save cover", "close"};
    EXPECT_EQ(f.documents->log, expected);
    auto row = f.Row(h, "My.Book");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->FilePath, "dir/My.Book.epub");
    EXPECT_EQ(row->StorageKind, app::kStorageDocuments);
    EXPECT_EQ(row->InfoText1, "The Title");
    EXPECT_EQ(row->InfoText2, "An Author");
    EXPECT_EQ(row->InfoText3, "A Publisher");
    EXPECT_EQ(row->InfoNumber1, 321);
    EXPECT_EQ(row->CoverPath, "cover-1.png");
    EXPECT_EQ(row->AddedTime.seconds, plat::Date::now().seconds);

    // A second import of the same name changes nothing.
    std::string again;
    AwaitTask(h, library->ImportFromPath(f.BookFile("other/My.Book.pdf"), again));
    EXPECT_EQ(again, "My.Book");
    EXPECT_EQ(f.documents->log.size(), expected.size());
    EXPECT_EQ(f.Row(h, "My.Book"), row);

    // Without '/', the name is cut at the last '\'; a document that does not
    // open leaves the information empty but the row is there.
    f.documents->opens = false;
    AwaitTask(h, library->ImportFromPath("a\\b\\c.pdf", name));
    EXPECT_EQ(name, "c");
    auto c = f.Row(h, "c");
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->InfoText1);
    EXPECT_FALSE(c->CoverPath);
    EXPECT_EQ(AwaitTask(h, CatalogueDatabase::Instance()->GetAllFilesAsync()).size(), 2u);
}

namespace {

// The platform's messages of a test, kept.
std::vector<std::string>& LibraryLogLines() {
    static std::vector<std::string> lines;
    return lines;
}

void LibraryLogHook(std::string_view message) { LibraryLogLines().emplace_back(message); }

struct LibraryLogCapture {
    LibraryLogCapture() : saved(plat::SetLogHook(&LibraryLogHook)) { LibraryLogLines().clear(); }
    ~LibraryLogCapture() { plat::SetLogHook(saved); }
    plat::LogHook saved;
};

}  // namespace

// The library knows a book by its file name without extension: a second
// file of that name, imported after the first or at the same time, is not
// entered and says so, and the first keeps its row, information and cover.
TEST(LibraryService, ASecondBookOfTheSameNameNeverTakesTheFirstOnesRow) {
    plat::test::Harness h;
    LibraryFixture f;
    LibraryLogCapture log;
    const std::string drux = f.BookFile("sample.drux"), pdf = f.BookFile("sample.pdf");
    auto library = LibraryService::Instance();
    std::string first, second;
    // Both started before either has looked the name up.
    auto a = library->ImportFromPath(drux, first);
    auto b = library->ImportFromPath(pdf, second);
    AwaitTask(h, a);
    AwaitTask(h, b);
    EXPECT_EQ(first, "sample");
    EXPECT_EQ(second, "sample");
    auto rows = AwaitTask(h, CatalogueDatabase::Instance()->GetAllFilesAsync());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].FilePath, "sample.drux");
    EXPECT_EQ(rows[0].CoverPath, "cover-1.png");
    EXPECT_EQ(std::count(f.documents->log.begin(), f.documents->log.end(), "open " + drux), 1);
    EXPECT_EQ(std::count(f.documents->log.begin(), f.documents->log.end(), "save cover"), 1);
    ASSERT_EQ(LibraryLogLines().size(), 1u);
    EXPECT_EQ(LibraryLogLines()[0].find("library: \"" + pdf + "\" is not entered: the library has a book named \"sample\""),
              0u)
        << LibraryLogLines()[0];

    // Imported again later (the next launch's scan): the same, while the
    // first book's own file is entered again without a word.
    AwaitTask(h, library->ImportFromPath(pdf, second));
    AwaitTask(h, library->ImportFromPath(drux, first));
    EXPECT_EQ(AwaitTask(h, CatalogueDatabase::Instance()->GetAllFilesAsync()), rows);
    ASSERT_EQ(LibraryLogLines().size(), 2u);
    EXPECT_EQ(LibraryLogLines()[1], "library: \"" + pdf + "\" is not entered: the library has a book named \"sample\" (sample.drux)");
}

// An import cut off before the book's information was saved (the process
// killed while it read the book) leaves a row without texts or cover. The
// next import of that book's own file reads it once more; every other row
// of the name stays as it is, and a book whose retry fails is not read a
// third time.
TEST(LibraryService, ARowAnInterruptedImportLeftIsReadAgainOnce) {
    plat::test::Harness h;
    LibraryFixture f;
    LibraryLogCapture log;
    auto library = LibraryService::Instance();
    const std::string documents = plat::Sandbox::current().documents();
    const struct Case {
        const char* name;
        const char* rowFile;    // the row's file, relative to Documents; "" none
        const char* bookFile;   // the file imported, relative to Documents
        bool bookExists;
        int32_t storageKind;
        const char* pageTitle;  // set by the page; "" none
        bool retried;           // the row's cover location already empty
        bool readAgain;
    } cases[] = {
        {"added", "", "added.txt", true, app::kStorageDocuments, "", false, true},      // cut before its file was set
        {"located", "located.txt", "located.txt", true, app::kStorageDocuments, "", false, true},  // cut in the read
        {"retried", "retried.txt", "retried.txt", true, app::kStorageDocuments, "", true, false},
        {"titled", "titled.txt", "titled.txt", true, app::kStorageDocuments, "Page Title", false, false},
        {"twin", "twin.pdf", "twin.txt", true, app::kStorageDocuments, "", false, false},  // another file's row
        {"gone", "", "gone.txt", false, app::kStorageDocuments, "", false, false},
        {"cached", "", "cached.txt", true, 3, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AwaitTask(h, library->AddFileAsync(c.name, c.storageKind));
        if (*c.rowFile) AwaitTask(h, library->SetFileLocationAsync(c.name, f.BookFile(c.rowFile)));
        if (*c.pageTitle)
            AwaitTask(h, library->SetInfoAsync(c.name, std::string(c.pageTitle), std::nullopt, std::nullopt,
                                               plat::Date(), 0, 0, plat::Date()));
        if (c.retried) AwaitTask(h, CatalogueDatabase::Instance()->SaveFileAsync([&] {
            FileInfo row = *f.Row(h, c.name);
            row.CoverPath = std::string();
            return row;
        }()));
        const std::string book = c.bookExists ? f.BookFile(c.bookFile) : documents + "/" + c.bookFile;
        const std::optional<FileInfo> before = f.Row(h, c.name);
        ASSERT_TRUE(before);
        f.documents->log.clear();

        std::string name;
        AwaitTask(h, library->ImportFromPath(book, name));
        const std::optional<FileInfo> after = f.Row(h, c.name);
        ASSERT_TRUE(after);
        if (!c.readAgain) {
            EXPECT_EQ(after, before);
            EXPECT_TRUE(f.documents->log.empty());
            continue;
        }
        EXPECT_EQ(std::count(f.documents->log.begin(), f.documents->log.end(), "open " + book), 1);
        EXPECT_EQ(after->FilePath, std::optional<std::string>(c.bookFile));
        EXPECT_EQ(after->InfoText1, "The Title");
        EXPECT_EQ(after->InfoNumber1, 321);
        EXPECT_TRUE(after->CoverPath && !after->CoverPath->empty());
        EXPECT_EQ(after->FileID, before->FileID);
        EXPECT_EQ(after->AddedTime, before->AddedTime);
        // Read whole now: a later import changes nothing.
        f.documents->log.clear();
        AwaitTask(h, library->ImportFromPath(book, name));
        EXPECT_TRUE(f.documents->log.empty());
        EXPECT_EQ(f.Row(h, c.name), after);
    }
    // The rows left alone that are not the imported file's own say so, as
    // before; the book's own file entered again says nothing.
    ASSERT_EQ(LibraryLogLines().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const char* file = i == 0 ? "twin.txt" : i == 1 ? "gone.txt" : "cached.txt";
        EXPECT_NE(LibraryLogLines()[i].find(std::string(file) + "\" is not entered"), std::string::npos)
            << LibraryLogLines()[i];
    }

    // A book that does not open is tried once more, then left.
    f.documents->opens = false;
    const std::string damaged = f.BookFile("damaged.txt");
    std::string name;
    AwaitTask(h, library->ImportFromPath(damaged, name));
    AwaitTask(h, library->ImportFromPath(damaged, name));
    AwaitTask(h, library->ImportFromPath(damaged, name));
    EXPECT_EQ(std::count(f.documents->log.begin(), f.documents->log.end(), "open " + damaged), 2);
    const std::optional<FileInfo> row = f.Row(h, "damaged");
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->InfoText1);
    EXPECT_EQ(row->CoverPath, std::optional<std::string>(""));
    EXPECT_EQ(AwaitTask(h, CatalogueDatabase::Instance()->GetAllFilesAsync()).size(), std::size(cases) + 1);
}

TEST(LibraryService, RefreshedStatesFollowTheFiles) {
    plat::test::Harness h;
    LibraryFixture f;
    auto library = LibraryService::Instance();
    f.AddBook(h, "present", f.BookFile("present.epub"));
    f.AddBook(h, "missing", plat::Sandbox::current().documents() + "/missing.epub");
    f.AddBook(h, "nopath", "");
    struct Case {
        const char* name;
        int32_t state;
    };
    for (Case c : {Case{"present", app::kFilePresent}, Case{"missing", app::kFileMissing},
                   Case{"nopath", app::kFileMissing}}) {
        SCOPED_TRACE(c.name);
        // Start from the other state, so the refresh shows.
        AwaitTask(h, library->SetStateAsync(c.name, c.state == 2 ? 0 : 2));
        EXPECT_EQ(AwaitTask(h, library->RefreshStateAsync(c.name)), 1);
        EXPECT_EQ(f.Row(h, c.name)->State, c.state);
    }
    EXPECT_EQ(AwaitTask(h, library->RefreshStateAsync("unknown")), 0);
    EXPECT_EQ(AwaitTask(h, library->SetStateAsync("unknown", 2)), 0);
    EXPECT_FALSE(f.Row(h, "unknown"));
}

TEST(LibraryService, TheLibraryRefreshSetsEveryStateThenAnswersTheListOnce) {
    plat::test::Harness h;
    LibraryFixture f;
    apptest::ReplyRecorder replies;
    auto library = LibraryService::Instance();
    f.AddBook(h, "present", f.BookFile("present.epub"));
    f.AddBook(h, "missing", plat::Sandbox::current().documents() + "/missing.epub");
    AwaitTask(h, library->SetStateAsync("present", app::kFileMissing));
    AwaitTask(h, library->SetStateAsync("missing", app::kFilePresent));
    replies.take();

    AwaitTask(h, library->RefreshLibraryAsync());
    EXPECT_EQ(f.Row(h, "present")->State, app::kFilePresent);
    EXPECT_EQ(f.Row(h, "missing")->State, app::kFileMissing);
    // The one answer already carries the refreshed states.
    auto all = AwaitTask(h, CatalogueDatabase::Instance()->GetAllFilesAsync());
    EXPECT_EQ(replies.take(), std::vector<app::ScriptCall>{BridgeCommandNames::BuildCall8(all)});
}

TEST(LibraryService, BookRecordsAreTheRowsWithTheirCachedFlag) {
    plat::test::Harness h;
    LibraryFixture f;
    auto library = LibraryService::Instance();
    EXPECT_TRUE(AwaitTask(h, library->BookRecordsAsync()).empty());
    struct Case {
        const char* name;
        int32_t storageKind;
        int32_t state;
        bool cached;
    };
    const Case cases[] = {{"kept", 3, 2, true}, {"documents", 0, 2, false}, {"gone", 3, 0, false}};
    for (const Case& c : cases) {
        AwaitTask(h, library->AddFileAsync(c.name, c.storageKind));
        AwaitTask(h, library->SetStateAsync(c.name, c.state));
    }
    AwaitTask(h, library->SetFileLocationAsync("documents", f.BookFile("documents.pdf")));
    auto books = AwaitTask(h, library->BookRecordsAsync());
    ASSERT_EQ(books.size(), std::size(cases));
    for (size_t i = 0; i < books.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        auto row = f.Row(h, cases[i].name);
        EXPECT_EQ(books[i], (app::BookRecord{row->BookName, row->FilePath, row->CoverPath, cases[i].storageKind,
                                             cases[i].state}));
        EXPECT_EQ(books[i].IsCached(), cases[i].cached);
    }
    EXPECT_EQ(books[1].FilePath, std::optional<std::string>("documents.pdf"));
}

TEST(LibraryService, OpensOnlyBooksWhoseFileIsThere) {
    plat::test::Harness h;
    LibraryFixture f;
    apptest::ReplyRecorder replies;
    auto library = LibraryService::Instance();
    const std::string present = f.BookFile("shelf/present.epub");
    f.AddBook(h, "present", present);
    f.AddBook(h, "gone", plat::Sandbox::current().documents() + "/gone.epub");
    // A state the page set stands until the refresh.
    AwaitTask(h, library->SetStateAsync("gone", 2));

    AwaitTask(h, library->OpenBook("present"));
    h.settle();
    EXPECT_EQ(f.page->opened, std::vector<std::string>{present + "|"});
    EXPECT_TRUE(replies.take().empty());

    // A password kept for the book in the credential store goes with it.
    auto row = f.Row(h, "present");
    ASSERT_TRUE(row);
    ASSERT_TRUE(plat::CredentialStore::shared()->store(app::RecordStore::PasswordAccount(row->FileID),
                                                       plat::Secret("kept")));
    AwaitTask(h, library->OpenBook("present"));
    h.settle();
    EXPECT_EQ(f.page->opened, (std::vector<std::string>{present + "|", present + "|kept"}));
    plat::CredentialStore::shared()->remove(app::RecordStore::PasswordAccount(row->FileID));
    f.page->opened.clear();

    AwaitTask(h, library->OpenBook("gone"));
    AwaitTask(h, library->OpenBook("unknown"));
    h.settle();
    EXPECT_EQ(f.page->opened.size(), 0u);
    auto gone = f.Row(h, "gone");
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->State, app::kFileMissing);
    EXPECT_EQ(replies.take(), std::vector<app::ScriptCall>{BridgeCommandNames::BuildCall10("gone", gone)});
}

TEST(LibraryService, NumbersNeedACataloguedBookAndASecondStoreReplacesThem) {
    plat::test::Harness h;
    LibraryFixture f;
    auto library = LibraryService::Instance();
    const plat::Date stamp{1767225600.5};
    EXPECT_EQ(AwaitTask(h, library->StoreNumbersAsync("nobody", 1, 2, 3, 4, 0.5f, 1.5f, stamp, 2.5f)), -1);
    EXPECT_FALSE(AwaitTask(h, library->GetNumbersAsync("nobody")));

    f.AddBook(h, "book", f.BookFile("book.epub"));
    const int32_t id = f.Row(h, "book")->FileID;
    EXPECT_EQ(AwaitTask(h, library->StoreNumbersAsync("book", 1, 2, 3, 4, 0.5f, 1.5f, stamp, 2.5f)), 1);
    // The extension of a file name is dropped.
    EXPECT_EQ(AwaitTask(h, library->StoreNumbersAsync("book.epub", 5, 6, 7, 8, 9.5f, 10.5f, stamp, 11.5f)), 1);
    app::FileNumbers expected{id, 5, 6, 7, 8, 9.5f, 10.5f, stamp, 11.5f};
    EXPECT_EQ(AwaitTask(h, library->GetNumbersAsync("dir/book.epub")), expected);
    EXPECT_EQ(AwaitTask(h, CatalogueDatabase::Instance()->FindNumbersAsync(id)), expected);
}

TEST(LibraryService, DeletesTheFilesTheCoverThePasswordAndBothRows) {
    plat::test::Harness h;
    LibraryFixture f;
    auto library = LibraryService::Instance();
    std::string name;
    const std::string path = f.BookFile("gone.epub");
    AwaitTask(h, library->ImportFromPath(path, name));
    const std::string cover = plat::Sandbox::current().caches() + "/Covers/cover-1.png";
    ASSERT_TRUE(plat::fs::exists(cover));
    const int32_t id = f.Row(h, "gone")->FileID;
    AwaitTask(h, library->StoreNumbersAsync("gone", 1, 2, 3, 4, 0, 0, plat::Date{}, 0));
    auto credentials = plat::CredentialStore::shared();
    credentials->store(app::RecordStore::PasswordAccount(id), plat::Secret("Gone-5512"));
    credentials->store(app::RecordStore::PasswordAccount(id + 1), plat::Secret("Other-9034"));

    EXPECT_EQ(AwaitTask(h, library->DeleteBookAsync("gone")), 1);
    EXPECT_FALSE(credentials->lookup(app::RecordStore::PasswordAccount(id)));
    EXPECT_TRUE(credentials->lookup(app::RecordStore::PasswordAccount(id + 1)));
    h.settle();  // the numbers go without being waited for
    EXPECT_FALSE(plat::fs::exists(path));
    EXPECT_FALSE(plat::fs::exists(cover));
    EXPECT_FALSE(f.Row(h, "gone"));
    EXPECT_FALSE(AwaitTask(h, CatalogueDatabase::Instance()->FindNumbersAsync(id)));
    EXPECT_EQ(AwaitTask(h, library->DeleteBookAsync("gone")), 0);
}

TEST(LibraryService, ARowNamingFilesOutsideTheSandboxLosesItsRowsButNoFile) {
    plat::test::Harness h;
    LibraryFixture f;
    f.files->naive = true;
    auto library = LibraryService::Instance();
    // Files beside the sandbox, one of them reached through a link inside
    // Documents.
    const std::string outside = plat::fs::parent(h.sandbox().root()) + "/outside";
    plat::fs::createDirectories(outside, 0700);
    const std::string book = outside + "/precious.epub", cover = outside + "/precious.png";
    const std::string linkedBook = outside + "/linked.epub";
    for (const auto& p : {book, cover, linkedBook}) ASSERT_TRUE(plat::fs::writeAtomic(p, "keep"));
    ASSERT_TRUE(plat::fs::symlink(outside, plat::Sandbox::current().documents() + "/elsewhere"));

    f.AddBook(h, "absolute", book);
    EXPECT_EQ(f.Row(h, "absolute")->FilePath, book);  // not under the root: kept as it is
    f.AddBook(h, "linked", plat::Sandbox::current().documents() + "/elsewhere/linked.epub");
    EXPECT_EQ(f.Row(h, "linked")->FilePath, "elsewhere/linked.epub");
    AwaitTask(h, CatalogueDatabase::Instance()->SaveFileAsync([&] {
        FileInfo row = *f.Row(h, "absolute");
        row.CoverPath = cover;
        return row;
    }()));

    EXPECT_EQ(AwaitTask(h, library->DeleteBookAsync("absolute")), 1);
    EXPECT_EQ(AwaitTask(h, library->DeleteBookAsync("linked")), 1);
    h.settle();
    EXPECT_FALSE(f.Row(h, "absolute"));
    EXPECT_FALSE(f.Row(h, "linked"));
    EXPECT_EQ(plat::fs::readFile(book), "keep");
    EXPECT_EQ(plat::fs::readFile(cover), "keep");
    EXPECT_EQ(plat::fs::readFile(linkedBook), "keep");
}

TEST(LibraryService, TheFourAnswersGoOutAlsoForAMissingBook) {
    plat::test::Harness h;
    LibraryFixture f;
    auto library = LibraryService::Instance();
    f.AddBook(h, "book", f.BookFile("book.epub"));
    AwaitTask(h, library->StoreNumbersAsync("book", 1, 2, 3, 4, 0, 0, plat::Date{}, 0.25f));
    auto row = f.Row(h, "book");
    auto numbers = AwaitTask(h, library->GetNumbersAsync("book"));
    ASSERT_TRUE(row && numbers);

    apptest::ReplyRecorder replies;
    struct Case {
        const char* what;
        plat::Task<void> (LibraryService::*operation)(std::string);
        std::string name;
        app::ScriptCall expected;
    };
    const Case cases[] = {
        {"file", &LibraryService::ReplyFile, "book", BridgeCommandNames::BuildCall7(row)},
        {"file, missing", &LibraryService::ReplyFile, "none", BridgeCommandNames::BuildCall7(std::nullopt)},
        {"status", &LibraryService::ReplyFileStatus, "book", BridgeCommandNames::BuildCall10("book", row)},
        {"status, missing", &LibraryService::ReplyFileStatus, "none", BridgeCommandNames::BuildCall10("none", std::nullopt)},
        {"numbers", &LibraryService::ReplyNumbers, "book", BridgeCommandNames::BuildCall9("book", numbers)},
        {"numbers, missing", &LibraryService::ReplyNumbers, "none", BridgeCommandNames::BuildCall9("none", std::nullopt)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AwaitTask(h, (library.get()->*c.operation)(c.name));
        EXPECT_EQ(replies.take(), std::vector<app::ScriptCall>{c.expected});
    }
    // The list, then how far each book with a stored position is read.
    AwaitTask(h, library->ReplyAllFiles());
    EXPECT_EQ(replies.take(), (std::vector<app::ScriptCall>{BridgeCommandNames::BuildCall8(std::vector<FileInfo>{*row}),
                                                            app::ProgressNotice("book", 0.25f)}));
}

namespace {

// Stores the settings row the server requests read.
void StoreServerSettings(plat::test::Harness& h, app::OptText identity, app::OptText address) {
    app::SettingsRow row;
    row.RowID = 1;
    row.Text1 = std::move(identity);
    row.Text2 = std::move(address);
    AwaitTask(h, CatalogueDatabase::Instance()->SaveSettingsAsync(row));
}

// The query of a request target as name and decoded value pairs.
std::vector<std::pair<std::string, std::string>> ServerQueryOf(const std::string& target) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t q = target.find('?');
    if (q == std::string::npos) return out;
    std::string query = target.substr(q + 1);
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string part = query.substr(start, end - start);
        size_t eq = part.find('=');
        out.emplace_back(part.substr(0, eq), plat::net::percentDecode(part.substr(eq + 1)).value_or("<bad>"));
        start = end + 1;
    }
    return out;
}

}  // namespace

TEST(LibraryService, ServerValuesAnswerOnlyAGoodReply) {
    plat::test::Harness h;
    LibraryFixture f;
    auto library = LibraryService::Instance();
    LoopbackHttpServer server;
    StoreServerSettings(h, "reader-1", server.url("/api/"));
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::optional<app::DataRecord2> expected;
    };
    const app::DataRecord2 good{3, 120, 5000, 4.5f};
    const Case cases[] = {
        {"empty", 200, "", std::nullopt},
        {"no result", 200, " \"null\"\n", std::nullopt},
        {"first value 0", 200, R"({"Number1": 0, "Number2": 5, "Number3": 6, "Decimal1": 1.5})", std::nullopt},
        {"first value missing", 200, R"({"Number2": 5, "Number3": 6, "Decimal1": 1.5})", std::nullopt},
        {"first value not a number", 200, R"({"Number1": "many", "Number2": 5})", std::nullopt},
        {"marker", 200, R"({"Number1": 3, "error": "no such book"})", std::nullopt},
        {"good", 200, R"({"Number1": 3, "Number2": 120, "Number3": 5000, "Decimal1": 4.5})", good},
        {"good, lines, unknown keys", 200, "Decimal1: 4.5\nNumber3: 5000\nother: x:y\nNumber2: 120\nNumber1: 3\n", good},
        {"others not numbers", 200, R"({"Number1": 3, "Number2": 1e3, "Number3": "", "Decimal1": nan})",
         app::DataRecord2{3, 0, 0, 0.0f}},
        {"server error", 500, R"({"Number1": 3})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedReply reply;
        reply.status = c.status;
        reply.body = c.body;
        server.reply(reply);
        EXPECT_EQ(AwaitTask(h, library->QueryServerValuesAsync("dir/book.epub")), c.expected);
    }
    ASSERT_EQ(server.requestCount(), std::size(cases));
    const auto first = server.requests().front();
    EXPECT_EQ(first.method, "GET");
    EXPECT_EQ(first.target, "/api/values?identity=reader-1&key=book");

    // A refused connection: the server's port is closed.
    std::string closed;
    {
        LoopbackHttpServer gone;
        closed = gone.url("");
    }
    StoreServerSettings(h, "reader-1", closed);
    EXPECT_EQ(AwaitTask(h, library->QueryServerValuesAsync("book")), std::nullopt);
}

TEST(LibraryService, ANameIsOneEncodedValueAndNothingGoesWithoutAServer) {
    plat::test::Harness h;
    LibraryFixture f;
    auto library = LibraryService::Instance();
    LoopbackHttpServer server;
    const std::string hostile = "&?#/..";

    // No settings row, an empty address, and an address that is not http(s).
    EXPECT_EQ(AwaitTask(h, library->QueryServerValuesAsync("book")), std::nullopt);
    AwaitTask(h, library->SendReport("t", 1, 2, 3, 4));
    StoreServerSettings(h, "id", "");
    EXPECT_EQ(AwaitTask(h, library->QueryServerValuesAsync("book")), std::nullopt);
    StoreServerSettings(h, "id", "file:///etc/passwd");
    EXPECT_EQ(AwaitTask(h, library->QueryServerValuesAsync("book")), std::nullopt);
    AwaitTask(h, library->SendReport("t", 1, 2, 3, 4));
    // Plain http goes only to a loopback host: 0.0.0.0 reaches this
    // machine's server too, but is not one.
    const std::string port = server.url("").substr(server.url("").rfind(':'));
    StoreServerSettings(h, "id", "http://0.0.0.0" + port);
    EXPECT_EQ(AwaitTask(h, library->QueryServerValuesAsync("book")), std::nullopt);
    AwaitTask(h, library->SendReport("t", 1, 2, 3, 4));
    EXPECT_EQ(server.requestCount(), 0u);

    StoreServerSettings(h, "me&you=1", server.url(""));
    server.reply(ScriptedReply{});
    server.reply(ScriptedReply{});
    // The values key is the name after the last '/', without extension.
    EXPECT_EQ(AwaitTask(h, library->QueryServerValuesAsync("x/a&b?c#d=..e.epub")), std::nullopt);
    AwaitTask(h, library->SendReport(hostile, -7, 2.5, 0, 2147483647));
    ASSERT_EQ(server.requestCount(), 2u);
    const auto requests = server.requests();

    using Query = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(requests[0].target.substr(0, requests[0].target.find('?')), "/values");
    EXPECT_EQ(ServerQueryOf(requests[0].target), (Query{{"identity", "me&you=1"}, {"key", "a&b?c#d=..e"}}));
    EXPECT_EQ(requests[1].target.substr(0, requests[1].target.find('?')), "/report");
    EXPECT_EQ(ServerQueryOf(requests[1].target), (Query{{"identity", "me&you=1"},
                                                  {"text", hostile},
                                                  {"a", "-7"},
                                                  {"b", "2.5"},
                                                  {"c", "0"},
                                                  {"d", "2147483647"}}));
}
