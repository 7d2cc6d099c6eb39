#pragma once
// A port that reads the data of one event message. Attached to an event port
// node of a node map (a Port with an EventID), it serves that node's registers
// from the message.

#include <Kestravon/GenApi/IPort.h>

#include <cstdint>
#include <memory>

namespace Kestravon::GenApi {

struct INode;

namespace Detail {
struct EventPortState;
}

class CEventPort : public virtual IPort {
 public:
  explicit CEventPort(INode* pNode = nullptr);
  ~CEventPort() override;
  CEventPort(const CEventPort&) = delete;
  CEventPort& operator=(const CEventPort&) = delete;

  EAccessMode GetAccessMode() const override;
  void Read(void* pBuffer, int64_t Address, int64_t Length) override;
  void Write(const void* pBuffer, int64_t Address, int64_t Length) override;

  // Attaches to an event port node of a node map; false if it is none.
  bool AttachNode(INode* pNode);
  void DetachNode();
  // Makes [pBaseAddress, + Length) the port's content.
  void AttachEvent(const uint8_t* pBaseAddress, int64_t Length);
  void DetachEvent();
  // True when the attached port node's EventID equals the given ID.
  bool CheckEventID(const uint8_t* pEventIDBuffer, int EventIDLength);
  bool CheckEventID(uint64_t EventID);
  int GetEventIDLength();
  void InvalidateNode();

 private:
  std::unique_ptr<Detail::EventPortState> state_;
};

}  // namespace Kestravon::GenApi
