// A fresh page touched first by several threads at once: the main thread's
// text services read its content and look its objects up, another reads
// its resource collection and actions, and the drawing queue renders it
// through the document. The page reaches every load level once, and every
// thread sees it loaded whole.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "../pages/TextPageSupport.h"
#include "drux/core/XPLResourceCollection.h"
#include "render/DKBitmapBuffer.h"

namespace {

using namespace textpagetest;

TEST(ConcurrentFirstPageLoad, ThreadsFirstTouchingAFreshPageSeeItLoadedOnce)
{
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        OpenedTextPage opened(
            TextBook({Placed(101, L"Hello world", 20, 30), Placed(102, L"second line", 20, 50),
                      Placed(103, L"third line", 20, 70)}));
        ASSERT_NE(nullptr, opened.Page);
        CXPLPage& page = *opened.Page;
        ASSERT_EQ(1, static_cast<int32_t>(page.LoadLevel));
        IXEKDoc* doc = opened.Book.Face;
        ASSERT_NE(nullptr, doc);

        constexpr int kThreads = 3;
        std::atomic<int> ready{0};
        std::atomic<int> failures{0};
        auto startTogether = [&] {
            ++ready;
            while (ready.load() < kThreads) {
            }
        };
        auto findObjects = [&] {
            for (int64_t id = 1; id <= 3; ++id) {
                CXPLGraphicRef* reference = page.FindGraphicRef(id);
                if (reference == nullptr || reference->ID != id || reference->GetUnit() == nullptr)
                    ++failures;
            }
        };
        // The main thread's text services: content first, then the lookups.
        auto textServices = [&] {
            startTogether();
            CXPLContent* content = page.GetContent();
            if (content == nullptr || content->GetLayerCount() == 0)
                ++failures;
            findObjects();
        };
        // A second reader: the resource collection and actions, then the
        // lookups without reading the content first.
        auto resourceReader = [&] {
            startTogether();
            CXPLResourceCollection* resources = page.GetResourceCollection();
            if (resources == nullptr || resources->Page != &page)
                ++failures;
            page.GetActions();
            findObjects();
        };
        // The drawing queue: the document renders the page under its render
        // mutex.
        auto drawing = [&] {
            std::vector<uint8_t> pixels(210 * 297 * 4, 0xFF);
            __DK_BITMAPBUFFER_DEV target;
            target.lWidth = 210;
            target.lHeight = 297;
            target.nKind = kDKPixelKindRGB32;
            target.lStride = 210 * 4;
            target.pbyBuffer = pixels.data();
            __DK_PAGERENDEROPTION request;
            request.PageNumber = 1;
            request.OutputKind = 1;
            request.Target = &target;
            request.Area = {0, 0, 210, 297};
            startTogether();
            if (doc->RenderPage(&request, nullptr) != 0)
                ++failures;
        };

        std::thread reader(resourceReader);
        std::thread drawer(drawing);
        textServices();
        reader.join();
        drawer.join();
        EXPECT_EQ(0, failures.load());
        EXPECT_EQ(3, static_cast<int32_t>(page.LoadLevel));
        EXPECT_NE(nullptr, page.Resources);
        EXPECT_EQ(page.Resources, page.GetResourceCollection());
    }
}

}  // namespace
