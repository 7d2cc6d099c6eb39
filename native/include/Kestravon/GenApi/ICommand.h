#pragma once
// A node that starts an action on the device.

#include <Kestravon/Export.h>
#include <Kestravon/GenApi/IValue.h>

namespace Kestravon::GenApi {

struct KESTRAVON_API ICommand : virtual IValue {
  // Writes the command value to the command's target.
  virtual void Execute(bool Verify = true) = 0;
  // True once the device has finished: the target no longer holds the
  // command value, or the target cannot be read back.
  virtual bool IsDone(bool Verify = true) = 0;
};

}  // namespace Kestravon::GenApi
