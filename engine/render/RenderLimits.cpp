// The process-wide limits, readable from any thread.
#include "render/RenderLimits.h"

#include <atomic>

namespace {
// Relaxed order is enough for both caps: each is a lone number that guards no other data. A change
// affects later reads, not checks already made.
std::atomic<int64_t> g_imagePixelCap{kDefaultImagePixelCap};
std::atomic<int64_t> g_streamCopyCap{kDefaultStreamCopyCap};
}  // namespace

int64_t GetImagePixelCap() { return g_imagePixelCap.load(std::memory_order_relaxed); }
void SetImagePixelCap(int64_t pixels) { g_imagePixelCap.store(pixels, std::memory_order_relaxed); }
int64_t GetStreamCopyCap() { return g_streamCopyCap.load(std::memory_order_relaxed); }
void SetStreamCopyCap(int64_t bytes) { g_streamCopyCap.store(bytes, std::memory_order_relaxed); }
