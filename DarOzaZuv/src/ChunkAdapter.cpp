#include <Kestravon/GenApi/ChunkAdapter.h>
#include <Kestravon/GenApi/INodeMap.h>
#include <KestravonNET/Base/Exceptions.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/ChunkAdapter.h>
#include <KestravonNET/GenApi/ChunkPort.h>
#include <KestravonNET/GenApi/NodeMap.h>
#include <KestravonNET/Runtime/Exceptions.h>

#include "Helper/AttachedMap.h"
#include "Helper/NativeChunkAdapter.h"

namespace KestravonNET::GenApi {

namespace native = ::Kestravon::GenApi;
using KestravonNET::Detail::NodeCall;

ChunkAdapter::ChunkAdapter() : managed(true) {
  auto bridge = std::make_unique<Helper::NativeChunkAdapter>();
  bridge_ = bridge.get();
  owned_ = std::move(bridge);
  chunkAdapterHandle = owned_.get();
  if (chunkAdapterHandle == nullptr) throw Runtime::InvalidCastException("Error creating native ChunkAdapter object.");
}

ChunkAdapter::ChunkAdapter(native::CChunkAdapter* handle) : chunkAdapterHandle(handle) {}

ChunkAdapter::~ChunkAdapter() { ChunkAdapter::Dispose(); }

NativeHandle ChunkAdapter::Handle() const {
  if (bridge_ != nullptr && chunkAdapterHandle != nullptr && !bridge_->Bound()) {
    std::weak_ptr<ChunkAdapter> self = std::const_pointer_cast<ChunkAdapter>(weak_from_this().lock());
    if (self.expired()) {
      throw Runtime::InvalidOperationException(
          "A chunk adapter must be owned by a std::shared_ptr before the native library can call it");
    }
    bridge_->Bind(std::move(self));
  }
  return chunkAdapterHandle;
}

void ChunkAdapter::Handle(std::unique_ptr<native::CChunkAdapter> handle) {
  owned_ = std::move(handle);
  bridge_ = nullptr;
  managed = false;
  chunkAdapterHandle = owned_.get();
}

void ChunkAdapter::CheckStatus() const {
  if (chunkAdapterHandle == nullptr) throw Base::RuntimeException("Native chunk adapter not available");
  if (mapAttached_ && !Helper::StillAttached(attachedNodeMap, attachedMapHandle_))
    throw Runtime::InvalidOperationException("Attached NodeMap has been disposed");
}

void ChunkAdapter::AttachNodeMap(const std::shared_ptr<INodeMap>& nodeMap) {
  CheckStatus();
  const std::shared_ptr<GenApi::NodeMap> map = Helper::RequireNodeMap(nodeMap);
  auto* nativeMap = dynamic_cast<native::INodeMap*>(map->Handle());
  NodeCall([&] { chunkAdapterHandle->AttachNodeMap(nativeMap); });
  attachedNodeMap = map;
  attachedMapHandle_ = map->Handle();
  mapAttached_ = true;
}

void ChunkAdapter::DetachNodeMap() {
  CheckStatus();
  NodeCall([&] { chunkAdapterHandle->DetachNodeMap(); });
  attachedNodeMap.reset();
  mapAttached_ = false;
}

void ChunkAdapter::DetachChunk() {
  CheckStatus();
  NodeCall([&] { chunkAdapterHandle->DetachBuffer(); });
}

std::vector<std::shared_ptr<ChunkPort>> ChunkAdapter::ChunkPorts() const {
  CheckStatus();
  if (!managed) throw Runtime::InvalidOperationException("This is not a managed ChunkAdapter");
  // The native face of an application adapter reports no chunk ports.
  return {};
}

bool ChunkAdapter::CheckNativeLayout(void* buffer, int32_t length) {
  CheckStatus();
  return NodeCall([&] { return chunkAdapterHandle->CheckBufferLayout(static_cast<uint8_t*>(buffer), length); });
}

void ChunkAdapter::AttachNative(void* buffer, int32_t length, native::AttachStatistics_t* statistics) {
  CheckStatus();
  NodeCall([&] { chunkAdapterHandle->AttachBuffer(static_cast<uint8_t*>(buffer), length, statistics); });
}

void ChunkAdapter::AttachNative(void* buffer, int32_t length, int32_t& numChunkPorts, int32_t& numChunks,
                                int32_t& numAttachedChunks) {
  native::AttachStatistics_t statistics;
  AttachNative(buffer, length, &statistics);
  numChunkPorts = statistics.NumChunkPorts;
  numChunks = statistics.NumChunks;
  numAttachedChunks = statistics.NumAttachedChunks;
}

void ChunkAdapter::Dispose() {
  if (bridge_ != nullptr) bridge_->Detach();
  bridge_ = nullptr;
  chunkAdapterHandle = nullptr;
  owned_.reset();
}

GEVChunkAdapter::GEVChunkAdapter() : ChunkAdapter(nullptr) {
  Handle(std::make_unique<native::CChunkAdapterGEV>(nullptr, -1));
}

GEVChunkAdapter::GEVChunkAdapter(const std::shared_ptr<INodeMap>& nodeMap) : GEVChunkAdapter() {
  AttachNodeMap(nodeMap);
}

bool GEVChunkAdapter::CheckChunkLayout(void* buffer, int32_t length) { return CheckNativeLayout(buffer, length); }

void GEVChunkAdapter::AttachChunk(void* buffer, int32_t length) { AttachNative(buffer, length, nullptr); }

void GEVChunkAdapter::AttachChunk(void* buffer, int32_t length, int32_t& numChunkPorts, int32_t& numChunks,
                                  int32_t& numAttachedChunks) {
  AttachNative(buffer, length, numChunkPorts, numChunks, numAttachedChunks);
}

IIDCChunkAdapter::IIDCChunkAdapter() : ChunkAdapter(nullptr) {
  Handle(std::make_unique<native::CChunkAdapterDcam>(nullptr, -1));
}

IIDCChunkAdapter::IIDCChunkAdapter(const std::shared_ptr<INodeMap>& nodeMap) : IIDCChunkAdapter() {
  AttachNodeMap(nodeMap);
}

bool IIDCChunkAdapter::CheckChunkLayout(void* buffer, int32_t length) { return CheckNativeLayout(buffer, length); }

void IIDCChunkAdapter::AttachChunk(void* buffer, int32_t length) { AttachNative(buffer, length, nullptr); }

void IIDCChunkAdapter::AttachChunk(void* buffer, int32_t length, int32_t& numChunkPorts, int32_t& numChunks,
                                   int32_t& numAttachedChunks) {
  AttachNative(buffer, length, numChunkPorts, numChunks, numAttachedChunks);
}

}  // namespace KestravonNET::GenApi
