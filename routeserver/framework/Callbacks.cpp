// Activities: completion and waiting.
#include "routeserver/framework/Callbacks.h"

#include <chrono>

void CQuorvActivity::Completed(bool success) {
    {
        std::lock_guard lock(mutex_);
        completed_ = true;
        success_ = success;
    }
    done_.notify_all();
}

bool CQuorvActivity::WaitForCompletion(QuorvULong milliseconds) {
    std::unique_lock lock(mutex_);
    if (milliseconds == 0xFFFFFFFFu) {
        done_.wait(lock, [this] { return completed_; });
        return true;
    }
    return done_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return completed_; });
}
