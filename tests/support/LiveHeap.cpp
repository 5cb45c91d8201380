#include "LiveHeap.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define LECTRA_LIVE_HEAP_FROM_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LECTRA_LIVE_HEAP_FROM_SANITIZER 1
#endif
#endif

#if defined(LECTRA_LIVE_HEAP_FROM_SANITIZER)

// Exported by the sanitizer's runtime; declared here because not every
// compiler installs the header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();

int64_t LiveHeap()
{
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
}

#else

namespace {

std::atomic<int64_t> g_liveBlocks{0};

void* Allocate(std::size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (block)
        g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void Release(void* block) noexcept
{
    if (!block)
        return;
    g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(block);
}

void* AllocateOrThrow(std::size_t size)
{
    void* block = Allocate(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

}  // namespace

int64_t LiveHeap()
{
    return g_liveBlocks.load(std::memory_order_relaxed);
}

// The replaceable allocation functions that plain new and delete use. The
// over-aligned forms keep their library versions, which pair with each
// other and are not counted.
void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }

#endif
