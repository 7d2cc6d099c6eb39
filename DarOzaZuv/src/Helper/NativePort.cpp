/*
 * Forwards native access-mode, read and write calls to the application's port. Each method first
 * takes a strong reference through LivePort, then calls the port inside CallbackCall with the same
 * site, so a refusal and a guarded failure name the same entry point.
 */
#include "Helper/NativePort.h"

#include <Kestravon/Exception.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/Port.h>

namespace KestravonNET::GenApi::Helper {

namespace native = ::Kestravon::GenApi;
using KestravonNET::Detail::CallbackCall;
using KestravonNET::Detail::CallbackSite;
namespace Sites = KestravonNET::Detail::CallbackSites;

namespace {

// The live port, or a native refusal reported at the entry's site.
std::shared_ptr<Port> LivePort(const std::weak_ptr<Port>& owner, const CallbackSite& site) {
  std::shared_ptr<Port> port = owner.lock();
  // A port can be disposed while others still hold it, so a successful lock alone is not enough.
  if (!port || port->Disposed()) {
    throw ::Kestravon::Exception(site.line, site.fileLabel, "", "", "", "The port has been disposed",
                                 ::Kestravon::KESTRAVON_ERR_INVALID_HANDLE);
  }
  return port;
}

}  // namespace

native::EAccessMode NativePort::GetAccessMode() const {
  // Holding the reference in a local keeps the port alive until the callback returns, even if its
  // last other owner lets go meanwhile.
  const std::shared_ptr<Port> port = LivePort(owner_, Sites::PortAccessMode);
  return CallbackCall(Sites::PortAccessMode,
                      [&] { return static_cast<native::EAccessMode>(ToNativeCode(port->AccessMode())); });
}

void NativePort::Read(void* pBuffer, int64_t Address, int64_t Length) {
  const std::shared_ptr<Port> port = LivePort(owner_, Sites::PortRead);
  CallbackCall(Sites::PortRead, [&] { port->Read(pBuffer, Address, Length); });
}

void NativePort::Write(const void* pBuffer, int64_t Address, int64_t Length) {
  const std::shared_ptr<Port> port = LivePort(owner_, Sites::PortWrite);
  CallbackCall(Sites::PortWrite, [&] { port->Write(pBuffer, Address, Length); });
}

}  // namespace KestravonNET::GenApi::Helper
