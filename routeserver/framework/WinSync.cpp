// The lock wrappers over std::recursive_mutex and one dispatcher (a mutex and condition variable) that all
// waitable objects share, so that a wait for several objects takes them all at once or none.
#include "routeserver/framework/WinSync.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quorvutil {

struct WinCriticalSection::Impl {
    std::recursive_mutex mutex;
};

WinCriticalSection::WinCriticalSection() : impl_(new Impl) {}
WinCriticalSection::~WinCriticalSection() { delete impl_; }

LockResult WinCriticalSection::Lock(std::int32_t) {
    impl_->mutex.lock();
    return kLocked;
}

LockResult WinCriticalSection::LockWith(IThreadSync& other, std::int32_t timeoutMs) {
    if (Lock(timeoutMs) == kLocked) locked = true;
    LockResult result = other.Lock(timeoutMs);
    if (result == kLocked) other.locked = true;
    return result;
}

bool WinCriticalSection::Unlock() {
    impl_->mutex.unlock();
    return true;
}

namespace {
std::mutex dispatcherMutex;
std::condition_variable dispatcherChanged;
} // namespace

// State of one waitable object, guarded by the dispatcher mutex.
struct WinThreadSync::Object {
    bool isEvent = false;
    bool signalled = false;  // events
    std::thread::id owner;   // mutexes
    unsigned depth = 0;

    bool Available() const {
        return isEvent ? signalled : (depth == 0 || owner == std::this_thread::get_id());
    }
    void Take() {
        if (isEvent) return;
        owner = std::this_thread::get_id();
        ++depth;
    }
};

namespace {
// Waits until every object is available, then takes them all; the caller holds `lock`.
LockResult WaitAll(std::unique_lock<std::mutex>& lock, WinThreadSync::Object* a, WinThreadSync::Object* b,
                   std::int32_t timeoutMs) {
    auto ready = [&] { return a->Available() && (!b || b->Available()); };
    if (timeoutMs < 0) {
        dispatcherChanged.wait(lock, ready);
    } else if (!dispatcherChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
        return kTimedOut;
    }
    a->Take();
    if (b) b->Take();
    return kLocked;
}
} // namespace

WinThreadSync::WinThreadSync(Object* object) : object_(object) {}

WinThreadSync::~WinThreadSync() {
    delete object_;
    object_ = nullptr;
}

LockResult WinThreadSync::Lock(std::int32_t timeoutMs) {
    std::unique_lock lock(dispatcherMutex);
    return WaitAll(lock, object_, nullptr, timeoutMs);
}

LockResult WinThreadSync::LockWith(IThreadSync& other, std::int32_t timeoutMs) {
    auto* sync = dynamic_cast<WinThreadSync*>(&other);
    // One object twice in a wait is refused, as a wait for one handle twice is; nothing is taken.
    if (!sync || sync == this) return kLockFailed;
    std::unique_lock lock(dispatcherMutex);
    return WaitAll(lock, object_, sync->object_, timeoutMs);
}

static WinThreadSync::Object* NewObject(bool isEvent) {
    auto* object = new WinThreadSync::Object;
    object->isEvent = isEvent;
    object->signalled = isEvent;
    return object;
}

WinMutex::WinMutex() : WinThreadSync(NewObject(false)) {}

WinMutex::~WinMutex() {
    if (locked) {
        locked = false;
        Unlock();
    }
}

bool WinMutex::Unlock() {
    {
        std::lock_guard lock(dispatcherMutex);
        if (object_->depth == 0 || object_->owner != std::this_thread::get_id()) return false;
        if (--object_->depth == 0) object_->owner = {};
    }
    dispatcherChanged.notify_all();
    return true;
}

WinEvent::WinEvent() : WinThreadSync(NewObject(true)) {}

bool WinEvent::Set() {
    {
        std::lock_guard lock(dispatcherMutex);
        object_->signalled = true;
    }
    dispatcherChanged.notify_all();
    return true;
}

bool WinEvent::Reset() {
    std::lock_guard lock(dispatcherMutex);
    object_->signalled = false;
    return true;
}

bool WinEvent::IsSet() const {
    std::lock_guard lock(dispatcherMutex);
    return object_->signalled;
}

} // namespace quorvutil
