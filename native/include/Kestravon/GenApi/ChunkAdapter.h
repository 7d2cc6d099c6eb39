#pragma once
// Chunk adapters bind the chunks of an image buffer to the chunk ports of a
// node map: a port node with a ChunkID reads the bytes of the chunk with that
// ID, so chunk features read their values from the buffer. Applications may
// derive their own adapter from CChunkAdapter.
//
// Attaching a node map gives every port node with a ChunkID (or pChunkID) a
// CChunkPort of the adapter's own. AttachBuffer checks the whole layout first:
// a buffer whose chunks do not add up (a length running past the start of
// the buffer, a truncated trailer, a zero length) is refused with
// KESTRAVON_ERR_PARSING_CHUNK_DATA and leaves no chunk attached; a null
// buffer or a negative length with KESTRAVON_ERR_INVALID_BUFFER. Nothing is
// ever read outside [pBuffer, pBuffer + BufferLength). After a successful
// attach each chunk port whose ID matches a chunk of the buffer reads that
// chunk (when two chunks carry one ID, the one nearer the end of the buffer);
// the other chunk ports are unavailable (access mode NA). The nodes read
// through an attached or detached port are invalidated and their callbacks
// fire.
//
// Chunk caching: a port node with <CacheChunkData>Yes</CacheChunkData> gets a
// copy of its chunk, as long as the copies of one buffer stay within the
// adapter's maximum chunk cache size (bytes; -1 unlimited, 0 no copies). A
// cached chunk stays readable after DetachBuffer, until the next AttachBuffer,
// ClearCaches or DetachNodeMap; the others read the buffer itself, so the
// buffer must stay in place until DetachBuffer.
//
// The node map must outlive its attachment or be detached first; an adapter
// whose engine node map has been destroyed no longer touches it.

#include <Kestravon/Export.h>
#include <Kestravon/GenApi/IObject.h>

#include <cstdint>
#include <memory>

namespace Kestravon::GenApi {

struct INodeMap;

// What one AttachBuffer found.
struct KESTRAVON_API AttachStatistics_t {
  int32_t NumChunkPorts = 0;      // chunk ports of the attached node map
  int32_t NumChunks = 0;          // chunks in the buffer
  int32_t NumAttachedChunks = 0;  // chunks that found their port
};

namespace Detail {
struct ChunkAdapterState;
struct ChunkAdapterAccess;
}  // namespace Detail

class KESTRAVON_API CChunkAdapter : public virtual IObject {
 public:
  // MaxChunkCacheSize -1 means unlimited.
  explicit CChunkAdapter(INodeMap* pNodeMap = nullptr, int64_t MaxChunkCacheSize = -1);
  ~CChunkAdapter() override;
  CChunkAdapter(const CChunkAdapter&) = delete;
  CChunkAdapter& operator=(const CChunkAdapter&) = delete;

  // Replaces any node map attached before; a null map fails with
  // GENICAM_ERR_INVALID_ARGUMENT.
  virtual void AttachNodeMap(INodeMap* pNodeMap);
  virtual void DetachNodeMap();
  // True if the buffer has a chunk layout this adapter understands.
  virtual bool CheckBufferLayout(uint8_t* pBuffer, int64_t BufferLength) = 0;
  // Parses the buffer and points every matching chunk port at its chunk.
  // Without a node map the buffer is checked and counted only.
  virtual void AttachBuffer(uint8_t* pBuffer, int64_t BufferLength,
                            AttachStatistics_t* pAttachStatistics = nullptr) = 0;
  // Ends the association with the buffer before it is reused.
  virtual void DetachBuffer();
  // The same layout at another address (a copied buffer).
  virtual void UpdateBuffer(uint8_t* pBaseAddress);
  // Drops the copies of cached chunks; their ports become unavailable until
  // the next AttachBuffer.
  virtual void ClearCaches();

 protected:
  INodeMap* GetAttachedNodeMap() const;
  int64_t GetMaxChunkCacheSize() const;

 private:
  friend struct Detail::ChunkAdapterAccess;
  std::unique_ptr<Detail::ChunkAdapterState> state_;
};

// GigE Vision chunk layout: each chunk is its data followed by a trailer of
// the chunk ID and the data length, both 32-bit big-endian; the chunks are
// walked from the end of the buffer and must cover it exactly.
class KESTRAVON_API CChunkAdapterGEV : public CChunkAdapter {
 public:
  explicit CChunkAdapterGEV(INodeMap* pNodeMap = nullptr, int64_t MaxChunkCacheSize = -1);
  ~CChunkAdapterGEV() override;
  bool CheckBufferLayout(uint8_t* pBuffer, int64_t BufferLength) override;
  void AttachBuffer(uint8_t* pBuffer, int64_t BufferLength, AttachStatistics_t* pAttachStatistics = nullptr) override;
};

// IIDC (1394 DCAM) chunk layout: each chunk is its data followed by a 24-byte
// trailer of a 16-byte GUID chunk ID, the data length and its bitwise
// complement; walked from the end like GigE Vision chunks, with an optional
// 4-byte checksum after the last trailer (the choices made where the IIDC
// conventions leave room: native/genapi/adapters/IidcChunkLayout.cpp).
class KESTRAVON_API CChunkAdapterDcam : public CChunkAdapter {
 public:
  explicit CChunkAdapterDcam(INodeMap* pNodeMap = nullptr, int64_t MaxChunkCacheSize = -1);
  ~CChunkAdapterDcam() override;
  bool CheckBufferLayout(uint8_t* pBuffer, int64_t BufferLength) override;
  void AttachBuffer(uint8_t* pBuffer, int64_t BufferLength, AttachStatistics_t* pAttachStatistics = nullptr) override;
};

}  // namespace Kestravon::GenApi
