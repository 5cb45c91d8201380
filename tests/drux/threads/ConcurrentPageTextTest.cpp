// One page asked for its text on one thread while another thread selects
// text on it through the page's distiller: the extraction runs under the
// page's read lock, the caches change under its write lock, and each
// selection takes the distiller's own lock after the page's.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "../pages/TextPageSupport.h"
#include "drux/pages/XPLPageDistiller.h"

namespace {

using namespace textpagetest;

TEST(ConcurrentPageText, GetTextBesideSelectTextIsRaceFree)
{
    OpenedTextPage opened(TextBook({Placed(101, L"Hello world", 20, 30), Placed(102, L"second line", 20, 50)}));
    ASSERT_NE(nullptr, opened.Page);
    CXPLPage& page = *opened.Page;
    // The page drawn and its distiller made before the threads start.
    page.GetContent();
    auto* distiller = static_cast<IXEKPageDistiller*>(page.QueryInterface(kXEKIIDPageDistiller));
    ASSERT_NE(nullptr, distiller);
    const RunGeometry hello = GeometryOf(page, 1);
    const RunGeometry second = GeometryOf(page, 2);
    std::atomic<int> failures{0};

    std::thread reader([&] {
        for (int i = 0; i < 40; ++i) {
            const wchar_t* text = nullptr;
            uint32_t length = 0;
            if (page.GetText(&text, &length, true, i % 2 == 0 ? 1 : 2) != 0 || text == nullptr)
                ++failures;
        }
    });
    for (int i = 0; i < 40; ++i) {
        const wchar_t* text = nullptr;
        uint32_t length = 0;
        const __DK_BOX* rects = nullptr;
        uint32_t count = 0;
        if (distiller->SelectText(1, &text, &length, &rects, &count, true, true, hello.Middle(1), hello.CentreY(),
                                  second.Middle(3), second.CentreY(), true) != 0 ||
            PageTextOf(text) != "ello world\nseco")
            ++failures;
    }
    reader.join();
    EXPECT_EQ(0, failures.load());
}

}  // namespace
