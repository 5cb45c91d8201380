// The buffers that carry a password to the kits are wiped before they go
// back to the heap. The program's own operator delete keeps a copy of the
// bytes of the one block a test watches as it is freed, so what a freed
// buffer still held can be read without touching freed memory.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engines/base/CMKDocEngine.h"

namespace {

constexpr size_t kWipeSnapshotSize = 256;
std::atomic<void*> g_wipeWatched{nullptr};
size_t g_wipeWatchedSize = 0;
unsigned char g_wipeSnapshot[kWipeSnapshotSize];
std::atomic<bool> g_wipeSeen{false};

void* HeapAllocate(std::size_t size) { return std::malloc(size ? size : 1); }

void HeapRelease(void* block) noexcept {
    if (!block) return;
    void* watched = block;
    if (g_wipeWatched.compare_exchange_strong(watched, nullptr)) {
        std::memcpy(g_wipeSnapshot, block, g_wipeWatchedSize);
        g_wipeSeen.store(true);
    }
    std::free(block);
}

// Watches the block of `size` bytes at `block` until it is freed.
void WipeWatch(const void* block, size_t size) {
    ASSERT_LE(size, kWipeSnapshotSize);
    std::memset(g_wipeSnapshot, 0xAA, sizeof(g_wipeSnapshot));
    g_wipeWatchedSize = size;
    g_wipeSeen.store(false);
    g_wipeWatched.store(const_cast<void*>(block));
}

// Whether the watched block was freed holding only zero bytes.
bool WipeFreedAllZero() {
    if (!g_wipeSeen.load()) return false;
    for (size_t i = 0; i < g_wipeWatchedSize; ++i)
        if (g_wipeSnapshot[i] != 0) return false;
    return true;
}

TEST(PasswordBuffers, TheWatchSeesWhatAFreedBlockHeld) {
#if defined(LECTRA_THREAD_SANITIZER)
    GTEST_SKIP() << "ThreadSanitizer's runtime keeps its own operator delete, which this program cannot replace";
#endif
    // Without a wipe the copy holds the text: the check can fail.
    auto* plain = new char[8];
    std::memcpy(plain, "secret", 7);
    WipeWatch(plain, 7);
    delete[] plain;
    ASSERT_TRUE(g_wipeSeen.load());
    EXPECT_EQ(0, std::memcmp(g_wipeSnapshot, "secret", 7));
    EXPECT_FALSE(WipeFreedAllZero());
}

TEST(PasswordBuffers, NarrowAndWideCopiesAreWipedBeforeTheyAreFreed) {
#if defined(LECTRA_THREAD_SANITIZER)
    GTEST_SKIP() << "ThreadSanitizer's runtime keeps its own operator delete, which this program cannot replace";
#endif
    const std::string utf8 = "\xE5\xAF\x86\xE7\xA0\x81 pass \xF0\xA0\x80\x80";
    plat::Secret password(utf8);

    char* narrow = CMKDocEngine::allocCharWithString(password);
    ASSERT_EQ(utf8, std::string(narrow));
    WipeWatch(narrow, utf8.size() + 1);
    CMKDocEngine::deallocChar(narrow);
    EXPECT_TRUE(WipeFreedAllZero());

    wchar_t* wide = CMKDocEngine::allocWCharWithString(password);
    size_t units = std::wcslen(wide);
    ASSERT_EQ(9u, units);
    // The block is as long as the password's bytes (UTF-8 never has fewer
    // bytes than characters), all of it checked.
    WipeWatch(wide, (utf8.size() + 1) * sizeof(wchar_t));
    CMKDocEngine::deallocWChar(wide);
    EXPECT_TRUE(WipeFreedAllZero());

    // The copies of a string are wiped as well.
    const std::u16string text = u"\u5BC6\u7801";
    narrow = CMKDocEngine::allocCharWithString(text);
    WipeWatch(narrow, std::strlen(narrow) + 1);
    CMKDocEngine::deallocChar(narrow);
    EXPECT_TRUE(WipeFreedAllZero());
    wide = CMKDocEngine::allocWCharWithString(text);
    WipeWatch(wide, (std::wcslen(wide) + 1) * sizeof(wchar_t));
    CMKDocEngine::deallocWChar(wide);
    EXPECT_TRUE(WipeFreedAllZero());
}

}  // namespace

// The replaceable allocation functions that plain new and delete use.
#include "support/ReplacedNewDelete.h"
