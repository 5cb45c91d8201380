// The structure view's background pagination of a druxgen book whose text
// has two hard page breaks: three chunks whose pages join end to start,
// the counts only once the run is done, the page of a position, a setter
// while the run goes on, settings that make no page, and lectra-structure's
// view command over the same book.
#include <gtest/gtest.h>

#include "RunProgram.h"
#include "StructureFlow.h"
#include "StructureViewSupport.h"
#include "support/TestWatchdog.h"
#include "drux/core/XPLDocContext.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "drux/text/structure/XPLStructureView.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>
#include "support/WholeFile.h"

namespace {

using namespace structureview;

TEST(StructureView, ChunksEndAtTheHardBreaksAndTheirPagesJoinEndToStart)
{
    ViewedBook book;
    ASSERT_NE(nullptr, book.View);
    // One view, reached through the root, its query and the context.
    EXPECT_EQ(book.View, book.Root->GetStructureView());
    EXPECT_EQ(static_cast<IXEKStructureView*>(book.View), book.Root->QueryInterface(kXEKIIDStructureView));
    EXPECT_EQ(book.View, book.Opened.Doc->Context->GetStructureView());
    EXPECT_EQ(static_cast<IXEKStructureView*>(book.View), book.View->QueryInterface(kXEKIIDStructureView));
    EXPECT_EQ(static_cast<IXEKStructureDoc*>(book.Root), book.View->QueryInterface(kXEKIIDStructureDoc));
    EXPECT_EQ(book.Root->QueryInterface(kXEKIIDStructureDocEditor), book.View->QueryInterface(kXEKIIDStructureDocEditor));
    double width = -1;
    double height = -1;
    book.View->GetPageSize(&width, &height);
    EXPECT_EQ(0, width);
    EXPECT_EQ(0, height);
    EXPECT_EQ(1.0, book.View->GetScale());
    EXPECT_EQ(96, book.View->GetDPI());
    EXPECT_EQ(1, book.View->Wait());

    RecordingListener listener;
    // Inside the run, with chunks already complete, the counts are still 0.
    std::vector<uint32_t> countsWhileRunning;
    listener.ChunkDone = [&](uint32_t) {
        countsWhileRunning.push_back(book.View->GetPageCount());
        countsWhileRunning.push_back(book.View->GetChunkCount());
    };
    book.View->SetListener(&listener);
    book.View->SetPageSize(200, 240);
    EXPECT_EQ(0u, book.View->GetPageCount());
    ASSERT_EQ(0, book.View->Start());
    EXPECT_EQ(1, book.View->Wait());
    ASSERT_TRUE(book.View->IsDone());
    book.View->SetListener(nullptr);
    EXPECT_EQ(std::vector<uint32_t>(6, 0u), countsWhileRunning);

    ASSERT_EQ(3u, book.View->GetChunkCount());
    EXPECT_EQ(kThreeChunks, ChunkParagraphs(*book.View));
    const std::vector<ViewPage> pages = AllPages(*book.View);
    ASSERT_GT(pages.size(), 3u);
    EXPECT_EQ(pages.size(), book.View->GetPageCount());
    // From the beginning to past the last paragraph without a gap; every
    // page holds something; chunks begin at the paragraphs after breaks.
    EXPECT_EQ(__DK_FLOWPOSITION(0, 0), pages.front().Start);
    EXPECT_EQ(__DK_FLOWPOSITION(20, 0), pages.back().End);
    bool insideBreakParagraph = false;
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(ViewBefore(pages[i].Start, pages[i].End)) << i;
        if (i > 0) {
            EXPECT_EQ(pages[i - 1].End, pages[i].Start) << i;
        }
        if (pages[i].Number == 1) {
            EXPECT_EQ(__DK_FLOWPOSITION(kThreeChunks[pages[i].Chunk].first, 0), pages[i].Start) << i;
        }
        insideBreakParagraph |= pages[i].Start.nParaIndex == 6 && pages[i].Start.nElemIndex > 0;
    }
    // A page begins inside the first break's paragraph, and its chunk still
    // ends at the break.
    EXPECT_TRUE(insideBreakParagraph);

    // The first page of each chunk as the root lays it out alone.
    for (uint32_t chunk = 0; chunk < 3; ++chunk) {
        __DK_FLOWRENDEROPTION option;
        option.rcPaint = {0, 0, 200, 240};
        option.bLayoutOnly = true;
        option.posStart = {kThreeChunks[chunk].first, 0};
        __DK_FLOWRENDERRESULT result;
        ASSERT_EQ(0, book.Root->RenderPage(&option, &result));
        __DK_FLOWPOSITION start;
        __DK_FLOWPOSITION end;
        ASSERT_EQ(0, book.View->GetPageRange(chunk, 1, &start, &end));
        if (book.View->GetChunkPageCount(chunk) > 1) {
            EXPECT_EQ(result.posEnd, end) << chunk;
        }
    }

    // Pages by number and by position; ends are exclusive.
    for (size_t i = 0; i < pages.size(); ++i) {
        uint32_t chunk = 99;
        uint32_t number = 99;
        ASSERT_EQ(0, book.View->GetChunkOfPage(static_cast<uint32_t>(i + 1), &chunk, &number)) << i;
        EXPECT_EQ(pages[i].Chunk, chunk) << i;
        EXPECT_EQ(pages[i].Number, number) << i;
        ASSERT_EQ(0, book.View->FindPage(&pages[i].Start, &chunk, &number)) << i;
        EXPECT_EQ(pages[i].Chunk, chunk) << i;
        EXPECT_EQ(pages[i].Number, number) << i;
        if (pages[i].End.nElemIndex > 0) {
            const __DK_FLOWPOSITION last{pages[i].End.nParaIndex, pages[i].End.nElemIndex - 1};
            ASSERT_EQ(0, book.View->FindPage(&last, &chunk, &number)) << i;
            EXPECT_EQ(pages[i].Number, number) << i;
        }
    }
    uint32_t chunk = 0;
    uint32_t number = 0;
    EXPECT_EQ(1, book.View->FindPage(&pages.back().End, &chunk, &number));
    const __DK_FLOWPOSITION beyond{400, 0};
    EXPECT_EQ(1, book.View->FindPage(&beyond, &chunk, &number));
    EXPECT_EQ(5, book.View->GetChunkOfPage(0, &chunk, &number));
    EXPECT_EQ(5, book.View->GetChunkOfPage(static_cast<uint32_t>(pages.size() + 1), &chunk, &number));
    __DK_FLOWPOSITION start;
    __DK_FLOWPOSITION end;
    EXPECT_EQ(1, book.View->GetPageRange(0, 0, &start, &end));
    EXPECT_EQ(1, book.View->GetPageRange(0, book.View->GetChunkPageCount(0) + 1, &start, &end));
    EXPECT_EQ(1, book.View->GetPageRange(3, 1, &start, &end));
    EXPECT_EQ(0u, book.View->GetChunkPageCount(3));

    // The calls: each chunk begun, its pages counted up and done in turn,
    // then the end, never a cancel.
    std::vector<std::string> expected;
    for (uint32_t c = 0; c < 3; ++c) {
        expected.push_back("OnChunkBegin " + std::to_string(c));
        for (uint32_t p = 1; p <= book.View->GetChunkPageCount(c); ++p)
            expected.push_back("OnChunkProgress " + std::to_string(c) + " " + std::to_string(p));
        expected.push_back("OnChunkDone " + std::to_string(c));
    }
    expected.push_back("OnAllDone");
    std::vector<std::string> lines = listener.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("OnReset", lines.front());
    lines.erase(lines.begin());
    EXPECT_EQ(expected, lines);
}

TEST(StructureView, ASetterWhileItRunsResetsAndTheNextStartPaginatesTheSameChunks)
{
    ViewedBook book;
    ASSERT_NE(nullptr, book.View);
    RecordingListener listener;
    book.View->SetListener(&listener);
    book.View->SetPageSize(200, 240);
    // The page grows while chunk 1 begins, from the run's own thread: the
    // run stops there with chunk 0 found.
    listener.ChunkBegins = [&](uint32_t chunk) {
        if (chunk == 1)
            book.View->SetPageSize(300, 400);
    };
    listener.Clear();
    ASSERT_EQ(0, book.View->Start());
    EXPECT_EQ(0, book.View->Wait());
    EXPECT_FALSE(book.View->IsDone());
    EXPECT_EQ(1, listener.Count("OnReset"));
    EXPECT_EQ(1, listener.Count("OnCancelled"));
    EXPECT_EQ(0, listener.Count("OnAllDone"));
    EXPECT_EQ(0u, book.View->GetPageCount());
    EXPECT_EQ(0u, book.View->GetChunkCount());
    EXPECT_EQ(0u, book.View->GetChunkPageCount(0));

    // The next run paginates chunk 0 again and finds the others after it.
    listener.ChunkBegins = nullptr;
    listener.Clear();
    ASSERT_EQ(0, book.View->Start());
    EXPECT_EQ(1, book.View->Wait());
    EXPECT_EQ(kThreeChunks, ChunkParagraphs(*book.View));
    EXPECT_EQ(1, listener.Count("OnAllDone"));
    EXPECT_EQ(0, listener.Count("OnCancelled"));
    const std::vector<ViewPage> large = AllPages(*book.View);
    ASSERT_FALSE(large.empty());
    EXPECT_EQ(__DK_FLOWPOSITION(20, 0), large.back().End);

    // A setter after the end empties the pages: nothing counts as done.
    book.View->SetPageSize(200, 240);
    EXPECT_FALSE(book.View->IsDone());
    EXPECT_EQ(0u, book.View->GetPageCount());
    EXPECT_EQ(0u, book.View->GetChunkPageCount(0));
    ASSERT_EQ(0, book.View->Start());
    EXPECT_EQ(1, book.View->Wait());
    const std::vector<ViewPage> small = AllPages(*book.View);
    EXPECT_EQ(kThreeChunks, ChunkParagraphs(*book.View));
    EXPECT_GT(small.size(), large.size());

    // A setter from this thread while the run goes on: chunk 0 is done,
    // then the run is stopped wherever it is.
    std::mutex mutex;
    std::condition_variable changed;
    bool firstDone = false;
    listener.ChunkDone = [&](uint32_t) {
        std::lock_guard<std::mutex> hold(mutex);
        firstDone = true;
        changed.notify_all();
    };
    listener.Clear();
    ASSERT_EQ(0, book.View->Start());
    {
        std::unique_lock<std::mutex> hold(mutex);
        changed.wait(hold, [&] { return firstDone; });
    }
    book.View->SetPageSize(200, 240);
    listener.ChunkDone = nullptr;
    EXPECT_EQ(1, listener.Count("OnReset"));
    EXPECT_EQ(1, listener.Count("OnCancelled") + listener.Count("OnAllDone"));
    EXPECT_EQ(0u, book.View->GetPageCount());
    ASSERT_EQ(0, book.View->Start());
    EXPECT_EQ(1, book.View->Wait());
    EXPECT_EQ(kThreeChunks, ChunkParagraphs(*book.View));
    const std::vector<ViewPage> again = AllPages(*book.View);
    ASSERT_EQ(small.size(), again.size());
    for (size_t i = 0; i < small.size(); ++i) {
        EXPECT_EQ(small[i].Start, again[i].Start) << i;
        EXPECT_EQ(small[i].End, again[i].End) << i;
    }
    // Start restarts a finished view from its chunks as well.
    ASSERT_EQ(0, book.View->Start());
    EXPECT_EQ(1, book.View->Wait());
    EXPECT_EQ(small.size(), book.View->GetPageCount());
    // A structure built again (as when the document's access rises)
    // empties the pages the view made of the old paragraphs.
    listener.Clear();
    ASSERT_EQ(0, book.Opened.Doc->Context->RebuildStructure());
    EXPECT_EQ(std::vector<std::string>{"OnReset"}, listener.Lines());
    EXPECT_FALSE(book.View->IsDone());
    EXPECT_EQ(0u, book.View->GetPageCount());
    ASSERT_EQ(0, book.View->Start());
    EXPECT_EQ(1, book.View->Wait());
    EXPECT_EQ(small.size(), book.View->GetPageCount());
    book.View->SetListener(nullptr);
}

TEST(StructureView, SettingsThatMakeNoPageGiveNoPagesButAnEnd)
{
    ViewedBook book;
    ASSERT_NE(nullptr, book.View);
    RecordingListener listener;
    book.View->SetListener(&listener);
    struct Case {
        const char* Name;
        double Width, Height, Scale;
        int32_t Dpi;
    };
    const Case cases[] = {
        {"no width", 0, 90, 1, 96},     {"no height", 180, 1e-5, 1, 96}, {"negative", -180, 90, 1, 96},
        {"no scale", 180, 90, 0, 96},   {"no dots", 180, 90, 1, 0},
    };
    // First runs find no chunk; after a good run, the chunks stay, each
    // done with no page.
    for (bool chunksFirst : {false, true}) {
        if (chunksFirst) {
            book.View->SetPageSize(200, 240);
            book.View->SetScale(1);
            book.View->SetDPI(96);
            ASSERT_EQ(0, book.View->Start());
            ASSERT_EQ(1, book.View->Wait());
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Name);
            book.View->SetPageSize(c.Width, c.Height);
            book.View->SetScale(c.Scale);
            book.View->SetDPI(c.Dpi);
            double width = 0;
            double height = 0;
            book.View->GetPageSize(&width, &height);
            EXPECT_EQ(c.Width, width);
            EXPECT_EQ(c.Scale, book.View->GetScale());
            EXPECT_EQ(c.Dpi, book.View->GetDPI());
            listener.Clear();
            ASSERT_EQ(0, book.View->Start());
            EXPECT_EQ(1, book.View->Wait());
            EXPECT_TRUE(book.View->IsDone());
            EXPECT_EQ(chunksFirst ? 3u : 0u, book.View->GetChunkCount());
            EXPECT_EQ(0u, book.View->GetPageCount());
            EXPECT_EQ(1, listener.Count("OnAllDone"));
            EXPECT_EQ(0, listener.Count("OnChunkBegin 0"));
            EXPECT_EQ(chunksFirst ? 1 : 0, listener.Count("OnChunkDone 2"));
        }
    }
    book.View->SetListener(nullptr);
}

TEST(StructureView, APageTooLowForATableRowStillMovesOn)
{
    // A table between two texts on pages lower than one of its lines: the
    // table's page is full at once and takes nothing of it.
    const std::string cell = "<Cell><RefPageObj PageID=\"1001\" RefIDList=\"[1 2]\"/></Cell>";
    const std::string table = "<Paragraph><Table ColCount=\"2\"><RowGroup><Row>" + cell + cell +
                              "</Row></RowGroup></Table></Paragraph>";
    ViewedBook book(structuredbook::ObjectsParagraph(1001, {1}) + table +
                    structuredbook::ObjectsParagraph(1001, {2}));
    CXPLStructureView* view = book.View;
    ASSERT_NE(nullptr, view);
    // A run that would go on for ever is stopped after many pages.
    RecordingListener listener;
    std::atomic<int> progress{0};
    listener.ChunkProgress = [&](uint32_t) {
        if (++progress == 2000)
            view->SetPageSize(200, 6);
    };
    view->SetListener(&listener);
    view->SetPageSize(200, 6);
    ASSERT_EQ(0, view->Start());
    EXPECT_EQ(1, view->Wait());
    view->SetListener(nullptr);
    ASSERT_EQ(1u, view->GetChunkCount());
    const std::vector<ViewPage> pages = AllPages(*view);
    ASSERT_FALSE(pages.empty());
    EXPECT_LT(pages.size(), 2000u);
    EXPECT_EQ(__DK_FLOWPOSITION(0, 0), pages.front().Start);
    EXPECT_EQ(__DK_FLOWPOSITION(3, 0), pages.back().End);
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(ViewBefore(pages[i].Start, pages[i].End)) << i;
        if (i > 0) {
            EXPECT_EQ(pages[i - 1].End, pages[i].Start) << i;
        }
    }
}

TEST(StructureView, ATableThatLaysOutNothingIsPassedByThePageThatLaysOutWhatFollows)
{
    // A table whose column count does not read lays out no cell, yet its
    // paragraph holds elements; the break paragraph after it ends the
    // first chunk. A page that lays out the table and the text after it
    // ends past both, so the pages join across the chunks and every page
    // is found at its start.
    const std::string table = "<Paragraph><Table ColCount=\"?2\"><RowGroup><Row><Cell><RefPageObj PageID=\"1001\" "
                              "RefIDList=\"[1]\"/></Cell><Cell><RefPageObj PageID=\"1001\" RefIDList=\"[3]\"/></Cell>"
                              "</Row></RowGroup></Table></Paragraph>";
    const std::string breakParagraph = "<Paragraph><Fragment PageID=\"1001\">" + ViewTextPiece("1") + ViewTextPiece("3") +
                                       "<Marker Type=\"NewPage\" Value=\"1\"/></Fragment></Paragraph>";
    ViewedBook book(structuredbook::ObjectsParagraph(1001, {1}) + table + breakParagraph +
                    structuredbook::ObjectsParagraph(1001, {2}));
    CXPLStructureView* view = book.View;
    ASSERT_NE(nullptr, view);
    for (const auto& [width, height] : {std::pair{400.0, 40.0}, std::pair{200.0, 40.0}, std::pair{400.0, 60.0},
                                        std::pair{200.0, 240.0}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        view->SetPageSize(width, height);
        ASSERT_EQ(0, view->Start());
        ASSERT_EQ(1, view->Wait());
        ASSERT_EQ(2u, view->GetChunkCount());
        const std::vector<ViewPage> pages = AllPages(*view);
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(__DK_FLOWPOSITION(0, 0), pages.front().Start);
        EXPECT_EQ(__DK_FLOWPOSITION(4, 0), pages.back().End);
        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_TRUE(ViewBefore(pages[i].Start, pages[i].End)) << i;
            if (i > 0) {
                EXPECT_EQ(pages[i - 1].End, pages[i].Start) << i;
            }
            uint32_t chunk = 99;
            uint32_t number = 99;
            ASSERT_EQ(0, view->FindPage(&pages[i].Start, &chunk, &number)) << i;
            EXPECT_EQ(pages[i].Chunk, chunk) << i;
            EXPECT_EQ(pages[i].Number, number) << i;
        }
    }
}

// The view's pages of one paragraph, laid out under a watchdog: they
// follow each other from the paragraph's start to its end.
void ExpectPaginatedInTime(const std::string& paragraph, const char* what, size_t leastPages)
{
    ViewedBook book(paragraph);
    CXPLStructureView* view = book.View;
    ASSERT_NE(nullptr, view);
    std::vector<ViewPage> pages;
    {
        testsupport::TestWatchdog watchdog(what, std::chrono::seconds(20));
        view->SetPageSize(200, 240);
        ASSERT_EQ(0, view->Start());
        ASSERT_EQ(1, view->Wait());
        pages = AllPages(*view);
    }
    ASSERT_GT(pages.size(), leastPages);
    EXPECT_EQ(__DK_FLOWPOSITION(0, 0), pages.front().Start);
    EXPECT_EQ(__DK_FLOWPOSITION(1, 0), pages.back().End);
    for (size_t i = 1; i < pages.size(); ++i)
        ASSERT_EQ(pages[i - 1].End, pages[i].Start) << i;
}

TEST(StructureView, OneParagraphOfManyPiecesIsPaginatedInTimeItsSize)
{
    // 30,000 pieces in one paragraph: every page is laid out from its own
    // start, so the run costs what the paragraph holds once. A page that
    // went through the paragraph from its beginning made this run take
    // about 45 s in the sanitizer build; it now takes 1 to 3 s.
    ExpectPaginatedInTime(structuredbook::ParagraphOfManyPieces(6000),
                          "the pagination of one paragraph of 30,000 pieces", 2000);
}

TEST(StructureView, OneRunOfTextOfManyPiecesIsPaginatedInTimeItsSize)
{
    // 24,000 pieces of text with nothing between them that ends a run of
    // text: a page is laid out over the text it needs from its start, with
    // the language guessed over the rest of the run handed in, so the run
    // costs what it holds once. A page that read the rest of the run made
    // this take over a minute in the sanitizer build.
    ExpectPaginatedInTime(structuredbook::OneRunOfManyPieces(6000),
                          "the pagination of one run of text of 24,000 pieces", 1000);
}

// The program's exit code, its standard output in `out`.
int RunViewCommand(const std::vector<std::string>& args, const std::string& outPath, std::string& out)
{
    const int rc = lectrapdf::RunProgram(args, outPath);
    std::ifstream in(outPath, std::ios::binary);
    out = testsupport::ReadWholeStream<std::decay_t<decltype(out)>>(in);
    return rc;
}

TEST(StructureView, TheViewCommandPrintsTheCallsChunksPagesAndThePageOfAPosition)
{
    ViewedBook book;
    ASSERT_NE(nullptr, book.View);
    // The pages as this process's view finds them.
    book.View->SetPageSize(200, 240);
    ASSERT_EQ(0, book.View->Start());
    ASSERT_EQ(1, book.View->Wait());
    const std::vector<ViewPage> pages = AllPages(*book.View);
    ASSERT_GT(pages.size(), 3u);

    const std::string path(book.Opened.Path.begin(), book.Opened.Path.end());
    const std::wstring outFile = book.Opened.Kit.Dir.WFile("view.txt");
    const std::string outPath(outFile.begin(), outFile.end());
    const ViewPage& middle = pages[pages.size() / 2];
    const std::string find = std::to_string(middle.Start.nParaIndex) + "," + std::to_string(middle.Start.nElemIndex);
    std::string out;
    ASSERT_EQ(0, RunViewCommand({LECTRA_STRUCTURE_COMMAND, path, "view", "--size", "200x240", "--find", find}, outPath,
                                out));
    std::string expected = "OnReset\n";
    for (uint32_t c = 0; c < 3; ++c) {
        expected += "OnChunkBegin " + std::to_string(c) + "\n";
        for (uint32_t p = 1; p <= book.View->GetChunkPageCount(c); ++p)
            expected += "OnChunkProgress " + std::to_string(c) + " " + std::to_string(p) + "\n";
        expected += "OnChunkDone " + std::to_string(c) + "\n";
    }
    expected += "OnAllDone\nchunks 3\npages " + std::to_string(pages.size()) + "\n";
    for (const ViewPage& page : pages)
        expected += "chunk " + std::to_string(page.Chunk) + " page " + std::to_string(page.Number) + ": " +
                    std::to_string(page.Start.nParaIndex) + "," + std::to_string(page.Start.nElemIndex) + " - " +
                    std::to_string(page.End.nParaIndex) + "," + std::to_string(page.End.nElemIndex) + "\n";
    expected += "find " + find + ": chunk " + std::to_string(middle.Chunk) + " page " + std::to_string(middle.Number) +
                "\n";
    EXPECT_EQ(expected, out);

    // The end of the last page is on no page; a scale and a resolution
    // reset the view once each.
    ASSERT_EQ(1, RunViewCommand({LECTRA_STRUCTURE_COMMAND, path, "view", "--size", "200x240", "--scale", "1.5", "--dpi",
                                 "72", "--find", "20,0"},
                                outPath, out));
    EXPECT_EQ(0u, out.find("OnReset\nOnReset\nOnReset\nOnChunkBegin 0\n")) << out;
    EXPECT_NE(std::string::npos, out.find("\nchunks 3\n")) << out;
    EXPECT_NE(std::string::npos, out.find("find 20,0: no page\n")) << out;
    EXPECT_EQ(2, lectrapdf::RunProgram({LECTRA_STRUCTURE_COMMAND, path, "view"}));
    EXPECT_EQ(2, lectrapdf::RunProgram({LECTRA_STRUCTURE_COMMAND, path, "view", "--size", "200x240", "--dpi", "0"}));
    EXPECT_EQ(2, lectrapdf::RunProgram({LECTRA_STRUCTURE_COMMAND, path, "view", "--size", "200x240", "--find", "3"}));

    // The library function the command runs.
    out.clear();
    const __DK_FLOWPOSITION last = pages.back().End;
    EXPECT_EQ(1, lectrastructure::PaginateView(*book.Opened.Doc, 200, 240, 1.0, 96, &last, out));
    EXPECT_NE(std::string::npos, out.find("find 20,0: no page\n")) << out;
    druxtest::OpenedBook plain(druxtest::PagedBook(1));
    EXPECT_EQ(8, lectrastructure::PaginateView(*plain.Doc, 200, 240, 1.0, 96, nullptr, out));
}

}  // namespace
