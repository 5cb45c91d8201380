// Saves of a DRUX book that fail or stop at any write, sync, cut or rename
// (tests/support/FaultInjection.h): an incremental save, a rewrite, a save
// under a new path and a toolkit's commit each leave a book that opens and
// reads entirely as before or entirely as after the save (its pages drawn
// and its extension data read), and answers success exactly when it is
// after; a failed save under a new path leaves nothing at its target, and
// the same save succeeds once the disk works again. The editor's saves also
// carry a composite unit's own resource part changed through its editor
// (page 1's square drawn in another colour).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "EditingTestSupport.h"
#include "FaultInjection.h"
#include "drux/core/XEKDRUXFileEditor.h"
#include "drux/core/XPLDocumentToolkit.h"
#include "drux/text/truetype/XPLFontWorkFolder.h"

#include <cctype>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace druxtest;
using faultinject::Fault;

// What a book reads as: its pages drawn and its extension data, or why it
// cannot be read.
struct SaveFaultView {
    bool Exists = false;
    std::string Why;
    std::vector<std::vector<uint8_t>> Pages;
    std::string Notes;

    bool operator==(const SaveFaultView& other) const
    {
        return Exists == other.Exists && Why == other.Why && Pages == other.Pages && Notes == other.Notes;
    }
};

SaveFaultView SaveFaultRead(const std::wstring& path)
{
    SaveFaultView view;
    if (!EosFileExists(path.c_str()))
        return view;
    view.Exists = true;
    IXEKDRUXFile* made = nullptr;
    EXPECT_EQ(0, DruxKitCreateFile(&made));
    FilePtr file(made);
    IXEKDoc* document = nullptr;
    int rc = file->OpenFile(path.c_str(), 0);
    if (rc == 0)
        rc = file->OpenDoc(&document, 0, nullptr);
    if (rc != 0 || document == nullptr) {
        view.Why = "opening answers " + std::to_string(rc);
        return view;
    }
    for (uint32_t n = 1; n <= document->GetPageCountValue(); ++n) {
        DrawnPage page(document, n);
        if (page.Code != 0) {
            view.Why = "page " + std::to_string(n) + " answers " + std::to_string(page.Code);
            return view;
        }
        view.Pages.push_back(std::move(page.Pixels));
    }
    __XEK_EXTPARTINFO info{};
    info.PartID = L"ReadingData";
    if (document->GetExtensionByID(&info) == 0) {
        view.Notes.assign(info.Data.Data, info.Data.Data + info.Data.Length);
        document->FreeExtensionData(&info);
    }
    return view;
}

const std::string kSaveFaultNotes = "<Annotations><Highlight page=\"2\"/></Annotations>";

__XEK_EXTPARTINFO SaveFaultInfo()
{
    __XEK_EXTPARTINFO info{};
    info.PartID = L"ReadingData";
    info.Name = L"Reading";
    info.Version = L"1.0";
    info.Data.Data = reinterpret_cast<uint8_t*>(const_cast<char*>(kSaveFaultNotes.data()));
    info.Data.Length = static_cast<int64_t>(kSaveFaultNotes.size());
    return info;
}

enum class SaveKind { kIncremental, kRewrite, kSaveAs, kToolkit };

struct SaveFlow {
    const char* what;
    SaveKind kind;
};

const SaveFlow kSaveFlows[] = {
    {"incremental save", SaveKind::kIncremental},
    {"rewrite", SaveKind::kRewrite},
    {"save under a new path", SaveKind::kSaveAs},
    {"toolkit commit", SaveKind::kToolkit},
};

class DocumentSaveFault : public ::testing::TestWithParam<SaveFlow> {
protected:
    void SetUp() override
    {
        book = kit.Dir.WFile("book.drux");
        target = GetParam().kind == SaveKind::kSaveAs ? kit.Dir.WFile("copy.drux") : book;
        ASSERT_EQ("", druxgen::WriteFile(CompositeSquaresBook(2), book));
        original = ReadFileBytes(Narrow(book));
        unsaved = SaveFaultRead(book);
        before = SaveFaultRead(target);
        watch = std::make_unique<faultinject::Watch>(kit.Dir.Path(), Narrow(target));
    }
    void TearDown() override { watch.reset(); }

    // The book as before the save; no copy.
    void Restore()
    {
        WriteFileBytes(Narrow(book), original);
        if (target != book)
            EosRemoveFile(target.c_str());
    }

    // An opened book with the flow's changes made.
    struct Session {
        FilePtr File;
        IXEKDoc* Document = nullptr;
    };
    bool Change(Session& session)
    {
        IXEKDRUXFile* made = nullptr;
        if (DruxKitCreateFile(&made) != 0)
            return false;
        session.File.reset(made);
        if (session.File->OpenFile(book.c_str(), 0) != 0 ||
            session.File->OpenDoc(&session.Document, 0, nullptr) != 0)
            return false;
        const __XEK_EXTPARTINFO info = SaveFaultInfo();
        if (GetParam().kind == SaveKind::kToolkit) {
            auto* toolkit = static_cast<IXEKDocToolkit*>(session.Document->QueryInterface(kXEKIIDDocToolkit));
            return toolkit != nullptr && toolkit->SetExtensionData(&info) == 0;
        }
        CXPLDocumentEditor* editor = EditorOf(session.Document);
        return editor != nullptr && FillCompositeSquare(session.Document, kSquareColours[2]) &&
               editor->SetExtensionPart(&info) == 0 && editor->InsertPage(2, nullptr, nullptr) == 0;
    }
    int Save(Session& session)
    {
        switch (GetParam().kind) {
        case SaveKind::kIncremental:
            return EditorOf(session.Document)->SaveWithFlags(1, 0, nullptr);
        case SaveKind::kRewrite:
            return EditorOf(session.Document)->SaveWithFlags(0, 0, nullptr);
        case SaveKind::kSaveAs: {
            auto* editor = static_cast<IXEKDRUXFileEditor*>(session.File->QueryInterface(kXEKIIDDRUXFileEditor));
            return editor->SaveAs(target.c_str(), 259, 16, nullptr);
        }
        case SaveKind::kToolkit:
            return static_cast<IXEKDocToolkit*>(session.Document->QueryInterface(kXEKIIDDocToolkit))->Save(1, 0);
        }
        return -1;
    }

    // Before or after, never anything else; which of them in *isAfter.
    void ExpectBeforeOrAfter(int k, bool* isAfter = nullptr)
    {
        const SaveFaultView now = SaveFaultRead(target);
        EXPECT_EQ("", now.Why) << "at " << k;
        EXPECT_TRUE(now == before || now == after) << "at " << k << ": a mix";
        if (isAfter != nullptr)
            *isAfter = now == after;
    }

    // The operations of an uninterrupted save, which gives the book as
    // after it.
    int CountOperations()
    {
        Restore();
        int seen = -1;
        {
            Session session;
            if (!Change(session))
                return -1;
            watch->Arm(Fault::kCount, 0);
            const int rc = Save(session);
            watch->Disarm();
            seen = rc == 0 ? watch->Seen() : -1;
        }
        after = SaveFaultRead(target);
        EXPECT_FALSE(after == before);
        EXPECT_EQ(kSaveFaultNotes, after.Notes);
        if (GetParam().kind != SaveKind::kToolkit) {
            EXPECT_TRUE(!unsaved.Pages.empty() && !after.Pages.empty() && unsaved.Pages[0] != after.Pages[0])
                << "the composite unit's change was not saved";
        }
        return seen;
    }

    BundleKit kit;
    std::wstring book;
    std::wstring target;
    Bytes original;
    // The book as written, and the save's target before the save (nothing
    // for a new path).
    SaveFaultView unsaved;
    SaveFaultView before;
    SaveFaultView after;
    std::unique_ptr<faultinject::Watch> watch;
};

TEST_P(DocumentSaveFault, AFailureAtAnyOperationLeavesTheBookBeforeOrAfterAndTheAnswerSaysWhich)
{
    const int total = CountOperations();
    ASSERT_GT(total, 0);
    // Every operation from the k-th on fails, or the k-th alone (a disk that
    // answered one error once).
    for (Fault fault : {Fault::kFail, Fault::kFailOnce}) {
        SCOPED_TRACE(fault == Fault::kFail ? "from then on" : "once");
        for (int k = 1; k <= total; ++k) {
            Restore();
            Session session;
            ASSERT_TRUE(Change(session)) << k;
            watch->Arm(fault, k);
            const int rc = Save(session);
            watch->Disarm();
            // The answer says which of the two the book is: a reader told
            // of a failure does the change again.
            bool isAfter = false;
            ExpectBeforeOrAfter(k, &isAfter);
            EXPECT_EQ(isAfter, rc == 0) << "a failure at " << k << " answered " << rc;
            if (GetParam().kind == SaveKind::kSaveAs && rc != 0) {
                EXPECT_FALSE(EosFileExists(target.c_str())) << "a failed save left a file at its target, at " << k;
            }
            // The document counts as changed until a save succeeded.
            const bool inPlace = GetParam().kind == SaveKind::kIncremental || GetParam().kind == SaveKind::kRewrite;
            if (inPlace) {
                EXPECT_EQ(rc != 0, EditorOf(session.Document)->IsModified()) << k;
            }
            // Once the disk works again, the same save succeeds.
            ASSERT_EQ(0, Save(session)) << k;
            if (inPlace) {
                EXPECT_FALSE(EditorOf(session.Document)->IsModified()) << k;
            }
            session = Session();
            ExpectBeforeOrAfter(k, &isAfter);
            EXPECT_TRUE(isAfter) << k;
        }
    }
}

TEST_P(DocumentSaveFault, AStopAtAnyOperationLeavesTheBookBeforeOrAfter)
{
    const int total = CountOperations();
    ASSERT_GT(total, 0);
    for (Fault fault : {Fault::kStopInOrder, Fault::kStopTorn}) {
        SCOPED_TRACE(fault == Fault::kStopTorn ? "torn" : "in order");
        bool reachedAfter = false;
        for (int k = 1; k <= total + 1; ++k) {
            Restore();
            {
                Session session;
                ASSERT_TRUE(Change(session)) << k;
                watch->Arm(fault, k);
                const int rc = Save(session);
                // The power may also go right after a completed save.
                if (!watch->Stopped())
                    faultinject::PowerCut();
                EXPECT_EQ(k <= total, watch->Stopped()) << k;
                if (k > total) {
                    EXPECT_EQ(0, rc);
                }
            }
            watch->Disarm();
            watch->TakeBookAtStop();
            bool isAfter = false;
            ExpectBeforeOrAfter(k, &isAfter);
            if (k > total) {
                EXPECT_TRUE(isAfter);
            }
            reachedAfter = reachedAfter || isAfter;
        }
        EXPECT_TRUE(reachedAfter);
    }
}

// ---- A save whose process is killed ----

// The rename hook of a rewriting child: it kills the child, or tells the
// parent it is there and waits until the parent lets it go on.
bool g_killAtRename = false;
int g_atRename = -1;
int g_goOn = -1;

int StopAtRename(const char* from, const char* to)
{
    if (g_killAtRename)
        raise(SIGKILL);
    char c = 'r';
    (void)!write(g_atRename, &c, 1);
    (void)!read(g_goOn, &c, 1);
    return std::rename(from, to);
}

// The names in a folder that begin with the prefix.
std::vector<std::string> Named(const std::wstring& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Narrow(folder)))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

// A rewrite of the book (a page inserted) in a child process, which stops
// at the rename that would put the new book in place: killed there, or held
// until the parent writes to goOn (it writes to atRename when it is there).
// The child is killed, if it still runs, when this ends.
struct RewriteInChild {
    RewriteInChild(const std::wstring& book, bool killed, const int atRename[2], const int goOn[2]);
    ~RewriteInChild()
    {
        if (Pid > 0 && waitpid(Pid, nullptr, WNOHANG) == 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
    }
    // The child's status once it ended.
    int Wait()
    {
        int status = -1;
        if (Pid > 0 && waitpid(Pid, &status, 0) == Pid)
            Pid = -1;
        return status;
    }
    pid_t Pid = -1;
};

RewriteInChild::RewriteInChild(const std::wstring& book, bool killed, const int atRename[2], const int goOn[2])
{
    Pid = fork();
    if (Pid != 0)
        return;
    close(atRename[0]);
    close(goOn[1]);
    g_killAtRename = killed;
    g_atRename = atRename[1];
    g_goOn = goOn[0];
    IXEKDRUXFile* made = nullptr;
    IXEKDoc* document = nullptr;
    if (DruxKitCreateFile(&made) != 0 || made->OpenFile(book.c_str(), 0) != 0 ||
        made->OpenDoc(&document, 0, nullptr) != 0 || EditorOf(document)->InsertPage(2, nullptr, nullptr) != 0)
        _exit(2);
    EosSetRenameWrapper(StopAtRename);
    const int rc = EditorOf(document)->SaveWithFlags(0, 0, nullptr);
    EosSetRenameWrapper(nullptr);
    made->CloseDoc(document);
    made->Release();
    _exit(rc == 0 ? 0 : 1);
}

// A rewrite killed before its rename leaves its new book beside the old one
// and its work folder in the kit's; the next start of the kit removes the
// folder and the next open of a book in that folder the file, and the book
// is as before. The same files of a rewrite still running are left alone,
// and it ends as it would have.
TEST(KilledSave, TheNextStartAndOpenRemoveWhatAKilledRewriteLeftAndNotWhatARunningOneWrites)
{
    BundleKit kit;
    const std::wstring book = kit.Dir.WFile("book.drux");
    ASSERT_EQ("", druxgen::WriteFile(SquaresBook(2), book));
    const SaveFaultView before = SaveFaultRead(book);
    // Another book in the folder, which opens while a child writes the first.
    const std::wstring other = kit.Dir.WFile("other.drux");
    ASSERT_EQ("", druxgen::WriteFile(SquaresBook(1), other));
    const std::wstring folder = kit.Dir.WFile("");
    auto restart = [&] {
        while (DruxKitGetStartCount() > 0)
            DruxKitTerminate();
        const std::wstring bundle = Wide(std::string(LECTRA_RESOURCE_BUNDLE_DIR) + "/");
        ASSERT_EQ(0, DruxKitInitialize(bundle.c_str(), kit.Work.c_str(), nullptr));
    };
    int atRename[2], goOn[2];
    ASSERT_EQ(0, pipe(atRename));
    ASSERT_EQ(0, pipe(goOn));
    for (bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "killed" : "running");
        RewriteInChild child(book, killed, atRename, goOn);
        ASSERT_GT(child.Pid, 0);
        char c = 0;
        if (!killed) {
            ASSERT_EQ(1, read(atRename[0], &c, 1));
        } else {
            const int status = child.Wait();
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        }
        ASSERT_EQ(1u, Named(folder, "~~XDA").size());
        ASSERT_EQ(1u, Named(kit.Work, "~DRUX").size());
        restart();
        EXPECT_EQ(1u, SaveFaultRead(other).Pages.size());
        EXPECT_EQ(killed ? 0u : 1u, Named(folder, "~~XDA").size());
        EXPECT_EQ(killed ? 0u : 1u, Named(kit.Work, "~DRUX").size());
        if (killed) {
            EXPECT_EQ(before, SaveFaultRead(book));
        } else {
            ASSERT_EQ(1, write(goOn[1], "g", 1));
            const int status = child.Wait();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_EQ(3u, SaveFaultRead(book).Pages.size());
            EXPECT_TRUE(Named(folder, "~~XDA").empty());
            EXPECT_TRUE(Named(kit.Work, "~DRUX").empty());
        }
    }
    for (int fd : {atRename[0], atRename[1], goOn[0], goOn[1]})
        close(fd);
}

// The font work folder of a save killed while it embedded fonts is removed
// at the next start of the kit; the folder of one at work stays (this
// process's own counts as a living process's).
TEST(KilledSave, TheNextStartRemovesTheFontWorkFolderOfAKilledSave)
{
    BundleKit kit;
    const std::wstring temporary = kit.Dir.WFile("tmp");
    ASSERT_TRUE(EosCreateDirectory(temporary.c_str()));
    struct TemporaryFolder {
        explicit TemporaryFolder(const std::string& path) : Had(std::getenv("TMPDIR") != nullptr)
        {
            if (Had)
                Saved = std::getenv("TMPDIR");
            setenv("TMPDIR", path.c_str(), 1);
        }
        ~TemporaryFolder() { Had ? setenv("TMPDIR", Saved.c_str(), 1) : unsetenv("TMPDIR"); }
        bool Had;
        std::string Saved;
    } temporaryFolder(Narrow(temporary));
    auto working = std::make_unique<CXPLFontWorkFolder>();
    ASSERT_TRUE(working->IsReady());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Left as a process killed at its work leaves it.
        new CXPLFontWorkFolder();
        raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_EQ(2u, Named(temporary, "~FONT").size());
    while (DruxKitGetStartCount() > 0)
        DruxKitTerminate();
    const std::wstring bundle = Wide(std::string(LECTRA_RESOURCE_BUNDLE_DIR) + "/");
    EXPECT_EQ(0, DruxKitInitialize(bundle.c_str(), kit.Work.c_str(), nullptr));
    const std::vector<std::string> left = Named(temporary, "~FONT");
    ASSERT_EQ(1u, left.size());
    // The living folder is the one left, and it still takes files.
    CUnicodeString file;
    EXPECT_TRUE(working->NewFile(file));
    working.reset();
    EXPECT_TRUE(Named(temporary, "~FONT").empty());
}

INSTANTIATE_TEST_SUITE_P(Saves, DocumentSaveFault, ::testing::ValuesIn(kSaveFlows),
                         [](const ::testing::TestParamInfo<SaveFlow>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

}  // namespace
