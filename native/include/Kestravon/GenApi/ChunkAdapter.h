#pragma once
// Chunk adapters bind the chunks of an image buffer to the chunk ports of a
// node map: a port node with a ChunkID reads the bytes of the chunk with that
// ID, so chunk features read their values from the buffer. Applications may
// derive their own adapter from CChunkAdapter.

#include <Kestravon/GenApi/IObject.h>

#include <cstdint>
#include <memory>

namespace Kestravon::GenApi {

struct INodeMap;

// What one AttachBuffer found.
struct AttachStatistics_t {
  int32_t NumChunkPorts = 0;      // chunk ports of the attached node map
  int32_t NumChunks = 0;          // chunks in the buffer
  int32_t NumAttachedChunks = 0;  // chunks that found their port
};

namespace Detail {
struct ChunkAdapterState;
}

class CChunkAdapter : public virtual IObject {
 public:
  // MaxChunkCacheSize -1 means unlimited.
  explicit CChunkAdapter(INodeMap* pNodeMap = nullptr, int64_t MaxChunkCacheSize = -1);
  ~CChunkAdapter() override;
  CChunkAdapter(const CChunkAdapter&) = delete;
  CChunkAdapter& operator=(const CChunkAdapter&) = delete;

  virtual void AttachNodeMap(INodeMap* pNodeMap);
  virtual void DetachNodeMap();
  // True if the buffer has a chunk layout this adapter understands.
  virtual bool CheckBufferLayout(uint8_t* pBuffer, int64_t BufferLength) = 0;
  // Parses the buffer and points every matching chunk port at its chunk.
  virtual void AttachBuffer(uint8_t* pBuffer, int64_t BufferLength,
                            AttachStatistics_t* pAttachStatistics = nullptr) = 0;
  // Ends the association with the buffer before it is reused.
  virtual void DetachBuffer();
  // The same layout at another address (a copied buffer).
  virtual void UpdateBuffer(uint8_t* pBaseAddress);
  virtual void ClearCaches();

 protected:
  INodeMap* GetAttachedNodeMap() const;
  int64_t GetMaxChunkCacheSize() const;

 private:
  std::unique_ptr<Detail::ChunkAdapterState> state_;
};

// GigE Vision chunk layout (big-endian trailers of ID and length, walked from
// the end of the buffer).
class CChunkAdapterGEV : public CChunkAdapter {
 public:
  explicit CChunkAdapterGEV(INodeMap* pNodeMap = nullptr, int64_t MaxChunkCacheSize = -1);
  ~CChunkAdapterGEV() override;
  bool CheckBufferLayout(uint8_t* pBuffer, int64_t BufferLength) override;
  void AttachBuffer(uint8_t* pBuffer, int64_t BufferLength, AttachStatistics_t* pAttachStatistics = nullptr) override;
};

// IIDC (1394 DCAM) chunk layout (GUID chunk IDs, length and inverted length).
class CChunkAdapterDcam : public CChunkAdapter {
 public:
  explicit CChunkAdapterDcam(INodeMap* pNodeMap = nullptr, int64_t MaxChunkCacheSize = -1);
  ~CChunkAdapterDcam() override;
  bool CheckBufferLayout(uint8_t* pBuffer, int64_t BufferLength) override;
  void AttachBuffer(uint8_t* pBuffer, int64_t BufferLength, AttachStatistics_t* pAttachStatistics = nullptr) override;
};

}  // namespace Kestravon::GenApi
