#pragma once
// A port that reads the bytes of one chunk of a buffer. Attached to a chunk
// port node of a node map (a Port with a ChunkID), it serves that node's
// registers from the chunk.

#include <Kestravon/GenApi/IPort.h>

#include <cstdint>
#include <memory>

namespace Kestravon::GenApi {

namespace Detail {
struct ChunkPortState;
}

class CChunkPort : public virtual IPort {
 public:
  explicit CChunkPort(IPort* pPort = nullptr);
  ~CChunkPort() override;
  CChunkPort(const CChunkPort&) = delete;
  CChunkPort& operator=(const CChunkPort&) = delete;

  EAccessMode GetAccessMode() const override;
  void Read(void* pBuffer, int64_t Address, int64_t Length) override;
  void Write(const void* pBuffer, int64_t Address, int64_t Length) override;

  // Attaches to a chunk port node of a node map; false if it is none.
  bool AttachPort(IPort* pPort);
  void DetachPort();
  // Makes the chunk [pBaseAddress + ChunkOffset, + Length) the port's content.
  void AttachChunk(uint8_t* pBaseAddress, int64_t ChunkOffset, int64_t Length, bool Cache);
  void DetachChunk();
  // The same chunk in a buffer at another address.
  void UpdateBuffer(uint8_t* pBaseAddress);
  // True when the attached port node's ChunkID equals the given ID.
  bool CheckChunkID(const uint8_t* pChunkIDBuffer, int ChunkIDLength);
  bool CheckChunkID(uint64_t ChunkID);
  // Length in bytes of the attached port node's ChunkID.
  int GetChunkIDLength();
  // Invalidates the nodes read through the attached port node.
  void InvalidateNode();

 private:
  std::unique_ptr<Detail::ChunkPortState> state_;
};

}  // namespace Kestravon::GenApi
