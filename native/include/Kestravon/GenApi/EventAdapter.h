#pragma once
// Event adapters hand the data of device event messages to the event ports of
// a node map: a port node with an EventID reads the data of the events with
// that ID, so event features read their values from the message.
// Applications may derive their own adapter from CEventAdapter.

#include <Kestravon/GenApi/IObject.h>

#include <cstdint>
#include <memory>

namespace Kestravon::GenApi {

struct INodeMap;

namespace Detail {
struct EventAdapterState;
}

class CEventAdapter : public virtual IObject {
 public:
  explicit CEventAdapter(INodeMap* pNodeMap = nullptr);
  ~CEventAdapter() override;
  CEventAdapter(const CEventAdapter&) = delete;
  CEventAdapter& operator=(const CEventAdapter&) = delete;

  virtual void AttachNodeMap(INodeMap* pNodeMap);
  virtual void DetachNodeMap();
  // One raw event message.
  virtual void DeliverMessage(const uint8_t msg[], uint32_t numBytes) = 0;

 protected:
  INodeMap* GetAttachedNodeMap() const;

 private:
  std::unique_ptr<Detail::EventAdapterState> state_;
};

// GigE Vision event messages (EVENT_CMD and EVENTDATA_CMD).
class CEventAdapterGEV : public CEventAdapter {
 public:
  explicit CEventAdapterGEV(INodeMap* pNodeMap = nullptr);
  ~CEventAdapterGEV() override;
  void DeliverMessage(const uint8_t msg[], uint32_t numBytes) override;
};

// IIDC (1394) event messages.
class CEventAdapter1394 : public CEventAdapter {
 public:
  explicit CEventAdapter1394(INodeMap* pNodeMap = nullptr);
  ~CEventAdapter1394() override;
  void DeliverMessage(const uint8_t msg[], uint32_t numBytes) override;
};

}  // namespace Kestravon::GenApi
