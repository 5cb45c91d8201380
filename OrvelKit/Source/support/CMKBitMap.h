// CMKBitMap: the process-wide page bitmap, one block of 32-bit pixels as
// large as the screen in device pixels, which the engines render pages into
// instead of allocating a buffer per page. It grows on demand and is freed
// when a book closes; the next use makes it again at screen size.
//
// One buffer serves every rendering thread, so it is reached only under a
// scoped hold of its own lock (CMKBitMap::Hold), kept across resizing,
// erasing, rendering and copying the page out. Every operation below needs
// the calling thread to hold the bitmap: without a hold it is refused in
// every build (plat::Refusal::NotHeld, see PLAT_REQUIRE) and does nothing,
// answering null, a zero size or false.
// The hold comes after the render and EPUB locks of CMKLock; a thread that
// holds the bitmap takes neither. Pixels never leave a hold: a page image is
// always a copy of them.
#pragma once

#include <cstdint>

#include "core/Geometry.h"

class CMKBitMap {
public:
    // A side of more than this many pixels is refused by reSizeMap.
    static constexpr int64_t kMaxSide = 32767;

    // Holds the bitmap from construction to destruction; blocks while
    // another thread holds it. Not re-entrant.
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };

    // The pixels (width × height × 4 bytes, rows of width × 4 bytes), made
    // at screen size on first use; null when they could not be allocated.
    static uint8_t* getBitMapBytes();
    // Sets every byte to 255 (white).
    static void eraseMap();
    // (width, height) in pixels.
    static plat::Size getMapSize();
    // Makes sure the bitmap is at least `size` (cut to whole pixels). When
    // both sides fit nothing changes; otherwise the pixels are allocated
    // anew at exactly that size (so one side may shrink), contents undefined.
    // A side of more than kMaxSide pixels or below one pixel, or a failed
    // allocation, leaves the bitmap as it was and answers false.
    static bool reSizeMap(plat::Size size);
    // Frees the pixels and forgets the bitmap; the next use makes a fresh
    // one at screen size.
    static void releaseBitMap();

    static bool isHeldByThisThread();

private:
    CMKBitMap() = delete;
};
