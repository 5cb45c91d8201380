// Synchronisation primitives of the engine: read-write locks with a scope
// guard, mutexes, events and threads, plus the fixed-block allocator.
//
// Every handle may be null. A null lock, mutex or event is treated as one
// that is not taken: the operations on it do nothing. Creation functions
// report failure with a null result.
#pragma once

#include <cstddef>

// ---------------------------------------------------------------------------
// Read-write lock

// The lock object behind a handle (a POSIX read-write lock on the heap).
struct EosRWLock;
// The lock field an owner keeps: null when the owner has no lock.
typedef EosRWLock* EosRWLockHandle;

// Creates a lock and stores it in *handle; on failure *handle is left as it
// was. Returns true when *handle holds a lock afterwards.
bool EosRWLockCreate(EosRWLockHandle* handle);
// Destroys and frees the lock *handle holds, if any, and sets it to null.
void EosRWLockDestroy(EosRWLockHandle* handle);
// Always 1.
int EosRWLockCheck(EosRWLockHandle lock);
// Whether a writer holds the lock at this moment (the caller's thread or
// another): a read lock cannot be had at once. A lock that readers hold,
// or none, answers false. For checks of a locking rule.
bool EosRWLockWriterHolds(EosRWLockHandle lock);

// Holds a lock for the lifetime of the guard: mode 0 for reading, mode 1 for
// writing (blocking until granted); any other mode, or a null lock, takes
// nothing. The lock is not re-entrant: a thread holding it for writing must
// not take it again, and a reader must not ask for writing.
class CEosAutoRWLock {
public:
    enum { kRead = 0, kWrite = 1 };

    CEosAutoRWLock(EosRWLockHandle lock, int mode);
    ~CEosAutoRWLock();

    CEosAutoRWLock(const CEosAutoRWLock&) = delete;
    CEosAutoRWLock& operator=(const CEosAutoRWLock&) = delete;

private:
    EosRWLockHandle m_lock;  // the lock taken, null when none was
};

// ---------------------------------------------------------------------------
// Mutex (not recursive)

struct EosMutex;
typedef EosMutex* EosMutexHandle;

// A new mutex, or null when it cannot be initialised.
EosMutexHandle EosMutexCreate();
// Lock or unlock: 0 for a null mutex, else the POSIX result.
int EosMutexLock(EosMutexHandle mutex);
int EosMutexUnlock(EosMutexHandle mutex);
// Destroys and frees the mutex; null is ignored.
void EosMutexDestroy(EosMutexHandle mutex);

// ---------------------------------------------------------------------------
// Event: a flag that stays signalled until it is reset, with waiting.

struct EosEvent;
typedef EosEvent* EosEventHandle;

enum : int {
    kEosEventFail = 0,      // Set or Reset of a null event
    kEosEventOK = 1,        // success
    kEosEventWaitError = 3, // Wait on a null event, or the wait failed
};

// A new event, not signalled, or null when its mutex or condition variable
// cannot be initialised. The two options (callers pass 1 and 1) do not
// change its behaviour.
EosEventHandle EosEventCreate(int manualReset, int unused);
// Waits until the event is signalled (at once when it already is); does not
// reset it. 1, or 3 for a null event or a failed wait.
int EosEventWait(EosEventHandle event);
// Signals the event and wakes every waiting thread. 1, or 0 for null.
int EosEventSet(EosEventHandle event);
// Clears the signal. 1, or 0 for null.
int EosEventReset(EosEventHandle event);
// Destroys and frees the event; null is ignored.
void EosEventDestroy(EosEventHandle event);

// ---------------------------------------------------------------------------
// Thread

struct EosThread;
typedef EosThread* EosThreadHandle;
typedef void* (*EosThreadProc)(void* arg);

// Starts a thread with default attributes running proc(arg); the third
// argument is not used. Null when the thread cannot be started.
EosThreadHandle EosThreadCreate(EosThreadProc proc, void* arg, int unused);
// Waits for the thread to end, frees its handle and returns the low 32 bits
// of its result; 0 for a null thread or when joining fails.
int EosThreadJoin(EosThreadHandle thread);

// ---------------------------------------------------------------------------
// Fixed-block allocator

// Hands out blocks of one size. Pools are static objects of their users;
// every block comes from and returns to the C heap, so no lock is needed.
class CEosFixedAllocator {
public:
    // A blocks-per-chunk of 0 becomes 4096 / blockSize, or 1 when that is 0.
    CEosFixedAllocator(size_t blockSize, const wchar_t* name, size_t blocksPerChunk = 0);
    ~CEosFixedAllocator();

    CEosFixedAllocator(const CEosFixedAllocator&) = delete;
    CEosFixedAllocator& operator=(const CEosFixedAllocator&) = delete;

    // A block of the pool's size. Throws std::invalid_argument("invalid size")
    // when size is not the block size, std::bad_alloc when memory runs out.
    void* Allocate(size_t size);
    // Returns a block to the heap; null is allowed.
    void Free(void* block);

    size_t GetBlockSize() const { return m_blockSize; }
    size_t GetBlocksPerChunk() const { return m_blocksPerChunk; }
    // Never null.
    const wchar_t* GetName() const { return m_name ? m_name : L""; }

private:
    size_t m_blockSize;
    size_t m_blocksPerChunk;
    wchar_t* m_name;  // own copy
};
