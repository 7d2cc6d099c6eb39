// The public node map: loading, lookup, ports, polling and device information.

#include <Kestravon/GenApi/NodeMap.h>

#include <Kestravon/CodePage.h>
#include <Kestravon/Exception.h>
#include <Kestravon/Limits.h>

#include "genapi/Loader.h"
#include "genapi/NodeMapImpl.h"
#include "genapi/Zip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace Kestravon::GenApi {

namespace {

// The version and build of this engine.
constexpr Version_t kEngineVersion{1, 15, 0};
constexpr uint16_t kEngineBuild = 63;

[[noreturn]] void CannotRead(const GenICam::gcstring& fileName, const std::string& reason) {
  KESTRAVON_THROW(GENICAM_ERR_RUN_TIME, ("Cannot read file '" + fileName.str() + "': " + reason).c_str());
}

// Only a regular file is read: opening a FIFO for reading would wait for a
// writer, and a device or directory is no description file. The open does not
// block either, so a FIFO put at the path after the check is refused too.
std::string ReadWholeFile(const GenICam::gcstring& fileName) {
  const std::string path = CodePage::AnsiToUtf8(fileName.str());
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) CannotRead(fileName, std::strerror(errno));
  if (!S_ISREG(status.st_mode)) CannotRead(fileName, "not a regular file");
  struct Descriptor {
    int fd;
    ~Descriptor() {
      if (fd >= 0) ::close(fd);
    }
  } file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  const int fd = file.fd;
  if (fd < 0) CannotRead(fileName, std::strerror(errno));
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) CannotRead(fileName, "not a regular file");
  std::string data;
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      CannotRead(fileName, std::strerror(errno));
    }
    if (data.size() + static_cast<size_t>(got) > Limits::kMaxXmlBytes)
      KESTRAVON_THROW(GENICAM_ERR_INVALID_ARGUMENT, ("File '" + fileName.str() + "' is larger than 64 MiB").c_str());
    data.append(chunk, static_cast<size_t>(got));
  }
  return data;
}

}  // namespace

NodeMap::NodeMap(const GenICam::gcstring& DeviceName)
    : impl_(std::make_unique<Detail::NodeMapImpl>(*this, DeviceName)) {}

// Defaulted here because unique_ptr needs the complete NodeMapImpl to delete it.
NodeMap::~NodeMap() = default;

namespace {

// Runs one load; a failed one leaves a fresh, empty map behind. The
// deviations it met are kept either way.
template <class F>
void LoadOnce(std::unique_ptr<Detail::NodeMapImpl>& impl, INodeMap& outer, const Detail::LoadOptions& options,
              F&& load) {
  if (impl->Loaded()) KESTRAVON_THROW(GENICAM_ERR_LOGICAL, "The node map has been loaded already");
  options.deviations->clear();
  try {
    load(Detail::Loader(*impl, options));
  } catch (...) {
    impl = std::make_unique<Detail::NodeMapImpl>(outer, impl->DeviceName());
    throw;
  }
}

void LoadBytes(Detail::Loader&& loader, const void* data, size_t size) {
  if (data == nullptr && size != 0) KESTRAVON_THROW(GENICAM_ERR_INVALID_ARGUMENT, "Null buffer");
  if (size > Limits::kMaxXmlBytes)
    KESTRAVON_THROW(GENICAM_ERR_INVALID_ARGUMENT, "The description is larger than 64 MiB");
  if (Detail::LooksLikeZip(data, size))
    loader.Load(Detail::ExtractXmlFromZip(data, size), false);
  else
    loader.Load(std::string_view(static_cast<const char*>(data), size), false);
}

}  // namespace

void NodeMap::LoadXMLFromFile(const GenICam::gcstring& FileName) {
  LoadOnce(impl_, *this, {strict_, &deviations_}, [&](Detail::Loader&& loader) {
    const std::string data = ReadWholeFile(FileName);
    LoadBytes(std::move(loader), data.data(), data.size());
  });
}

void NodeMap::LoadXMLFromString(const GenICam::gcstring& XMLData) {
  LoadOnce(impl_, *this, {strict_, &deviations_},
           [&](Detail::Loader&& loader) { loader.Load(CodePage::AnsiToUtf8(XMLData.str()), true); });
}

void NodeMap::LoadXMLFromBuffer(const void* pData, size_t Size) {
  LoadOnce(impl_, *this, {strict_, &deviations_},
           [&](Detail::Loader&& loader) { LoadBytes(std::move(loader), pData, Size); });
}

void NodeMap::LoadXMLFromZIPFile(const GenICam::gcstring& ZipFileName) {
  LoadOnce(impl_, *this, {strict_, &deviations_}, [&](Detail::Loader&& loader) {
    const std::string data = ReadWholeFile(ZipFileName);
    loader.Load(Detail::ExtractXmlFromZip(data.data(), data.size()), false);
  });
}

void NodeMap::LoadXMLFromZIPData(const void* pData, size_t Size) {
  LoadOnce(impl_, *this, {strict_, &deviations_},
           [&](Detail::Loader&& loader) { loader.Load(Detail::ExtractXmlFromZip(pData, Size), false); });
}

void NodeMap::SetStrictLoading(bool Strict) { strict_ = Strict; }
bool NodeMap::GetStrictLoading() const { return strict_; }
void NodeMap::GetLoadDeviations(LoadDeviationList_t& Deviations) const { Deviations = deviations_; }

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
