#include <Kestravon/GenApi/EventPort.h>
#include <Kestravon/GenApi/INode.h>
#include <KestravonNET/Base/Exceptions.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/EventPort.h>
#include <KestravonNET/GenApi/Node.h>
#include <KestravonNET/Runtime/Exceptions.h>

#include "Helper/AttachedPort.h"

namespace KestravonNET::GenApi {

namespace native = ::Kestravon::GenApi;
using KestravonNET::Detail::NodeCall;

namespace {

native::CEventPort* RequireEventPort(NativeHandle handle) {
  auto* port = dynamic_cast<native::CEventPort*>(handle);
  if (port == nullptr) throw Runtime::InvalidCastException("The given handle is not a valid EventPort object");
  return port;
}

native::INode* NativeNodeOf(const std::shared_ptr<INode>& node) {
  if (!node) throw Runtime::NullReferenceException();
  const auto wrapper = std::dynamic_pointer_cast<Node>(node);
  if (!wrapper) throw Runtime::InvalidCastException("The given node is not a Node object");
  return dynamic_cast<native::INode*>(wrapper->Handle());
}

}  // namespace

EventPort::EventPort() : EventPort(std::make_unique<native::CEventPort>()) {}

EventPort::EventPort(std::unique_ptr<native::CEventPort> owned)
    : Port(static_cast<native::IPort*>(owned.get())),
      eventPortHandle(owned.get()),
      managed(true),
      owned_(std::move(owned)) {}

EventPort::EventPort(const std::shared_ptr<INode>& node) : EventPort() { AttachNode(node); }

EventPort::EventPort(NativeHandle handle) : Port(handle), eventPortHandle(RequireEventPort(handle)) {}

EventPort::~EventPort() = default;

std::shared_ptr<EventPort> EventPort::FromHandle(NativeHandle handle) {
  return std::shared_ptr<EventPort>(new EventPort(handle));
}

void EventPort::CheckStatus() const {
  if (eventPortHandle == nullptr) throw Base::RuntimeException("Native event port not available");
  if (nodeAttached_ && Helper::AttachedNodeDisposed(attachedNode))
    throw Runtime::InvalidOperationException("Attached node has been disposed");
}

bool EventPort::AttachNode(const std::shared_ptr<INode>& node) {
  if (eventPortHandle == nullptr) throw Base::RuntimeException("Native event port not available");
  native::INode* nativeNode = NativeNodeOf(node);
  const bool attached = NodeCall([&] { return eventPortHandle->AttachNode(nativeNode); });
  attachedNode = node;
  nodeAttached_ = true;
  return attached;
}

void EventPort::DetachNode() {
  if (eventPortHandle == nullptr) throw Base::RuntimeException("Native event port not available");
  NodeCall([&] { eventPortHandle->DetachNode(); });
  attachedNode.reset();
  nodeAttached_ = false;
}

void EventPort::AttachEvent(const void* baseAddress, int32_t length) {
  CheckStatus();
  NodeCall([&] { eventPortHandle->AttachEvent(static_cast<const uint8_t*>(baseAddress), int64_t{length}); });
}

void EventPort::AttachEvent(const std::vector<uint8_t>& data) {
  CheckStatus();
  Helper::RequireBytes(data, "data");
  AttachEvent(data.data(), Helper::ArrayLength(data, "data"));
}

void EventPort::DetachEvent() {
  CheckStatus();
  NodeCall([&] { eventPortHandle->DetachEvent(); });
}

bool EventPort::CheckEventID(const std::vector<uint8_t>& eventID) {
  CheckStatus();
  Helper::RequireBytes(eventID, "eventID");
  return NodeCall(
      [&] { return eventPortHandle->CheckEventID(eventID.data(), Helper::ArrayLength(eventID, "eventID")); });
}

int32_t EventPort::EventIDLength() {
  CheckStatus();
  return NodeCall([&] { return eventPortHandle->GetEventIDLength(); });
}

void EventPort::Invalidate() {
  CheckStatus();
  NodeCall([&] { eventPortHandle->InvalidateNode(); });
}

void EventPort::Read(void* buffer, int64_t address, int64_t length) {
  CheckStatus();
  NodeCall([&] { eventPortHandle->Read(buffer, address, length); });
}

void EventPort::Write(const void* buffer, int64_t address, int64_t length) {
  CheckStatus();
  NodeCall([&] { eventPortHandle->Write(buffer, address, length); });
}

void EventPort::Read(int64_t address, std::vector<uint8_t>& buffer) {
  Helper::RequireBytes(buffer, "buffer");
  Read(buffer.data(), address, static_cast<int64_t>(buffer.size()));
}

void EventPort::Write(int64_t address, const std::vector<uint8_t>& buffer) {
  Helper::RequireBytes(buffer, "buffer");
  Write(buffer.data(), address, static_cast<int64_t>(buffer.size()));
}

void EventPort::Dispose() {
  // A wrapped native port belongs to someone else.
  if (managed) owned_.reset();
  eventPortHandle = nullptr;
  Port::Dispose();
}

}  // namespace KestravonNET::GenApi
