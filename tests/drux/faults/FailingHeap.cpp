#include "FailingHeap.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int64_t> g_live{0};
// Allocations left before the failing one; negative while disarmed.
std::atomic<int64_t> g_countdown{-1};
std::atomic<bool> g_failed{false};

void* HeapAllocate(std::size_t size)
{
    if (g_countdown.load(std::memory_order_relaxed) >= 0 &&
        g_countdown.fetch_sub(1, std::memory_order_relaxed) == 0) {
        g_failed.store(true, std::memory_order_relaxed);
        return nullptr;
    }
    void* block = std::malloc(size ? size : 1);
    if (block)
        g_live.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void HeapRelease(void* block) noexcept
{
    if (!block)
        return;
    g_live.fetch_sub(1, std::memory_order_relaxed);
    std::free(block);
}

}  // namespace

int64_t FailingHeapLiveBlocks()
{
    return g_live.load(std::memory_order_relaxed);
}

void FailingHeapArm(int64_t n)
{
    g_failed.store(false, std::memory_order_relaxed);
    g_countdown.store(n, std::memory_order_relaxed);
}

bool FailingHeapDisarm()
{
    g_countdown.store(-1, std::memory_order_relaxed);
    return g_failed.load(std::memory_order_relaxed);
}

#include "support/ReplacedNewDelete.h"
