#pragma once
// Chunk adapters: parse the chunk layout of a buffer and point the chunk
// ports of the attached node map at the chunks, after which the node map's
// chunk features read their values from the buffer. GEVChunkAdapter and
// IIDCChunkAdapter use the native library's parsers of the GigE Vision and
// IIDC layouts; an application writes its own adapter by deriving from
// ChunkAdapter with the constructor without arguments and implementing
// CheckChunkLayout and both AttachChunk forms, which the native library then
// calls through the adapter's native face (Handle()).
//
// Adapters live in a shared_ptr: an application adapter's native face binds
// to it when Handle() is first read. After Dispose, or once the adapter is
// gone, the native face refuses every call with a native exception
// (KESTRAVON_ERR_INVALID_HANDLE).
//
// The status check of every checked member: no native adapter fails with
// Base::RuntimeException "Native chunk adapter not available"; a node map
// attached and since disposed (or gone, or bound to another native map) with
// InvalidOperationException "Attached NodeMap has been disposed".

#include <KestravonNET/GenApi/INodeMap.h>
#include <KestravonNET/GenApi/NativeHandle.h>
#include <KestravonNET/Runtime/Export.h>
#include <KestravonNET/Runtime/IDisposable.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Kestravon::GenApi {
class CChunkAdapter;
struct AttachStatistics_t;
}  // namespace Kestravon::GenApi

namespace KestravonNET::GenApi {

namespace Helper {
class NativeChunkAdapter;
}

class ChunkPort;
class NodeMap;

class KESTRAVONNET_API ChunkAdapter : public Runtime::IDisposable, public std::enable_shared_from_this<ChunkAdapter> {
 public:
  ~ChunkAdapter() override;
  ChunkAdapter(const ChunkAdapter&) = delete;
  ChunkAdapter& operator=(const ChunkAdapter&) = delete;

  // The node map must be a NodeMap (null: NullReferenceException; another
  // kind: InvalidCastException).
  virtual void AttachNodeMap(const std::shared_ptr<INodeMap>& nodeMap);
  // Detaches; the node map no longer counts as attached.
  virtual void DetachNodeMap();
  // True if the buffer carries a chunk layout this adapter understands.
  virtual bool CheckChunkLayout(void* buffer, int32_t length) = 0;
  // Parses the buffer and attaches its chunks to the chunk ports of the
  // attached node map.
  virtual void AttachChunk(void* buffer, int32_t length) = 0;
  // The same, reporting the chunk ports, the chunks and the attached chunks.
  virtual void AttachChunk(void* buffer, int32_t length, int32_t& numChunkPorts, int32_t& numChunks,
                           int32_t& numAttachedChunks) = 0;
  // Ends the association with the buffer before it is reused.
  virtual void DetachChunk();

  // The native adapter; null after disposal. For an application adapter the
  // first read binds its native face to this object, which must then be
  // owned by a shared_ptr (else InvalidOperationException).
  NativeHandle Handle() const;

  void Dispose() override;

 protected:
  // An application adapter with a native face of its own.
  ChunkAdapter();
  // Wraps a native adapter without owning it (null allowed).
  explicit ChunkAdapter(::Kestravon::GenApi::CChunkAdapter* handle);
  // Destroys the native adapter this object owns, then takes over the given one.
  void Handle(std::unique_ptr<::Kestravon::GenApi::CChunkAdapter> handle);
  // Status check. An application adapter: its chunk ports, which its native
  // face never reports, so none. Any other: InvalidOperationException "This
  // is not a managed ChunkAdapter".
  std::vector<std::shared_ptr<ChunkPort>> ChunkPorts() const;
  void CheckStatus() const;
  // The native layout check and attach of the ready-made adapters, after the
  // status check; the length widened to 64 bits.
  bool CheckNativeLayout(void* buffer, int32_t length);
  void AttachNative(void* buffer, int32_t length, ::Kestravon::GenApi::AttachStatistics_t* statistics);
  // The same, with the statistics in the order chunk ports, chunks, attached chunks.
  void AttachNative(void* buffer, int32_t length, int32_t& numChunkPorts, int32_t& numChunks,
                    int32_t& numAttachedChunks);

  ::Kestravon::GenApi::CChunkAdapter* chunkAdapterHandle = nullptr;

 private:
  bool managed = false;
  std::unique_ptr<::Kestravon::GenApi::CChunkAdapter> owned_;
  Helper::NativeChunkAdapter* bridge_ = nullptr;
  // The node map last attached, and the native map it was bound to then.
  std::weak_ptr<GenApi::NodeMap> attachedNodeMap;
  NativeHandle attachedMapHandle_ = nullptr;
  bool mapAttached_ = false;
};

// GigE Vision chunk layout.
class KESTRAVONNET_API GEVChunkAdapter : public ChunkAdapter {
 public:
  // A native GigE Vision adapter with no node map and an unlimited chunk cache.
  GEVChunkAdapter();
  // The same, then AttachNodeMap; if that fails the object is disposed and
  // the error reaches the caller.
  explicit GEVChunkAdapter(const std::shared_ptr<INodeMap>& nodeMap);
  bool CheckChunkLayout(void* buffer, int32_t length) override;
  void AttachChunk(void* buffer, int32_t length) override;
  void AttachChunk(void* buffer, int32_t length, int32_t& numChunkPorts, int32_t& numChunks,
                   int32_t& numAttachedChunks) override;
};

// IIDC chunk layout.
class KESTRAVONNET_API IIDCChunkAdapter : public ChunkAdapter {
 public:
  IIDCChunkAdapter();
  explicit IIDCChunkAdapter(const std::shared_ptr<INodeMap>& nodeMap);
  bool CheckChunkLayout(void* buffer, int32_t length) override;
  void AttachChunk(void* buffer, int32_t length) override;
  void AttachChunk(void* buffer, int32_t length, int32_t& numChunkPorts, int32_t& numChunks,
                   int32_t& numAttachedChunks) override;
};

}  // namespace KestravonNET::GenApi
