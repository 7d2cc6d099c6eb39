#pragma once
// A port that reads the bytes of one chunk of a buffer. Attached to a chunk
// port node of a node map (a Port with a ChunkID), it serves that node's
// registers from the chunk: address 0 is the chunk's first byte. Without a
// chunk its access mode is NA; with one RW, and accesses outside the chunk
// fail with GENICAM_ERR_OUT_OF_RANGE.
//
// IDs are compared as unsigned numbers, most significant byte first, as the
// description writes them (pairs of hex digits) and the wire carries them:
// leading zero bytes do not count.

#include <Kestravon/Export.h>
#include <Kestravon/GenApi/IPort.h>

#include <cstdint>
#include <memory>

namespace Kestravon::GenApi {

namespace Detail {
struct ChunkPortState;
struct ChunkPortAccess;
}  // namespace Detail

class KESTRAVON_API CChunkPort : public virtual IPort {
 public:
  explicit CChunkPort(IPort* pPort = nullptr);
  // Disconnects from the port node, unless its node map is gone.
  ~CChunkPort() override;
  CChunkPort(const CChunkPort&) = delete;
  CChunkPort& operator=(const CChunkPort&) = delete;

  EAccessMode GetAccessMode() const override;
  void Read(void* pBuffer, int64_t Address, int64_t Length) override;
  void Write(const void* pBuffer, int64_t Address, int64_t Length) override;

  // Attaches to a chunk port node of a node map, connecting this port to it;
  // false (and nothing changed) if it is none.
  bool AttachPort(IPort* pPort);
  void DetachPort();
  // Makes the chunk [pBaseAddress + ChunkOffset, + Length) the port's
  // content; with Cache the port keeps a copy. The memory must stay in place
  // while it is attached without a copy. A null address or a negative offset
  // or length: KESTRAVON_ERR_INVALID_BUFFER.
  void AttachChunk(uint8_t* pBaseAddress, int64_t ChunkOffset, int64_t Length, bool Cache);
  void DetachChunk();
  // The same chunk in a buffer at another address (a cached chunk keeps its copy).
  void UpdateBuffer(uint8_t* pBaseAddress);
  // True when the attached port node's ChunkID equals the given ID.
  bool CheckChunkID(const uint8_t* pChunkIDBuffer, int ChunkIDLength);
  bool CheckChunkID(uint64_t ChunkID);
  // Length in bytes of the attached port node's ChunkID (0 when none).
  int GetChunkIDLength();
  // Invalidates the nodes read through the attached port node.
  void InvalidateNode();

 private:
  friend struct Detail::ChunkPortAccess;
  std::unique_ptr<Detail::ChunkPortState> state_;
};

}  // namespace Kestravon::GenApi
