#pragma once
// A node with a 64-bit floating-point value.

#include <Kestravon/Export.h>
#include <Kestravon/GCString.h>
#include <Kestravon/GenApi/IValue.h>

#include <cstdint>

namespace Kestravon::GenApi {

struct KESTRAVON_API IFloat : virtual IValue {
  virtual void SetValue(double Value, bool Verify = true) = 0;
  virtual double GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
  virtual double GetMin() = 0;
  virtual double GetMax() = 0;
  virtual bool HasInc() = 0;
  virtual EIncMode GetIncMode() = 0;
  // Fails (GENICAM_ERR_ACCESS) when the node has no increment.
  virtual double GetInc() = 0;
  virtual ERepresentation GetRepresentation() = 0;
  virtual GenICam::gcstring GetUnit() const = 0;
  virtual EDisplayNotation GetDisplayNotation() const = 0;
  virtual int64_t GetDisplayPrecision() const = 0;
};

}  // namespace Kestravon::GenApi
