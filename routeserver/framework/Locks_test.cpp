// The lock wrappers and framework locks under contention, counted objects, activities, threads and the handle
// table. Runs under ThreadSanitizer as well.
#include "routeserver/framework/Callbacks.h"
#include "routeserver/framework/FileClients.h"
#include "routeserver/framework/FrameworkLocks.h"
#include "routeserver/framework/HandleTable.h"
#include "routeserver/framework/Lockable.h"
#include "routeserver/framework/SharedGuts.h"
#include "routeserver/framework/Threads.h"
#include "routeserver/framework/WinSync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace {

// Runs `work` on `count` threads at once and waits for them.
template <typename Work>
void OnThreads(int count, Work work) {
    std::vector<std::thread> threads;
    for (int index = 0; index < count; ++index) threads.emplace_back(work, index);
    for (auto& thread : threads) thread.join();
}

} // namespace

TEST(WinSync, CriticalSectionSerialisesAndIsReentrant) {
    quorvutil::WinCriticalSection section;
    long counter = 0;
    OnThreads(4, [&](int) {
        for (int step = 0; step < 2000; ++step) {
            EXPECT_EQ(section.Lock(5), quorvutil::kLocked) << "a finite time-out still waits";
            section.Lock(-1);  // again, on the same thread
            ++counter;
            section.Unlock();
            section.Unlock();
        }
    });
    EXPECT_EQ(counter, 8000);
}

TEST(WinSync, MutexAndEventAreWaitedForTogether) {
    quorvutil::WinMutex mutex;
    quorvutil::WinEvent noReaders;
    EXPECT_TRUE(noReaders.IsSet()) << "an event starts signalled";
    EXPECT_EQ(mutex.LockWith(noReaders, -1), quorvutil::kLocked);
    EXPECT_FALSE(mutex.locked) << "LockWith sets no flag";
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_FALSE(mutex.Unlock()) << "not owned any more";

    noReaders.Reset();
    EXPECT_EQ(mutex.LockWith(noReaders, 10), quorvutil::kTimedOut);
    EXPECT_EQ(mutex.Lock(0), quorvutil::kLocked) << "a timed-out wait took nothing";
    mutex.Unlock();

    // Writers wait for both; readers count themselves in and out under the mutex, as the lookup registry does.
    int readers = 0;
    long shared = 0;
    std::atomic<int> writes{0};
    noReaders.Set();
    OnThreads(6, [&](int index) {
        for (int step = 0; step < 300; ++step) {
            if (index % 2 == 0) {
                ASSERT_EQ(mutex.LockWith(noReaders, -1), quorvutil::kLocked);
                ++shared;
                ++writes;
                mutex.Unlock();
            } else {
                ASSERT_EQ(mutex.Lock(-1), quorvutil::kLocked);
                if (readers++ == 0) noReaders.Reset();
                mutex.Unlock();
                ASSERT_EQ(mutex.Lock(-1), quorvutil::kLocked);
                if (--readers == 0) noReaders.Set();
                mutex.Unlock();
            }
        }
    });
    EXPECT_EQ(shared, 900);
    EXPECT_EQ(writes.load(), 900);
    {
        quorvutil::WinMutex held;
        held.Lock(-1);
        held.locked = true;
    }  // destroyed while locked: released first, no hang for the next owner
}

TEST(WinSync, CriticalSectionLockWithFlagsEachLockItTook) {
    {  // two free sections: both taken, both flagged
        quorvutil::WinCriticalSection first, second;
        EXPECT_EQ(first.LockWith(second, -1), quorvutil::kLocked);
        EXPECT_TRUE(first.locked);
        EXPECT_TRUE(second.locked);
        second.locked = first.locked = false;
        second.Unlock();
        first.Unlock();
    }
    {  // the other is a mutex another thread holds: this one is taken and flagged, the answer is the mutex's
        quorvutil::WinCriticalSection section;
        quorvutil::WinMutex busy;
        std::atomic<bool> held{false}, release{false};
        std::thread owner([&] {
            busy.Lock(-1);
            held = true;
            while (!release) std::this_thread::yield();
            busy.Unlock();
        });
        while (!held) std::this_thread::yield();
        EXPECT_EQ(section.LockWith(busy, 20), quorvutil::kTimedOut);
        EXPECT_TRUE(section.locked);
        EXPECT_FALSE(busy.locked);
        release = true;
        owner.join();
        section.locked = false;
        section.Unlock();
    }
    quorvutil::WinMutex mutex;
    quorvutil::WinCriticalSection section;
    EXPECT_EQ(mutex.LockWith(section, 0), quorvutil::kLockFailed) << "only waitable objects are waited for together";
    EXPECT_EQ(mutex.Lock(0), quorvutil::kLocked) << "the failed wait took nothing";
    mutex.Unlock();

    // One object twice in one wait is refused, as a wait for the same handle twice is: a mutex taken twice over
    // and released once by its scoped caller would stay owned and shut every other thread out.
    EXPECT_EQ(mutex.LockWith(mutex, 0), quorvutil::kLockFailed);
    bool otherGot = false;
    std::thread other([&] {
        otherGot = mutex.Lock(0) == quorvutil::kLocked;
        if (otherGot) mutex.Unlock();
    });
    other.join();
    EXPECT_TRUE(otherGot) << "the refused wait took nothing";
    quorvutil::WinEvent event;
    EXPECT_EQ(event.LockWith(event, 0), quorvutil::kLockFailed);
}

TEST(FrameworkLocks, CustomSyncChoosesItsLock) {
    CCustomSync none(0);
    EXPECT_TRUE(none.TryLock());
    EXPECT_TRUE(none.TryLock()) << "no lock never holds anything";
    none.Exit();
    for (int type : {1, 2, 5}) {
        CCustomSync sync(type);
        sync.Lock();
        bool otherGot = true;
        std::thread other([&] { otherGot = sync.TryLock(); });
        other.join();
        EXPECT_FALSE(otherGot) << type;
        sync.Unlock();
        CCustomSync copy(sync);
        copy.Lock();
        EXPECT_TRUE(sync.TryLock()) << "a copy has a lock of its own";
        sync.Exit();
        copy.Unlock();
    }
}

TEST(FrameworkLocks, CountsUnderContention) {
    TRefCount<critSec> count;
    OnThreads(4, [&](int) {
        for (int step = 0; step < 1000; ++step) count.Add(1);
    });
    EXPECT_EQ(count.Get(), 4000);

    TSem<critSec> semaphore(0, 10);
    std::atomic<int> taken{0};
    std::thread consumer([&] {
        for (int step = 0; step < 5; ++step) {
            semaphore.Wait();
            ++taken;
        }
    });
    for (int step = 0; step < 5; ++step) EXPECT_TRUE(semaphore.Release());
    consumer.join();
    EXPECT_EQ(taken.load(), 5);
    EXPECT_FALSE(semaphore.Release(11)) << "never past the maximum";

    SingleWriterMultiReader lock;
    long value = 0;
    OnThreads(6, [&](int index) {
        for (int step = 0; step < 200; ++step) {
            if (index == 0) {
                lock.WaitToWrite();
                ++value;
                lock.Done();
            } else {
                lock.WaitToRead();
                volatile long seen = value;
                (void)seen;
                lock.Done();
            }
        }
    });
    EXPECT_EQ(value, 200);
    EXPECT_EQ(lock.Readers(), 0);
}

namespace {

struct Tracked : TLockable<critSec> {
    static inline std::atomic<int> alive{0};
    explicit Tracked(int count) : TLockable<critSec>(count) { ++alive; }
    ~Tracked() override { --alive; }
};

} // namespace

TEST(Lockable, LastUnrefDeletesAndLockersHoldOneReference) {
    auto* once = new Tracked(1);
    EXPECT_EQ(once->Unref(), 0);
    EXPECT_EQ(Tracked::alive.load(), 0);

    auto* shared = new Tracked(0);
    {
        TLocker<CBaseLockable> first(shared);
        TLocker<CBaseLockable> second(first);
        EXPECT_EQ(shared->RefCount(), 2);
        second.SetLockable(shared);
        EXPECT_EQ(Tracked::alive.load(), 1) << "holding the same object again keeps it";
        OnThreads(4, [&](int) {
            for (int step = 0; step < 500; ++step) {
                TLocker<CBaseLockable> local(first);
                TLocker<CBaseLockable> another;
                another = local;
            }
        });
        EXPECT_EQ(shared->RefCount(), 2);
        TLocker<CBaseLockable> empty;
        empty = TLocker<CBaseLockable>();
    }
    EXPECT_EQ(Tracked::alive.load(), 0);

    struct Body : SharedGuts {};
    SharedGutsHolder<Body> holder;
    OnThreads(4, [&](int) {
        for (int step = 0; step < 500; ++step) SharedGutsHolder<Body> copy(holder);
    });
    EXPECT_EQ(holder.Get()->GetRefCount(), 1);
}

TEST(Activities, WaitersSeeTheCompletion) {
    struct Work : CQuorvActivity {
        void DoActivity() override { Completed(true); }
    };
    auto* work = new Work;
    EXPECT_FALSE(work->WaitForCompletion(1));
    std::thread doer([work] { work->DoActivity(); });
    EXPECT_TRUE(work->WaitForCompletion(0xFFFFFFFFul));
    doer.join();
    EXPECT_TRUE(work->Succeeded());
    EXPECT_EQ(work->Unref(), 0) << "an activity starts with one reference";
}

// The time-out is the maker's 32-bit count of milliseconds: -1, whatever width the caller's unsigned long has,
// is the wait without limit, and so waits for a completion that comes late.
TEST(Activities, MinusOneWaitsWithoutLimit) {
    struct Work : CQuorvActivity {
        void DoActivity() override { Completed(true); }
    };
    for (unsigned long forever : {static_cast<unsigned long>(-1), 0xFFFFFFFFul}) {
        auto* work = new Work;
        std::thread doer([work] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            work->DoActivity();
        });
        EXPECT_TRUE(work->WaitForCompletion(forever)) << forever;
        doer.join();
        work->Unref();
    }
}

TEST(Threads, RunJoinAndNames) {
    struct Counter : CWorkerThread {
        Counter() : CWorkerThread("counter") {}
        std::atomic<int>* total = nullptr;
        int DoWork() override {
            for (int step = 0; step < 100; ++step) ++*total;
            return 7;
        }
    };
    std::atomic<int> total{0};
    Counter first, second;
    first.total = second.total = &total;
    ThreadHolder holder;
    holder.Add(&first);
    holder.Add(&second);
    EXPECT_TRUE(first.Start());
    EXPECT_TRUE(second.Start());
    EXPECT_FALSE(first.Start()) << "a thread starts once";
    holder.JoinAll();
    EXPECT_EQ(total.load(), 200);
    EXPECT_EQ(first.Join(), 7);
    EXPECT_FALSE(first.IsRunning());
    EXPECT_EQ(first.GetThreadName(), "counter");
    RWinThread thrower([](void*) -> int { throw 3; }, nullptr);
    thrower.Start();
    EXPECT_EQ(thrower.Join(), -1) << "an exception ends the thread with -1";
}

TEST(HandleTable, HandlesAreUniqueNonZeroAndNotReusedWhileValid) {
    HandleTable<int> table;
    std::vector<int> objects(400);
    std::vector<std::uint32_t> handles(400);
    OnThreads(4, [&](int index) {
        for (int step = 0; step < 100; ++step) {
            std::size_t at = static_cast<std::size_t>(index * 100 + step);
            handles[at] = table.Add(&objects[at]);
        }
    });
    std::set<std::uint32_t> distinct(handles.begin(), handles.end());
    EXPECT_EQ(distinct.size(), 400u);
    EXPECT_EQ(distinct.count(0), 0u);
    EXPECT_EQ(table.Find(handles[17]), &objects[17]);
    EXPECT_EQ(table.Remove(handles[17]), &objects[17]);
    EXPECT_EQ(table.Find(handles[17]), nullptr);
    EXPECT_EQ(table.Remove(handles[17]), nullptr);
    std::uint32_t again = table.Add(&objects[17]);
    EXPECT_EQ(distinct.count(again), 0u) << "a new handle, not a live one";
    EXPECT_EQ(table.Find(0), nullptr);
}

TEST(Allocator, ThreadsGetDistinctBlocksAndGiveThemBack) {
    Allocator allocator(32, 8);
    std::vector<void*> blocks(400);
    OnThreads(4, [&](int index) {
        for (int step = 0; step < 100; ++step) {
            void* block = allocator.Alloc();
            static_cast<unsigned char*>(block)[31] = static_cast<unsigned char>(index);
            blocks[static_cast<std::size_t>(index * 100 + step)] = block;
            if (step % 2) allocator.Free(allocator.Alloc());  // taken and given back at once
        }
    });
    std::set<void*> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(distinct.size(), 400u);
    EXPECT_EQ(allocator.BlocksInUse(), 400u);
    OnThreads(4, [&](int index) {
        for (int step = 0; step < 100; ++step) allocator.Free(blocks[static_cast<std::size_t>(index * 100 + step)]);
    });
    EXPECT_EQ(allocator.BlocksInUse(), 0u);
}
