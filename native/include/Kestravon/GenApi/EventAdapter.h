#pragma once
// Event adapters hand the data of device event messages to the event ports of
// a node map: a port node with an EventID reads the data of the events with
// that ID, so event features read their values from the message.
// Applications may derive their own adapter from CEventAdapter.
//
// Attaching a node map gives every port node with an EventID a CEventPort of
// the adapter's own. DeliverMessage checks the whole message first: one that
// is shorter than its header or than what its header declares, or that is no
// event message, is refused with KESTRAVON_ERR_INVALID_BUFFER and attaches
// nothing. Then the events are handed over one by one: each event port whose
// ID matches receives a copy of the event (the message may be freed once the
// call returns), the nodes read through it are invalidated and their
// callbacks fire. An event port keeps its event until the next event with its
// ID; events without a matching port are dropped.

#include <Kestravon/Export.h>
#include <Kestravon/GenApi/IObject.h>

#include <cstdint>
#include <memory>

namespace Kestravon::GenApi {

struct INodeMap;

namespace Detail {
struct EventAdapterState;
struct EventAdapterAccess;
}  // namespace Detail

class KESTRAVON_API CEventAdapter : public virtual IObject {
 public:
  explicit CEventAdapter(INodeMap* pNodeMap = nullptr);
  ~CEventAdapter() override;
  CEventAdapter(const CEventAdapter&) = delete;
  CEventAdapter& operator=(const CEventAdapter&) = delete;

  // Replaces any node map attached before; a null map fails with
  // GENICAM_ERR_INVALID_ARGUMENT.
  virtual void AttachNodeMap(INodeMap* pNodeMap);
  virtual void DetachNodeMap();
  // One raw event message. Without a node map it is checked only.
  virtual void DeliverMessage(const uint8_t msg[], uint32_t numBytes) = 0;

 protected:
  INodeMap* GetAttachedNodeMap() const;

 private:
  friend struct Detail::EventAdapterAccess;
  std::unique_ptr<Detail::EventAdapterState> state_;
};

// GigE Vision event messages: a GVCP command header (key 0x42, flags, command,
// payload length, request ID; big-endian) followed by EVENT_CMD (0x00C0)
// items of 16 bytes, or 24 with the extended-ID flag 0x10, or by one
// EVENTDATA_CMD (0x00C2) item with its data. An event port receives the whole
// item from its first byte: the event ID at 2, the stream channel at 4, the
// block ID and the timestamp after it, then any data.
class KESTRAVON_API CEventAdapterGEV : public CEventAdapter {
 public:
  explicit CEventAdapterGEV(INodeMap* pNodeMap = nullptr);
  ~CEventAdapterGEV() override;
  void DeliverMessage(const uint8_t msg[], uint32_t numBytes) override;
};

// IIDC (1394) event messages: events in the IIDC chunk layout, each its data
// followed by a trailer with the event ID as a 16-byte GUID (the choices made
// where the IIDC conventions leave room: native/genapi/adapters/
// IidcChunkLayout.cpp); an event port receives the data.
class KESTRAVON_API CEventAdapter1394 : public CEventAdapter {
 public:
  explicit CEventAdapter1394(INodeMap* pNodeMap = nullptr);
  ~CEventAdapter1394() override;
  void DeliverMessage(const uint8_t msg[], uint32_t numBytes) override;
};

}  // namespace Kestravon::GenApi
