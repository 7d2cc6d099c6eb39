#pragma once
// A port node of a node map, read and written at addresses. No bounds check:
// the native port decides.

#include <KestravonNET/GenApi/IPort.h>
#include <KestravonNET/GenApi/Node.h>
#include <KestravonNET/Runtime/Export.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kestravon::GenApi {
struct IPort;
}

namespace KestravonNET::GenApi {

class KESTRAVONNET_API PortNode : public Node, public virtual IPort {
 public:
  // InvalidCastException "The given handle is not a valid IPort object".
  PortNode(std::shared_ptr<GenApi::NodeMap> map, NativeHandle handle);
  explicit PortNode(const std::shared_ptr<INode>& node);

  // An empty array: ArgumentException "Invalid buffer" (parameter "buffer").
  void Read(int64_t address, std::vector<uint8_t>& buffer) override;
  void Read(void* buffer, int64_t address, int64_t length) override;
  void Write(int64_t address, const std::vector<uint8_t>& buffer) override;
  void Write(const void* buffer, int64_t address, int64_t length) override;
  // The display name.
  std::string ToString() const;
  // NotImplementedException "Not implemented on IPort.".
  void FromString(const std::string& text);

  using Runtime::IDisposable::Dispose;

 protected:
  void Dispose(bool disposing) override;

 private:
  ::Kestravon::GenApi::IPort* portHandle = nullptr;
};

}  // namespace KestravonNET::GenApi
