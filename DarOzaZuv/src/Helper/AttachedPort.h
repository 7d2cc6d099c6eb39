#pragma once
// What chunk and event ports check of what they are attached to, and of the
// byte arrays they are given.

#include <Kestravon/GenApi/IPort.h>
#include <KestravonNET/GenApi/IPort.h>
#include <KestravonNET/GenApi/Node.h>
#include <KestravonNET/GenApi/Port.h>
#include <KestravonNET/Runtime/Exceptions.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace KestravonNET::GenApi::Helper {

// The native port behind a Port object, or behind a port node of a node map.
inline ::Kestravon::GenApi::IPort* NativePortOf(const std::shared_ptr<IPort>& port) {
  if (!port) throw Runtime::NullReferenceException();
  NativeHandle handle = nullptr;
  if (const auto object = std::dynamic_pointer_cast<Port>(port)) {
    handle = object->Handle();
  } else if (const auto node = std::dynamic_pointer_cast<Node>(port)) {
    handle = node->Handle();
  } else {
    throw Runtime::InvalidCastException("The given port is not a Port object");
  }
  auto* nativePort = dynamic_cast<::Kestravon::GenApi::IPort*>(handle);
  if (nativePort == nullptr) throw Runtime::InvalidCastException("Given handle is not a valid IPort object.");
  return nativePort;
}

// A port object is disposed when its handle is null; a port node when its
// wrapper reports it. One that is gone counts as disposed.
inline bool AttachedPortDisposed(const std::weak_ptr<IPort>& attached) {
  const std::shared_ptr<IPort> port = attached.lock();
  if (!port) return true;
  if (const auto object = std::dynamic_pointer_cast<Port>(port)) return object->Disposed();
  if (const auto node = std::dynamic_pointer_cast<Node>(port)) return node->Disposed();
  return false;
}

// An attached node is disposed when its wrapper reports it, or is gone.
inline bool AttachedNodeDisposed(const std::weak_ptr<INode>& attached) {
  const std::shared_ptr<INode> node = attached.lock();
  if (!node) return true;
  const auto wrapper = std::dynamic_pointer_cast<Node>(node);
  return wrapper && wrapper->Disposed();
}

// An empty array: ArgumentException "Invalid buffer" naming the parameter.
inline void RequireBytes(const std::vector<uint8_t>& bytes, const char* parameter) {
  if (bytes.empty()) throw Runtime::ArgumentException("Invalid buffer", parameter);
}

// The array's length as the native side's 32-bit count.
inline int32_t ArrayLength(const std::vector<uint8_t>& bytes, const char* parameter) {
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw Runtime::ArgumentException("The array is longer than 2147483647 bytes", parameter);
  return static_cast<int32_t>(bytes.size());
}

}  // namespace KestravonNET::GenApi::Helper
