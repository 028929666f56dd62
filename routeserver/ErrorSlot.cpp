// A thread-local value tagged with the generation of the slot it was stored under: a new allocation is a new
// generation, so every thread starts again from 0, as a freshly allocated thread-local slot does. The values are
// plain integers, so nothing needs a thread-exit destructor and the library can be unloaded.
#include "routeserver/ErrorSlot.h"

#include "routeserver/ApiTraceLog.h"
#include "routeserver/ServerErrorCode.h"

#include <atomic>

namespace tkvs {
namespace {

std::atomic<std::uint32_t> slotGeneration{0};  // 0: unset

struct ThreadError {
    std::uint32_t generation;
    std::int32_t code;
};
thread_local ThreadError threadError{0, 0};

std::uint32_t nextGeneration = 0;

} // namespace

void AllocateErrorSlot() {
    if (slotGeneration.load() != 0) return;
    if (++nextGeneration == 0) ++nextGeneration;
    slotGeneration.store(nextGeneration);
}

void FreeErrorSlot() { slotGeneration.store(0); }

bool ErrorSlotAllocated() { return slotGeneration.load() != 0; }

void StoreErrorCode(std::int32_t code) {
    std::uint32_t generation = slotGeneration.load();
    if (generation != 0) threadError = {generation, code};
}

std::int32_t LoadErrorCode() {
    std::uint32_t generation = slotGeneration.load();
    if (generation == 0 || threadError.generation != generation) return 0;
    return threadError.code;
}

void SetErrorCode(std::int32_t code) {
    StoreErrorCode(code);
    ApiTraceLog& trace = ApiTraceLog::Get();
    if (trace.Active()) trace.ErrorLine(code);
}

} // namespace tkvs
