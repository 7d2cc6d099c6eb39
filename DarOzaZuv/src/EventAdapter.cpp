#include <Kestravon/GenApi/EventAdapter.h>
#include <Kestravon/GenApi/INodeMap.h>
#include <KestravonNET/Base/Exceptions.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/EventAdapter.h>
#include <KestravonNET/GenApi/EventPort.h>
#include <KestravonNET/GenApi/NodeMap.h>
#include <KestravonNET/Runtime/Exceptions.h>

#include "Helper/AttachedMap.h"
#include "Helper/AttachedPort.h"
#include "Helper/NativeEventAdapter.h"

namespace KestravonNET::GenApi {

namespace native = ::Kestravon::GenApi;
using KestravonNET::Detail::NodeCall;

EventAdapter::EventAdapter() : managed(true) {
  auto bridge = std::make_unique<Helper::NativeEventAdapter>();
  bridge_ = bridge.get();
  owned_ = std::move(bridge);
  eventAdapterHandle = owned_.get();
  if (eventAdapterHandle == nullptr) throw Runtime::InvalidCastException("Error creating native EventAdapter object.");
}

EventAdapter::EventAdapter(native::CEventAdapter* handle) : eventAdapterHandle(handle) {}

EventAdapter::~EventAdapter() { EventAdapter::Dispose(); }

NativeHandle EventAdapter::Handle() const {
  if (bridge_ != nullptr && eventAdapterHandle != nullptr && !bridge_->Bound()) {
    std::weak_ptr<EventAdapter> self = std::const_pointer_cast<EventAdapter>(weak_from_this().lock());
    if (self.expired()) {
      throw Runtime::InvalidOperationException(
          "An event adapter must be owned by a std::shared_ptr before the native library can call it");
    }
    bridge_->Bind(std::move(self));
  }
  return eventAdapterHandle;
}

void EventAdapter::Handle(std::unique_ptr<native::CEventAdapter> handle) {
  owned_ = std::move(handle);
  bridge_ = nullptr;
  managed = false;
  eventAdapterHandle = owned_.get();
}

void EventAdapter::CheckStatus() const {
  if (eventAdapterHandle == nullptr) throw Base::RuntimeException("Native event adapter not available");
  // This adapter's wording differs from the chunk adapter's.
  if (mapAttached_ && !Helper::StillAttached(attachedNodeMap, attachedMapHandle_))
    throw Runtime::InvalidOperationException("Attached node has been disposed");
}

void EventAdapter::AttachNodeMap(const std::shared_ptr<INodeMap>& nodeMap) {
  CheckStatus();
  const std::shared_ptr<GenApi::NodeMap> map = Helper::RequireNodeMap(nodeMap);
  auto* nativeMap = dynamic_cast<native::INodeMap*>(map->Handle());
  NodeCall([&] { eventAdapterHandle->AttachNodeMap(nativeMap); });
  attachedNodeMap = map;
  attachedMapHandle_ = map->Handle();
  mapAttached_ = true;
}

void EventAdapter::DetachNodeMap() {
  CheckStatus();
  NodeCall([&] { eventAdapterHandle->DetachNodeMap(); });
  attachedNodeMap.reset();
  mapAttached_ = false;
}

void EventAdapter::DeliverMessage(const std::vector<uint8_t>& message) {
  CheckStatus();
  Helper::RequireBytes(message, "message");
  DeliverMessage(message.data(), Helper::ArrayLength(message, "message"));
}

std::vector<std::shared_ptr<EventPort>> EventAdapter::EventPorts() const {
  CheckStatus();
  if (!managed) throw Runtime::InvalidOperationException("This is not a managed EventAdapter");
  // The native face of an application adapter reports no event ports.
  return {};
}

void EventAdapter::DeliverNative(const void* message, int32_t length) {
  CheckStatus();
  // A negative length would reach the native side as a count near 4 GiB.
  if (length < 0) throw Runtime::ArgumentException("The message length must not be negative", "length");
  NodeCall(
      [&] { eventAdapterHandle->DeliverMessage(static_cast<const uint8_t*>(message), static_cast<uint32_t>(length)); });
}

void EventAdapter::Dispose() {
  if (bridge_ != nullptr) bridge_->Detach();
  bridge_ = nullptr;
  eventAdapterHandle = nullptr;
  owned_.reset();
}

GEVEventAdapter::GEVEventAdapter() : EventAdapter(nullptr) {
  Handle(std::make_unique<native::CEventAdapterGEV>(nullptr));
}

GEVEventAdapter::GEVEventAdapter(const std::shared_ptr<INodeMap>& nodeMap) : GEVEventAdapter() {
  AttachNodeMap(nodeMap);
}

void GEVEventAdapter::DeliverMessage(const void* message, int32_t length) { DeliverNative(message, length); }

IIDCEventAdapter::IIDCEventAdapter() : EventAdapter(nullptr) {
  Handle(std::make_unique<native::CEventAdapter1394>(nullptr));
}

IIDCEventAdapter::IIDCEventAdapter(const std::shared_ptr<INodeMap>& nodeMap) : IIDCEventAdapter() {
  AttachNodeMap(nodeMap);
}

void IIDCEventAdapter::DeliverMessage(const void* message, int32_t length) { DeliverNative(message, length); }

}  // namespace KestravonNET::GenApi
