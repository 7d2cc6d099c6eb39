#include <Kestravon/GenApi/EventPort.h>

#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/INode.h>
#include <Kestravon/Limits.h>

#include "genapi/adapters/AdapterState.h"
#include "genapi/adapters/MapLock.h"

#include <cstring>

namespace Kestravon::GenApi {

namespace Detail {

namespace {
constexpr const char* kLabel = "Event port";
}

bool EventIdOf(INode& node, WireId& id) { return id.Parse(node.GetEventID().str()); }

}  // namespace Detail

CEventPort::CEventPort(INode* pNode) : state_(std::make_unique<Detail::EventPortState>()) {
  if (pNode != nullptr) AttachNode(pNode);
}

CEventPort::~CEventPort() {
  try {
    state_->link.Unlink(*this);
  } catch (...) {
    // Destructors do not throw; a map that cannot disconnect keeps its port node as is.
  }
}

EAccessMode CEventPort::GetAccessMode() const { return state_->attached ? RO : NA; }

void CEventPort::Read(void* pBuffer, int64_t Address, int64_t Length) {
  Detail::EventPortState& s = *state_;
  if (!s.attached)
    KESTRAVON_THROW(GENICAM_ERR_ACCESS, (s.link.Label(Detail::kLabel) + ": no event is attached").c_str());
  Detail::CheckContentAccess(pBuffer, Address, Length, static_cast<int64_t>(s.data.size()), "event", s.link,
                             Detail::kLabel);
  if (Length > 0) std::memcpy(pBuffer, s.data.data() + Address, static_cast<size_t>(Length));
}

void CEventPort::Write(const void*, int64_t, int64_t) {
  KESTRAVON_THROW(GENICAM_ERR_ACCESS, (state_->link.Label(Detail::kLabel) + ": event data is read-only").c_str());
}

bool CEventPort::AttachNode(INode* pNode) {
  auto* port = dynamic_cast<IPort*>(pNode);
  Detail::WireId id;
  if (port == nullptr || !Detail::EventIdOf(*pNode, id)) return false;
  DetachNode();
  if (!state_->link.Link(*this, *pNode)) return false;
  state_->id = id;
  return true;
}

void CEventPort::DetachNode() {
  Detail::UnderMapLock(state_->link.EngineMap(), [&] {
    state_->attached = false;
    state_->data.clear();
    state_->link.Unlink(*this);
  });
  state_->id.Clear();
}

void CEventPort::AttachEvent(const uint8_t* pBaseAddress, int64_t Length) {
  Detail::CheckBufferArgument(pBaseAddress, Length, "The event data");
  if (static_cast<uint64_t>(Length) > Limits::kMaxPortLength)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_BUFFER,
                    ("An event of " + std::to_string(Length) + " bytes is larger than a port can serve").c_str());
  Detail::UnderMapLock(state_->link.EngineMap(), [&] {
    state_->data.assign(pBaseAddress, pBaseAddress + Length);
    state_->attached = true;
    state_->link.Invalidate();
  });
}

void CEventPort::DetachEvent() {
  if (!state_->attached) return;
  Detail::UnderMapLock(state_->link.EngineMap(), [&] {
    state_->attached = false;
    state_->data.clear();
    state_->link.Invalidate();
  });
}

bool CEventPort::CheckEventID(const uint8_t* pEventIDBuffer, int EventIDLength) {
  return state_->id.Matches(pEventIDBuffer, EventIDLength);
}

bool CEventPort::CheckEventID(uint64_t EventID) { return state_->id.Matches(EventID); }

int CEventPort::GetEventIDLength() { return state_->id.Length(); }

void CEventPort::InvalidateNode() { state_->link.Invalidate(); }

}  // namespace Kestravon::GenApi
