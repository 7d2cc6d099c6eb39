#pragma once
// A port that reads the data of one event. Attached to an event port node of
// a node map (a Port with an EventID), it serves that node's registers from
// its own copy of the event: address 0 is the event's first byte. Without an
// event its access mode is NA; with one RO, and reads outside the event fail
// with GENICAM_ERR_OUT_OF_RANGE. IDs compare as in CChunkPort.

#include <Kestravon/Export.h>
#include <Kestravon/GenApi/IPort.h>

#include <cstdint>
#include <memory>

namespace Kestravon::GenApi {

struct INode;

namespace Detail {
struct EventPortState;
struct EventPortAccess;
}  // namespace Detail

class KESTRAVON_API CEventPort : public virtual IPort {
 public:
  explicit CEventPort(INode* pNode = nullptr);
  // Disconnects from the port node, unless its node map is gone.
  ~CEventPort() override;
  CEventPort(const CEventPort&) = delete;
  CEventPort& operator=(const CEventPort&) = delete;

  EAccessMode GetAccessMode() const override;
  void Read(void* pBuffer, int64_t Address, int64_t Length) override;
  // Event data is read-only: GENICAM_ERR_ACCESS.
  void Write(const void* pBuffer, int64_t Address, int64_t Length) override;

  // Attaches to an event port node of a node map, connecting this port to it;
  // false (and nothing changed) if it is none.
  bool AttachNode(INode* pNode);
  void DetachNode();
  // Copies [pBaseAddress, + Length) as the port's content and invalidates the
  // nodes read through it. A null address with a length, or a negative
  // length: KESTRAVON_ERR_INVALID_BUFFER.
  void AttachEvent(const uint8_t* pBaseAddress, int64_t Length);
  void DetachEvent();
  // True when the attached port node's EventID equals the given ID.
  bool CheckEventID(const uint8_t* pEventIDBuffer, int EventIDLength);
  bool CheckEventID(uint64_t EventID);
  // Length in bytes of the attached port node's EventID (0 when none).
  int GetEventIDLength();
  void InvalidateNode();

 private:
  friend struct Detail::EventPortAccess;
  std::unique_ptr<Detail::EventPortState> state_;
};

}  // namespace Kestravon::GenApi
