// The structure part read on a worker thread whose structure parser pauses
// the parse inside the paragraph hand-over until the reader asks for more
// paragraphs, and ends it when the reader wants no more.
#include <gtest/gtest.h>

#include "../text/StructureTestSupport.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

using structuretest::HasCode;
using structuretest::kStructurePart;
using structuretest::ParagraphWith;
using structuretest::StructureDocument;
using structuretest::StructureWith;

// Hands paragraphs to a reader on another thread: holds at most one more
// than the reader asked for, then waits.
class PausingStructureParser : public CXPLParagraphList {
public:
    explicit PausingStructureParser(CXPLStructureRoot& root) : Root(root) {}

    int AddParagraph(CXPLParagraph* paragraph) override
    {
        std::unique_lock<std::mutex> lock(Mutex);
        if (Stop)
            return 0;
        Names.push_back(paragraph->Name != nullptr ? paragraph->Name->GetBuffer() : L"");
        if (Names.size() > Wanted) {
            Changed.notify_all();
            Changed.wait(lock, [this] { return Stop || Names.size() <= Wanted; });
            if (Stop) {
                lock.unlock();
                Root.FinishParse();
            }
        }
        return 0;
    }

    // The reader: wants `count` paragraphs and waits until the parser holds
    // more than that or the parse ended; answers how many it holds.
    size_t Want(size_t count)
    {
        std::unique_lock<std::mutex> lock(Mutex);
        Wanted = count;
        Changed.notify_all();
        Changed.wait(lock, [this] { return Done || Names.size() > Wanted; });
        return Names.size();
    }
    void StopParse()
    {
        std::lock_guard<std::mutex> lock(Mutex);
        Stop = true;
        Changed.notify_all();
    }
    void MarkDone()
    {
        std::lock_guard<std::mutex> lock(Mutex);
        Done = true;
        Changed.notify_all();
    }

    CXPLStructureRoot& Root;
    std::mutex Mutex;
    std::condition_variable Changed;
    std::vector<std::wstring> Names;
    size_t Wanted = 0;
    bool Stop = false;
    bool Done = false;
};

TEST(ConcurrentStructureParse, TheParsePausesForTheReaderAndStopsWhenAsked)
{
    std::string paragraphs;
    for (int i = 0; i < 12; ++i)
        paragraphs += "<Paragraph Name=\"p" + std::to_string(i) + "\"/>";
    StructureDocument doc(0x103);
    PausingStructureParser parser(doc.Root);
    doc.Root.SetStructureParser(&parser);
    doc.PutPart(kStructurePart, StructureWith(paragraphs));

    int rc = -1;
    std::thread worker([&] {
        rc = doc.Root.ReadPart();
        parser.MarkDone();
    });
    // Each request is answered with one paragraph more than asked for, the
    // parse waiting behind it.
    EXPECT_EQ(3u, parser.Want(2));
    EXPECT_EQ(6u, parser.Want(5));
    parser.StopParse();
    worker.join();
    EXPECT_EQ(0, rc);
    EXPECT_EQ(6u, parser.Names.size());
    EXPECT_EQ(L"p5", parser.Names.back());
    // The part ended where the reader stopped it: the section holds what was
    // read.
    ASSERT_EQ(1u, doc.Root.Stories.size());
    ASSERT_EQ(1u, doc.Root.Stories[0]->Sections.size());
    EXPECT_EQ(6u, doc.Root.Stories[0]->Sections[0]->Components.size());
}

}  // namespace
