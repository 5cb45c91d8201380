// A document's stored structure read by three threads at once while its
// parse runs: one pages forward through RenderPage and asks the page's
// geometry, one takes text and the component under positions, one
// searches. Every operation that builds paragraphs takes the structure's
// lock for writing, so the paragraph cache and the layout are never used
// by two at once.
#include <gtest/gtest.h>

#include "../text/StructuredBookSupport.h"
#include "drux/text/structure/XPLStructureRoot.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string ThreadedParagraphs(int count)
{
    std::string paragraphs;
    for (int i = 0; i < count; ++i)
        paragraphs += structuredbook::ObjectsParagraph(1001, {1 + i % 4, 1 + (i + 1) % 4});
    return paragraphs;
}

TEST(StructurePagesThreads, PagingTextSearchAndComponentsAtOnceWhileTheParseRuns)
{
    constexpr uint32_t kParagraphs = 120;
    druxtest::OpenedBook book(structuredbook::Book(structuredbook::Structure(ThreadedParagraphs(kParagraphs), true),
                                                   structuredbook::TwoStyles()));
    ASSERT_EQ(0, book.OpenCode);
    CXPLStructureRoot* root = book.Face->GetStructureDoc();
    ASSERT_NE(nullptr, root);

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        __DK_FLOWRENDEROPTION option;
        option.rcPaint = {0, 0, 200, 120};
        option.bLayoutOnly = true;
        for (int page = 0; page < 400; ++page) {
            __DK_FLOWRENDERRESULT result;
            if (root->RenderPage(&option, &result) != 0) {
                ++failures;
                return;
            }
            __DK_BOX box;
            __DK_FLOWPOSITION start;
            root->GetLineBox(0, &box, &start);
            if (result.bDocEnd)
                return;
            option.posStart = result.posEnd;
        }
        ++failures;
    });
    threads.emplace_back([&] {
        // Components first, nothing else between them: each builds its
        // paragraph in the cache the paging uses.
        for (int round = 0; round < 4; ++round) {
            for (uint32_t i = 0; i < kParagraphs; ++i) {
                const __DK_FLOWPOSITION position{(i * 37 + round) % kParagraphs, 1};
                if (root->GetComponentAtPosition(&position) == nullptr)
                    ++failures;
            }
        }
        for (uint32_t i = 0; i < kParagraphs; i += 3) {
            const __DK_FLOWPOSITION start{i, 1};
            const __DK_FLOWPOSITION end{i + 1, 2};
            wchar_t* text = nullptr;
            int32_t length = 0;
            if (root->GetText(&start, &end, &text, &length) != 0 || length <= 0)
                ++failures;
            root->FreeText(text);
        }
    });
    threads.emplace_back([&] {
        XEK_STRUCTSEARCH search;
        search.Pattern = L"Gamma";
        search.ContextLength = 3;
        __DK_FLOWPOSITION position{0, 0};
        int found = 0;
        for (uint32_t guard = 0; guard <= kParagraphs + 1; ++guard) {
            XEK_STRUCTSEARCHHIT* hits = nullptr;
            int32_t count = 0;
            const int rc = root->SearchParagraph(&search, &position, &hits, &count);
            found += count;
            root->FreeSearchHits(hits, count);
            if (rc == 2)
                break;
        }
        // Gamma is object 3: in paragraphs i with i % 4 of 1 or 2.
        if (found != int(kParagraphs / 2))
            ++failures;
    });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
}

}  // namespace
