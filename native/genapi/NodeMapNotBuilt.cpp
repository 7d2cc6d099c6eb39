// The engine's node map before its loader is built: the class exists so that
// the object layer can test for it and create it, and every operation fails
// with KESTRAVON_ERR_NOT_IMPLEMENTED. Replaced by the loader's own files.

#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/EnumEntryNode.h>
#include <Kestravon/GenApi/NodeMap.h>

namespace Kestravon::GenApi {

namespace Detail {
// Empty, but it must be complete for make_unique and for the destructor of impl_. It has the same
// qualified name as the real class, so the two definitions must not end up in one program.
class NodeMapImpl {};
}  // namespace Detail

namespace {
// Callers pass their own __func__, so the error names the method that was called. [[noreturn]]
// lets methods with a result call this without a return statement.
[[noreturn]] void NotBuilt(const char* function) {
  throw Exception(__LINE__, __FILE__, function, "the GenICam loader is not built yet", KESTRAVON_ERR_NOT_IMPLEMENTED);
}
}  // namespace

EnumEntryNode::~EnumEntryNode() = default;

// Construction succeeds and ignores the device name; the first load is what fails.
NodeMap::NodeMap(const GenICam::gcstring&) : impl_(std::make_unique<Detail::NodeMapImpl>()) {}
NodeMap::~NodeMap() = default;

void NodeMap::LoadXMLFromFile(const GenICam::gcstring&) { NotBuilt(__func__); }
void NodeMap::LoadXMLFromString(const GenICam::gcstring&) { NotBuilt(__func__); }
void NodeMap::LoadXMLFromBuffer(const void*, size_t) { NotBuilt(__func__); }
void NodeMap::LoadXMLFromZIPFile(const GenICam::gcstring&) { NotBuilt(__func__); }
void NodeMap::LoadXMLFromZIPData(const void*, size_t) { NotBuilt(__func__); }

// From here to GetNumNodes the methods, except GetDeviceName, do not throw but answer as an empty
// map would: no nodes, no port to connect, nothing to poll. The caller's list is still cleared, so
// no old entries remain in it.
void NodeMap::GetNodes(NodeList_t& Nodes) const { Nodes.clear(); }
INode* NodeMap::GetNode(const GenICam::gcstring&) const { return nullptr; }
void NodeMap::InvalidateNodes() const {}
bool NodeMap::Connect(IPort*, const GenICam::gcstring&) const { return false; }
bool NodeMap::Connect(IPort*) const { return false; }
GenICam::gcstring NodeMap::GetDeviceName() { NotBuilt(__func__); }
void NodeMap::Poll(int64_t) {}
uint32_t NodeMap::GetNumNodes() const { return 0; }

GenICam::gcstring NodeMap::GetModelName() { NotBuilt(__func__); }
GenICam::gcstring NodeMap::GetVendorName() { NotBuilt(__func__); }
GenICam::gcstring NodeMap::GetToolTip() { NotBuilt(__func__); }
GenICam::gcstring NodeMap::GetStandardNameSpace() { NotBuilt(__func__); }
// Throws before touching the output arguments, which keep their previous values.
void NodeMap::GetGenApiVersion(Version_t&, uint16_t&) { NotBuilt(__func__); }
void NodeMap::GetSchemaVersion(Version_t&) { NotBuilt(__func__); }
void NodeMap::GetDeviceVersion(Version_t&) { NotBuilt(__func__); }
GenICam::gcstring NodeMap::GetProductGuid() { NotBuilt(__func__); }
GenICam::gcstring NodeMap::GetVersionGuid() { NotBuilt(__func__); }

}  // namespace Kestravon::GenApi
