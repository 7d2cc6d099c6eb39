#pragma once
// A node with a text value.

#include <Kestravon/Export.h>
#include <Kestravon/GCString.h>
#include <Kestravon/GenApi/IValue.h>

#include <cstdint>

namespace Kestravon::GenApi {

struct KESTRAVON_API IString : virtual IValue {
  virtual void SetValue(const GenICam::gcstring& Value, bool Verify = true) = 0;
  virtual GenICam::gcstring GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
  // The longest text the node can hold.
  virtual int64_t GetMaxLength() = 0;
};

}  // namespace Kestravon::GenApi
