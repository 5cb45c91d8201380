// One document rendered on one thread while another thread asks it about
// its pages, areas, sections, units and security and fetches and gives
// back pages: the render's fetch and give-back share the page cache's
// mutex with them.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "../core/DocumentTestSupport.h"
#include "render/DKBitmapBuffer.h"

namespace {

using namespace druxtest;

TEST(ConcurrentDocumentRender, QueriesBesideARenderAreRaceFree)
{
    OpenedBook book(PagedBook(4));
    ASSERT_EQ(0, book.OpenCode);
    IXEKDoc* doc = book.Face;
    doc->SetPageCacheSize(2);
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};

    std::thread renderer([&] {
        std::vector<uint8_t> pixels(40 * 80 * 4, 0xFF);
        __DK_BITMAPBUFFER_DEV target;
        target.lWidth = 40;
        target.lHeight = 80;
        target.nKind = kDKPixelKindRGB32;
        target.lStride = 160;
        target.pbyBuffer = pixels.data();
        for (int i = 0; i < 60; ++i) {
            __DK_PAGERENDEROPTION request;
            request.PageNumber = 1 + i % 4;
            request.OutputKind = 1;
            request.Target = &target;
            request.Area = {0, 0, 100, 200};
            if (doc->RenderPage(&request, nullptr) != 0)
                ++failures;
        }
        done = true;
    });
    int rounds = 0;
    while (!done || rounds < 20) {
        const uint32_t n = 1 + static_cast<uint32_t>(rounds % 4);
        if (doc->GetPageID(n) != 1000 + static_cast<int64_t>(n))
            ++failures;
        __DK_BOX box;
        doc->GetPageArea(1, &box);
        doc->GetPageSectionCount();
        doc->UnitToInch(254);
        doc->GetAccessLevel();
        book.Doc->IsPageLoaded(n);
        if (rounds % 3 == 0) {
            CXPLPage* page = doc->LoadPage(n);
            if (page == nullptr)
                ++failures;
            doc->ReleasePage(page);
        }
        ++rounds;
    }
    renderer.join();
    EXPECT_EQ(0, failures.load());
}

}  // namespace
