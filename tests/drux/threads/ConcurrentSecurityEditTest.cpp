// A protected book opened with the owner's password: one thread asks the
// document's permissions, access level and segments while another changes
// the rights, removes the protection and gives it new passwords and
// segments again through the document editor, round after round. And a
// signing, which saves the book while it holds the document's lock, beside
// a reader of the document's permissions: the saves take no document lock
// of their own, so the signing comes back.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "../security/SigningKeys.h"
#include "../core/DocumentTestSupport.h"
#include "DruxGenSecurity.h"
#include "drux/core/XEKDocEditor.h"
#include "drux/core/XPLDocContext.h"
#include "drux/security/XPLSignature.h"

namespace {

using namespace druxtest;

TEST(ConcurrentSecurityEdit, PermissionQueriesBesideSecurityEditsAreRaceFree)
{
    KitSession kit;
    const std::wstring path = kit.Book(PagedBook(3));
    druxgen::Protection protection;
    protection.OwnerPassword = L"owner";
    protection.UserPassword = L"user";
    protection.Segments = {{2, 3, {}}};
    protection.Permissions = {{0, 1, 0xFFFF}, {1, 3, 0xFFFF}};
    ASSERT_EQ("", druxgen::ProtectFile(path, protection, 0));
    OpenedBookFile opened(path, L"owner");
    ASSERT_EQ(0, opened.OpenCode);
    CXPLDocument* doc = opened.Doc;
    auto* editor = static_cast<IXEKDocEditor*>(doc->QueryInterface(kXEKIIDDocEditor));
    ASSERT_NE(nullptr, editor);
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};

    std::thread asker([&] {
        int rounds = 0;
        while (!done || rounds < 20) {
            // Full access throughout: every operation is granted.
            if (doc->GetAccessLevel() != 99 || doc->CheckPermission(1, 3, 0) != 1)
                ++failures;
            int32_t bits = 0;
            doc->GetPermission(3, 1, &bits);
            int64_t* ids = nullptr;
            int32_t count = 0;
            doc->GetSegmentIDs(&ids, &count);
            delete[] ids;
            doc->GetPageSegmentID(2);
            __XEK_PAGERANGE* ranges = nullptr;
            doc->GetSegmentPageRanges(1, &ranges, &count);
            delete[] ranges;
            ++rounds;
        }
    });
    std::thread changer([&] {
        for (int round = 0; round < 16; ++round) {
            int64_t id = 0;
            if (editor->SetPermission(1, 3, round % 2 == 0 ? 0 : 0xFFFF) != 0 || editor->RemoveSecurity() != 0 ||
                editor->SetAdminPassword(L"owner") != 0 || editor->SetUserPassword(L"user") != 0 ||
                editor->AddSegment(2, 3, &id) != 0 || editor->SetPermission(id, 1, 0xFFFF) != 0)
                ++failures;
        }
        done = true;
    });
    changer.join();
    asker.join();
    EXPECT_EQ(0, failures.load());
}

TEST(ConcurrentSecurityEdit, SigningSavesUnderItsOwnLockWithoutDeadlock)
{
    KitSession kit;
    const std::wstring path = kit.Book(PagedBook(2));
    ASSERT_EQ("", druxgen::PlaceBookSchema(kit.Resources + L"/", 259, 16));
    const signtest::RSASigner rsa;
    const XPLSignInfo info = signtest::SignInfoOf(rsa);
    OpenedBookFile opened(path, nullptr);
    ASSERT_EQ(0, opened.OpenCode);
    CXPLDocument* doc = opened.Doc;
    auto* editor = static_cast<IXEKDocEditor*>(doc->QueryInterface(kXEKIIDDocEditor));
    ASSERT_NE(nullptr, editor);
    uint8_t saved = 0;
    auto signing = std::async(std::launch::async, [&] { return editor->Sign(1, &info, &saved, nullptr); });
    int32_t bits = 0;
    for (int i = 0; i < 20; ++i)
        doc->GetPermission(1, 0, &bits);
    if (signing.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
        ADD_FAILURE() << "signing did not come back";
        std::_Exit(1);
    }
    EXPECT_EQ(0, signing.get());
    EXPECT_EQ(1, saved);
    int64_t id = 0;
    int32_t revision = 0;
    int32_t block = 0;
    EXPECT_EQ(0, doc->GetNextSignature(0, &id, &revision, &block));
    EXPECT_EQ(1, revision);
}

}  // namespace
