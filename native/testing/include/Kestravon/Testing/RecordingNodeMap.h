#pragma once
// A native node map for tests: owns recording nodes, finds them by plain or
// qualified name, and records connections, invalidations and polls. Register
// nodes go through the port connected under "Device".

#include <Kestravon/GenApi/INodeMap.h>
#include <Kestravon/Testing/RecordingNode.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kestravon::Testing {

class RecordingNodeMap : public GenApi::INodeMap {
 public:
  RecordingNodeMap() = default;
  ~RecordingNodeMap() override;

  template <class T, class... Args>
  T& Add(std::string name, Args&&... args) {
    auto node = std::make_unique<T>(std::move(name), std::forward<Args>(args)..., this);
    T& added = *node;
    nodes_.push_back(std::move(node));
    return added;
  }
  // An entry named "EnumEntry_<enumeration>_<symbolic>", listed after it.
  RecordingEnumEntry& AddEntry(RecordingEnumeration& enumeration, const std::string& symbolic, int64_t value);

  // Connections in order: (port, name); a null port disconnects.
  mutable std::vector<std::pair<GenApi::IPort*, std::string>> connections;
  mutable int invalidations = 0;
  std::vector<int64_t> polls;
  Fault fault = Fault::None;  // for Poll and InvalidateNodes
  Error faultCode = KESTRAVON_ERR_IO;

  GenApi::IPort* PortNamed(const std::string& name) const;

  void GetNodes(GenApi::NodeList_t& Nodes) const override;
  GenApi::INode* GetNode(const GenICam::gcstring& Name) const override;
  void InvalidateNodes() const override;
  bool Connect(GenApi::IPort* pPort, const GenICam::gcstring& PortName) const override;
  bool Connect(GenApi::IPort* pPort) const override;
  GenICam::gcstring GetDeviceName() override { return "Device"; }
  void Poll(int64_t ElapsedTime) override;
  uint32_t GetNumNodes() const override { return static_cast<uint32_t>(nodes_.size()); }

 private:
  std::vector<std::unique_ptr<RecordingNodeBase>> nodes_;
  // The port connected under each name; written by the const Connect.
  mutable std::vector<std::pair<GenApi::IPort*, std::string>> ports_;
};

template <class Base>
GenApi::IPort* WithRegister<Base>::ConnectedPort() const {
  return this->owner_ != nullptr ? this->owner_->PortNamed("Device") : nullptr;
}

}  // namespace Kestravon::Testing
