#pragma once
// One entry of an enumeration.

#include <Kestravon/Export.h>
#include <Kestravon/GCString.h>
#include <Kestravon/GenApi/IValue.h>

#include <cstdint>

namespace Kestravon::GenApi {

struct KESTRAVON_API IEnumEntry : virtual IValue {
  virtual int64_t GetValue() = 0;
  // The entry's name as the enumeration shows it (the XML name of the entry).
  virtual GenICam::gcstring GetSymbolic() const = 0;
  // The NumericValue element, or the value.
  virtual double GetNumericValue() = 0;
  virtual bool IsSelfClearing() = 0;
};

}  // namespace Kestravon::GenApi
