#pragma once
// The host's end of a GigE Vision device's message channel: a UDP socket
// on the host interface that reaches the device, and a thread that takes
// the device's event messages, acknowledges those that ask for it, drops
// repeats of the last message, and hands each event to the listener.
// Datagrams from any other sender are ignored.

#include <Kestravon/Producer.h>

#include <cstdint>
#include <memory>
#include <thread>

namespace Kestravon::Aravis {

class EventChannel {
 public:
  // Addresses are host-order IPv4; KESTRAVON_ERR_IO when no socket can be opened.
  EventChannel(uint32_t hostAddress, uint32_t deviceAddress);
  // Stops the thread; from the channel's own thread (a listener closing the
  // device) the thread ends once the listener returns.
  ~EventChannel();
  EventChannel(const EventChannel&) = delete;
  EventChannel& operator=(const EventChannel&) = delete;

  uint16_t Port() const;
  // Replacing or clearing waits until a delivery in progress has returned
  // (unless called from that delivery).
  void SetListener(Producers::IDeviceEventListener* listener);

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace Kestravon::Aravis
