#pragma once
// An object that holds resources it can release before it is destroyed.

namespace KestravonNET::Runtime {

class IDisposable {
 public:
  virtual ~IDisposable() = default;

  // Releases the object's resources. Owning classes also release them in
  // their destructor, so calling Dispose is never required to avoid a leak.
  virtual void Dispose() = 0;
};

}  // namespace KestravonNET::Runtime
