// The structure view paginating on its thread while the book draws its
// reflowed pages from another and a third thread asks the view: the view
// holds the structure's lock for each page step only, so the drawing and
// the pagination never use the paragraphs at once, and the pages found
// are those of a quiet run. Then the book is released while the view
// runs: the view stops and is joined before anything its thread reads
// goes.
#include <gtest/gtest.h>

#include "../text/StructureViewSupport.h"
#include "render/DKBitmapBuffer.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace structureview;

TEST(StructureViewThreads, PagingWhileTheBookDrawsItsPagesFromAnotherThread)
{
    ViewedBook book(60);
    ASSERT_NE(nullptr, book.View);
    CXPLStructureView& view = *book.View;
    view.SetPageSize(200, 240);
    ASSERT_EQ(0, view.Start());
    ASSERT_EQ(1, view.Wait());
    const std::vector<ViewPage> quiet = AllPages(view);
    ASSERT_GT(quiet.size(), 10u);

    view.SetPageSize(200, 240);
    ASSERT_EQ(0, view.Start());
    std::atomic<int> failures{0};
    std::atomic<bool> paged{false};
    std::thread drawing([&] {
        std::vector<uint8_t> pixels(size_t(200) * 240 * 4, 0xFF);
        __DK_BITMAPBUFFER_DEV device;
        device.lWidth = 200;
        device.lHeight = 240;
        device.nKind = kDKPixelKindRGB32;
        device.lStride = 200 * 4;
        device.pbyBuffer = pixels.data();
        for (int round = 0; round < 2; ++round) {
            __DK_FLOWRENDEROPTION option;
            option.nOutputType = 1;
            option.pDevice = &device;
            option.rcPaint = {0, 0, 200, 240};
            option.nRenderFlags = 14;
            for (int page = 0; page < 400; ++page) {
                __DK_FLOWRENDERRESULT result;
                if (book.Root->RenderPage(&option, &result) != 0) {
                    ++failures;
                    return;
                }
                __DK_BOX box;
                __DK_FLOWPOSITION start;
                if (result.nRowCount > 0 && book.Root->GetLineBox(0, &box, &start) != 0)
                    ++failures;
                if (result.bDocEnd)
                    break;
                option.posStart = result.posEnd;
            }
        }
        paged = true;
    });
    std::thread asking([&] {
        while (!view.IsDone()) {
            const uint32_t pages = view.GetPageCount();
            if (pages != 0 && pages != quiet.size())
                ++failures;
            uint32_t chunk = 0;
            uint32_t number = 0;
            const __DK_FLOWPOSITION middle = quiet[quiet.size() / 2].Start;
            if (view.FindPage(&middle, &chunk, &number) == 0 && chunk >= 3)
                ++failures;
            view.GetChunkPageCount(0);
            std::this_thread::yield();
        }
    });
    EXPECT_EQ(1, view.Wait());
    drawing.join();
    asking.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_TRUE(paged.load());
    const std::vector<ViewPage> busy = AllPages(view);
    ASSERT_EQ(quiet.size(), busy.size());
    for (size_t i = 0; i < quiet.size(); ++i) {
        EXPECT_EQ(quiet[i].Start, busy[i].Start) << i;
        EXPECT_EQ(quiet[i].End, busy[i].End) << i;
    }
}

TEST(StructureViewThreads, ReleasingTheBookWhileTheViewRunsJoinsItFirst)
{
    RecordingListener listener;
    for (int round = 0; round < 3; ++round) {
        listener.Clear();
        {
            ViewedBook book(200);
            ASSERT_NE(nullptr, book.View);
            book.View->SetListener(&listener);
            book.View->SetPageSize(120, 60);
            ASSERT_EQ(0, book.View->Start());
            // Released while a page of the first or a later chunk is laid out.
            while (round > 0 && listener.Count("OnChunkDone " + std::to_string(round - 1)) == 0 &&
                   listener.Count("OnAllDone") == 0)
                std::this_thread::yield();
        }
        const std::vector<std::string> lines = listener.Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines.back() == "OnCancelled" || lines.back() == "OnAllDone") << lines.back();
    }
}

}  // namespace
