// Faults of the engine on demand, for tests of the callers: every engine call a connection makes (Prepare,
// Execute, Open, Fetch, Commit, ExecuteScript) is counted, and the nth call from the moment a fault is armed fails
// with the given outcome instead of reaching the engine, as a full disk, a lost server or a broken page would make
// it fail. A test counts the calls of one good run, then fails each of them in turn.
#pragma once

#include "platform/sql/Engine.h"

#include <atomic>
#include <functional>
#include <optional>

namespace platform::sql {

// Arms a fault: the nth engine call from now (1 the next) answers `failure`; 0 disarms it.
void InjectFault(long nth, Result failure = {code::kDiskFull, "Injected failure: the disk is full"});
// For tests of what other connections may do meanwhile: `action` runs just before the nth engine call from now
// (1 the next) goes to the engine; the calls it makes itself go through as usual. Replaces an armed fault.
void InjectAction(long nth, std::function<void()> action);
// Engine calls made by this process since the first call of this function, InjectFault or InjectAction (callers
// take the difference of two counts).
long EngineCalls();
// True once the armed fault has been delivered.
bool FaultDelivered();
// For tests whose other connection meets a lock held by the test's own thread, which cannot let it go meanwhile:
// how long the local engine waits for a momentary lock, in milliseconds (a negative value restores its own wait).
void SetMomentaryLockWait(int ms);
int MomentaryLockWaitMs();
// SetMomentaryLockWait(ms) for one scope; the engine's own wait again at its end.
class MomentaryLockWaitFor {
public:
    explicit MomentaryLockWaitFor(int ms) { SetMomentaryLockWait(ms); }
    ~MomentaryLockWaitFor() { SetMomentaryLockWait(-1); }
    MomentaryLockWaitFor(const MomentaryLockWaitFor&) = delete;
    MomentaryLockWaitFor& operator=(const MomentaryLockWaitFor&) = delete;
};

namespace detail {
extern std::atomic<bool> gFaultCounting;
std::optional<Result> CountCall();
} // namespace detail

// For the drivers: counts one call; the armed failure when this call is the one to fail. Nothing is counted until
// a test asks for the count or arms a fault: until then a call (a fetch loop's one per row) costs one load.
inline std::optional<Result> FaultAtThisCall() {
    if (!detail::gFaultCounting.load(std::memory_order_relaxed))
        return std::nullopt;
    return detail::CountCall();
}

} // namespace platform::sql
