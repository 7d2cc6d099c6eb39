#pragma once
// The answer of one device to an action command.

#include <KestravonNET/Runtime/Export.h>

#include <cstdint>

namespace KestravonNET {

// GigE Vision status codes of an answer.
enum class ActionCommandStatus : int32_t {
  ACTION_COMMAND_STATUS_OK = 0,
  ACTION_COMMAND_STATUS_NO_REF_TIME = 0x8013,
  ACTION_COMMAND_STATUS_OVERFLOW = 0x8015,
  ACTION_COMMAND_STATUS_ACTION_LATE = 0x8016,
  ACTION_COMMAND_STATUS_ERROR = 0x8FFF,
};

class KESTRAVONNET_API ActionCommandResult {
 public:
  uint32_t DeviceAddress() const { return deviceAddress_; }
  void DeviceAddress(uint32_t value) { deviceAddress_ = value; }
  ActionCommandStatus Status() const { return status_; }
  void Status(ActionCommandStatus value) { status_ = value; }

 private:
  uint32_t deviceAddress_ = 0;
  ActionCommandStatus status_ = ActionCommandStatus::ACTION_COMMAND_STATUS_OK;
};

}  // namespace KestravonNET
