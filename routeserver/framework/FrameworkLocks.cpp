// Events, the custom sync, the semaphore and the single-writer/many-readers lock.
#include "routeserver/framework/FrameworkLocks.h"

void event::Enter() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return set_; });
    if (!manual_) set_ = false;
}

bool event::TryLock() {
    std::lock_guard lock(mutex_);
    if (!set_) return false;
    if (!manual_) set_ = false;
    return true;
}

void event::Set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    changed_.notify_all();
}

void event::Reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

static CBaseSync* MakeInnerSync(int tstype) {
    if (tstype == 0) return new TCompactSync<nullSync>;
    if (tstype == 2) return new TCompactSync<mutex>;
    return new TCompactSync<critSec>;
}

CCustomSync::CCustomSync(int tstype) : type_(tstype), inner_(MakeInnerSync(tstype)) {}

CCustomSync::CCustomSync(const CCustomSync& other) : CBaseSync(), type_(other.type_), inner_(MakeInnerSync(other.type_)) {}

CCustomSync& CCustomSync::operator=(const CCustomSync& other) {
    if (this != &other && type_ != other.type_) {
        delete inner_;
        type_ = other.type_;
        inner_ = MakeInnerSync(type_);
    }
    return *this;
}

CCustomSync::~CCustomSync() {
    delete inner_;
    inner_ = nullptr;
}

template <typename T>
void TSem<T>::Wait() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.wait(lock, [this] { return count_ > 0; });
    --waiting_;
    --count_;
}

template <typename T>
bool TSem<T>::TryWait() {
    std::lock_guard lock(mutex_);
    if (count_ <= 0) return false;
    --count_;
    return true;
}

template <typename T>
bool TSem<T>::Release(std::int32_t units) {
    {
        std::lock_guard lock(mutex_);
        if (units <= 0 || count_ > maximum_ - units) return false;
        count_ += units;
    }
    changed_.notify_all();
    return true;
}

template <typename T>
std::int32_t TSem<T>::Available() {
    std::lock_guard lock(mutex_);
    return count_;
}

template class TCompactSync<critSec>;
template class TCompactSync<mutex>;
template class TCompactSync<nullSync>;
template class TCompactSync<event>;
template class TRefCount<critSec>;
template class TSem<critSec>;

bool SingleWriterMultiReader::WaitToRead(bool wait) {
    std::unique_lock lock(mutex_);
    auto allowed = [this] { return !writing_ && writersWaiting_ == 0; };
    if (!wait && !allowed()) return false;
    changed_.wait(lock, allowed);
    ++readers_;
    return true;
}

void SingleWriterMultiReader::WaitToWrite() {
    std::unique_lock lock(mutex_);
    ++writersWaiting_;
    changed_.wait(lock, [this] { return !writing_ && readers_ == 0; });
    --writersWaiting_;
    writing_ = true;
}

void SingleWriterMultiReader::Done() {
    {
        std::lock_guard lock(mutex_);
        if (writing_) {
            writing_ = false;
        } else if (readers_ > 0) {
            --readers_;
        }
    }
    changed_.notify_all();
}

std::int32_t SingleWriterMultiReader::Readers() {
    std::lock_guard lock(mutex_);
    return readers_;
}
