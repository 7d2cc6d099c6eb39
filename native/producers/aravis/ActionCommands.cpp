/*
 * Broadcasts one action command over UDP from a host interface and gathers the acknowledgements
 * that come back within a fixed window. SendActionCommand binds a socket to the interface's own
 * address, sends a packet stamped with a fresh request ID, then polls until it has enough answers
 * or the time is up. Failures up to and including the send throw through Fail; once the command is
 * out, silence or a failed receive only means fewer answers.
 */
#include "producers/aravis/ActionCommands.h"

#include <Kestravon/Exception.h>

#include "producers/aravis/Gvcp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace Kestravon::Aravis {

namespace {

std::atomic<uint16_t> gRequestId{0};

// The counter is shared by all calls and wraps at 16 bits: after 65535 the increment yields 0, the
// loop runs once more and the result is 1.
uint16_t NextRequestId() {
  uint16_t id = 0;
  while (id == 0) id = ++gRequestId;  // 0 is no request ID
  return id;
}

class Socket {
 public:
  Socket() : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The text comes from errno, so call this directly after the system call that failed.
[[noreturn]] void Fail(const HostInterface& iface, const char* what) {
  KESTRAVON_THROW(
      KESTRAVON_ERR_IO,
      ("Cannot send an action command on " + iface.name + ": " + what + ": " + std::strerror(errno)).c_str());
}

}  // namespace

std::vector<ActionCommandResult> SendActionCommand(const HostInterface& iface,
                                                   const Producers::ActionCommandRequest& request,
                                                   uint32_t maxAnswers) {
  Socket socket;
  if (socket.fd() < 0) Fail(iface, "no socket");
  const int on = 1;
  if (setsockopt(socket.fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) Fail(iface, "no broadcast");
  sockaddr_in local{};
  local.sin_family = AF_INET;
  // The port stays 0, so the system picks a free one, and the answers come back to it.
  local.sin_addr.s_addr = htonl(iface.address);
  if (bind(socket.fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) Fail(iface, "bind");
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(kGvcpPort);
  target.sin_addr.s_addr = htonl(iface.broadcast ? iface.broadcast : INADDR_BROADCAST);

  const uint16_t requestId = NextRequestId();
  // With maxAnswers 0 the packet requests no acknowledgement and the loop below is never entered.
  const std::vector<uint8_t> packet = ActionCommandPacket(request, requestId, maxAnswers > 0);
  if (sendto(socket.fd(), packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&target), sizeof target) !=
      static_cast<ssize_t>(packet.size()))
    Fail(iface, "send");

  std::vector<ActionCommandResult> answers;
  // The end is fixed once and the remaining time recomputed each round, so unrelated datagrams
  // cannot stretch the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kActionAnswerWindowMs);
  uint8_t datagram[576];
  while (answers.size() < maxAnswers) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd watched{socket.fd(), POLLIN, 0};
    if (poll(&watched, 1, static_cast<int>(left)) <= 0) {
      if (errno == EINTR) continue;
      break;
    }
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t size =
        recvfrom(socket.fd(), datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (size < 0) continue;
    // The request ID keeps a late answer to an earlier command out of this list, and a device that
    // answers twice counts once, by its sender address.
    const auto status = ParseActionAcknowledge(datagram, static_cast<size_t>(size), requestId);
    const uint32_t address = ntohl(from.sin_addr.s_addr);
    if (!status || std::any_of(answers.begin(), answers.end(),
                               [&](const ActionCommandResult& a) { return a.DeviceAddress == address; }))
      continue;
    answers.push_back({address, *status});
  }
  return answers;
}

}  // namespace Kestravon::Aravis
