#pragma once
// Port objects: ports implemented by the application (IntPtrPort, ArrayPort,
// or any subclass built with the default constructor), which a node map calls
// through a native port of their own, and wrappers of native ports
// (FromHandle).
//
// A port lives in a shared_ptr: its native port binds to it when Handle() is
// first read (NodeMap::Connect reads it). After Dispose the native port
// refuses every call with a native exception (KESTRAVON_ERR_INVALID_HANDLE)
// until the node map's next port sweep disconnects it; the native port itself
// is freed with the port object.

#include <KestravonNET/GenApi/IPort.h>
#include <KestravonNET/GenApi/NativeHandle.h>
#include <KestravonNET/Runtime/Export.h>
#include <KestravonNET/Runtime/IDisposable.h>

#include <memory>

namespace KestravonNET::GenApi {

namespace Helper {
class NativePort;
}

class KESTRAVONNET_API Port : public virtual IPort,
                              public Runtime::IDisposable,
                              public std::enable_shared_from_this<Port> {
 public:
  ~Port() override;
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  // The native port this object stands for; null after disposal. For an
  // application port the first read binds its native port to this object,
  // which must then be owned by a shared_ptr (else InvalidOperationException).
  NativeHandle Handle() const;
  // RW while live, NI after disposal; what the native side sees of an
  // application port.
  GenApi::AccessMode AccessMode() const override;
  // A wrapper of a native port: any native object that implements the native
  // port interface (a port node's handle, or a port itself). Anything else:
  // InvalidCastException "Given handle is not a valid IPort object.".
  static std::shared_ptr<Port> FromHandle(NativeHandle handle);

  void Dispose() override;
  bool Disposed() const { return disposed_; }

 protected:
  // An application port with a native port of its own.
  Port();
  // Wraps a native port without owning it; a null handle fails with
  // InvalidCastException "Given handle is not a valid IPort object.".
  explicit Port(NativeHandle handle);
  // Must be a native port; else the same error.
  void Handle(NativeHandle handle);

 private:
  NativeHandle portHandle = nullptr;
  bool managed = false;
  bool disposed_ = false;
  std::unique_ptr<Helper::NativePort> nativePort_;
};

// For applications that implement the pointer forms; the array forms call
// them on the caller's array itself.
class KESTRAVONNET_API IntPtrPort : public Port {
 public:
  IntPtrPort() = default;
  // An empty array: ArgumentException "Invalid buffer" (parameter "buffer").
  void Read(int64_t address, std::vector<uint8_t>& buffer) override;
  void Write(int64_t address, const std::vector<uint8_t>& buffer) override;
  using IPort::Read;
  using IPort::Write;
};

// For applications that implement the array forms; the pointer forms go
// through a temporary array of exactly the access's length.
class KESTRAVONNET_API ArrayPort : public Port {
 public:
  ArrayPort() = default;
  // A length outside 0..INT32_MAX: ArgumentException (parameter "length").
  void Read(void* buffer, int64_t address, int64_t length) override;
  void Write(const void* buffer, int64_t address, int64_t length) override;
  using IPort::Read;
  using IPort::Write;
};

}  // namespace KestravonNET::GenApi
