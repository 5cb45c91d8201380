// Saves of a DRUX book that fail or stop at any write, sync, cut or rename
// (tests/support/FaultInjection.h): an incremental save, a rewrite, a save
// under a new path and a toolkit's commit each leave a book that opens and
// reads entirely as before or entirely as after the save (its pages drawn
// and its extension data read), a failed save under a new path leaves
// nothing at its target, and the same save succeeds once the disk works
// again. The editor's saves also carry a composite unit's own resource part
// changed through its editor (page 1's square drawn in another colour).
#include <gtest/gtest.h>

#include "EditingTestSupport.h"
#include "FaultInjection.h"
#include "drux/core/XEKDRUXFileEditor.h"
#include "drux/core/XPLDocumentToolkit.h"

#include <cctype>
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

TEST_P(DocumentSaveFault, AFailureAtAnyOperationLeavesTheBookBeforeOrAfter)
{
    const int total = CountOperations();
    ASSERT_GT(total, 0);
    for (int k = 1; k <= total; ++k) {
        Restore();
        Session session;
        ASSERT_TRUE(Change(session)) << k;
        watch->Arm(Fault::kFail, k);
        const int rc = Save(session);
        watch->Disarm();
        EXPECT_NE(0, rc) << "a failed operation at " << k << " reported as success";
        if (GetParam().kind == SaveKind::kSaveAs) {
            EXPECT_FALSE(EosFileExists(target.c_str())) << "a failed save left a file at its target, at " << k;
        }
        ExpectBeforeOrAfter(k);
        // The document still counts as changed, until a save succeeded.
        const bool inPlace = GetParam().kind == SaveKind::kIncremental || GetParam().kind == SaveKind::kRewrite;
        if (inPlace) {
            EXPECT_TRUE(EditorOf(session.Document)->IsModified()) << "unchanged after a failed save, at " << k;
        }
        // Once the disk works again, the same save succeeds.
        ASSERT_EQ(0, Save(session)) << k;
        if (inPlace) {
            EXPECT_FALSE(EditorOf(session.Document)->IsModified()) << k;
        }
        session = Session();
        bool isAfter = false;
        ExpectBeforeOrAfter(k, &isAfter);
        EXPECT_TRUE(isAfter) << k;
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

INSTANTIATE_TEST_SUITE_P(Saves, DocumentSaveFault, ::testing::ValuesIn(kSaveFlows),
                         [](const ::testing::TestParamInfo<SaveFlow>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

}  // namespace
