// The shared page bitmap and the SDK's locks: sizes, growth that may shrink
// one side, refused sizes that leave the bitmap as it was, release and
// remake at screen size, and the checks of holds and lock order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Scene/CMKBitMap.h"
#include "Scene/CMKLock.h"
#include "testkit/Harness.h"

namespace {

plat::test::HarnessOptions BitMapOptions(plat::DeviceProfile profile) {
    plat::test::HarnessOptions options;
    options.profile = std::move(profile);
    return options;
}

TEST(BitMap, StartsAtTheScreenInDevicePixels) {
    plat::DeviceProfile unscaled = plat::DeviceProfile::phone568();
    unscaled.scale = 0.5;  // a scale below 1 counts as 1
    struct Row {
        plat::DeviceProfile profile;
        plat::Size size;
    } rows[] = {
        {plat::DeviceProfile::tablet(), {1536, 2048}},
        {plat::DeviceProfile::phone736(), {1242, 2208}},
        {unscaled, {320, 568}},
    };
    for (const Row& row : rows) {
        plat::test::Harness h(BitMapOptions(row.profile));
        CMKBitMap::Hold hold;
        EXPECT_EQ(CMKBitMap::getMapSize(), row.size) << row.profile.name;
        EXPECT_NE(CMKBitMap::getBitMapBytes(), nullptr);
    }
}

TEST(BitMap, ResizeGrowsToExactlyTheAskedSize) {
    plat::test::Harness h;
    CMKBitMap::Hold hold;
    CMKBitMap::eraseMap();
    uint8_t* before = CMKBitMap::getBitMapBytes();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before[0], 0xFF);
    EXPECT_EQ(before[1536 * 2048 * 4 - 1], 0xFF);

    struct Row {
        const char* name;
        plat::Size ask;
        bool answer;
        plat::Size after;
        bool sameBuffer;
    } rows[] = {
        {"the current size", {1536, 2048}, true, {1536, 2048}, true},
        {"smaller on both sides", {100, 100.9}, true, {1536, 2048}, true},
        {"narrower and taller", {1000, 2100.7}, true, {1000, 2100}, false},
        {"wider, same height", {1200, 2100}, true, {1200, 2100}, false},
        {"40,000 pixels wide", {40000, 100}, false, {1200, 2100}, true},
        {"32,768 pixels high", {10, 32768}, false, {1200, 2100}, true},
        {"no width", {0, 3000}, false, {1200, 2100}, true},
        {"not a number", {NAN, 3000}, false, {1200, 2100}, true},
        {"32,767 pixels a side", {32767, 3}, true, {32767, 3}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        uint8_t* was = CMKBitMap::getBitMapBytes();
        if (row.sameBuffer) std::memset(was, 0x5A, 16);
        EXPECT_EQ(CMKBitMap::reSizeMap(row.ask), row.answer);
        EXPECT_EQ(CMKBitMap::getMapSize(), row.after);
        uint8_t* now = CMKBitMap::getBitMapBytes();
        ASSERT_NE(now, nullptr);
        if (row.sameBuffer) {
            // Left as it was, contents included.
            EXPECT_EQ(now, was);
            EXPECT_EQ(now[15], 0x5A);
        }
        // The whole new size is there to be written.
        plat::Size size = CMKBitMap::getMapSize();
        now[static_cast<size_t>(size.width) * static_cast<size_t>(size.height) * 4 - 1] = 0;
    }
}

TEST(BitMap, ReleaseStartsAgainAtScreenSize) {
    plat::test::Harness h;
    CMKBitMap::Hold hold;
    ASSERT_TRUE(CMKBitMap::reSizeMap(plat::Size{3000, 3000}));
    CMKBitMap::releaseBitMap();
    EXPECT_EQ(CMKBitMap::getMapSize(), (plat::Size{1536, 2048}));
}

TEST(BitMap, EveryOperationNeedsAHold) {
    plat::test::Harness h;
    EXPECT_THROW(CMKBitMap::getBitMapBytes(), plat::AssertionFailure);
    EXPECT_THROW(CMKBitMap::eraseMap(), plat::AssertionFailure);
    EXPECT_THROW(CMKBitMap::getMapSize(), plat::AssertionFailure);
    EXPECT_THROW(CMKBitMap::reSizeMap(plat::Size{10, 10}), plat::AssertionFailure);
    EXPECT_THROW(CMKBitMap::releaseBitMap(), plat::AssertionFailure);
    EXPECT_FALSE(CMKBitMap::isHeldByThisThread());
    {
        CMKBitMap::Hold hold;
        EXPECT_TRUE(CMKBitMap::isHeldByThisThread());
    }
    EXPECT_FALSE(CMKBitMap::isHeldByThisThread());
}

TEST(SdkLocks, RenderThenEpubThenBitmap) {
    plat::test::Harness h;
    CMKLock& locks = CMKLock::sharedInstance();
    EXPECT_EQ(&locks, &CMKLock::sharedInstance());

    // The order every user keeps.
    locks.lockAction();
    locks.lockEPUBAction();
    {
        CMKBitMap::Hold hold;
        EXPECT_THROW(locks.lockAction(), plat::AssertionFailure);  // out of order
    }
    EXPECT_TRUE(CMKLock::isRenderLockHeldByThisThread());
    EXPECT_TRUE(CMKLock::isEPUBLockHeldByThisThread());
    locks.unlockEPUBAction();
    locks.unlockAction();
    EXPECT_FALSE(CMKLock::isRenderLockHeldByThisThread());

    // The other orders are refused before they can deadlock.
    locks.lockEPUBAction();
    EXPECT_THROW(locks.lockAction(), plat::AssertionFailure);
    locks.unlockEPUBAction();
    {
        CMKBitMap::Hold hold;
        EXPECT_THROW(locks.lockAction(), plat::AssertionFailure);
        EXPECT_THROW(locks.lockEPUBAction(), plat::AssertionFailure);
    }
    EXPECT_THROW(locks.unlockAction(), plat::AssertionFailure);  // not held

    // Nothing is left held by the refusals.
    EXPECT_TRUE(locks.renderPageLock().tryLock());
    locks.renderPageLock().unlock();
    EXPECT_TRUE(locks.ePUBLock().tryLock());
    locks.ePUBLock().unlock();
}

}  // namespace
