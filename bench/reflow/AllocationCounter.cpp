/*
 * Funnels the replaced operator new forms into CountedAllocate and the delete forms into
 * CountedFree, which keep a live total and a peak in two atomics shared by all threads. Both
 * measure a block with malloc_usable_size, so freeing subtracts what allocating added.
 */
#include "AllocationCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialized, so allocations made by other files' static initializers are counted
// correctly.
std::atomic<size_t> g_allocationCounterLive{0};
std::atomic<size_t> g_allocationCounterPeak{0};

void* CountedAllocate(size_t size, size_t alignment) {
    // operator new must return a non-null pointer even for zero bytes, while malloc(0) may return
    // null and look like a failure.
    if (size == 0) size = 1;
    void* block = nullptr;
    // malloc already meets this alignment; the plain forms pass 0 and so land here.
    if (alignment <= alignof(std::max_align_t)) {
        block = std::malloc(size);
    } else if (posix_memalign(&block, alignment, size) != 0) {
        block = nullptr;
    }
    if (!block) return nullptr;
    const size_t usable = malloc_usable_size(block);
    // fetch_add returns the old total, so adding usable gives the total just after this block:
    // 1000 + 24 = 1024.
    const size_t live = g_allocationCounterLive.fetch_add(usable) + usable;
    size_t peak = g_allocationCounterPeak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak. With live 1024 and peak 900, if another thread stores 1100
    // first, the retry sees 1100 and stops.
    while (live > peak && !g_allocationCounterPeak.compare_exchange_weak(peak, live)) {
    }
    return block;
}

void* CountedAllocateOrThrow(size_t size, size_t alignment) {
    void* block = CountedAllocate(size, alignment);
    if (!block) throw std::bad_alloc();
    return block;
}

void CountedFree(void* block) {
    if (!block) return;
    // The size must be read before free, after which the block may not be touched.
    g_allocationCounterLive.fetch_sub(malloc_usable_size(block));
    std::free(block);
}

}  // namespace

namespace allocationcounter {

size_t LiveBytes() { return g_allocationCounterLive.load(); }
size_t PeakBytes() { return g_allocationCounterPeak.load(); }
// Starts from the live total, not zero, so a caller can subtract its earlier LiveBytes() to get
// the growth.
void ResetPeak() { g_allocationCounterPeak.store(g_allocationCounterLive.load()); }

}  // namespace allocationcounter

void* operator new(size_t size) { return CountedAllocateOrThrow(size, 0); }
void* operator new[](size_t size) { return CountedAllocateOrThrow(size, 0); }
// The nothrow forms report failure as null instead of throwing.
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size, 0); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocate(size, 0);
}
void* operator new(size_t size, std::align_val_t alignment) {
    return CountedAllocateOrThrow(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment) {
    return CountedAllocateOrThrow(size, static_cast<size_t>(alignment));
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return CountedAllocate(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return CountedAllocate(size, static_cast<size_t>(alignment));
}

void operator delete(void* block) noexcept { CountedFree(block); }
void operator delete[](void* block) noexcept { CountedFree(block); }
// The size and alignment passed to delete are not needed: the block gives its own size, and free
// accepts memory from both malloc and posix_memalign.
void operator delete(void* block, size_t) noexcept { CountedFree(block); }
void operator delete[](void* block, size_t) noexcept { CountedFree(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { CountedFree(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { CountedFree(block); }
void operator delete(void* block, std::align_val_t) noexcept { CountedFree(block); }
void operator delete[](void* block, std::align_val_t) noexcept { CountedFree(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { CountedFree(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { CountedFree(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    CountedFree(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    CountedFree(block);
}
