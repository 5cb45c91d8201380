// CMKLock: the SDK's two process-wide locks. The render lock keeps page
// rendering, cache dropping and the release of a scene from overlapping; the
// EPUB lock keeps calls into the EPUB kit one at a time. Both are plain,
// non-re-entrant locks without a time-out. Where both are held the render
// lock is taken first and released last, and the shared page bitmap's own
// lock (CMKBitMap) comes after both: taking the render lock while holding the
// EPUB lock or the bitmap, or the EPUB lock while holding the bitmap, is a
// checked error in the checked builds (the lock is still taken in the
// others, as its caller goes on as though it held it). Releasing a lock the
// thread does not hold is refused in every build (plat::Refusal::NotHeld).
#pragma once

#include "core/Threads.h"

class CMKLock {
public:
    // The one instance, made on first use from any thread; it lives as long
    // as the process.
    static CMKLock& sharedInstance();

    CMKLock(const CMKLock&) = delete;
    CMKLock& operator=(const CMKLock&) = delete;

    // Take and release the render lock.
    void lockAction();
    void unlockAction();
    // Take and release the EPUB lock.
    void lockEPUBAction();
    void unlockEPUBAction();

    plat::Lock& renderPageLock() { return renderPageLock_; }
    plat::Lock& ePUBLock() { return ePUBLock_; }

    // Whether the calling thread holds the render lock, the EPUB lock.
    static bool isRenderLockHeldByThisThread();
    static bool isEPUBLockHeldByThisThread();

    // The render lock and the EPUB lock held for a scope.
    class RenderHold {
    public:
        RenderHold() { sharedInstance().lockAction(); }
        ~RenderHold() { sharedInstance().unlockAction(); }
        RenderHold(const RenderHold&) = delete;
        RenderHold& operator=(const RenderHold&) = delete;
    };
    // The render lock for a scope, unless the calling thread holds it
    // already (an engine closing its book inside the scene's release,
    // which holds it).
    class RenderHoldUnlessHeld {
    public:
        RenderHoldUnlessHeld() : taken_(!isRenderLockHeldByThisThread()) {
            if (taken_) sharedInstance().lockAction();
        }
        ~RenderHoldUnlessHeld() {
            if (taken_) sharedInstance().unlockAction();
        }
        RenderHoldUnlessHeld(const RenderHoldUnlessHeld&) = delete;
        RenderHoldUnlessHeld& operator=(const RenderHoldUnlessHeld&) = delete;

    private:
        bool taken_;
    };
    class EPUBHold {
    public:
        EPUBHold() { sharedInstance().lockEPUBAction(); }
        ~EPUBHold() { sharedInstance().unlockEPUBAction(); }
        EPUBHold(const EPUBHold&) = delete;
        EPUBHold& operator=(const EPUBHold&) = delete;
    };

private:
    CMKLock() = default;
    plat::Lock renderPageLock_;
    plat::Lock ePUBLock_;
};
