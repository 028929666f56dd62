// Reference-counted framework objects: `TLockable` deletes itself at the Unref that brings its count to 0, and
// `TLocker` holds one reference for as long as it points at the object.
#pragma once

#include "routeserver/framework/FrameworkLocks.h"

class QUORV_EXPORT CBaseLockable {
public:
    virtual ~CBaseLockable() = default;
    virtual std::int32_t Ref() = 0;
    virtual std::int32_t Unref() = 0;
};

template <typename T>
class QUORV_EXPORT TLockable : public CBaseLockable {
public:
    explicit TLockable(std::int32_t count = 0) : count_(count) {}
    TLockable(const TLockable&) : CBaseLockable(), count_(0) {}  // a copy is a new object with its own count
    TLockable& operator=(const TLockable&) { return *this; }
    // Adds one reference; answers the new count.
    std::int32_t Ref() override { return count_.Add(1); }
    // Drops one reference; at 0 the object deletes itself. Answers the new count.
    std::int32_t Unref() override {
        std::int32_t now = count_.Add(-1);
        if (now == 0) delete this;
        return now;
    }
    std::int32_t RefCount() const { return count_.Get(); }

private:
    TRefCount<T> count_;
};

template <typename L>
class QUORV_EXPORT TLocker {
public:
    TLocker() = default;
    explicit TLocker(L* lockable) : lockable_(lockable) {
        if (lockable_) lockable_->Ref();
    }
    TLocker(const TLocker& other) : lockable_(other.lockable_) {
        if (lockable_) lockable_->Ref();
    }
    TLocker& operator=(const TLocker& other) {
        if (this != &other) SetLockable(other.lockable_);
        return *this;
    }
    virtual ~TLocker() {
        if (lockable_) lockable_->Unref();
    }
    // Holds `lockable`: the new one is counted before the old one is dropped, so holding the same object again
    // keeps it alive.
    void SetLockable(L* lockable) {
        L* previous = lockable_;
        lockable_ = lockable;
        if (lockable_) lockable_->Ref();
        if (previous) previous->Unref();
    }
    L* GetLockable() const { return lockable_; }

private:
    L* lockable_ = nullptr;
};
