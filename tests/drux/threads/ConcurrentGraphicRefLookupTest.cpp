// Page objects looked up by their IDs on one fresh page from two threads at
// once, as a reflowed selection on the main thread and a drawing on the
// drawing queue do: the page builds its map of references on the first
// lookup, and every thread finds the same references.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "../pages/TextPageSupport.h"

namespace {

using namespace textpagetest;

TEST(ConcurrentGraphicRefLookup, TwoThreadsFindTheObjectsOfAFreshPage)
{
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        OpenedTextPage opened(
            TextBook({Placed(101, L"Hello world", 20, 30), Placed(102, L"second line", 20, 50),
                      Placed(103, L"third line", 20, 70)}));
        ASSERT_NE(nullptr, opened.Page);
        CXPLPage& page = *opened.Page;
        // The content is read first, so that only the lookups meet.
        ASSERT_NE(nullptr, page.GetContent());
        std::atomic<int> ready{0};
        std::atomic<int> failures{0};
        auto lookups = [&] {
            ++ready;
            while (ready.load() < 2) {
            }
            for (int i = 0; i < 20; ++i) {
                for (int64_t id = 1; id <= 3; ++id) {
                    CXPLGraphicRef* reference = page.FindGraphicRef(id);
                    if (reference == nullptr || reference->ID != id || page.FindResourceUnit(id) != reference)
                        ++failures;
                }
                if (page.FindGraphicRef(4) != nullptr || page.FindResourceUnit(99) != nullptr)
                    ++failures;
            }
        };
        std::thread other(lookups);
        lookups();
        other.join();
        EXPECT_EQ(0, failures.load());
    }
}

}  // namespace
