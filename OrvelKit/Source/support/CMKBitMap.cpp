// The shared page bitmap behind its lock.
#include "support/CMKBitMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "shared/CMKScreen.h"
#include "core/Env.h"
#include "core/Threads.h"

namespace {

// The pixels and their size; only touched under the bitmap's lock.
struct CMKBitMapPixels {
    std::unique_ptr<uint8_t[]> pbyImage;
    int64_t lImageSize = 0;
    int64_t width = 0;
    int64_t height = 0;

    // Allocates width × height × 4 bytes; false (and nothing changed) when
    // the allocation fails.
    bool allocate(int64_t w, int64_t h) {
        int64_t bytes = w * h * 4;
        std::unique_ptr<uint8_t[]> fresh(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
        if (!fresh) return false;
        pbyImage = std::move(fresh);
        lImageSize = bytes;
        width = w;
        height = h;
        return true;
    }
};

struct CMKBitMapShared {
    plat::Lock lock;
    std::unique_ptr<CMKBitMapPixels> instance;
};

// Made once, thread-safely, and never destroyed, so that a thread finishing
// late never meets a destroyed lock.
CMKBitMapShared& BitMapShared() {
    static CMKBitMapShared* shared = new CMKBitMapShared();
    return *shared;
}

thread_local bool t_cmkBitMapHeld = false;

// The shared pixels for a thread that holds them, made at screen size on
// first use; without a hold the call is refused and answers null.
CMKBitMapPixels* BitMapHeldPixels(const char* operation) {
    if (!PLAT_REQUIRE(t_cmkBitMapHeld, plat::Refusal::NotHeld, operation)) return nullptr;
    CMKBitMapShared& shared = BitMapShared();
    if (!shared.instance) {
        shared.instance = std::make_unique<CMKBitMapPixels>();
        // The screen in device pixels: points × scale when the scale is
        // above 1, else × 1.
        double scale = CMKMainScreenScale();
        if (scale <= 1) scale = 1;
        plat::Rect bounds = CMKMainScreenBounds();
        auto w = static_cast<int64_t>(bounds.size.width * scale);
        auto h = static_cast<int64_t>(bounds.size.height * scale);
        if (w > 0 && h > 0) shared.instance->allocate(w, h);
        plat::SingletonRegistry::add("CMKBitMap", [] {
            CMKBitMap::Hold hold;
            CMKBitMap::releaseBitMap();
        });
    }
    return shared.instance.get();
}

}  // namespace

CMKBitMap::Hold::Hold() {
    BitMapShared().lock.lock();
    t_cmkBitMapHeld = true;
}

CMKBitMap::Hold::~Hold() {
    t_cmkBitMapHeld = false;
    BitMapShared().lock.unlock();
}

bool CMKBitMap::isHeldByThisThread() { return t_cmkBitMapHeld; }

uint8_t* CMKBitMap::getBitMapBytes() {
    CMKBitMapPixels* pixels = BitMapHeldPixels("CMKBitMap: pixels asked for without a hold");
    return pixels ? pixels->pbyImage.get() : nullptr;
}

void CMKBitMap::eraseMap() {
    CMKBitMapPixels* pixels = BitMapHeldPixels("CMKBitMap: erased without a hold");
    if (pixels && pixels->pbyImage) std::memset(pixels->pbyImage.get(), 0xFF, static_cast<size_t>(pixels->lImageSize));
}

plat::Size CMKBitMap::getMapSize() {
    CMKBitMapPixels* pixels = BitMapHeldPixels("CMKBitMap: size asked for without a hold");
    if (!pixels) return plat::Size{};
    return plat::Size{static_cast<double>(pixels->width), static_cast<double>(pixels->height)};
}

bool CMKBitMap::reSizeMap(plat::Size size) {
    CMKBitMapPixels* pixels = BitMapHeldPixels("CMKBitMap: resized without a hold");
    if (!pixels) return false;
    if (std::isnan(size.width) || std::isnan(size.height)) return false;
    // Cut to whole pixels; a side that is more than kMaxSide pixels once cut
    // is refused before it is converted.
    constexpr double kTooLarge = static_cast<double>(kMaxSide) + 1;
    if (size.width >= kTooLarge || size.height >= kTooLarge) return false;
    auto w = static_cast<int64_t>(std::max(size.width, -1.0));
    auto h = static_cast<int64_t>(std::max(size.height, -1.0));
    if (pixels->pbyImage && w <= pixels->width && h <= pixels->height) return true;
    if (w < 1 || h < 1) return false;
    // The new pixels are allocated before the old ones go, so a failure
    // leaves the bitmap whole.
    return pixels->allocate(w, h);
}

void CMKBitMap::releaseBitMap() {
    if (!PLAT_REQUIRE(t_cmkBitMapHeld, plat::Refusal::NotHeld, "CMKBitMap: released without a hold")) return;
    BitMapShared().instance.reset();
}
