// The SDK's render and EPUB locks, with the lock-order checks.
#include "support/CMKLock.h"

#include "support/CMKBitMap.h"

namespace {
thread_local bool t_cmkRenderLockHeld = false;
thread_local bool t_cmkEPUBLockHeld = false;
}  // namespace

CMKLock& CMKLock::sharedInstance() {
    // Never destroyed: threads that outlive main's return may still hold it.
    static CMKLock* instance = new CMKLock();
    return *instance;
}

bool CMKLock::isRenderLockHeldByThisThread() { return t_cmkRenderLockHeld; }
bool CMKLock::isEPUBLockHeldByThisThread() { return t_cmkEPUBLockHeld; }

void CMKLock::lockAction() {
    PLAT_ASSERT(!t_cmkEPUBLockHeld, "CMKLock: the render lock taken while the EPUB lock is held");
    PLAT_ASSERT(!CMKBitMap::isHeldByThisThread(), "CMKLock: the render lock taken while the page bitmap is held");
    renderPageLock_.lock();
    t_cmkRenderLockHeld = true;
}

void CMKLock::unlockAction() {
    if (!PLAT_REQUIRE(t_cmkRenderLockHeld, plat::Refusal::NotHeld,
                      "CMKLock: the render lock released by a thread that does not hold it"))
        return;
    t_cmkRenderLockHeld = false;
    renderPageLock_.unlock();
}

void CMKLock::lockEPUBAction() {
    PLAT_ASSERT(!CMKBitMap::isHeldByThisThread(), "CMKLock: the EPUB lock taken while the page bitmap is held");
    ePUBLock_.lock();
    t_cmkEPUBLockHeld = true;
}

void CMKLock::unlockEPUBAction() {
    if (!PLAT_REQUIRE(t_cmkEPUBLockHeld, plat::Refusal::NotHeld,
                      "CMKLock: the EPUB lock released by a thread that does not hold it"))
        return;
    t_cmkEPUBLockHeld = false;
    ePUBLock_.unlock();
}
