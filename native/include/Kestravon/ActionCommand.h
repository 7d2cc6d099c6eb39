#pragma once
// Action commands: one message that triggers an action at once (or at a given
// time) on every device whose keys match.

#include <Kestravon/Export.h>

#include <cstdint>

namespace Kestravon {

// GigE Vision status codes of an action command's answer.
enum ActionCommandStatus : int32_t {
  ACTION_COMMAND_STATUS_OK = 0,
  ACTION_COMMAND_STATUS_NO_REF_TIME = 0x8013,
  ACTION_COMMAND_STATUS_OVERFLOW = 0x8015,
  ACTION_COMMAND_STATUS_ACTION_LATE = 0x8016,
  ACTION_COMMAND_STATUS_ERROR = 0x8FFF,
};

// One answer, exchanged as an array: 8 bytes per entry, no gap between entries.
struct KESTRAVON_API ActionCommandResult {
  uint32_t DeviceAddress;      // offset 0
  ActionCommandStatus Status;  // offset 4
};
static_assert(sizeof(ActionCommandResult) == 8, "action command results are 8-byte records");

}  // namespace Kestravon
