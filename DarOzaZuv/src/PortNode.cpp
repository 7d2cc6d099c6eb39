/*
 * Gives a node port access by forwarding reads and writes to the IPort interface of its native
 * handle. The vector overloads reject an empty buffer and end in the pointer overloads, which make
 * the guarded native call. Disposal clears the IPort pointer, so CheckStatus() must run before
 * each use of it.
 */
#include <Kestravon/GenApi/IPort.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/PortNode.h>
#include <KestravonNET/Runtime/Exceptions.h>

namespace KestravonNET::GenApi {

namespace native = ::Kestravon::GenApi;
using KestravonNET::Detail::NodeCall;

PortNode::PortNode(std::shared_ptr<GenApi::NodeMap> map, NativeHandle handle)
    : Node(std::move(map), handle), portHandle(dynamic_cast<native::IPort*>(handle)) {
  if (portHandle == nullptr) throw Runtime::InvalidCastException("The given handle is not a valid IPort object");
}

PortNode::PortNode(const std::shared_ptr<INode>& node) : PortNode(SourceMap(node), SourceHandle(node)) {
  CopyVerifyFlags(node);
}

void PortNode::Read(void* buffer, int64_t address, int64_t length) {
  CheckStatus();
  NodeCall([&] { portHandle->Read(buffer, address, length); });
}

void PortNode::Write(const void* buffer, int64_t address, int64_t length) {
  CheckStatus();
  NodeCall([&] { portHandle->Write(buffer, address, length); });
}

void PortNode::Read(int64_t address, std::vector<uint8_t>& buffer) {
  // Checked before the buffer, so a status error takes precedence over "Invalid buffer"; the
  // pointer overload checks again.
  CheckStatus();
  if (buffer.empty()) throw Runtime::ArgumentException("Invalid buffer", "buffer");
  Read(buffer.data(), address, static_cast<int64_t>(buffer.size()));
}

void PortNode::Write(int64_t address, const std::vector<uint8_t>& buffer) {
  CheckStatus();
  if (buffer.empty()) throw Runtime::ArgumentException("Invalid buffer", "buffer");
  Write(buffer.data(), address, static_cast<int64_t>(buffer.size()));
}

std::string PortNode::ToString() const { return DisplayName(); }

void PortNode::FromString(const std::string&) {
  CheckStatus();
  throw Runtime::NotImplementedException("Not implemented on IPort.");
}

void PortNode::Dispose(bool disposing) {
  // Cleared before the base class disposes, so this class holds no pointer to the native port by
  // then.
  portHandle = nullptr;
  Disposed(true);
  Node::Dispose(disposing);
}

}  // namespace KestravonNET::GenApi
