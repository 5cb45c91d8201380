// CMutexRW: a holder of one engine mutex, which it destroys with itself.
#pragma once

#include "foundation/EosSync.h"

class CMutexRW {
public:
    // Takes over the mutex (a new one by default); it may be null.
    explicit CMutexRW(EosMutexHandle mutex = EosMutexCreate()) : m_mutex(mutex) {}
    virtual ~CMutexRW() { EosMutexDestroy(m_mutex); }
    CMutexRW(const CMutexRW&) = delete;
    CMutexRW& operator=(const CMutexRW&) = delete;

    EosMutexHandle Get() const { return m_mutex; }
    void Lock() { EosMutexLock(m_mutex); }
    void Unlock() { EosMutexUnlock(m_mutex); }

private:
    EosMutexHandle m_mutex;
};
