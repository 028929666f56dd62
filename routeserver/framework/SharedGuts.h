// Shared, reference-counted bodies of framework objects, with copy on write through `SharedGutsHolder`.
#pragma once

#include "routeserver/framework/FrameworkLocks.h"

class QUORV_EXPORT SharedGuts {
public:
    SharedGuts() : count_(0) {}
    SharedGuts(const SharedGuts&) : count_(0) {}  // a copy is a new body: it keeps its own lock and count
    SharedGuts& operator=(const SharedGuts&) { return *this; }
    virtual ~SharedGuts() = default;
    void Ref() { count_.Add(1); }
    // Drops one reference; the last one deletes the body.
    void Unref() {
        if (count_.Add(-1) == 0) delete this;
    }
    std::int32_t GetRefCount() const { return count_.Get(); }

private:
    TRefCount<critSec> count_;
};

template <typename T>
class SharedGutsHolder {
public:
    // Holds a new body (count 1).
    SharedGutsHolder() { SetGuts(new T); }
    explicit SharedGutsHolder(T* guts) { SetGuts(guts); }
    SharedGutsHolder(const SharedGutsHolder& other) { SetGuts(other.guts_); }
    SharedGutsHolder& operator=(const SharedGutsHolder& other) {
        if (this != &other) SetGuts(other.guts_);
        return *this;
    }
    ~SharedGutsHolder() { SetGuts(nullptr); }

    T* Get() const { return guts_; }
    // Before a change: a body shared with other holders is replaced by a copy of its own.
    void Unshare() {
        if (guts_ && guts_->GetRefCount() >= 2) SetGuts(new T(*guts_));
    }

private:
    void SetGuts(T* guts) {
        if (guts == guts_) return;
        if (guts_) guts_->Unref();
        guts_ = guts;
        if (guts_) guts_->Ref();
    }
    T* guts_ = nullptr;
};
