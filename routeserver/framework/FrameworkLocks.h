// The framework's lock classes: the primitives (critical section, mutex, event, no lock), the compact and custom
// sync objects over them, the reference count under a lock, a counting semaphore and a single-writer/many-readers
// lock. All work over the C++ standard library.
#pragma once

#include "routeserver/framework/QuorvExport.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

// A re-entrant critical section.
class QUORV_EXPORT critSec {
public:
    critSec() = default;
    critSec(const critSec&) {}  // a copy gets a lock of its own
    critSec& operator=(const critSec&) { return *this; }
    void Enter() { mutex_.lock(); }
    bool TryLock() { return mutex_.try_lock(); }
    void Exit() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// An unnamed mutex (re-entrant for its owner).
class QUORV_EXPORT mutex {
public:
    explicit mutex(const char* = nullptr) {}
    mutex(const mutex&) {}
    mutex& operator=(const mutex&) { return *this; }
    void Enter() { mutex_.lock(); }
    bool TryLock() { return mutex_.try_lock(); }
    void Exit() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// An event: Enter waits until it is set (an auto-reset event is reset again by the wait), Exit sets it.
class QUORV_EXPORT event {
public:
    explicit event(bool manualReset = true, const char* = nullptr) : manual_(manualReset) {}
    event(const event& other) : manual_(other.manual_) {}
    event& operator=(const event&) { return *this; }
    void Enter();
    bool TryLock();
    void Exit() { Set(); }
    void Set();
    void Reset();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool manual_;
    bool set_ = false;
};

// No lock at all.
class QUORV_EXPORT nullSync {
public:
    void Enter() {}
    bool TryLock() { return true; }
    void Exit() {}
};

class QUORV_EXPORT CBaseSync {
public:
    virtual ~CBaseSync() = default;
    virtual void Enter() = 0;
    virtual bool TryLock() = 0;
    virtual void Exit() = 0;
    void Lock() { Enter(); }
    void Unlock() { Exit(); }
};

template <typename T>
class QUORV_EXPORT TCompactSync : public CBaseSync {
public:
    TCompactSync() = default;
    TCompactSync(const TCompactSync&) : CBaseSync() {}  // its own lock, never the source's
    TCompactSync& operator=(const TCompactSync&) { return *this; }
    void Enter() override { primitive_.Enter(); }
    bool TryLock() override { return primitive_.TryLock(); }
    void Exit() override { primitive_.Exit(); }

private:
    T primitive_;
};

// A lock chosen at construction: 0 no lock, 2 a mutex, anything else a critical section.
class QUORV_EXPORT CCustomSync : public CBaseSync {
public:
    CCustomSync() : CCustomSync(1) {}
    explicit CCustomSync(int tstype);
    CCustomSync(const CCustomSync& other);
    CCustomSync& operator=(const CCustomSync& other);
    ~CCustomSync() override;
    void Enter() override { inner_->Enter(); }
    bool TryLock() override { return inner_->TryLock(); }
    void Exit() override { inner_->Exit(); }
    int Type() const { return type_; }

private:
    int type_;
    CBaseSync* inner_;
};

// A signed 32-bit count under a critical section.
template <typename T>
class QUORV_EXPORT TRefCount : public TCompactSync<T> {
public:
    explicit TRefCount(std::int32_t count = 0) : count_(count) {}
    TRefCount(const TRefCount& other) : TCompactSync<T>(other), count_(other.Get()) {}
    TRefCount& operator=(const TRefCount& other) {
        Set(other.Get());
        return *this;
    }
    std::int32_t Add(std::int32_t delta) {
        this->Enter();
        std::int32_t now = count_ += delta;
        this->Exit();
        return now;
    }
    std::int32_t Get() const {
        auto* self = const_cast<TRefCount*>(this);
        self->Enter();
        std::int32_t now = count_;
        self->Exit();
        return now;
    }
    void Set(std::int32_t value) {
        this->Enter();
        count_ = value;
        this->Exit();
    }

private:
    std::int32_t count_;
};

// A counting semaphore: Wait takes one unit (waiting while none is left), Release gives units back.
template <typename T>
class QUORV_EXPORT TSem : public TCompactSync<T> {
public:
    explicit TSem(std::int32_t initial = 0, std::int32_t maximum = 0x7FFFFFFF) : count_(initial), maximum_(maximum) {}
    TSem(const TSem& other) : TCompactSync<T>(other), count_(other.count_), maximum_(other.maximum_) {}
    void Wait();
    bool TryWait();
    // False when the units would pass the maximum (nothing is given back then).
    bool Release(std::int32_t units = 1);
    std::int32_t Available();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int32_t count_;
    std::int32_t maximum_;
    std::int32_t waiting_ = 0;
};

// Many readers at a time or one writer; a waiting writer keeps new readers out.
class QUORV_EXPORT SingleWriterMultiReader : public TCompactSync<critSec> {
public:
    SingleWriterMultiReader() = default;
    SingleWriterMultiReader(const SingleWriterMultiReader&) : TCompactSync<critSec>() {}
    // Waits until reading is allowed; with `wait` false answers false at once instead of waiting.
    bool WaitToRead(bool wait = true);
    void WaitToWrite();
    // Ends the caller's read or write.
    void Done();
    std::int32_t Readers();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int32_t readers_ = 0;
    std::int32_t writersWaiting_ = 0;
    bool writing_ = false;
};
