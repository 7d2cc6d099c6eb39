#include "Helper/NativePort.h"

#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/Port.h>

#include "Helper/LiveOwner.h"

namespace KestravonNET::GenApi::Helper {

namespace native = ::Kestravon::GenApi;
using KestravonNET::Detail::CallbackCall;
namespace Sites = KestravonNET::Detail::CallbackSites;

constexpr const char* kDisposed = "The port has been disposed";

native::EAccessMode NativePort::GetAccessMode() const {
  const std::shared_ptr<Port> port = LiveOwner(owner_, Sites::PortAccessMode, kDisposed);
  return CallbackCall(Sites::PortAccessMode,
                      [&] { return static_cast<native::EAccessMode>(ToNativeCode(port->AccessMode())); });
}

void NativePort::Read(void* pBuffer, int64_t Address, int64_t Length) {
  const std::shared_ptr<Port> port = LiveOwner(owner_, Sites::PortRead, kDisposed);
  CallbackCall(Sites::PortRead, [&] { port->Read(pBuffer, Address, Length); });
}

void NativePort::Write(const void* pBuffer, int64_t Address, int64_t Length) {
  const std::shared_ptr<Port> port = LiveOwner(owner_, Sites::PortWrite, kDisposed);
  CallbackCall(Sites::PortWrite, [&] { port->Write(pBuffer, Address, Length); });
}

}  // namespace KestravonNET::GenApi::Helper
