// Saves that fail or stop at any write: an incremental save, a merge, a full
// rewrite and the first save of a new book, interrupted at each of their
// writes, syncs, cuts and renames (tests/support/FaultInjection.h), leave a
// book that opens and reads entirely as before or entirely as after the
// save.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>

#include "FaultInjection.h"
#include "XDATestSupport.h"

namespace xdatest {
namespace {

using faultinject::Fault;

faultinject::Plan& g_plan = faultinject::CurrentPlan();

// ---- Books and what they read as ----

using Contents = std::map<std::string, std::string>;

std::string LetterNoise(size_t size, uint32_t seed)
{
    std::string bytes(size, '\0');
    for (char& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<char>('a' + (seed >> 24) % 26);
    }
    return bytes;
}

const std::vector<__XDA_ECSITEM> kDeflate = {Code(2), Code(255)};

// Every name and content a book reads as, or why it cannot be read.
bool ReadBook(const TempDir& dir, const std::wstring& path, Contents* contents, std::string* why)
{
    ContainerPtr c = MakeContainer(dir);
    int rc = c->OpenFile(path.c_str(), true);
    if (rc != 0) {
        *why = "opening answers " + std::to_string(rc);
        return false;
    }
    std::vector<CUnicodeString> names;
    if (c->ListEntries(L"/", names) != 0) {
        *why = "the entries cannot be listed";
        return false;
    }
    for (const CUnicodeString& name : names) {
        ReadResult r = ReadAll(c.get(), name.GetBuffer());
        if (r.rc != 0) {
            *why = Narrow(name.GetBuffer()) + " answers " + std::to_string(r.rc);
            return false;
        }
        (*contents)[Narrow(name.GetBuffer())] = r.text;
    }
    rc = c->VerifyEntries(true);
    if (rc != 0) {
        *why = "verifying answers " + std::to_string(rc);
        return false;
    }
    return true;
}

// A save to interrupt: the book before it, the changes, the save and the
// book after it.
struct Flow {
    const char* what;
    int blocks;      // blocks of the book before (0: the book is made by the changes)
    int saveMode;
    int merge;
};

const Flow kFlows[] = {
    {"incremental save", 2, 1, 0},
    {"merge of the only two blocks", 1, 1, 1},
    {"merge behind an older block", 2, 1, 1},
    {"full rewrite", 2, 0, 0},
    {"first save of a new book", 0, 1, 0},
};

const Contents kBefore = {{"/a", "alpha 2"}, {"/b", "bravo"}, {"/c", "charlie"}};
const Contents kAfter = {{"/a", "alpha 2+tail"}, {"/b", "bravo 2"}, {"/d", LetterNoise(3000, 4)}};

class XDAInterruptedSave : public ::testing::TestWithParam<Flow> {
protected:
    void SetUp() override
    {
        path = dir.WFile("book.xda");
        watch = std::make_unique<faultinject::Watch>(dir.Path(), Narrow(path));
        const Flow& flow = GetParam();
        if (flow.blocks > 0) {
            ContainerPtr c = MakeContainer(dir);
            ASSERT_EQ(0, c->Create(path.c_str(), 0, 0, 4, 0));
            ASSERT_EQ(0, AddText(c.get(), L"/a", "alpha"));
            ASSERT_EQ(0, AddText(c.get(), L"/b", "bravo", kDeflate));
            ASSERT_EQ(0, AddText(c.get(), L"/c", "charlie"));
            ASSERT_EQ(0, c->Save(0, 0));
            ASSERT_EQ(0, c->OpenFile(path.c_str(), false));
            ASSERT_EQ(0, c->ReplaceEntryFromBuffer(L"/a", "alpha 2", 7, nullptr, 0, false));
            ASSERT_EQ(0, c->Save(flow.blocks == 1 ? 0 : 1, 0));
            ASSERT_EQ(flow.blocks, c->GetBlockCount());
            before = ReadFileBytes(Narrow(path));
        }
    }
    void TearDown() override { watch.reset(); }

    // Puts the book back as it was before the save.
    void Restore()
    {
        std::remove(Narrow(path).c_str());
        if (!before.empty())
            WriteFileBytes(Narrow(path), before);
    }

    // The changes of the save, in c; false when one fails.
    bool Change(druxns::IEosContainer* c)
    {
        const Flow& flow = GetParam();
        if (flow.blocks == 0) {
            // A new book: its entries are written straight into it.
            if (c->Create(path.c_str(), 0, 0, 4, 0) != 0)
                return false;
            for (const auto& [name, text] : kAfter)
                if (AddText(c, Wide(name).c_str(), text, kDeflate) != 0)
                    return false;
            return true;
        }
        return c->OpenFile(path.c_str(), false) == 0 &&
               c->ReplaceEntryFromBuffer(L"/b", "bravo 2", 7, kDeflate.data(), 2, false) == 0 &&
               c->AppendEntryFromBuffer(L"/a", "+tail", 5, nullptr, 0) == 0 && c->RemoveEntry(L"/c") == 0 &&
               AddText(c, L"/d", kAfter.at("/d"), kDeflate) == 0;
    }

    int Save(druxns::IEosContainer* c) { return c->Save(GetParam().saveMode, GetParam().merge); }

    // Before or after, never anything else; which of them in *after.
    void ExpectBeforeOrAfter(int k, bool* after = nullptr)
    {
        Contents contents;
        std::string why;
        ASSERT_TRUE(ReadBook(dir, path, &contents, &why)) << "at " << k << ": " << why;
        const Contents empty;
        const Contents& old = GetParam().blocks == 0 ? empty : kBefore;
        EXPECT_TRUE(contents == old || contents == kAfter) << "at " << k << ": a mix";
        if (after)
            *after = contents == kAfter;
    }

    // The watched operations of the save, counted on an uninterrupted one,
    // which must leave the book as after it.
    int CountOperations()
    {
        Restore();
        ContainerPtr c = MakeContainer(dir);
        if (!Change(c.get()))
            return -1;
        g_plan.fault = Fault::kCount;
        g_plan.seen = 0;
        g_plan.armed = true;
        const int rc = Save(c.get());
        g_plan.armed = false;
        c.reset();
        bool after = false;
        ExpectBeforeOrAfter(0, &after);
        return rc == 0 && after ? g_plan.seen : -1;
    }

    TempDir dir;
    std::wstring path;
    Bytes before;
    std::unique_ptr<faultinject::Watch> watch;
};

TEST_P(XDAInterruptedSave, AFailureAtAnyWriteLeavesTheBookBeforeOrAfterAndTheAnswerSaysWhich)
{
    const int total = CountOperations();
    ASSERT_GT(total, 0);

    // Every operation from the k-th on fails, or the k-th alone (a disk
    // that answered one error: the last is the sync after the write that
    // made the new book the book).
    for (Fault fault : {Fault::kFail, Fault::kFailOnce}) {
        SCOPED_TRACE(fault == Fault::kFail ? "from then on" : "once");
        for (int k = 1; k <= total; ++k) {
            Restore();
            ContainerPtr c = MakeContainer(dir);
            ASSERT_TRUE(Change(c.get())) << k;
            g_plan.fault = fault;
            g_plan.at = k;
            g_plan.seen = 0;
            g_plan.armed = true;
            const int rc = Save(c.get());
            g_plan.armed = false;
            // The answer says which of the two the book is.
            bool after = false;
            ExpectBeforeOrAfter(k, &after);
            EXPECT_EQ(after, rc == 0) << "a failure at " << k << " answered " << rc;
            // The container still reads its changes and saves them once the
            // writes succeed again.
            for (const auto& [name, text] : kAfter)
                EXPECT_EQ(text, ReadAll(c.get(), Wide(name).c_str()).text) << k << " " << name;
            EXPECT_EQ(5054, ReadAll(c.get(), L"/c").rc) << k;
            ASSERT_EQ(0, Save(c.get())) << k;
            c.reset();
            ExpectBeforeOrAfter(k, &after);
            EXPECT_TRUE(after) << k;
        }
    }
}

TEST_P(XDAInterruptedSave, AStopAtAnyWriteLeavesTheBookBeforeOrAfter)
{
    const int total = CountOperations();
    ASSERT_GT(total, 0);

    for (Fault fault : {Fault::kStopInOrder, Fault::kStopTorn}) {
        SCOPED_TRACE(fault == Fault::kStopTorn ? "torn" : "in order");
        bool reachedAfter = false;
        for (int k = 1; k <= total + 1; ++k) {
            Restore();
            g_plan.fault = fault;
            g_plan.at = k;
            g_plan.seen = 0;
            g_plan.stopped = false;
            ContainerPtr c = MakeContainer(dir);
            ASSERT_TRUE(Change(c.get())) << k;
            g_plan.armed = true;
            const int rc = Save(c.get());
            // The power may also go right after a completed save.
            if (!g_plan.stopped)
                faultinject::PowerCut();
            c.reset();
            g_plan.armed = false;
            // Stopped at every operation of the save, completed after them.
            EXPECT_EQ(k <= total, g_plan.stopped) << k;
            if (k > total) {
                EXPECT_EQ(0, rc);
            }
            std::remove(Narrow(path).c_str());
            if (g_plan.bookAtStop)
                WriteFileBytes(Narrow(path), g_plan.bookBytes);
            bool after = false;
            ExpectBeforeOrAfter(k, &after);
            if (k > total) {
                EXPECT_TRUE(after);
            }
            reachedAfter = reachedAfter || after;
        }
        EXPECT_TRUE(reachedAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, XDAInterruptedSave, ::testing::ValuesIn(kFlows),
                         [](const ::testing::TestParamInfo<Flow>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

}  // namespace
}  // namespace xdatest
