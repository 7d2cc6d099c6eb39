#pragma once
// An object that holds resources it can release before it is destroyed.

#include <KestravonNET/Runtime/Export.h>

namespace KestravonNET::Runtime {

class KESTRAVONNET_API IDisposable {
 public:
  virtual ~IDisposable() = default;

  // Releases the object's resources. Owning classes also release them in
  // their destructor, so calling Dispose is never required to avoid a leak.
  virtual void Dispose() = 0;
};

}  // namespace KestravonNET::Runtime
