// Lock wrappers that the routing libraries' own code uses: a re-entrant critical section, and a mutex and a
// manual-reset event that can be waited for together, all over the C++ standard library.
#pragma once

#include <cstdint>

namespace quorvutil {

// Answer of Lock and LockWith: 0 locked (object signalled), 1 timed out, 2 failed.
using LockResult = std::uint16_t;
constexpr LockResult kLocked = 0;
constexpr LockResult kTimedOut = 1;
constexpr LockResult kLockFailed = 2;

// A lock object; callers set `locked` when Lock answers 0 and clear it before Unlock.
class IThreadSync {
public:
    IThreadSync() = default;
    IThreadSync(const IThreadSync&) = delete;
    IThreadSync& operator=(const IThreadSync&) = delete;
    virtual ~IThreadSync() = default;
    // Waits up to timeoutMs milliseconds (-1 waits forever).
    virtual LockResult Lock(std::int32_t timeoutMs) = 0;
    // Locks this object and `other` (see the classes for how).
    virtual LockResult LockWith(IThreadSync& other, std::int32_t timeoutMs) = 0;
    virtual bool Unlock() = 0;

    bool locked = false;
};

// A re-entrant critical section: Lock waits until it is free whatever the time-out, and always answers 0.
class WinCriticalSection final : public IThreadSync {
public:
    WinCriticalSection();
    ~WinCriticalSection() override;
    LockResult Lock(std::int32_t timeoutMs) override;
    // Locks this, then `other`; each `locked` flag is set when its lock answered 0; answers the other's result.
    LockResult LockWith(IThreadSync& other, std::int32_t timeoutMs) override;
    bool Unlock() override;

private:
    struct Impl;
    Impl* impl_;
};

// A waitable object (mutex or event). All of them share one dispatcher, so that several can be acquired in one
// atomic wait. Destroying a mutex that is still `locked` releases it first.
class WinThreadSync : public IThreadSync {
public:
    ~WinThreadSync() override;
    // Waits for the object: 0 acquired, 1 timed out.
    LockResult Lock(std::int32_t timeoutMs) override;
    // Waits for this object and `other` (another WinThreadSync) together, both required; no `locked` flag is
    // touched. `other` being this object, or no waitable object, fails (2) and takes nothing.
    LockResult LockWith(IThreadSync& other, std::int32_t timeoutMs) override;

    struct Object;

protected:
    explicit WinThreadSync(Object* object);
    Object* object_;
};

// An unnamed mutex, not owned at creation; re-entrant for its owner thread.
class WinMutex final : public WinThreadSync {
public:
    WinMutex();
    ~WinMutex() override;
    // Releases one level of ownership; false when the calling thread does not own it.
    bool Unlock() override;
};

// An unnamed manual-reset event, signalled at creation. Waiting for it takes nothing; its owner sets and resets it.
class WinEvent final : public WinThreadSync {
public:
    WinEvent();
    bool Unlock() override { return true; }
    bool Set();
    bool Reset();
    bool IsSet() const;
};

} // namespace quorvutil
