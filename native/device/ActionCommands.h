#pragma once
// Sending action commands through producer interfaces.

#include <Kestravon/ActionCommand.h>

#include <cstdint>

namespace Kestravon::Detail {

struct InterfaceState;

// Checks the caller's count and array: the capacity, or 0 when no count is given.
uint32_t ActionCommandCapacity(const uint32_t* pResultSize, const ActionCommandResult* results);

// Sends on one interface and appends its answers at results[written], never
// past capacity; returns the new number written.
uint32_t SendActionCommandOn(InterfaceState& state, uint32_t deviceKey, uint32_t groupKey, uint32_t groupMask,
                             uint64_t actionTime, uint32_t capacity, uint32_t written, ActionCommandResult* results);

}  // namespace Kestravon::Detail
