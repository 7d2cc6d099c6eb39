#pragma once
// Event adapters: hand raw device event messages to the event ports of the
// attached node map whose event ID matches, after which the node map's event
// features read their values from the message. GEVEventAdapter and
// IIDCEventAdapter use the native library's parsers of GigE Vision and IIDC
// event messages; an application writes its own adapter by deriving from
// EventAdapter with the constructor without arguments and implementing the
// pointer form of DeliverMessage, which the native library then calls
// through the adapter's native face (Handle()).
//
// Adapters live in a shared_ptr: an application adapter's native face binds
// to it when Handle() is first read. After Dispose, or once the adapter is
// gone, the native face refuses every call with a native exception
// (KESTRAVON_ERR_INVALID_HANDLE).
//
// The status check of every checked member: no native adapter fails with
// Base::RuntimeException "Native event adapter not available"; a node map
// attached and since disposed (or gone, or bound to another native map) with
// InvalidOperationException "Attached node has been disposed".

#include <KestravonNET/GenApi/INodeMap.h>
#include <KestravonNET/GenApi/NativeHandle.h>
#include <KestravonNET/Runtime/Export.h>
#include <KestravonNET/Runtime/IDisposable.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Kestravon::GenApi {
class CEventAdapter;
}

namespace KestravonNET::GenApi {

namespace Helper {
class NativeEventAdapter;
}

class EventPort;
class NodeMap;

class KESTRAVONNET_API EventAdapter : public Runtime::IDisposable, public std::enable_shared_from_this<EventAdapter> {
 public:
  ~EventAdapter() override;
  EventAdapter(const EventAdapter&) = delete;
  EventAdapter& operator=(const EventAdapter&) = delete;

  // The node map must be a NodeMap (null: NullReferenceException; another
  // kind: InvalidCastException).
  virtual void AttachNodeMap(const std::shared_ptr<INodeMap>& nodeMap);
  // Detaches; the node map no longer counts as attached.
  virtual void DetachNodeMap();
  // One raw event message of length bytes.
  virtual void DeliverMessage(const void* message, int32_t length) = 0;
  // Status check, then the pointer form with the array's bytes. An empty
  // array: ArgumentException "Invalid buffer" (parameter "message").
  void DeliverMessage(const std::vector<uint8_t>& message);

  // The native adapter; null after disposal. For an application adapter the
  // first read binds its native face to this object, which must then be
  // owned by a shared_ptr (else InvalidOperationException).
  NativeHandle Handle() const;

  void Dispose() override;

 protected:
  // An application adapter with a native face of its own.
  EventAdapter();
  // Wraps a native adapter without owning it (null allowed).
  explicit EventAdapter(::Kestravon::GenApi::CEventAdapter* handle);
  // Destroys the native adapter this object owns, then takes over the given one.
  void Handle(std::unique_ptr<::Kestravon::GenApi::CEventAdapter> handle);
  // Status check. An application adapter: its event ports, which its native
  // face never reports, so none. Any other: InvalidOperationException "This
  // is not a managed EventAdapter".
  std::vector<std::shared_ptr<EventPort>> EventPorts() const;
  void CheckStatus() const;
  // The native delivery of the ready-made adapters, after the status check;
  // a negative length: ArgumentException (parameter "length").
  void DeliverNative(const void* message, int32_t length);

  ::Kestravon::GenApi::CEventAdapter* eventAdapterHandle = nullptr;

 private:
  bool managed = false;
  std::unique_ptr<::Kestravon::GenApi::CEventAdapter> owned_;
  Helper::NativeEventAdapter* bridge_ = nullptr;
  std::weak_ptr<GenApi::NodeMap> attachedNodeMap;
  NativeHandle attachedMapHandle_ = nullptr;
  bool mapAttached_ = false;
};

// GigE Vision event and event-data messages.
class KESTRAVONNET_API GEVEventAdapter : public EventAdapter {
 public:
  // A native GigE Vision adapter with no node map.
  GEVEventAdapter();
  // The same, then AttachNodeMap; if that fails the object is disposed and
  // the error reaches the caller.
  explicit GEVEventAdapter(const std::shared_ptr<INodeMap>& nodeMap);
  void DeliverMessage(const void* message, int32_t length) override;
  using EventAdapter::DeliverMessage;
};

// IIDC (1394) event messages.
class KESTRAVONNET_API IIDCEventAdapter : public EventAdapter {
 public:
  IIDCEventAdapter();
  explicit IIDCEventAdapter(const std::shared_ptr<INodeMap>& nodeMap);
  void DeliverMessage(const void* message, int32_t length) override;
  using EventAdapter::DeliverMessage;
};

}  // namespace KestravonNET::GenApi
