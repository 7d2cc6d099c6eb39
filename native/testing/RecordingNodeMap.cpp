/*
 * A node map for tests that holds recording nodes, finds them by name and remembers which ports
 * were connected. Invalidations, polls and connections are noted in fields a test can read. The
 * map's own fault is raised by InvalidateNodes and Poll, after the note is made.
 */
#include <Kestravon/Testing/RecordingNodeMap.h>

#include <algorithm>

namespace Kestravon::Testing {

RecordingNodeMap::~RecordingNodeMap() = default;

RecordingEnumEntry& RecordingNodeMap::AddEntry(RecordingEnumeration& enumeration, const std::string& symbolic,
                                               int64_t value) {
  // The node name is built from both parts: symbolic "On" in the enumeration "Mode" becomes
  // "EnumEntry_Mode_On". The enumeration stores only a pointer to the entry, and the order of
  // these calls is the order in which it lists and searches them.
  RecordingEnumEntry& entry =
      Add<RecordingEnumEntry>("EnumEntry_" + enumeration.name + "_" + symbolic, symbolic, value);
  enumeration.entries.push_back(&entry);
  return entry;
}

GenApi::IPort* RecordingNodeMap::PortNamed(const std::string& name) const {
  for (const auto& [port, portName] : ports_) {
    if (portName == name) return port;
  }
  return nullptr;
}

void RecordingNodeMap::GetNodes(GenApi::NodeList_t& Nodes) const {
  Nodes.clear();
  for (const auto& node : nodes_) Nodes.push_back(node.get());
}

GenApi::INode* RecordingNodeMap::GetNode(const GenICam::gcstring& Name) const {
  for (const auto& node : nodes_) {
    // Accepts the short name as well as the qualified one, so "Gain" and "Std::Gain" find the same
    // standard node. The first match in nodes_ wins.
    if (node->name == Name.str() || node->GetName(true) == Name) return node.get();
  }
  return nullptr;
}

void RecordingNodeMap::InvalidateNodes() const {
  ++invalidations;
  RaiseFault(fault, faultCode);
}

bool RecordingNodeMap::Connect(GenApi::IPort* pPort, const GenICam::gcstring& PortName) const {
  // Each call is kept here, null ports included, while ports_ holds only what is connected now.
  // Connecting A and then B as "Device" leaves two entries in connections but only B in ports_; a
  // null port then removes B and adds nothing.
  connections.emplace_back(pPort, PortName.str());
  std::erase_if(ports_, [&](const auto& entry) { return entry.second == PortName.str(); });
  if (pPort != nullptr) ports_.emplace_back(pPort, PortName.str());
  return true;
}

bool RecordingNodeMap::Connect(GenApi::IPort* pPort) const { return Connect(pPort, "Device"); }

void RecordingNodeMap::Poll(int64_t ElapsedTime) {
  polls.push_back(ElapsedTime);
  RaiseFault(fault, faultCode);
}

}  // namespace Kestravon::Testing
