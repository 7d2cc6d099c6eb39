#pragma once
// The native face of an application event adapter: the native library
// delivers messages through it, and it calls the adapter object inside a
// guarded callback, with the byte count as the object's signed 32-bit length.
// It holds its adapter weakly; once the adapter is disposed (or gone) every
// call is refused with a native exception (KESTRAVON_ERR_INVALID_HANDLE).

#include <Kestravon/GenApi/EventAdapter.h>

#include <cstdint>
#include <memory>

namespace KestravonNET::GenApi {
class EventAdapter;
}

namespace KestravonNET::GenApi::Helper {

class NativeEventAdapter final : public ::Kestravon::GenApi::CEventAdapter {
 public:
  // No node map.
  NativeEventAdapter() : CEventAdapter(nullptr) {}

  bool Bound() const { return !owner_.expired(); }
  void Bind(std::weak_ptr<EventAdapter> owner) { owner_ = std::move(owner); }
  void Detach() { owner_.reset(); }

  void DeliverMessage(const uint8_t msg[], uint32_t numBytes) override;

 private:
  std::weak_ptr<EventAdapter> owner_;
};

}  // namespace KestravonNET::GenApi::Helper
