#include "platform/sql/FaultInjection.h"

#include <atomic>
#include <mutex>

namespace platform::sql {
namespace {

std::atomic<long> gCalls{0};
std::atomic<long> gFaultAt{0}; // the call number that fails; 0 none
std::atomic<bool> gDelivered{false};
std::mutex gFailureMutex;
Result gFailure;
std::function<void()> gAction;
// The local engine's wait for a momentary file lock (see SqliteConnection).
constexpr int kMomentaryLockWaitMs = 5000;
std::atomic<int> gLockWaitMs{kMomentaryLockWaitMs};

} // namespace

// Counting starts when a test first asks for the count or arms a fault: the program's own runs never pay for the
// locked increment.
std::atomic<bool> detail::gFaultCounting{false};

void InjectFault(long nth, Result failure) {
    detail::gFaultCounting = true;
    std::lock_guard hold(gFailureMutex);
    gFailure = std::move(failure);
    gAction = nullptr;
    gDelivered = false;
    gFaultAt = nth > 0 ? gCalls.load() + nth : 0;
}

void InjectAction(long nth, std::function<void()> action) {
    detail::gFaultCounting = true;
    std::lock_guard hold(gFailureMutex);
    gAction = std::move(action);
    gDelivered = false;
    gFaultAt = nth > 0 ? gCalls.load() + nth : 0;
}

long EngineCalls() {
    detail::gFaultCounting = true;
    return gCalls.load();
}

bool FaultDelivered() {
    return gDelivered.load();
}

std::optional<Result> detail::CountCall() {
    const long call = ++gCalls;
    if (gFaultAt.load() != call)
        return std::nullopt;
    std::function<void()> action;
    Result failure;
    {
        std::lock_guard hold(gFailureMutex);
        gFaultAt = 0;
        gDelivered = true;
        action = std::move(gAction);
        gAction = nullptr;
        failure = gFailure;
    }
    if (!action)
        return failure;
    action();
    return std::nullopt;
}

void SetMomentaryLockWait(int ms) { gLockWaitMs = ms < 0 ? kMomentaryLockWaitMs : ms; }

int MomentaryLockWaitMs() { return gLockWaitMs.load(std::memory_order_relaxed); }

} // namespace platform::sql
