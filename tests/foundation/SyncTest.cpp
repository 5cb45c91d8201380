/*
 * Tests the locks, events, threads and fixed-size block pool with GoogleTest, using real threads
 * wherever blocking matters. The pthread init functions defined here are called ahead of the C
 * library's, and thread-local flags make them fail on demand. To test blocking, a probe thread
 * tries for a lock and reports through shared atomics, which the test thread polls under a time
 * limit. A short limit without a grant counts as blocked, while an expected grant gets seconds, so
 * a loaded machine still passes.
 */
#include "foundation/EosSync.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/EosFile.h"
#include "foundation/EosFileStream.h"
#include "foundation/EosStream.h"
#include "support/TestTempDirectory.h"

// Initialisation failures of mutexes and condition variables cannot be
// provoked through the C library, so this executable wraps the two init
// functions: a thread that sets a flag sees them fail, every other call goes
// to the real function.
namespace {
// A raised flag stays up until it is lowered by hand, and it fails every matching init call on
// this thread. Tests lower it right after the calls under test, before any expectation or library
// code can create a lock of its own.
thread_local bool t_failMutexInit = false;
thread_local bool t_failCondInit = false;
thread_local bool t_failRWLockInit = false;
}  // namespace

// C linkage gives this definition the plain symbol name, so calls to it resolve here before they
// reach the C library.
extern "C" int pthread_rwlock_init(pthread_rwlock_t* lock, const pthread_rwlockattr_t* attr) noexcept
{
    using Fn = int (*)(pthread_rwlock_t*, const pthread_rwlockattr_t*);
    // RTLD_NEXT searches only the objects after this one. Calling the function by name would come
    // straight back here and recurse without end.
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "pthread_rwlock_init"));
    // pthread functions return the error number itself and do not report through errno, so the
    // simulated failure does the same and leaves the lock untouched.
    if (t_failRWLockInit)
        return ENOMEM;
    return real(lock, attr);
}

extern "C" int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t* attr) noexcept
{
    using Fn = int (*)(pthread_mutex_t*, const pthread_mutexattr_t*);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "pthread_mutex_init"));
    if (t_failMutexInit)
        return ENOMEM;
    return real(mutex, attr);
}

// Having its own flag lets a test pass the mutex step of an event's creation and fail at the
// condition variable alone.
extern "C" int pthread_cond_init(pthread_cond_t* cond, const pthread_condattr_t* attr) noexcept
{
    using Fn = int (*)(pthread_cond_t*, const pthread_condattr_t*);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "pthread_cond_init"));
    if (t_failCondInit)
        return ENOMEM;
    return real(cond, attr);
}

namespace {

using namespace std::chrono_literals;

// Polls until the condition holds or the time is up.
template <typename Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit)
{
    // The steady clock keeps the limit correct even if the system time is changed during the wait.
    auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so a zero limit still tests once, and a condition
    // that comes true during the last sleep counts as success.
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A second thread that tries to take a lock in a mode and holds it until the
// probe is destroyed. When the thread cannot finish (the lock was never
// granted, or its state was damaged), the probe reports a failure and leaves
// the thread behind instead of hanging the test.
class LockProbe {
public:
    LockProbe(EosRWLockHandle lock, int mode)
        : m_state(std::make_shared<State>())
    {
        // The thread captures its own shared reference instead of this. A detached thread can then
        // go on using the state after the probe is gone.
        std::shared_ptr<State> state = m_state;
        m_thread = std::thread([state, lock, mode] {
            {
                // The inner scope ends the guard before done is set, so done means that the lock
                // has already been released.
                CEosAutoRWLock guard(lock, mode);
                state->acquired = true;
                while (!state->release)
                    std::this_thread::sleep_for(1ms);
            }
            state->done = true;
        });
    }
    ~LockProbe()
    {
        // The request also works when the lock has not been granted yet: a thread that gets it
        // later finds release set and leaves at once.
        m_state->release = true;
        if (WaitFor([this] { return m_state->done.load(); }, 5s)) {
            m_thread.join();
        } else {
            // Joining here would block for good, and destroying a thread that is still joinable
            // terminates the process, so the thread is detached after the failure is recorded.
            ADD_FAILURE() << "the probe thread is stuck on the lock";
            m_thread.detach();
        }
    }
    // Can be asked repeatedly, for instance first expecting no grant and later expecting one,
    // because acquired is never set back to false.
    bool AcquiredWithin(std::chrono::milliseconds limit)
    {
        return WaitFor([this] { return m_state->acquired.load(); }, limit);
    }

private:
    struct State {
        std::atomic<bool> acquired{false};
        std::atomic<bool> release{false};
        std::atomic<bool> done{false};
    };
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

class SyncRWLock : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(EosRWLockCreate(&m_lock)); }
    // Probes are locals of the test body, so they have ended and released the lock by the time it
    // is destroyed here.
    void TearDown() override { EosRWLockDestroy(&m_lock); }
    EosRWLockHandle m_lock = nullptr;
};

// A lock that cannot be made is a failure for its owner: the file registry
// without its lock opens nothing, rather than serving threads unguarded.
TEST(SyncRWLockHandle, AnOwnerWithoutItsLockRefusesWork)
{
    const std::wstring folder = testsupport::MakePrivateTestFolder(L"lectra-sync-");
    ASSERT_FALSE(folder.empty());
    const std::wstring path = folder + L"/book.bin";
    // The file is created up front, so a null result from the registry further down cannot be
    // blamed on a missing file.
    FILE* made = EosOpenFile(path.c_str(), kEosOpenWrite, kEosFileNoLock);
    ASSERT_NE(made, nullptr);
    EosCloseFile(made, kEosFileNoLock);

    // The flag covers both the bare create call and the registry's constructor. It is down again
    // before OpenFile, so the refusal must come from what the registry remembers of its
    // construction.
    t_failRWLockInit = true;
    EosRWLockHandle lock = nullptr;
    EXPECT_FALSE(EosRWLockCreate(&lock));
    EXPECT_EQ(lock, nullptr);
    auto unguarded = std::make_unique<CEosFileRegistry>();
    t_failRWLockInit = false;
    EXPECT_EQ(unguarded->OpenFile(path.c_str(), kEosModeRead, false), nullptr);

    // The counterpart: the same path and mode open normally when the registry's lock could be
    // made.
    CEosFileRegistry guarded;
    FILE* file = guarded.OpenFile(path.c_str(), kEosModeRead, false);
    EXPECT_NE(file, nullptr);
    guarded.CloseFile(path.c_str(), file);
    unguarded.reset();
    EosRemoveDirTree(folder.c_str());
}

TEST(SyncRWLockHandle, CreateAndDestroyManageTheHandle)
{
    EXPECT_FALSE(EosRWLockCreate(nullptr));
    EosRWLockDestroy(nullptr);

    EosRWLockHandle lock = nullptr;
    ASSERT_TRUE(EosRWLockCreate(&lock));
    ASSERT_NE(lock, nullptr);
    // A null handle gives the same 1 as a live lock, so this result does not tell the two apart.
    EXPECT_EQ(EosRWLockCheck(lock), 1);
    EXPECT_EQ(EosRWLockCheck(nullptr), 1);
    EosRWLockDestroy(&lock);
    EXPECT_EQ(lock, nullptr);
    EosRWLockDestroy(&lock);  // a second destroy is harmless
    EXPECT_EQ(lock, nullptr);
}

TEST_F(SyncRWLock, ReadersShareAndWritersWait)
{
    // The optional allows the hold to be dropped in mid-test with reset(), while the probe is
    // still waiting.
    std::optional<CEosAutoRWLock> reader;
    reader.emplace(m_lock, CEosAutoRWLock::kRead);
    {
        // The scope ends this probe, and with it the second read hold, before the writer tries.
        // After that only the first reader can be blocking it.
        LockProbe otherReader(m_lock, CEosAutoRWLock::kRead);
        EXPECT_TRUE(otherReader.AcquiredWithin(2s));
    }
    LockProbe writer(m_lock, CEosAutoRWLock::kWrite);
    EXPECT_FALSE(writer.AcquiredWithin(100ms));
    reader.reset();
    EXPECT_TRUE(writer.AcquiredWithin(2s));
}

TEST_F(SyncRWLock, WriterExcludesReaders)
{
    std::optional<CEosAutoRWLock> writer;
    writer.emplace(m_lock, CEosAutoRWLock::kWrite);
    LockProbe reader(m_lock, CEosAutoRWLock::kRead);
    EXPECT_FALSE(reader.AcquiredWithin(100ms));
    // The hold has to go before the probe is destroyed. Otherwise the probe's destructor would
    // wait its 5 s and report a stuck thread.
    writer.reset();
    EXPECT_TRUE(reader.AcquiredWithin(2s));
}

TEST_F(SyncRWLock, TheProbeSeesOnlyAWriter)
{
    EXPECT_FALSE(EosRWLockWriterHolds(nullptr));
    EXPECT_FALSE(EosRWLockWriterHolds(m_lock));
    {
        CEosAutoRWLock reader(m_lock, CEosAutoRWLock::kRead);
        EXPECT_FALSE(EosRWLockWriterHolds(m_lock));
    }
    {
        // Seen by the writer itself and by another thread.
        CEosAutoRWLock writer(m_lock, CEosAutoRWLock::kWrite);
        EXPECT_TRUE(EosRWLockWriterHolds(m_lock));
        bool seen = false;
        // join() orders the thread's write before the read below, so a plain bool is enough.
        std::thread other([&] { seen = EosRWLockWriterHolds(m_lock); });
        other.join();
        EXPECT_TRUE(seen);
    }
    // The probe itself leaves the lock free.
    EXPECT_FALSE(EosRWLockWriterHolds(m_lock));
    // Write mode is the strict check, since a leftover hold of either kind would keep this probe
    // out.
    LockProbe writer(m_lock, CEosAutoRWLock::kWrite);
    EXPECT_TRUE(writer.AcquiredWithin(2s));
}

TEST_F(SyncRWLock, OtherModesAndNullLockTakeAndReleaseNothing)
{
    {
        // Held in mode 2, the lock stays free for a writer.
        CEosAutoRWLock none(m_lock, 2);
        LockProbe writer(m_lock, CEosAutoRWLock::kWrite);
        EXPECT_TRUE(writer.AcquiredWithin(2s));
    }
    {
        CEosAutoRWLock negative(m_lock, -1);
        LockProbe writer(m_lock, CEosAutoRWLock::kWrite);
        EXPECT_TRUE(writer.AcquiredWithin(2s));
    }

    // Guards that took nothing must not release the hold of a real reader
    // when they end.
    std::optional<CEosAutoRWLock> reader;
    reader.emplace(m_lock, CEosAutoRWLock::kRead);
    { CEosAutoRWLock none(m_lock, 2); }
    { CEosAutoRWLock nullRead(nullptr, CEosAutoRWLock::kRead); }
    { CEosAutoRWLock nullWrite(nullptr, CEosAutoRWLock::kWrite); }
    // If one of the three guards had unlocked on its way out, the reader's hold would be gone and
    // this writer would get in.
    LockProbe writer(m_lock, CEosAutoRWLock::kWrite);
    EXPECT_FALSE(writer.AcquiredWithin(100ms));
    reader.reset();
    EXPECT_TRUE(writer.AcquiredWithin(2s));
}

TEST(SyncMutex, SerialisesThreadsAndIgnoresNull)
{
    EXPECT_EQ(EosMutexLock(nullptr), 0);
    EXPECT_EQ(EosMutexUnlock(nullptr), 0);
    EosMutexDestroy(nullptr);

    EosMutexHandle mutex = EosMutexCreate();
    ASSERT_NE(mutex, nullptr);
    // Four threads add 20000 each, so 80000 is reached only if no increment is lost. Two
    // unserialised threads could read the same value and write back the same sum.
    long counter = 0;  // deliberately not atomic
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                EXPECT_EQ(EosMutexLock(mutex), 0);
                ++counter;
                EXPECT_EQ(EosMutexUnlock(mutex), 0);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(counter, 80000);
    EosMutexDestroy(mutex);
}

TEST(SyncEvent, NullEventResults)
{
    // Waiting on null gives 3, distinct from the 1 of a signalled event. Set and reset give 0 on
    // null and 1 on a real event.
    EXPECT_EQ(EosEventWait(nullptr), 3);
    EXPECT_EQ(EosEventSet(nullptr), 0);
    EXPECT_EQ(EosEventReset(nullptr), 0);
    EosEventDestroy(nullptr);
}

TEST(SyncEvent, StaysSignalledUntilReset)
{
    EosEventHandle ev = EosEventCreate(1, 1);
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(EosEventSet(ev), 1);
    // Waiting does not consume the signal.
    EXPECT_EQ(EosEventWait(ev), 1);
    EXPECT_EQ(EosEventWait(ev), 1);
    EosEventDestroy(ev);
}

TEST(SyncEvent, WaitBlocksAfterResetUntilSet)
{
    EosEventHandle ev = EosEventCreate(1, 1);
    ASSERT_NE(ev, nullptr);
    // Setting first means that the wait below depends on the reset having cleared a signal, not
    // merely on the state of a new event.
    EXPECT_EQ(EosEventSet(ev), 1);
    EXPECT_EQ(EosEventReset(ev), 1);

    // -1 marks a wait that has not returned; it differs from the 1 expected after the set.
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = EosEventWait(ev); });
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(result.load(), -1) << "returned before the event was set";
    EXPECT_EQ(EosEventSet(ev), 1);
    waiter.join();
    EXPECT_EQ(result.load(), 1);
    EosEventDestroy(ev);
}

TEST(SyncEvent, OneSetReleasesEveryWaiter)
{
    EosEventHandle ev = EosEventCreate(1, 1);
    ASSERT_NE(ev, nullptr);
    constexpr int kWaiters = 4;
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i) {
        waiters.emplace_back([&] {
            ++started;
            if (EosEventWait(ev) == 1)
                ++finished;
        });
    }
    // started is raised just before the wait, so it shows that the threads are running, not that
    // they are asleep on the event.
    ASSERT_TRUE(WaitFor([&] { return started == kWaiters; }, 5s));
    std::this_thread::sleep_for(50ms);  // let them reach the wait
    EXPECT_EQ(finished.load(), 0);
    EosEventSet(ev);
    // The outcome of the single set is saved here, before the loop below sets the event again, so
    // those extra sets cannot hide a waiter that was missed.
    bool all = WaitFor([&] { return finished == kWaiters; }, 5s);
    EXPECT_TRUE(all) << finished.load() << " of " << kWaiters << " waiters woke";
    // Free any waiter left asleep so the threads can be joined.
    while (!WaitFor([&] { return finished == kWaiters; }, 10ms))
        EosEventSet(ev);
    for (auto& th : waiters)
        th.join();
    EosEventDestroy(ev);
}

TEST(SyncEvent, FailedInitialisationGivesNoObject)
{
    t_failMutexInit = true;
    EosEventHandle ev = EosEventCreate(1, 1);
    EosMutexHandle mutex = EosMutexCreate();
    t_failMutexInit = false;
    EXPECT_EQ(ev, nullptr);
    EXPECT_EQ(mutex, nullptr);

    // The mutex can be made this time, so creation gets as far as the condition variable and must
    // still end in null.
    t_failCondInit = true;
    ev = EosEventCreate(1, 1);
    t_failCondInit = false;
    EXPECT_EQ(ev, nullptr);

    // With working initialisation the same calls succeed again.
    ev = EosEventCreate(1, 1);
    EXPECT_NE(ev, nullptr);
    EosEventDestroy(ev);
}

// Hands its argument back as the thread's result, which lets a test choose the exact pointer value
// that the join has to narrow.
void* ReturnArgument(void* arg)
{
    return arg;
}

// The join returns an int made from the low 32 bits, read as signed. 0x1234567800000007 loses its
// upper half and gives 7, 0x00000001FFFFFFFF leaves 0xFFFFFFFF, which is -1, and 0x80000000
// becomes INT32_MIN.
TEST(SyncThread, JoinGivesLowBitsOfTheResult)
{
    struct Case {
        uint64_t result;
        int expected;
    };
    const Case cases[] = {
        {0, 0},
        {42, 42},
        {0x1234567800000007ull, 7},
        {0x00000001FFFFFFFFull, -1},
        {0x80000000ull, INT32_MIN},
    };
    for (const Case& c : cases) {
        void* arg = reinterpret_cast<void*>(static_cast<uintptr_t>(c.result));
        EosThreadHandle t = EosThreadCreate(ReturnArgument, arg, 0);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(EosThreadJoin(t), c.expected) << std::hex << c.result;
    }
}

TEST(SyncThread, RunsTheFunctionOnItsArgument)
{
    std::atomic<int> value{0};
    auto proc = [](void* arg) -> void* {
        static_cast<std::atomic<int>*>(arg)->store(99);
        return nullptr;
    };
    EosThreadHandle t = EosThreadCreate(proc, &value, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(EosThreadJoin(t), 0);
    EXPECT_EQ(value.load(), 99);

    // A null handle joins with 0, the same value as a thread that returned null.
    EXPECT_EQ(EosThreadJoin(nullptr), 0);
    EXPECT_EQ(EosThreadCreate(nullptr, nullptr, 0), nullptr);
}

TEST(SyncFixedAllocator, BlocksPerChunk)
{
    struct Case {
        size_t blockSize;
        size_t requested;
        size_t expected;
    };
    // With no count requested, the expected values follow 4096 divided by the block size, but at
    // least 1: 520 gives 7 (3640 bytes), and 5000 gives 0, raised to 1. A requested 3 is kept as
    // it is, and block size 0 gives 1.
    const Case cases[] = {
        {520, 0, 7},   {5000, 0, 1}, {4096, 0, 1}, {1, 0, 4096},
        {2048, 0, 2},  {520, 3, 3},  {0, 0, 1},
    };
    for (const Case& c : cases) {
        CEosFixedAllocator pool(c.blockSize, L"pool", c.requested);
        EXPECT_EQ(pool.GetBlockSize(), c.blockSize);
        EXPECT_EQ(pool.GetBlocksPerChunk(), c.expected) << c.blockSize << "/" << c.requested;
    }
}

TEST(SyncFixedAllocator, AllocatesOnlyItsBlockSize)
{
    wchar_t name[] = L"GraphicState";
    CEosFixedAllocator pool(520, name);
    name[0] = L'X';  // the pool keeps its own copy
    EXPECT_STREQ(pool.GetName(), L"GraphicState");

    // Sizes one below and one above show that the match must be exact: a smaller request is
    // refused too, not rounded up.
    for (size_t wrong : {size_t{519}, size_t{521}, size_t{0}}) {
        try {
            pool.Allocate(wrong);
            ADD_FAILURE() << "no exception for " << wrong;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "invalid size");
        }
    }

    void* a = pool.Allocate(520);
    void* b = pool.Allocate(520);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // Filling both blocks to their full 520 bytes touches every byte the pool has promised.
    std::memset(a, 0xAB, 520);
    std::memset(b, 0xCD, 520);
    pool.Free(a);
    pool.Free(b);
    pool.Free(nullptr);

    // With a block size of 0, a request for 0 bytes is the matching size and must yield a real
    // pointer. A null name reads back as an empty string.
    CEosFixedAllocator empty(0, nullptr);
    EXPECT_STREQ(empty.GetName(), L"");
    void* c = empty.Allocate(0);
    EXPECT_NE(c, nullptr);
    empty.Free(c);
}

TEST(SyncFixedAllocator, ExhaustedMemoryThrowsBadAlloc)
{
#if defined(LECTRA_ADDRESS_SANITIZER) || defined(LECTRA_THREAD_SANITIZER)
    GTEST_SKIP() << "the sanitizers' allocators abort on impossible allocations";
#else
    // Construction stands outside the expectation, so it must succeed even for this size; only
    // Allocate may throw.
    CEosFixedAllocator huge(SIZE_MAX / 2, L"huge");
    EXPECT_THROW(huge.Allocate(SIZE_MAX / 2), std::bad_alloc);
#endif
}

}  // namespace
