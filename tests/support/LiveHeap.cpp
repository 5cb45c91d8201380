#include "LiveHeap.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// The address and thread sanitizers own operator new and delete and count
// what their allocator holds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || \
    defined(LECTRA_ADDRESS_SANITIZER) || defined(LECTRA_THREAD_SANITIZER)
#define LECTRA_LIVE_HEAP_FROM_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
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

void* HeapAllocate(std::size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (block)
        g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void HeapRelease(void* block) noexcept
{
    if (!block)
        return;
    g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(block);
}

}  // namespace

int64_t LiveHeap()
{
    return g_liveBlocks.load(std::memory_order_relaxed);
}

// The replaceable allocation functions that plain new and delete use.
#include "ReplacedNewDelete.h"

#endif
