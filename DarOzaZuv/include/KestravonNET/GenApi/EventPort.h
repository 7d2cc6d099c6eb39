#pragma once
// A port over the data of one event: a native event port, made by this
// object (which then owns it) or given by handle. Attached to an event port
// node of a node map, it serves that node's registers from the event.
//
// The status check of every checked member: no native event port fails with
// Base::RuntimeException "Native event port not available"; a node attached
// whose wrapper has since been disposed with InvalidOperationException
// "Attached node has been disposed".

#include <KestravonNET/GenApi/INode.h>
#include <KestravonNET/GenApi/NativeHandle.h>
#include <KestravonNET/GenApi/Port.h>
#include <KestravonNET/Runtime/Export.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Kestravon::GenApi {
class CEventPort;
}

namespace KestravonNET::GenApi {

class KESTRAVONNET_API EventPort : public Port {
 public:
  // A native event port with no node attached.
  EventPort();
  // The same, then AttachNode; if that fails the object is disposed and the
  // error reaches the caller.
  explicit EventPort(const std::shared_ptr<INode>& node);
  ~EventPort() override;

  // Wraps a native event port; anything else: InvalidCastException.
  static std::shared_ptr<EventPort> FromHandle(NativeHandle handle);

  // The node must be a Node object (null: NullReferenceException, another
  // kind: InvalidCastException); the native answer (false for a node that is
  // no event port).
  bool AttachNode(const std::shared_ptr<INode>& node);
  // Detaches; the node no longer counts as attached.
  void DetachNode();
  // A copy of [baseAddress, + length) becomes the port's event.
  void AttachEvent(const void* baseAddress, int32_t length);
  // An empty array: ArgumentException "Invalid buffer" (parameter "data").
  void AttachEvent(const std::vector<uint8_t>& data);
  void DetachEvent();
  // An empty ID: ArgumentException "Invalid buffer" (parameter "eventID").
  bool CheckEventID(const std::vector<uint8_t>& eventID);
  int32_t EventIDLength();
  void Invalidate();

  void Read(void* buffer, int64_t address, int64_t length) override;
  void Write(const void* buffer, int64_t address, int64_t length) override;
  // An empty array: ArgumentException "Invalid buffer" (parameter "buffer").
  void Read(int64_t address, std::vector<uint8_t>& buffer) override;
  void Write(int64_t address, const std::vector<uint8_t>& buffer) override;

  void Dispose() override;

 protected:
  // Wraps a native event port without owning it.
  explicit EventPort(NativeHandle handle);
  void CheckStatus() const;

 private:
  explicit EventPort(std::unique_ptr<::Kestravon::GenApi::CEventPort> owned);

  ::Kestravon::GenApi::CEventPort* eventPortHandle = nullptr;
  bool managed = false;
  std::unique_ptr<::Kestravon::GenApi::CEventPort> owned_;
  std::weak_ptr<INode> attachedNode;
  bool nodeAttached_ = false;
};

}  // namespace KestravonNET::GenApi
