/*
 * Receives a device's event messages on a UDP socket bound to one host address. A single thread
 * polls that socket together with an eventfd, so either a datagram or a stop request wakes it. Run
 * passes on the datagrams that come from the device's address, and Handle parses, acknowledges,
 * drops a repeat and calls the listener under listenerMutex. The channel object and the thread
 * share the State, which therefore survives when a listener destroys the channel from inside its
 * own callback.
 */
#include "producers/aravis/EventChannel.h"

#include <Kestravon/Exception.h>

#include "device/NativeLog.h"
#include "producers/aravis/Gvcp.h"
#include "producers/aravis/HostNetwork.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace Kestravon::Aravis {

struct EventChannel::State {
  // Runs when the last owner lets go: the channel or, after a detach, the thread. The checks for
  // -1 let it also clean up after a constructor that opened only one of the two descriptors.
  ~State() {
    if (socket >= 0) close(socket);
    if (wake >= 0) close(wake);
  }

  void Run();
  void Handle(const uint8_t* bytes, size_t size, const sockaddr_in& from);

  int socket = -1;
  int wake = -1;  // an eventfd that ends the thread
  uint32_t device = 0;
  uint16_t port = 0;
  std::atomic<bool> stop{false};
  std::recursive_mutex listenerMutex;  // held while an event is delivered
  Producers::IDeviceEventListener* listener = nullptr;
  // Read and written by the channel's thread alone, so it needs no lock.
  std::optional<std::pair<uint16_t, uint16_t>> last;  // (command, request ID) of the last message
};

void EventChannel::State::Handle(const uint8_t* bytes, size_t size, const sockaddr_in& from) {
  EventMessage message;
  try {
    message = ParseEventMessage(bytes, size);
  } catch (const Exception& e) {
    Detail::Log(LOG_LEVEL_WARN,
                "[Aravis::EventChannel] a message from " + FormatIPv4(device) + " was refused: " + e.GetErrorMessage());
    return;
  }
  // Answered before the repeat check below: a repeat means the device missed the first answer, so
  // it has to be answered again even though its events are not delivered twice.
  if (message.acknowledge) {
    const std::vector<uint8_t> ack = Acknowledgement(message.command, message.requestId);
    sendto(socket, ack.data(), ack.size(), 0, reinterpret_cast<const sockaddr*>(&from), sizeof from);
  }
  // A device repeats a message whose acknowledgement it missed.
  const std::pair<uint16_t, uint16_t> key{message.command, message.requestId};
  // An empty optional equals no key, so the first message passes. Command 0x00C0 with request ID 7
  // arriving twice in a row is delivered once.
  if (last == key) return;
  last = key;
  std::lock_guard<std::recursive_mutex> lock(listenerMutex);
  if (!listener) return;
  for (const Producers::DeviceEventData& event : message.events) listener->OnDeviceEvent(event);
}

void EventChannel::State::Run() {
  // Larger than any UDP payload over IPv4, so no datagram is cut short. It is reused for each
  // datagram, and the parsed events hold copies of its bytes.
  std::vector<uint8_t> datagram(65536);
  while (!stop) {
    pollfd watched[2] = {{socket, POLLIN, 0}, {wake, POLLIN, 0}};
    // Waits without a timeout, which is why ending an idle thread takes a write to the eventfd and
    // not just the flag.
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      Detail::Log(LOG_LEVEL_ERROR, std::string("[Aravis::EventChannel] waiting failed: ") + std::strerror(errno));
      return;
    }
    if (stop || (watched[1].revents & POLLIN)) return;
    if (!(watched[0].revents & POLLIN)) continue;
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t size =
        recvfrom(socket, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (size < 0 || ntohl(from.sin_addr.s_addr) != device) continue;
    // An exception from a listener ends here, so it costs the rest of that message's events but
    // not the thread.
    try {
      Handle(datagram.data(), static_cast<size_t>(size), from);
    } catch (const std::exception& e) {
      Detail::Log(LOG_LEVEL_ERROR, std::string("[Aravis::EventChannel] an event failed: ") + e.what());
    } catch (...) {
      Detail::Log(LOG_LEVEL_ERROR, "[Aravis::EventChannel] an event failed");
    }
  }
}

EventChannel::EventChannel(uint32_t hostAddress, uint32_t deviceAddress) : state_(std::make_shared<State>()) {
  state_->device = deviceAddress;
  state_->socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  state_->wake = eventfd(0, EFD_CLOEXEC);
  // The port stays 0, so the kernel picks a free one at bind; getsockname then writes it into
  // local, from where Port gets it.
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(hostAddress);
  socklen_t length = sizeof local;
  if (state_->socket < 0 || state_->wake < 0 ||
      bind(state_->socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      getsockname(state_->socket, reinterpret_cast<sockaddr*>(&local), &length) != 0)
    KESTRAVON_THROW(
        KESTRAVON_ERR_IO,
        ("Cannot open a message channel on " + FormatIPv4(hostAddress) + ": " + std::strerror(errno)).c_str());
  state_->port = ntohs(local.sin_port);
  // The lambda captures its own shared_ptr and not this, because the thread can outlast the
  // channel.
  thread_ = std::thread([state = state_] {
    try {
      state->Run();
    } catch (...) {
      // A producer thread never lets an error escape.
    }
  });
}

EventChannel::~EventChannel() {
  // Set ahead of the wake-up, and also what ends the loop when the destructor runs inside a
  // delivery: Run tests it once Handle returns.
  state_->stop = true;
  const uint64_t one = 1;
  if (write(state_->wake, &one, sizeof one) < 0) {
    // The stop flag alone ends the thread at its next datagram.
  }
  if (!thread_.joinable()) return;
  // A thread cannot join itself, and destroying a joinable std::thread would terminate the
  // process, so a channel destroyed from its own thread detaches it.
  if (thread_.get_id() == std::this_thread::get_id())
    thread_.detach();  // the thread holds the state until the listener returns
  else
    thread_.join();
}

uint16_t EventChannel::Port() const { return state_->port; }

void EventChannel::SetListener(Producers::IDeviceEventListener* listener) {
  std::lock_guard<std::recursive_mutex> lock(state_->listenerMutex);
  state_->listener = listener;
}

}  // namespace Kestravon::Aravis
