// The public node map: loading, lookup, ports, polling and device information.

#include <Kestravon/GenApi/NodeMap.h>

#include <Kestravon/CodePage.h>
#include <Kestravon/Exception.h>
#include <Kestravon/Limits.h>

#include "genapi/Loader.h"
#include "genapi/NodeMapImpl.h"
#include "genapi/Zip.h"

#include <cstdio>
#include <memory>
#include <string>

namespace Kestravon::GenApi {

namespace {

// The version and build of this engine.
constexpr Version_t kEngineVersion{1, 15, 0};
constexpr uint16_t kEngineBuild = 63;

// Reads the file in 64 KiB chunks. The name is converted from ANSI to UTF-8 for fopen only; error
// messages quote it as the caller passed it. An empty file gives an empty string, not an error.
std::string ReadWholeFile(const GenICam::gcstring& fileName) {
  const std::string path = CodePage::AnsiToUtf8(fileName.str());
  // The deleter closes the file on every way out, including the throws below.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) KESTRAVON_THROW(GENICAM_ERR_RUN_TIME, ("Cannot open file '" + fileName.str() + "'").c_str());
  std::string data;
  char chunk[64 * 1024];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
    // Tested before appending, so data never grows past the limit; a file of exactly kMaxXmlBytes
    // still passes. For a ZIP file this bounds the archive as stored on disk.
    if (data.size() + got > Limits::kMaxXmlBytes)
      KESTRAVON_THROW(GENICAM_ERR_INVALID_ARGUMENT, ("File '" + fileName.str() + "' is larger than 64 MiB").c_str());
    data.append(chunk, got);
  }
  // fread returns 0 both at the end of the file and on an error. Without this test a read that
  // broke off would pass for a complete, shorter file.
  if (std::ferror(file.get()))
    KESTRAVON_THROW(GENICAM_ERR_RUN_TIME, ("Cannot read file '" + fileName.str() + "'").c_str());
  return data;
}

}  // namespace

NodeMap::NodeMap(const GenICam::gcstring& DeviceName)
    : impl_(std::make_unique<Detail::NodeMapImpl>(*this, DeviceName)) {}

// Defaulted here because unique_ptr needs the complete NodeMapImpl to delete it.
NodeMap::~NodeMap() = default;

namespace {

// Runs one load; a failed one leaves a fresh, empty map behind.
template <class F>
void LoadOnce(std::unique_ptr<Detail::NodeMapImpl>& impl, INodeMap& outer, F&& load) {
  // Checked outside the try block, so a refused second load leaves the loaded map as it was.
  if (impl->Loaded()) KESTRAVON_THROW(GENICAM_ERR_LOGICAL, "The node map has been loaded already");
  try {
    load(*impl);
  } catch (...) {
    // The replacement is built from the old object's device name before the assignment destroys
    // that object. Nodes created by the failed load go with it, and the map can be loaded again.
    impl = std::make_unique<Detail::NodeMapImpl>(outer, impl->DeviceName());
    throw;
  }
}

// Chooses between ZIP and plain XML by the content, not by a file name, so LoadXMLFromFile and
// LoadXMLFromBuffer take either form.
void LoadBytes(Detail::NodeMapImpl& impl, const void* data, size_t size) {
  if (data == nullptr && size != 0) KESTRAVON_THROW(GENICAM_ERR_INVALID_ARGUMENT, "Null buffer");
  // ReadWholeFile has already applied this limit to files; here it covers buffers handed in by the
  // caller.
  if (size > Limits::kMaxXmlBytes)
    KESTRAVON_THROW(GENICAM_ERR_INVALID_ARGUMENT, "The description is larger than 64 MiB");
  Detail::Loader loader(impl);
  if (Detail::LooksLikeZip(data, size))
    loader.Load(Detail::ExtractXmlFromZip(data, size), false);
  else
    loader.Load(std::string(static_cast<const char*>(data), size), false);
}

}  // namespace

void NodeMap::LoadXMLFromFile(const GenICam::gcstring& FileName) {
  LoadOnce(impl_, *this, [&](Detail::NodeMapImpl& impl) {
    const std::string data = ReadWholeFile(FileName);
    LoadBytes(impl, data.data(), data.size());
  });
}

void NodeMap::LoadXMLFromString(const GenICam::gcstring& XMLData) {
  // This is the one path that passes true to Load: the text has just been converted to UTF-8 here,
  // while the other paths hand over raw bytes with false.
  LoadOnce(impl_, *this,
           [&](Detail::NodeMapImpl& impl) { Detail::Loader(impl).Load(CodePage::AnsiToUtf8(XMLData.str()), true); });
}

void NodeMap::LoadXMLFromBuffer(const void* pData, size_t Size) {
  LoadOnce(impl_, *this, [&](Detail::NodeMapImpl& impl) { LoadBytes(impl, pData, Size); });
}

void NodeMap::LoadXMLFromZIPFile(const GenICam::gcstring& ZipFileName) {
  // Goes straight to extraction without looking at the content first, so plain XML is not accepted
  // as a fallback as it is in LoadXMLFromFile.
  LoadOnce(impl_, *this, [&](Detail::NodeMapImpl& impl) {
    const std::string data = ReadWholeFile(ZipFileName);
    Detail::Loader(impl).Load(Detail::ExtractXmlFromZip(data.data(), data.size()), false);
  });
}

void NodeMap::LoadXMLFromZIPData(const void* pData, size_t Size) {
  LoadOnce(impl_, *this, [&](Detail::NodeMapImpl& impl) {
    Detail::Loader(impl).Load(Detail::ExtractXmlFromZip(pData, Size), false);
  });
}

void NodeMap::GetNodes(NodeList_t& Nodes) const {
  Nodes.clear();
  Nodes.reserve(impl_->nodes_.size());
  // The pointers stay owned by the map and must not be used after it is destroyed. Inline nodes,
  // kept in hidden_, are left out, as they are in GetNumNodes.
  for (const auto& node : impl_->nodes_) Nodes.push_back(node.get());
}

// Find also takes a "Std::" or "Cust::" prefix: "Std::Gain" looks up "Gain" and gives null unless
// that node is in the standard namespace.
INode* NodeMap::GetNode(const GenICam::gcstring& Name) const { return impl_->Find(Name.str()); }

void NodeMap::InvalidateNodes() const {
  impl_->Run([&] { impl_->InvalidateAll(); });
}

bool NodeMap::Connect(IPort* pPort, const GenICam::gcstring& PortName) const {
  // False means that no node has this name or that it is not a port; nothing is changed then.
  return impl_->Run([&] { return impl_->Connect(pPort, PortName.str()); });
}

bool NodeMap::Connect(IPort* pPort) const { return Connect(pPort, "Device"); }

GenICam::gcstring NodeMap::GetDeviceName() { return impl_->DeviceName(); }

void NodeMap::Poll(int64_t ElapsedTime) {
  // Times add up per polled node. With a polling time of 1000, calls of 400 reach 1200 on the
  // third, which invalidates the node and restarts its count at 0; the extra 200 is not carried
  // over.
  impl_->Run([&] { impl_->Poll(ElapsedTime); });
}

uint32_t NodeMap::GetNumNodes() const { return static_cast<uint32_t>(impl_->nodes_.size()); }

GenICam::gcstring NodeMap::GetModelName() { return impl_->info_.modelName; }
GenICam::gcstring NodeMap::GetVendorName() { return impl_->info_.vendorName; }
GenICam::gcstring NodeMap::GetToolTip() { return impl_->info_.toolTip; }
GenICam::gcstring NodeMap::GetStandardNameSpace() { return impl_->info_.standardNameSpace; }

void NodeMap::GetGenApiVersion(Version_t& Version, uint16_t& Build) {
  Version = kEngineVersion;
  Build = kEngineBuild;
}

void NodeMap::GetSchemaVersion(Version_t& Version) { Version = impl_->info_.schemaVersion; }
void NodeMap::GetDeviceVersion(Version_t& Version) { Version = impl_->info_.deviceVersion; }
GenICam::gcstring NodeMap::GetProductGuid() { return impl_->info_.productGuid; }
GenICam::gcstring NodeMap::GetVersionGuid() { return impl_->info_.versionGuid; }

}  // namespace Kestravon::GenApi
