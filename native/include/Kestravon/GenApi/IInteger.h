#pragma once
// A node with a signed 64-bit value.

#include <Kestravon/Export.h>
#include <Kestravon/GCString.h>
#include <Kestravon/GenApi/IValue.h>

#include <cstdint>
#include <vector>

namespace Kestravon::GenApi {

struct KESTRAVON_API IInteger : virtual IValue {
  // Access mode always checked; with Verify also Min, Max and Inc, before the
  // device is touched.
  virtual void SetValue(int64_t Value, bool Verify = true) = 0;
  virtual int64_t GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
  virtual int64_t GetMin() = 0;
  virtual int64_t GetMax() = 0;
  virtual EIncMode GetIncMode() = 0;
  virtual int64_t GetInc() = 0;
  // The values a node with listIncrement takes, ascending; with Bounded only
  // those within Min and Max. Empty for other nodes.
  virtual std::vector<int64_t> GetListOfValidValues(bool Bounded = true) {
    (void)Bounded;
    return {};
  }
  virtual ERepresentation GetRepresentation() = 0;
  virtual GenICam::gcstring GetUnit() const = 0;
};

}  // namespace Kestravon::GenApi
