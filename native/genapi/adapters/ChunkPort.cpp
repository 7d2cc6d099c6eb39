#include <Kestravon/GenApi/ChunkPort.h>

#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/IInteger.h>
#include <Kestravon/GenApi/INode.h>
#include <Kestravon/GenApi/INodeMap.h>

#include "genapi/adapters/AdapterState.h"
#include "genapi/adapters/MapLock.h"

#include <cstring>

namespace Kestravon::GenApi {

namespace Detail {

namespace {
constexpr const char* kLabel = "Chunk port";
}

void ChunkPortState::SetChunk(uint8_t* baseAddress, int64_t chunkOffset, int64_t chunkLength, bool copy) {
  attached = true;
  cached = copy;
  base = baseAddress;
  offset = chunkOffset;
  length = chunkLength;
  if (copy) cache.assign(baseAddress + chunkOffset, baseAddress + chunkOffset + chunkLength);
}

bool ChunkPortState::Clear() {
  if (!attached) return false;
  attached = cached = false;
  base = nullptr;
  offset = length = 0;
  cache.clear();
  return true;
}

bool ChunkIdOf(INode& node, WireId& id) {
  GenICam::gcstring value, attribute;
  if (node.GetProperty("ChunkID", value, attribute)) return id.Parse(value.str());
  if (!node.GetProperty("pChunkID", value, attribute)) return false;
  // The ID is the node's value when the port is attached. [uncertain] Its
  // length: 4 bytes, or 8 for values that need more.
  INodeMap* map = node.GetNodeMap();
  auto* source = dynamic_cast<IInteger*>(map != nullptr ? map->GetNode(value) : nullptr);
  if (source == nullptr) return false;
  try {
    const auto number = static_cast<uint64_t>(source->GetValue());
    id.FromNumber(number, number > 0xFFFFFFFFu ? 8 : 4);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace Detail

CChunkPort::CChunkPort(IPort* pPort) : state_(std::make_unique<Detail::ChunkPortState>()) {
  if (pPort != nullptr) AttachPort(pPort);
}

CChunkPort::~CChunkPort() {
  try {
    state_->link.Unlink(*this);
  } catch (...) {
    // Destructors do not throw; a map that cannot disconnect keeps its port node as is.
  }
}

EAccessMode CChunkPort::GetAccessMode() const { return state_->attached ? RW : NA; }

void CChunkPort::Read(void* pBuffer, int64_t Address, int64_t Length) {
  Detail::ChunkPortState& s = *state_;
  if (!s.attached)
    KESTRAVON_THROW(GENICAM_ERR_ACCESS, (s.link.Label(Detail::kLabel) + ": no chunk is attached").c_str());
  Detail::CheckContentAccess(pBuffer, Address, Length, s.length, "chunk", s.link, Detail::kLabel);
  if (Length > 0) std::memcpy(pBuffer, s.Data() + Address, static_cast<size_t>(Length));
}

void CChunkPort::Write(const void* pBuffer, int64_t Address, int64_t Length) {
  Detail::ChunkPortState& s = *state_;
  if (!s.attached)
    KESTRAVON_THROW(GENICAM_ERR_ACCESS, (s.link.Label(Detail::kLabel) + ": no chunk is attached").c_str());
  Detail::CheckContentAccess(pBuffer, Address, Length, s.length, "chunk", s.link, Detail::kLabel);
  if (Length > 0) std::memcpy(s.Data() + Address, pBuffer, static_cast<size_t>(Length));
}

bool CChunkPort::AttachPort(IPort* pPort) {
  auto* node = dynamic_cast<INode*>(pPort);
  Detail::WireId id;
  if (node == nullptr || !Detail::ChunkIdOf(*node, id)) return false;
  DetachPort();
  if (!state_->link.Link(*this, *node)) return false;
  state_->id = id;
  return true;
}

void CChunkPort::DetachPort() {
  Detail::UnderMapLock(state_->link.EngineMap(), [&] {
    state_->Clear();
    state_->link.Unlink(*this);
  });
  state_->id.Clear();
}

void CChunkPort::AttachChunk(uint8_t* pBaseAddress, int64_t ChunkOffset, int64_t Length, bool Cache) {
  if (pBaseAddress == nullptr)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_BUFFER, "The chunk's base address is a null pointer");
  if (ChunkOffset < 0 || Length < 0 || Length > INT64_MAX - ChunkOffset)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_BUFFER, ("A chunk of " + std::to_string(Length) + " bytes at offset " +
                                                   std::to_string(ChunkOffset) + " is no chunk")
                                                      .c_str());
  Detail::UnderMapLock(state_->link.EngineMap(), [&] {
    state_->SetChunk(pBaseAddress, ChunkOffset, Length, Cache);
    state_->link.Invalidate();
  });
}

void CChunkPort::DetachChunk() {
  Detail::UnderMapLock(state_->link.EngineMap(), [&] {
    if (state_->Clear()) state_->link.Invalidate();
  });
}

void CChunkPort::UpdateBuffer(uint8_t* pBaseAddress) {
  if (pBaseAddress == nullptr) KESTRAVON_THROW(KESTRAVON_ERR_INVALID_BUFFER, "The new buffer is a null pointer");
  if (!state_->attached || state_->cached) return;
  Detail::UnderMapLock(state_->link.EngineMap(), [&] {
    state_->base = pBaseAddress;
    state_->link.Invalidate();
  });
}

bool CChunkPort::CheckChunkID(const uint8_t* pChunkIDBuffer, int ChunkIDLength) {
  return state_->id.Matches(pChunkIDBuffer, ChunkIDLength);
}

bool CChunkPort::CheckChunkID(uint64_t ChunkID) { return state_->id.Matches(ChunkID); }

int CChunkPort::GetChunkIDLength() { return state_->id.Length(); }

void CChunkPort::InvalidateNode() { state_->link.Invalidate(); }

}  // namespace Kestravon::GenApi
