/*
 * Wraps POSIX locks, condition variables and threads in small heap objects that callers see only
 * as pointers, and adds an allocator that checks block sizes on top of the C heap. Creation
 * allocates the wrapper first and then initialises the pthread object inside it, undoing the
 * earlier steps when a later one fails. Destruction runs the other way round. An event combines a
 * flag, a mutex and a condition variable: setters change the flag under the mutex, and waiters
 * test it there. A thread's wrapper lives from its creation until a successful join.
 */
#include "foundation/EosSync.h"

#include <pthread.h>

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <new>
#include <stdexcept>

struct EosRWLock {
    pthread_rwlock_t rw;
};

struct EosMutex {
    pthread_mutex_t mutex;
};

// The mutex guards the flag, and the condition variable only announces that the flag has changed.
// Whether a wait may end is decided by the flag alone.
struct EosEvent {
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    bool signalled;
};

struct EosThread {
    pthread_t thread;
};

// ---------------------------------------------------------------------------
// Read-write lock

bool EosRWLockCreate(EosRWLockHandle* handle)
{
    if (!handle)
        return false;
    EosRWLock* lock = new (std::nothrow) EosRWLock;
    if (lock) {
        if (pthread_rwlock_init(&lock->rw, nullptr) == 0)
            *handle = lock;
        else
            delete lock;
    }
    return *handle != nullptr;
}

void EosRWLockDestroy(EosRWLockHandle* handle)
{
    if (!handle)
        return;
    // A guard keeps its own copy of the handle, which is not cleared here, so every guard on this
    // lock must be gone before this call.
    if (*handle) {
        pthread_rwlock_destroy(&(*handle)->rw);
        delete *handle;
    }
    *handle = nullptr;
}

int EosRWLockCheck(EosRWLockHandle)
{
    return 1;
}

bool EosRWLockWriterHolds(EosRWLockHandle lock)
{
    if (!lock)
        return false;
    if (pthread_rwlock_tryrdlock(&lock->rw) != 0)
        return true;
    // A successful probe leaves this thread holding a read lock, which has to be given back or
    // later writers would block. The answer describes only the moment of the probe.
    pthread_rwlock_unlock(&lock->rw);
    return false;
}

CEosAutoRWLock::CEosAutoRWLock(EosRWLockHandle lock, int mode)
    : m_lock(nullptr)
{
    if (!lock)
        return;
    // Only a lock that was really granted is remembered, so the destructor
    // never releases a hold this guard does not have.
    int rc = -1;
    // With any other mode neither branch runs, rc stays -1 and the guard remains empty.
    if (mode == kRead)
        rc = pthread_rwlock_rdlock(&lock->rw);
    else if (mode == kWrite)
        rc = pthread_rwlock_wrlock(&lock->rw);
    if (rc == 0)
        m_lock = lock;
}

CEosAutoRWLock::~CEosAutoRWLock()
{
    if (m_lock)
        pthread_rwlock_unlock(&m_lock->rw);
}

// ---------------------------------------------------------------------------
// Mutex

EosMutexHandle EosMutexCreate()
{
    EosMutex* m = new (std::nothrow) EosMutex;
    if (!m)
        return nullptr;
    if (pthread_mutex_init(&m->mutex, nullptr) != 0) {
        delete m;
        return nullptr;
    }
    return m;
}

int EosMutexLock(EosMutexHandle mutex)
{
    // The 0 for a null mutex equals the POSIX success code, so callers without a mutex take the
    // same path, just without exclusion.
    return mutex ? pthread_mutex_lock(&mutex->mutex) : 0;
}

int EosMutexUnlock(EosMutexHandle mutex)
{
    return mutex ? pthread_mutex_unlock(&mutex->mutex) : 0;
}

void EosMutexDestroy(EosMutexHandle mutex)
{
    if (!mutex)
        return;
    pthread_mutex_destroy(&mutex->mutex);
    delete mutex;
}

// ---------------------------------------------------------------------------
// Event

EosEventHandle EosEventCreate(int, int)
{
    EosEvent* ev = new (std::nothrow) EosEvent;
    if (!ev)
        return nullptr;
    // An event whose mutex or condition variable is not initialised cannot
    // be used safely, so it is not handed out.
    if (pthread_mutex_init(&ev->mutex, nullptr) != 0) {
        delete ev;
        return nullptr;
    }
    if (pthread_cond_init(&ev->cond, nullptr) != 0) {
        pthread_mutex_destroy(&ev->mutex);
        delete ev;
        return nullptr;
    }
    ev->signalled = false;
    return ev;
}

int EosEventWait(EosEventHandle event)
{
    if (!event)
        return kEosEventWaitError;
    if (pthread_mutex_lock(&event->mutex) != 0)
        return kEosEventWaitError;
    int rc = 0;
    // The wait releases the mutex while asleep and holds it again on return. The flag is tested
    // again because a condition variable may wake without a signal. If it is already set, the loop
    // is skipped and rc stays 0.
    while (!event->signalled) {
        rc = pthread_cond_wait(&event->cond, &event->mutex);
        if (rc != 0)
            break;
    }
    pthread_mutex_unlock(&event->mutex);
    return rc == 0 ? kEosEventOK : kEosEventWaitError;
}

int EosEventSet(EosEventHandle event)
{
    if (!event)
        return kEosEventFail;
    pthread_mutex_lock(&event->mutex);
    event->signalled = true;
    // The event stays signalled until reset, so every waiter may go on;
    // waking only one would leave the others asleep on a signalled event.
    pthread_cond_broadcast(&event->cond);
    pthread_mutex_unlock(&event->mutex);
    return kEosEventOK;
}

int EosEventReset(EosEventHandle event)
{
    if (!event)
        return kEosEventFail;
    pthread_mutex_lock(&event->mutex);
    // A waiter that was woken but has not yet regained the mutex will find the flag cleared and go
    // back to sleep.
    event->signalled = false;
    pthread_mutex_unlock(&event->mutex);
    return kEosEventOK;
}

void EosEventDestroy(EosEventHandle event)
{
    if (!event)
        return;
    // No thread may still be waiting on the event here, since POSIX leaves destroying a condition
    // variable with waiters undefined.
    pthread_cond_destroy(&event->cond);
    pthread_mutex_destroy(&event->mutex);
    delete event;
}

// ---------------------------------------------------------------------------
// Thread

EosThreadHandle EosThreadCreate(EosThreadProc proc, void* arg, int)
{
    if (!proc)
        return nullptr;
    EosThread* t = new (std::nothrow) EosThread;
    if (!t)
        return nullptr;
    // The new thread may run before this call returns, so proc must not rely on the caller having
    // stored the handle already.
    if (pthread_create(&t->thread, nullptr, proc, arg) != 0) {
        delete t;
        return nullptr;
    }
    return t;
}

int EosThreadJoin(EosThreadHandle thread)
{
    if (!thread)
        return 0;
    void* result = nullptr;
    if (pthread_join(thread->thread, &result) != 0)
        return 0;
    delete thread;
    // The detour through uintptr_t allows the pointer to be narrowed: a result of 0xFFFFFFFF comes
    // back as -1. A thread that returns null gives 0, the same value as a failed join.
    return static_cast<int>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(result)));
}

// ---------------------------------------------------------------------------
// Fixed-block allocator

CEosFixedAllocator::CEosFixedAllocator(size_t blockSize, const wchar_t* name, size_t blocksPerChunk)
    : m_blockSize(blockSize), m_blocksPerChunk(blocksPerChunk), m_name(nullptr)
{
    // For example, blocks of 24 bytes give 170 per chunk, while blocks of 5000 give 0, which is
    // raised to 1. The inner test avoids dividing by a block size of 0. The figure is only stored;
    // allocation does not use it.
    if (m_blocksPerChunk == 0) {
        m_blocksPerChunk = blockSize ? 4096 / blockSize : 0;
        if (m_blocksPerChunk == 0)
            m_blocksPerChunk = 1;
    }
    if (!name)
        name = L"";
    size_t len = wcslen(name);
    m_name = new (std::nothrow) wchar_t[len + 1];
    // If the copy cannot be allocated, the name stays null and GetName answers an empty string
    // instead.
    if (m_name)
        wmemcpy(m_name, name, len + 1);
}

// The pool keeps no blocks, so there is nothing to give back here; only the
// copy of the name is released.
CEosFixedAllocator::~CEosFixedAllocator()
{
    delete[] m_name;
}

void* CEosFixedAllocator::Allocate(size_t size)
{
    if (size != m_blockSize)
        throw std::invalid_argument("invalid size");
    // malloc(0) may return null; a pool of empty blocks still hands out
    // distinct pointers.
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void CEosFixedAllocator::Free(void* block)
{
    std::free(block);
}
