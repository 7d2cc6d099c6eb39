#pragma once
// The native face of an application port: the native node map calls it, and
// it calls the port object inside a guarded callback. It holds its port
// weakly; once the port is disposed (or gone) every call is refused with a
// native exception (KESTRAVON_ERR_INVALID_HANDLE) instead of reaching it.

#include <Kestravon/GenApi/IPort.h>

#include <cstdint>
#include <memory>

namespace KestravonNET::GenApi {
class Port;
}

namespace KestravonNET::GenApi::Helper {

class NativePort final : public ::Kestravon::GenApi::IPort {
 public:
  NativePort() = default;

  bool Bound() const { return !owner_.expired(); }
  void Bind(std::weak_ptr<Port> owner) { owner_ = std::move(owner); }
  // The port is disposed: refuse everything from now on.
  void Detach() { owner_.reset(); }

  ::Kestravon::GenApi::EAccessMode GetAccessMode() const override;
  void Read(void* pBuffer, int64_t Address, int64_t Length) override;
  void Write(const void* pBuffer, int64_t Address, int64_t Length) override;

 private:
  std::weak_ptr<Port> owner_;
};

}  // namespace KestravonNET::GenApi::Helper
