// The shared page bitmap and the SDK's locks: sizes, growth that may shrink
// one side, refused sizes that leave the bitmap as it was, release and
// remake at screen size, the refusals without a hold, and the checks of
// lock order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/CMKBitMap.h"
#include "support/CMKLock.h"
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

// Every operation without a hold is refused in every build: it answers its
// failure value, leaves its code and its log line, and the pixels and size
// stay as they were.
TEST(BitMap, EveryOperationNeedsAHold) {
    plat::test::Harness h;
    {
        CMKBitMap::Hold hold;
        ASSERT_TRUE(CMKBitMap::reSizeMap(plat::Size{2000, 2100}));
        std::memset(CMKBitMap::getBitMapBytes(), 0x5A, 16);
    }
    EXPECT_FALSE(CMKBitMap::isHeldByThisThread());
    const struct {
        const char* name;
        std::function<bool()> refused;  // the call, true when it answered its failure value
    } calls[] = {
        {"getBitMapBytes", [] { return CMKBitMap::getBitMapBytes() == nullptr; }},
        {"eraseMap", [] { return CMKBitMap::eraseMap(), true; }},
        {"getMapSize", [] { return CMKBitMap::getMapSize() == plat::Size{}; }},
        {"reSizeMap", [] { return !CMKBitMap::reSizeMap(plat::Size{3000, 3000}); }},
        {"releaseBitMap", [] { return CMKBitMap::releaseBitMap(), true; }},
    };
    {
        plat::test::RefusalWatch refusals;
        for (const auto& call : calls) {
            SCOPED_TRACE(call.name);
            plat::ClearRefusal();
            EXPECT_TRUE(call.refused());
            EXPECT_EQ(plat::LastRefusal(), plat::Refusal::NotHeld);
        }
        const std::vector<std::string> lines = refusals.lines();
        ASSERT_EQ(lines.size(), std::size(calls));
        EXPECT_EQ(lines[0], "refused (code 1): CMKBitMap: pixels asked for without a hold");
        EXPECT_EQ(lines[4], "refused (code 1): CMKBitMap: released without a hold");
    }
    CMKBitMap::Hold hold;
    EXPECT_TRUE(CMKBitMap::isHeldByThisThread());
    EXPECT_EQ(CMKBitMap::getMapSize(), (plat::Size{2000, 2100}));
    EXPECT_EQ(CMKBitMap::getBitMapBytes()[15], 0x5A);
}

TEST(BitMap, WithoutAHoldTheCheckedBuildsAlsoFailTheCheck) {
    if (!plat::ChecksEnabled()) GTEST_SKIP() << "the checks are compiled into the debug and sanitizer builds only";
    plat::test::Harness h;
    EXPECT_THROW(CMKBitMap::getBitMapBytes(), plat::AssertionFailure);
    EXPECT_THROW(CMKBitMap::releaseBitMap(), plat::AssertionFailure);
}

// Nothing is left held by the lock calls that were refused or failed.
void ExpectSdkLocksFree(CMKLock& locks) {
    EXPECT_FALSE(CMKLock::isRenderLockHeldByThisThread());
    EXPECT_FALSE(CMKLock::isEPUBLockHeldByThisThread());
    EXPECT_TRUE(locks.renderPageLock().tryLock());
    locks.renderPageLock().unlock();
    EXPECT_TRUE(locks.ePUBLock().tryLock());
    locks.ePUBLock().unlock();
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
        EXPECT_TRUE(CMKBitMap::isHeldByThisThread());
    }
    EXPECT_TRUE(CMKLock::isRenderLockHeldByThisThread());
    EXPECT_TRUE(CMKLock::isEPUBLockHeldByThisThread());
    locks.unlockEPUBAction();
    locks.unlockAction();
    ExpectSdkLocksFree(locks);

    // A release by a thread that does not hold the lock is refused in every
    // build: the lock another thread holds stays held.
    plat::test::RefusalWatch refusals;
    locks.lockAction();
    std::thread([&] {
        plat::ClearRefusal();
        locks.unlockAction();
        EXPECT_EQ(plat::LastRefusal(), plat::Refusal::NotHeld);
        plat::ClearRefusal();
        locks.unlockEPUBAction();
        EXPECT_EQ(plat::LastRefusal(), plat::Refusal::NotHeld);
    }).join();
    EXPECT_TRUE(CMKLock::isRenderLockHeldByThisThread());
    EXPECT_FALSE(locks.renderPageLock().tryLock());
    locks.unlockAction();
    EXPECT_EQ(refusals.lines().size(), 2u);
    ExpectSdkLocksFree(locks);
}

TEST(SdkLocks, TheOtherOrdersFailTheirCheckBeforeTheyCanDeadlock) {
    if (!plat::ChecksEnabled()) GTEST_SKIP() << "the lock-order checks are compiled into the debug and sanitizer builds only";
    plat::test::Harness h;
    CMKLock& locks = CMKLock::sharedInstance();
    locks.lockAction();
    locks.lockEPUBAction();
    {
        CMKBitMap::Hold hold;
        EXPECT_THROW(locks.lockAction(), plat::AssertionFailure);
    }
    locks.unlockEPUBAction();
    locks.unlockAction();

    locks.lockEPUBAction();
    EXPECT_THROW(locks.lockAction(), plat::AssertionFailure);
    locks.unlockEPUBAction();
    {
        CMKBitMap::Hold hold;
        EXPECT_THROW(locks.lockAction(), plat::AssertionFailure);
        EXPECT_THROW(locks.lockEPUBAction(), plat::AssertionFailure);
    }
    EXPECT_THROW(locks.unlockAction(), plat::AssertionFailure);  // not held
    ExpectSdkLocksFree(locks);
}

}  // namespace
