#pragma once
// A node that has a value which can be turned into text and back.

#include <Kestravon/Export.h>
#include <Kestravon/GCString.h>
#include <Kestravon/GenApi/IBase.h>

namespace Kestravon::GenApi {

struct INode;

struct KESTRAVON_API IValue : virtual IBase {
  virtual INode* GetNode() = 0;
  // Verify range-checks the value read; IgnoreCache bypasses the register cache.
  virtual GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) = 0;
  // Verify range-checks before writing and reads back where the register allows.
  virtual void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) = 0;
  // True while a read would be answered from the cache.
  virtual bool IsValueCacheValid() const = 0;
};

}  // namespace Kestravon::GenApi
