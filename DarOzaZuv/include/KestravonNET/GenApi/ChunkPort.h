#pragma once
// A port over one chunk of a buffer: a native chunk port, made by this object
// (which then owns it) or given by handle. Attached to a chunk port of a node
// map, it serves that port node's registers from the chunk.
//
// The status check of every checked member: no native chunk port fails with
// Base::RuntimeException "Native chunk port not available"; a port attached
// and since disposed with InvalidOperationException "Attached node has been
// disposed".

#include <KestravonNET/GenApi/IPort.h>
#include <KestravonNET/GenApi/NativeHandle.h>
#include <KestravonNET/GenApi/Port.h>
#include <KestravonNET/Runtime/Export.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Kestravon::GenApi {
class CChunkPort;
}

namespace KestravonNET::GenApi {

class KESTRAVONNET_API ChunkPort : public Port {
 public:
  // A native chunk port with no port attached.
  ChunkPort();
  // The same, then AttachPort; if that fails the object is disposed and the
  // error reaches the caller.
  explicit ChunkPort(const std::shared_ptr<IPort>& port);
  ~ChunkPort() override;

  // Wraps a native chunk port; anything else: InvalidCastException.
  static std::shared_ptr<ChunkPort> FromHandle(NativeHandle handle);

  // The port must be a Port object (or a port node of a node map, PortNode);
  // its native port goes to the native attach: the native answer (false for
  // a port that is no chunk port). Null: NullReferenceException.
  bool AttachPort(const std::shared_ptr<IPort>& port);
  // Detaches; the port no longer counts as attached.
  void DetachPort();
  // The chunk [baseAddress + offset, + length), not cached.
  void AttachChunk(void* baseAddress, int64_t offset, int64_t length);
  void DetachChunk();
  void UpdateChunk(void* baseAddress);
  // An empty ID: ArgumentException "Invalid buffer" (parameter "chunkID").
  bool CheckChunkID(const std::vector<uint8_t>& chunkID);
  int32_t ChunkIDLength();
  void Invalidate();

  void Read(void* buffer, int64_t address, int64_t length) override;
  void Write(const void* buffer, int64_t address, int64_t length) override;
  // An empty array: ArgumentException "Invalid buffer" (parameter "buffer").
  void Read(int64_t address, std::vector<uint8_t>& buffer) override;
  void Write(int64_t address, const std::vector<uint8_t>& buffer) override;

  void Dispose() override;

 protected:
  // Wraps a native chunk port without owning it.
  explicit ChunkPort(NativeHandle handle);
  void CheckStatus() const;

 private:
  explicit ChunkPort(std::unique_ptr<::Kestravon::GenApi::CChunkPort> owned);

  ::Kestravon::GenApi::CChunkPort* chunkPortHandle = nullptr;
  bool managed = false;
  std::unique_ptr<::Kestravon::GenApi::CChunkPort> owned_;
  std::weak_ptr<IPort> attachedPort;
  bool portAttached_ = false;
};

}  // namespace KestravonNET::GenApi
