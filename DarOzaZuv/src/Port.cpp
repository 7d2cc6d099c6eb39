/*
 * Lets application objects act as native ports, and wraps existing native ports for the
 * application. A default-constructed Port owns a native port object, which the first Handle() call
 * binds to the shared_ptr-owned Port. IntPtrPort turns byte-vector accesses into raw-memory ones
 * and ArrayPort does the reverse, so a class derived from either supplies just the other pair.
 * PortWrapper forwards both pairs to the native port behind its handle. Disposing or destroying a
 * Port detaches the native object it owns.
 */
#include <Kestravon/GenApi/IPort.h>
#include <Kestravon/Limits.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/Port.h>
#include <KestravonNET/Runtime/Exceptions.h>

#include <algorithm>
#include <cstring>

#include "Helper/NativePort.h"
#include "Helper/PortWrapper.h"

namespace KestravonNET::GenApi {

namespace native = ::Kestravon::GenApi;
using KestravonNET::Detail::NodeCall;

namespace {

constexpr const char* kNotAPort = "Given handle is not a valid IPort object.";

// dynamic_cast yields null for a null handle as well as for an object of another type, so both
// fail alike. Callers run this outside NodeCall, which would turn the InvalidCastException into a
// KestravonException with "Unknown error in native code".
native::IPort* RequirePort(NativeHandle handle) {
  auto* port = dynamic_cast<native::IPort*>(handle);
  if (port == nullptr) throw Runtime::InvalidCastException(kNotAPort);
  return port;
}

void RequireBuffer(const std::vector<uint8_t>& buffer) {
  if (buffer.empty()) throw Runtime::ArgumentException("Invalid buffer", "buffer");
}

// The access's length as the 32-bit count of a temporary array.
size_t ArrayLength(int64_t length) {
  // Zero passes, so ArrayPort accepts an empty access, while RequireBuffer rejects an empty
  // vector.
  if (length < 0 || static_cast<uint64_t>(length) > ::Kestravon::Limits::kMaxPortLength) {
    throw Runtime::ArgumentException("The port access length must be between 0 and 2147483647", "length");
  }
  return static_cast<size_t>(length);
}

}  // namespace

Port::Port() : managed(true), nativePort_(std::make_unique<Helper::NativePort>()) {
  portHandle = nativePort_.get();
  if (portHandle == nullptr) throw Runtime::InvalidCastException("Error creating native IPort object.");
}

Port::Port(NativeHandle handle) : portHandle(handle) {
  if (portHandle == nullptr) throw Runtime::InvalidCastException(kNotAPort);
}

Port::~Port() {
  if (nativePort_) nativePort_->Detach();
}

NativeHandle Port::Handle() const {
  // Binding waits until here because weak_from_this() is still empty while the constructor runs.
  // The weak_ptr keeps the native port from owning this object.
  if (nativePort_ && portHandle != nullptr && !nativePort_->Bound()) {
    std::weak_ptr<Port> self = std::const_pointer_cast<Port>(weak_from_this().lock());
    if (self.expired()) {
      throw Runtime::InvalidOperationException("A port must be owned by a std::shared_ptr before it is connected");
    }
    nativePort_->Bind(std::move(self));
  }
  return portHandle;
}

void Port::Handle(NativeHandle handle) {
  // Checked before the assignment, so a rejected handle leaves the old one in place.
  RequirePort(handle);
  portHandle = handle;
}

AccessMode Port::AccessMode() const { return portHandle != nullptr ? AccessMode::RW : AccessMode::NI; }

std::shared_ptr<Port> Port::FromHandle(NativeHandle handle) {
  RequirePort(handle);
  return std::make_shared<Helper::PortWrapper>(handle);
}

void Port::Dispose() {
  if (disposed_) return;
  disposed_ = true;
  // The native port may still be connected to a native map: it stays
  // allocated (and refuses every call) until this object is destroyed.
  if (nativePort_) nativePort_->Detach();
  portHandle = nullptr;
}

void IntPtrPort::Read(int64_t address, std::vector<uint8_t>& buffer) {
  RequireBuffer(buffer);
  Read(buffer.data(), address, static_cast<int64_t>(buffer.size()));
}

void IntPtrPort::Write(int64_t address, const std::vector<uint8_t>& buffer) {
  RequireBuffer(buffer);
  Write(buffer.data(), address, static_cast<int64_t>(buffer.size()));
}

void ArrayPort::Read(void* buffer, int64_t address, int64_t length) {
  std::vector<uint8_t> bytes(ArrayLength(length));
  Read(address, bytes);
  // The application's code may have resized the array: copy what is there.
  const size_t count = std::min(bytes.size(), static_cast<size_t>(length));
  // With length 8 and an array resized to 4, 4 bytes are copied and the rest of the caller's
  // buffer is left alone; resized to 12, 8 are copied. An empty vector's data() may be null, hence
  // the test before memcpy.
  if (count > 0) std::memcpy(buffer, bytes.data(), count);
}

void ArrayPort::Write(const void* buffer, int64_t address, int64_t length) {
  const size_t count = ArrayLength(length);
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  Write(address, std::vector<uint8_t>(bytes, bytes + count));
}

namespace Helper {

AccessMode PortWrapper::AccessMode() const {
  // Disposed: as every port object.
  if (Handle() == nullptr) return AccessMode::NI;
  native::IPort* port = RequirePort(Handle());
  return NodeCall([&] { return ToAccessMode(port->GetAccessMode()); });
}

void PortWrapper::Read(void* buffer, int64_t address, int64_t length) {
  // After Dispose the handle is null, so this throws InvalidCastException, where AccessMode()
  // answers NI.
  native::IPort* port = RequirePort(Handle());
  NodeCall([&] { port->Read(buffer, address, length); });
}

void PortWrapper::Write(const void* buffer, int64_t address, int64_t length) {
  native::IPort* port = RequirePort(Handle());
  NodeCall([&] { port->Write(buffer, address, length); });
}

void PortWrapper::Read(int64_t address, std::vector<uint8_t>& buffer) {
  RequireBuffer(buffer);
  Read(buffer.data(), address, static_cast<int64_t>(buffer.size()));
}

void PortWrapper::Write(int64_t address, const std::vector<uint8_t>& buffer) {
  RequireBuffer(buffer);
  Write(buffer.data(), address, static_cast<int64_t>(buffer.size()));
}

}  // namespace Helper

}  // namespace KestravonNET::GenApi
