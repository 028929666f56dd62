// The per-thread error slot of the C interface: allocated at the first server open, freed at the last close.
// While it is not allocated, storing a code has no effect and reading gives 0.
#pragma once

#include <cstdint>

namespace tkvs {

// Allocates the slot when it is unset; every thread then reads 0 until it stores a code.
void AllocateErrorSlot();
// Frees the slot; codes stored before are gone.
void FreeErrorSlot();
bool ErrorSlotAllocated();

// Stores the calling thread's code (no effect while the slot is unset).
void StoreErrorCode(std::int32_t code);
// The calling thread's last stored code, 0 when none or the slot is unset.
std::int32_t LoadErrorCode();

// Stores the code and, when the trace is active, writes "#ERROR: " and its text to it.
void SetErrorCode(std::int32_t code);

} // namespace tkvs
