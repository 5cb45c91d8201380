// Saving a book opened by path: the update is written beside the book and
// renamed over it, the document reads the new file from then on, and a save
// that fails at any step leaves the book byte for byte as it was, with no
// file left beside it.
#include "DocumentTestSupport.h"
#include "TestTempDirectory.h"

#include "pdf/annotations/DLAnnotList.h"
#include "pdf/document/DLNames.h"
#include "pdf/document/DLSaveFaults.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/PDFParser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "support/WholeFile.h"

namespace fs = std::filesystem;

namespace {

std::string SaveTestFile()
{
    pdfgen::Builder file;
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    file.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R] >>");
    file.Object(4, "<< /Type /Annot /Subtype /Square /Rect [10 10 50 50] >>");
    file.Trailer("/Root 1 0 R");
    file.XRefTable();
    file.StartXRef();
    return file.Bytes();
}

std::string SavedBookBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return testsupport::ReadWholeStream<std::string>(in);
}

std::vector<std::string> SavedFolderNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// A book written into a private folder, opened by its path.
class BookOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::path(testsupport::MakePrivateTestFolder(L"docsave"));
        ASSERT_FALSE(m_folder.empty());
        m_book = m_folder / "book.pdf";
        std::ofstream(m_book, std::ios::binary) << SaveTestFile();
        ::chmod(m_book.c_str(), 0640);
    }
    void TearDown() override
    {
        DLSetSaveFaultHook(nullptr, nullptr);
        std::error_code ignored;
        fs::permissions(m_folder, fs::perms::owner_all, ignored);
        fs::remove_all(m_folder, ignored);
    }
    bool Open(CDLDoc& doc) { return doc.Open(m_book.wstring().c_str(), nullptr, 0) == 1; }
    // Marks the square annotation of the page changed.
    static void Change(CDLDoc& doc, int32_t flags)
    {
        CDLAnnotList* list = doc.GetCatalog()->GetPage(0)->GetAnnotListObject();
        ASSERT_NE(list, nullptr);
        list->GetAnnotation(0)->SetFlags(flags);
        list->GetAnnotation(0)->MarkModified();
    }

    fs::path m_folder;
    fs::path m_book;
};

TEST_F(BookOnDisk, SavesBesideTheBookAndReadsTheNewFile)
{
    const std::string before = SavedBookBytes(m_book);
    CDLDoc doc;
    ASSERT_TRUE(Open(doc));
    Change(doc, 4);
    ASSERT_EQ(doc.Save(1), 1);
    const std::string once = SavedBookBytes(m_book);
    ASSERT_GT(once.size(), before.size());
    EXPECT_EQ(once.compare(0, before.size(), before), 0);
    EXPECT_EQ(SavedFolderNames(m_folder), std::vector<std::string>{"book.pdf"});
    struct stat status {};
    ASSERT_EQ(::stat(m_book.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);

    // A second save of the same opening appends after the first.
    Change(doc, 6);
    ASSERT_EQ(doc.Save(1), 1);
    const std::string twice = SavedBookBytes(m_book);
    ASSERT_GT(twice.size(), once.size());
    EXPECT_EQ(twice.compare(0, once.size(), once), 0);

    CDLDoc again;
    ASSERT_TRUE(Open(again));
    EXPECT_FALSE(again.GetParser()->WasRepaired());
    EXPECT_EQ(DLDictOf(again.GetParser()->GetTrailer())->Get("Prev").GetInteger(),
              int32_t(once.rfind("\nxref\n") + 1));
    CDLAnnotList* list = again.GetCatalog()->GetPage(0)->GetAnnotListObject();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetAt(0)->GetFlags(), 6);
}

TEST_F(BookOnDisk, ASymbolicLinkKeepsPointingAtTheSavedBook)
{
    const fs::path link = m_folder / "link.pdf";
    fs::create_symlink(m_book, link);
    CDLDoc doc;
    ASSERT_EQ(doc.Open(link.wstring().c_str(), nullptr, 0), 1);
    Change(doc, 4);
    ASSERT_EQ(doc.Save(1), 1);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_GT(SavedBookBytes(m_book).size(), SaveTestFile().size());
}

// Counts the steps of a save and fails the one at an index.
struct SaveFaultPlan {
    int32_t seen = 0;
    int32_t failAt = -1;
    std::vector<DLSaveStep> steps;
};

bool FailPlannedStep(DLSaveStep step, void* context)
{
    auto* plan = static_cast<SaveFaultPlan*>(context);
    plan->steps.push_back(step);
    return plan->seen++ == plan->failAt;
}

TEST_F(BookOnDisk, AFaultAtAnyStepLeavesTheBookAsItWas)
{
    // The steps of a save that succeeds.
    SaveFaultPlan count;
    {
        CDLDoc doc;
        ASSERT_TRUE(Open(doc));
        Change(doc, 4);
        DLSetSaveFaultHook(FailPlannedStep, &count);
        ASSERT_EQ(doc.Save(1), 1);
        DLSetSaveFaultHook(nullptr, nullptr);
    }
    const std::vector<DLSaveStep> all = count.steps;
    ASSERT_GE(all.size(), 8u);
    EXPECT_EQ(all.front(), DLSaveStep::kCreate);
    EXPECT_EQ(all.back(), DLSaveStep::kFolderSync);
    std::ofstream(m_book, std::ios::binary | std::ios::trunc) << SaveTestFile();
    const std::string before = SavedBookBytes(m_book);

    for (int32_t k = 0; k < int32_t(all.size()); ++k) {
        SCOPED_TRACE("step " + std::to_string(k) + " of kind " + std::to_string(int(all[size_t(k)])));
        CDLDoc doc;
        ASSERT_TRUE(Open(doc));
        Change(doc, 4);
        SaveFaultPlan plan;
        plan.failAt = k;
        DLSetSaveFaultHook(FailPlannedStep, &plan);
        const int32_t saved = doc.Save(1);
        DLSetSaveFaultHook(nullptr, nullptr);
        EXPECT_EQ(SavedFolderNames(m_folder), std::vector<std::string>{"book.pdf"});
        if (all[size_t(k)] == DLSaveStep::kFolderSync) {
            // The rename was done: the new book is there, whole.
            EXPECT_EQ(saved, 1);
            EXPECT_GT(SavedBookBytes(m_book).size(), before.size());
            std::ofstream(m_book, std::ios::binary | std::ios::trunc) << before;
            continue;
        }
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(SavedBookBytes(m_book), before);
        // The changes are kept: the next save writes them.
        ASSERT_EQ(doc.Save(1), 1);
        const std::string after = SavedBookBytes(m_book);
        EXPECT_EQ(after.compare(0, before.size(), before), 0);
        CDLDoc again;
        ASSERT_TRUE(Open(again));
        EXPECT_FALSE(again.GetParser()->WasRepaired());
        EXPECT_EQ(again.GetCatalog()->GetPage(0)->GetAnnotListObject()->GetAt(0)->GetFlags(), 4);
        std::ofstream(m_book, std::ios::binary | std::ios::trunc) << before;
    }
}

// The pipes of a saving child held at its rename: it writes to `at` when
// there and goes on once the parent writes to `goOn`, or is killed there.
struct RenameStop {
    bool kill = false;
    int at = -1;
    int goOn = -1;
};

bool StopAtRename(DLSaveStep step, void* context)
{
    const auto* stop = static_cast<const RenameStop*>(context);
    if (step != DLSaveStep::kRename)
        return false;
    if (stop->kill)
        ::raise(SIGKILL);
    char c = 'r';
    (void)!::write(stop->at, &c, 1);
    (void)!::read(stop->goOn, &c, 1);
    return false;
}

// A save whose process is killed before its rename leaves its file beside
// the book, which the next open of a book in the folder removes; the file of
// a save still running stays, and that save ends as it would have.
TEST_F(BookOnDisk, TheNextOpenRemovesTheFileOfAKilledSaveAndNotOfARunningOne)
{
    const std::string before = SavedBookBytes(m_book);
    const fs::path other = m_folder / "other.pdf";
    std::ofstream(other, std::ios::binary) << SaveTestFile();
    int at[2], goOn[2];
    ASSERT_EQ(::pipe(at), 0);
    ASSERT_EQ(::pipe(goOn), 0);
    for (bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "killed" : "running");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(at[0]);
            ::close(goOn[1]);
            RenameStop stop{killed, at[1], goOn[0]};
            CDLDoc doc;
            if (!Open(doc))
                ::_exit(2);
            Change(doc, 4);
            DLSetSaveFaultHook(StopAtRename, &stop);
            ::_exit(doc.Save(1) == 1 ? 0 : 1);
        }
        // The child is killed, if it still runs, when the round ends.
        struct Reaped {
            ~Reaped()
            {
                if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, nullptr, 0);
                }
            }
            pid_t pid;
        } reaped{child};
        int status = -1;
        char c = 0;
        if (killed) {
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            reaped.pid = -1;
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        } else {
            ASSERT_EQ(::read(at[0], &c, 1), 1) << "the saving child did not reach its rename";
        }
        ASSERT_EQ(SavedFolderNames(m_folder).size(), 3u);
        {
            CDLDoc doc;
            ASSERT_EQ(doc.Open(other.wstring().c_str(), nullptr, 0), 1);
        }
        EXPECT_EQ(SavedFolderNames(m_folder).size(), killed ? 2u : 3u);
        if (killed) {
            EXPECT_EQ(SavedBookBytes(m_book), before);
        } else {
            ASSERT_EQ(::write(goOn[1], "g", 1), 1);
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            reaped.pid = -1;
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_GT(SavedBookBytes(m_book).size(), before.size());
        }
        std::vector<std::string> names = SavedFolderNames(m_folder);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"book.pdf", "other.pdf"}));
    }
    for (int fd : {at[0], at[1], goOn[0], goOn[1]})
        ::close(fd);
}

// In a child that may not write the folder (root gives up its rights by
// becoming nobody): the save answers 0 and the book stays as it was.
TEST_F(BookOnDisk, AFolderOrBookThatCannotBeWrittenIsNotSaved)
{
    const std::string before = SavedBookBytes(m_book);
    for (const bool bookWritable : {false, true}) {
        SCOPED_TRACE(bookWritable ? "writable book in a read-only folder" : "read-only book");
        ::chmod(m_book.c_str(), bookWritable ? 0666 : 0644);
        ::chmod(m_folder.c_str(), 0755);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::geteuid() == 0) {
                if (::setuid(65534) != 0)
                    ::_exit(10);
            } else if (::chmod(m_folder.c_str(), 0555) != 0) {
                ::_exit(11);
            }
            CDLDoc doc;
            if (doc.Open(m_book.wstring().c_str(), nullptr, 0) != 1)
                ::_exit(12);
            CDLAnnotList* list = doc.GetCatalog()->GetPage(0)->GetAnnotListObject();
            list->GetAnnotation(0)->MarkModified();
            ::_exit(doc.Save(1) == 0 ? 0 : 13);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::chmod(m_folder.c_str(), 0700);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(SavedBookBytes(m_book), before);
        EXPECT_EQ(SavedFolderNames(m_folder), std::vector<std::string>{"book.pdf"});
    }
}

}  // namespace
