// Loads the input as a description file, connects a small memory port to every
// port node, and reads every readable node the way an application browsing the
// map would: properties, links, value as text, typed value, range, entries,
// register bytes, category features; a writable value is written back; then
// the map is polled and invalidated. Besides crashes, sanitizer reports, hangs
// and stack overflows, these are findings: an exception other than
// Kestravon::Exception (it escapes and aborts), and a load failure whose code
// is not one of the GenICam codes.
#include <Kestravon/Error.h>
#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/GenApi.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace Kestravon;
using namespace Kestravon::GenApi;

namespace {

// 4 KiB of patterned bytes; accesses outside fail like a device would.
class MemoryPort final : public virtual IPort {
 public:
  MemoryPort() {
    for (size_t i = 0; i < sizeof bytes_; ++i) bytes_[i] = static_cast<uint8_t>(i * 37 + 11);
  }
  EAccessMode GetAccessMode() const override { return RW; }
  void Read(void* buffer, int64_t address, int64_t length) override {
    Check(address, length);
    std::memcpy(buffer, bytes_ + address, static_cast<size_t>(length));
  }
  void Write(const void* buffer, int64_t address, int64_t length) override {
    Check(address, length);
    std::memcpy(bytes_ + address, buffer, static_cast<size_t>(length));
  }

 private:
  void Check(int64_t address, int64_t length) const {
    if (address < 0 || length < 0 || address > int64_t(sizeof bytes_) || length > int64_t(sizeof bytes_) - address)
      KESTRAVON_THROW(GENICAM_ERR_ACCESS, "[MemoryPort] access outside the port's memory");
  }
  uint8_t bytes_[4096];
};

bool IsGenICamCode(Error code) { return code <= GENICAM_ERR_INVALID_ARGUMENT && code >= GENICAM_ERR_GENERIC; }

bool Readable(EAccessMode mode) { return mode == RO || mode == RW; }

// What a browser shows besides the value: properties, links, caching.
void BrowseNode(INode& node) {
  gcstring_vector names;
  node.GetPropertyNames(names);
  for (const auto& name : names) {
    GenICam::gcstring value, attribute;
    node.GetProperty(name, value, attribute);
  }
  NodeList_t linked;
  for (ELinkType link : {ctReadingChildren, ctWritingChildren, ctInvalidatingChildren, ctDependingNodes,
                         ctTerminalNodes, ctValueChangingChildren})
    node.GetChildren(linked, link);
  node.GetParents(linked);
  node.IsCachable();
  FeatureList_t features;
  node.GetSelectedFeatures(features);
  node.GetSelectingFeatures(features);
}

void ReadNode(INode& node) {
  BrowseNode(node);
  if (!Readable(node.GetAccessMode())) return;
  if (auto* value = dynamic_cast<IValue*>(&node)) {
    const GenICam::gcstring text = value->ToString();
    if (node.GetAccessMode() == RW) value->FromString(text, true);
  }
  if (auto* i = dynamic_cast<IInteger*>(&node)) {
    i->GetValue(true, true);
    i->GetMin();
    i->GetMax();
    i->GetInc();
  } else if (auto* f = dynamic_cast<IFloat*>(&node)) {
    f->GetValue(true, true);
    f->GetMin();
    f->GetMax();
    if (f->HasInc()) f->GetInc();
  } else if (auto* e = dynamic_cast<IEnumeration*>(&node)) {
    StringList_t symbolics;
    e->GetSymbolics(symbolics);
    NodeList_t entries;
    e->GetEntries(entries);
    e->GetCurrentEntry();
  } else if (auto* c = dynamic_cast<ICategory*>(&node)) {
    FeatureList_t features;
    c->GetFeatures(features);
  }
  if (auto* r = dynamic_cast<IRegister*>(&node)) {
    const int64_t length = r->GetLength();
    if (length > 0 && length <= 4096) {
      std::vector<uint8_t> bytes(static_cast<size_t>(length));
      r->Get(bytes.data(), length);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryPort port;  // outlives the map that refers to it
  NodeMap map;
  try {
    map.LoadXMLFromBuffer(data, size);
  } catch (const Kestravon::Exception& e) {
    if (!IsGenICamCode(e.GetError())) __builtin_trap();
    return 0;
  }
  NodeList_t nodes;
  map.GetNodes(nodes);
  for (INode* node : nodes) {
    try {
      if (dynamic_cast<IPort*>(node) != nullptr) map.Connect(&port, node->GetName());
    } catch (const Kestravon::Exception&) {
    }
  }
  for (INode* node : nodes) {
    try {
      ReadNode(*node);
    } catch (const Kestravon::Exception&) {
    }
  }
  try {
    map.Poll(1000);
    map.InvalidateNodes();
  } catch (const Kestravon::Exception&) {
  }
  return 0;
}
