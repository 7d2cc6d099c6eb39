#include <Kestravon/GenApi/EventAdapter.h>

#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/INode.h>
#include <Kestravon/GenApi/INodeMap.h>

#include "genapi/adapters/AdapterState.h"
#include "genapi/adapters/GevEventMessage.h"
#include "genapi/adapters/MapLock.h"

#include <exception>

namespace Kestravon::GenApi {

namespace Detail {

void EventAdapterAccess::Deliver(CEventAdapter& adapter, const std::vector<EventSpan>& events) {
  EventAdapterState& s = State(adapter);
  // Every port serves a node of the one map attached.
  NodeMapImpl* map = s.ports.empty() ? nullptr : EventPortAccess::State(*s.ports.front()).link.EngineMap();
  std::exception_ptr first;
  for (const EventSpan& event : events) {
    // A failing callback does not keep the later events from their ports.
    try {
      UnderMapLock(map, [&] {
        Borrowed<PortNodeLink*> changed(s.changed);
        (*changed).clear();
        for (const std::unique_ptr<CEventPort>& port : s.ports) {
          if (!port->CheckEventID(event.id, event.idLength)) continue;
          EventPortState& state = EventPortAccess::State(*port);
          state.data.assign(event.data, event.data + event.length);
          state.attached = true;
          (*changed).push_back(&state.link);
        }
        InvalidateLinks(*changed, map);
      });
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

}  // namespace Detail

CEventAdapter::CEventAdapter(INodeMap* pNodeMap) : state_(std::make_unique<Detail::EventAdapterState>()) {
  if (pNodeMap != nullptr) CEventAdapter::AttachNodeMap(pNodeMap);
}

CEventAdapter::~CEventAdapter() = default;

void CEventAdapter::AttachNodeMap(INodeMap* pNodeMap) {
  if (pNodeMap == nullptr) KESTRAVON_THROW(GENICAM_ERR_INVALID_ARGUMENT, "Null node map");
  DetachNodeMap();
  NodeList_t nodes;
  pNodeMap->GetNodes(nodes);
  for (INode* node : nodes) {
    if (dynamic_cast<IPort*>(node) == nullptr) continue;
    auto port = std::make_unique<CEventPort>();
    if (port->AttachNode(node)) state_->ports.push_back(std::move(port));
  }
  state_->map = pNodeMap;
}

void CEventAdapter::DetachNodeMap() {
  // The ports disconnect from their nodes as they go.
  state_->ports.clear();
  state_->map = nullptr;
}

INodeMap* CEventAdapter::GetAttachedNodeMap() const { return state_->map; }

CEventAdapterGEV::CEventAdapterGEV(INodeMap* pNodeMap) : CEventAdapter(pNodeMap) {}

CEventAdapterGEV::~CEventAdapterGEV() = default;

void CEventAdapterGEV::DeliverMessage(const uint8_t msg[], uint32_t numBytes) {
  Detail::EventAdapterState& s = Detail::EventAdapterAccess::State(*this);
  // A callback may deliver another message while this one is handed over.
  Detail::Borrowed<Detail::EventSpan> events(s.events);
  Detail::ParseGevEventMessage(msg, numBytes, *events);
  Detail::EventAdapterAccess::Deliver(*this, *events);
}

CEventAdapter1394::CEventAdapter1394(INodeMap* pNodeMap) : CEventAdapter(pNodeMap) {}

CEventAdapter1394::~CEventAdapter1394() = default;

void CEventAdapter1394::DeliverMessage(const uint8_t msg[], uint32_t numBytes) {
  Detail::EventAdapterState& s = Detail::EventAdapterAccess::State(*this);
  const Detail::ChunkLayout& layout = Detail::kIidcChunkLayout;
  if (msg == nullptr && numBytes != 0)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_BUFFER, "IIDC event message: null pointer");
  // A callback may deliver another message while this one is handed over.
  Detail::Borrowed<Detail::ChunkSpan> chunks(s.chunks);
  Detail::Borrowed<Detail::EventSpan> events(s.events);
  const Detail::LayoutResult result = layout.parse(msg, numBytes, *chunks);
  if (result.fault != Detail::LayoutFault::None)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_BUFFER,
                    ("IIDC event message: " + Detail::DescribeFault(layout, result, numBytes)).c_str());
  // The layout is walked from the end; the events go out in message order.
  (*events).clear();
  for (auto chunk = (*chunks).rbegin(); chunk != (*chunks).rend(); ++chunk)
    (*events).push_back({chunk->id, layout.idLength, msg + chunk->offset, chunk->length});
  Detail::EventAdapterAccess::Deliver(*this, *events);
}

}  // namespace Kestravon::GenApi
