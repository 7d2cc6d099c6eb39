#include <Kestravon/GenApi/ChunkAdapter.h>

#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/INode.h>
#include <Kestravon/GenApi/INodeMap.h>

#include "genapi/adapters/AdapterState.h"
#include "genapi/adapters/MapLock.h"

namespace Kestravon::GenApi {

namespace Detail {

namespace {

using Access = ChunkAdapterAccess;

bool WantsCache(INode& node) {
  GenICam::gcstring value, attribute;
  return node.GetProperty("CacheChunkData", value, attribute) && value == "Yes";
}

// The lock of the map whose nodes the ports serve (every port serves a node
// of the one map attached).
NodeMapImpl* MapOf(const ChunkAdapterState& s) {
  return s.ports.empty() ? nullptr : ChunkPortAccess::State(*s.ports.front().port).link.EngineMap();
}

// Changes what the ports serve and invalidates the links that change adds
// to the list it is given, as one map operation.
template <class F>
void ChangePorts(ChunkAdapterState& s, F&& change) {
  NodeMapImpl* map = MapOf(s);
  UnderMapLock(map, [&] {
    Borrowed<PortNodeLink*> changed(s.changed);
    (*changed).clear();
    change(*changed);
    InvalidateLinks(*changed, map);
  });
}

// Detaches every chunk, cached ones included when all is set; invalidates.
void DetachChunks(ChunkAdapterState& s, bool all) {
  ChangePorts(s, [&](auto& changed) {
    for (ChunkPortEntry& entry : s.ports) {
      ChunkPortState& port = ChunkPortAccess::State(*entry.port);
      if ((all || !port.cached) && port.Clear()) changed.push_back(&port.link);
    }
  });
  s.bufferAttached = false;
}

}  // namespace

bool Access::Check(CChunkAdapter& adapter, const ChunkLayout& layout, const uint8_t* buffer, int64_t length) {
  if (buffer == nullptr || length <= 0) return false;
  return layout.parse(buffer, length, State(adapter).chunks).fault == LayoutFault::None;
}

void Access::Attach(CChunkAdapter& adapter, const ChunkLayout& layout, uint8_t* buffer, int64_t length,
                    AttachStatistics_t* statistics) {
  ChunkAdapterState& s = State(adapter);
  CheckBufferArgument(buffer, length, "The chunk buffer");
  const LayoutResult result = layout.parse(buffer, length, s.chunks);
  if (result.fault != LayoutFault::None) {
    // A refused buffer leaves no chunk attached, not even one of the buffer before.
    DetachChunks(s, true);
    KESTRAVON_THROW(KESTRAVON_ERR_PARSING_CHUNK_DATA, DescribeFault(layout, result, length).c_str());
  }
  // The first chunk found (nearest the end) wins among chunks of one ID.
  s.matched.assign(s.ports.size(), 0);
  int64_t cacheLeft = s.maxCacheSize;
  int32_t attachedChunks = 0;
  for (ChunkPortEntry& entry : s.ports) {
    if (entry.keyWidth == layout.idLength) continue;
    entry.keyWidth = layout.idLength;
    entry.keyFits = ChunkPortAccess::State(*entry.port).id.KeyOfWidth(layout.idLength, entry.key);
  }
  ChangePorts(s, [&](auto& changed) {
    for (const ChunkSpan& chunk : s.chunks) {
      const WireId::Key key = WireId::LoadKey(chunk.id, layout.idLength);
      bool found = false;
      for (size_t i = 0; i < s.ports.size(); ++i) {
        if (s.matched[i] || !s.ports[i].keyFits || !(s.ports[i].key == key)) continue;
        bool copy = false;
        if (s.ports[i].wantsCache && (cacheLeft < 0 || chunk.length <= cacheLeft)) {
          copy = true;
          if (cacheLeft >= 0) cacheLeft -= chunk.length;
        }
        ChunkPortState& port = ChunkPortAccess::State(*s.ports[i].port);
        port.SetChunk(buffer, chunk.offset, chunk.length, copy);
        changed.push_back(&port.link);
        s.matched[i] = 1;
        found = true;
      }
      if (found) ++attachedChunks;
    }
    for (size_t i = 0; i < s.ports.size(); ++i) {
      ChunkPortState& port = ChunkPortAccess::State(*s.ports[i].port);
      if (!s.matched[i] && port.Clear()) changed.push_back(&port.link);
    }
    s.bufferAttached = true;
    if (statistics != nullptr) {
      statistics->NumChunkPorts = static_cast<int32_t>(s.ports.size());
      statistics->NumChunks = static_cast<int32_t>(s.chunks.size());
      statistics->NumAttachedChunks = attachedChunks;
    }
  });
}

}  // namespace Detail

CChunkAdapter::CChunkAdapter(INodeMap* pNodeMap, int64_t MaxChunkCacheSize)
    : state_(std::make_unique<Detail::ChunkAdapterState>()) {
  state_->maxCacheSize = MaxChunkCacheSize < 0 ? -1 : MaxChunkCacheSize;
  if (pNodeMap != nullptr) CChunkAdapter::AttachNodeMap(pNodeMap);
}

CChunkAdapter::~CChunkAdapter() = default;

void CChunkAdapter::AttachNodeMap(INodeMap* pNodeMap) {
  if (pNodeMap == nullptr) KESTRAVON_THROW(GENICAM_ERR_INVALID_ARGUMENT, "Null node map");
  DetachNodeMap();
  NodeList_t nodes;
  pNodeMap->GetNodes(nodes);
  for (INode* node : nodes) {
    auto* portNode = dynamic_cast<IPort*>(node);
    if (portNode == nullptr) continue;
    auto port = std::make_unique<CChunkPort>();
    if (!port->AttachPort(portNode)) continue;
    Detail::ChunkPortEntry entry;
    entry.port = std::move(port);
    entry.wantsCache = Detail::WantsCache(*node);
    state_->ports.push_back(std::move(entry));
  }
  state_->map = pNodeMap;
}

void CChunkAdapter::DetachNodeMap() {
  // The ports disconnect from their nodes as they go.
  state_->ports.clear();
  state_->map = nullptr;
  state_->bufferAttached = false;
}

void CChunkAdapter::DetachBuffer() { Detail::DetachChunks(*state_, false); }

void CChunkAdapter::UpdateBuffer(uint8_t* pBaseAddress) {
  if (pBaseAddress == nullptr) KESTRAVON_THROW(KESTRAVON_ERR_INVALID_BUFFER, "The new buffer is a null pointer");
  Detail::ChunkAdapterState& s = *state_;
  Detail::ChangePorts(s, [&](auto& changed) {
    for (Detail::ChunkPortEntry& entry : s.ports) {
      Detail::ChunkPortState& port = Detail::ChunkPortAccess::State(*entry.port);
      if (!port.attached || port.cached) continue;
      port.base = pBaseAddress;
      changed.push_back(&port.link);
    }
  });
}

void CChunkAdapter::ClearCaches() {
  Detail::ChunkAdapterState& s = *state_;
  Detail::ChangePorts(s, [&](auto& changed) {
    for (Detail::ChunkPortEntry& entry : s.ports) {
      Detail::ChunkPortState& port = Detail::ChunkPortAccess::State(*entry.port);
      if (port.cached && port.Clear()) changed.push_back(&port.link);
    }
  });
}

INodeMap* CChunkAdapter::GetAttachedNodeMap() const { return state_->map; }

int64_t CChunkAdapter::GetMaxChunkCacheSize() const { return state_->maxCacheSize; }

CChunkAdapterGEV::CChunkAdapterGEV(INodeMap* pNodeMap, int64_t MaxChunkCacheSize)
    : CChunkAdapter(pNodeMap, MaxChunkCacheSize) {}

CChunkAdapterGEV::~CChunkAdapterGEV() = default;

bool CChunkAdapterGEV::CheckBufferLayout(uint8_t* pBuffer, int64_t BufferLength) {
  return Detail::ChunkAdapterAccess::Check(*this, Detail::kGevChunkLayout, pBuffer, BufferLength);
}

void CChunkAdapterGEV::AttachBuffer(uint8_t* pBuffer, int64_t BufferLength, AttachStatistics_t* pAttachStatistics) {
  Detail::ChunkAdapterAccess::Attach(*this, Detail::kGevChunkLayout, pBuffer, BufferLength, pAttachStatistics);
}

CChunkAdapterDcam::CChunkAdapterDcam(INodeMap* pNodeMap, int64_t MaxChunkCacheSize)
    : CChunkAdapter(pNodeMap, MaxChunkCacheSize) {}

CChunkAdapterDcam::~CChunkAdapterDcam() = default;

bool CChunkAdapterDcam::CheckBufferLayout(uint8_t* pBuffer, int64_t BufferLength) {
  return Detail::ChunkAdapterAccess::Check(*this, Detail::kIidcChunkLayout, pBuffer, BufferLength);
}

void CChunkAdapterDcam::AttachBuffer(uint8_t* pBuffer, int64_t BufferLength, AttachStatistics_t* pAttachStatistics) {
  Detail::ChunkAdapterAccess::Attach(*this, Detail::kIidcChunkLayout, pBuffer, BufferLength, pAttachStatistics);
}

}  // namespace Kestravon::GenApi
