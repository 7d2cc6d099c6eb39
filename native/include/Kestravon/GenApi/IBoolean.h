#pragma once
// A node that is on or off.

#include <Kestravon/Export.h>
#include <Kestravon/GenApi/IValue.h>

namespace Kestravon::GenApi {

struct KESTRAVON_API IBoolean : virtual IValue {
  virtual void SetValue(bool Value, bool Verify = true) = 0;
  virtual bool GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
};

}  // namespace Kestravon::GenApi
