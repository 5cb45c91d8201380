// A protected book opened with the user's password: two threads load the
// pages of one encryption segment over a one-page cache (every load asks
// the descriptor for the segment's key, the first one derives it) while a
// third asks permissions, the access level and keys.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "../core/DocumentTestSupport.h"
#include "DruxGenSecurity.h"
#include "drux/core/XPLDocContext.h"
#include "drux/security/XPLSecurity.h"

namespace {

using namespace druxtest;

TEST(ConcurrentProtectedPages, SegmentKeysAndPermissionsBesidePageLoadsAreRaceFree)
{
    KitSession kit;
    const std::wstring path = kit.Book(PagedBook(4));
    druxgen::Protection protection;
    protection.OwnerPassword = L"owner";
    protection.UserPassword = L"user";
    protection.Segments = {{2, 3, {}}};
    protection.Permissions = {{0, 1, 0xFFFF}, {1, 1, 0xFFFF}};
    ASSERT_EQ("", druxgen::ProtectFile(path, protection, 0));
    OpenedBookFile opened(path, L"user");
    ASSERT_EQ(0, opened.OpenCode);
    CXPLDocument* doc = opened.Doc;
    ASSERT_EQ(0, doc->SetPageCacheSize(1));
    const CXPLSecurity* security = doc->Context->Security;
    std::atomic<int> failures{0};
    std::atomic<bool> done{false};

    auto loader = [&](uint32_t first) {
        for (int i = 0; i < 24; ++i) {
            const uint32_t n = first + static_cast<uint32_t>(i % 2);
            // The other thread may hold the same page: it is given back by
            // number, not through a pointer that may be gone.
            if (doc->LoadPage(n) == nullptr)
                ++failures;
            doc->ReleasePageNumber(n);
        }
    };
    std::thread second(loader, 2u);
    std::thread third(loader, 2u);
    std::thread asker([&] {
        int rounds = 0;
        while (!done || rounds < 20) {
            if (doc->CheckPermission(1, 1, 0) != 1 || doc->CheckPermission(1, 4, 0) != 0)
                ++failures;
            int32_t bits = 0;
            if (doc->GetPermission(1, 1, &bits) != 0 || bits != 0xFFFF)
                ++failures;
            if (doc->GetAccessLevel() != 10)
                ++failures;
            XPLCryptInfo key;
            if (security->GetPartKey(3, CUnicodeString(), 0, &key) != 0 || key.KeyLength != 20)
                ++failures;
            ++rounds;
        }
    });
    second.join();
    third.join();
    done = true;
    asker.join();
    EXPECT_EQ(0, failures.load());
}

}  // namespace
