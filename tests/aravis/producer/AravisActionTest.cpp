// Action commands on the GigE Vision interface: what goes out on the wire
// and which answers come back. Devices that answer are played by responders
// that listen where the broadcast arrives and answer from addresses of their own.
#include "Simulator.h"

#include <Kestravon/Interface.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Kestravon::Testing {
namespace {

// A device that answers action commands from address with status.
class Responder {
 public:
  // One socket hears the broadcast, the other sends the answers. The second is bound to the
  // device's own address, since the sender tells devices apart by where an answer comes from; its
  // port is left to the system.
  Responder(const std::string& address, uint16_t status) : status_(status) {
    listen_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    answer_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    // Lets several responders listen on the same broadcast address and port, as the test with two
    // devices needs.
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in broadcast{};
    broadcast.sin_family = AF_INET;
    broadcast.sin_port = htons(3956);
    broadcast.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    sockaddr_in own{};
    own.sin_family = AF_INET;
    own.sin_addr.s_addr = htonl(IPv4(address));
    if (bind(listen_, reinterpret_cast<const sockaddr*>(&broadcast), sizeof broadcast) != 0 ||
        bind(answer_, reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0)
      throw std::runtime_error("a responder cannot bind");
    // Starts once both sockets are bound, so a command sent right after construction is already
    // queued for the thread.
    thread_ = std::thread([this] { Run(); });
  }
  // The thread must have ended before the sockets close, as it uses both. It sees the flag within
  // one poll timeout, about 20 ms.
  ~Responder() {
    stop_ = true;
    thread_.join();
    close(listen_);
    close(answer_);
  }
  // What arrived so far, once at least count datagrams have (or after a while).
  std::vector<std::vector<uint8_t>> Received(size_t count = 0) {
    std::unique_lock<std::mutex> lock(mutex_);
    // With a count of 0 this returns at once. After ten seconds it returns with whatever is there,
    // so the caller has to check the size.
    arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return received_.size() >= count; });
    return received_;
  }

 private:
  void Run() {
    while (!stop_) {
      pollfd watched{listen_, POLLIN, 0};
      // A timeout leads back to the stop flag; a blocking receive could keep the destructor
      // waiting forever.
      if (poll(&watched, 1, 20) != 1) continue;
      std::vector<uint8_t> bytes(576);
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const ssize_t size =
          recvfrom(listen_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
      // Drops failed receives (-1) and anything shorter than the 8-byte header, whose last bytes
      // are read below.
      if (size < 8) continue;
      bytes.resize(static_cast<size_t>(size));
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the answer goes out: whoever has received the answer can rely on finding
        // the command in Received.
        received_.push_back(bytes);
      }
      arrived_.notify_all();
      // The lowest flag bit asks for an acknowledge. A command without it is recorded but not
      // answered.
      if (!(bytes[1] & 0x01)) continue;
      // Status, high byte first (0x8016 goes out as 80 16), then the acknowledge command 0x0101, a
      // length of 0 and the request ID copied from the command, by which the sender matches the
      // answer.
      const uint8_t ack[8] = {uint8_t(status_ >> 8), uint8_t(status_), 0x01, 0x01, 0, 0, bytes[6], bytes[7]};
      sendto(answer_, ack, sizeof ack, 0, reinterpret_cast<const sockaddr*>(&from), sizeof from);
    }
  }

  uint16_t status_;
  int listen_ = -1;
  int answer_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::vector<uint8_t>> received_;
  std::thread thread_;
};

// The bytes of an ACTION_CMD after the request ID.
std::vector<uint8_t> Body(const std::vector<uint8_t>& packet) { return {packet.begin() + 8, packet.end()}; }

class AravisActions : public AravisSystem {};

TEST_F(AravisActions, CommandsGoOutAsSentAndAnswersComeBack) {
  struct Case {
    uint32_t deviceKey, groupKey, groupMask;
    uint64_t actionTime;
    uint16_t answer;
    ActionCommandStatus status;
    std::vector<uint8_t> header;  // key, flags, command, length
    std::vector<uint8_t> body;
  };
  // Three 4-byte keys make a length of 0x0C. An action time adds 8 bytes, giving 0x14, and sets
  // the flag 0x80 beside the acknowledge bit, hence 0x81. The last case has a status without a
  // counterpart of its own in the results, which comes back as the general error.
  const Case cases[] = {
      {0x11223344,
       0x55667788,
       0x000000FF,
       0,
       0x0000,
       ACTION_COMMAND_STATUS_OK,
       {0x42, 0x01, 0x01, 0x00, 0x00, 0x0C},
       {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0, 0, 0, 0xFF}},
      {1,
       2,
       3,
       0x0102030405060708,
       0x8016,
       ACTION_COMMAND_STATUS_ACTION_LATE,
       {0x42, 0x81, 0x01, 0x00, 0x00, 0x14},
       {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 1, 2, 3, 4, 5, 6, 7, 8}},
      {1,
       1,
       1,
       0,
       0x8013,
       ACTION_COMMAND_STATUS_NO_REF_TIME,
       {0x42, 0x01, 0x01, 0x00, 0x00, 0x0C},
       {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {1,
       1,
       1,
       0,
       0x8005,
       ACTION_COMMAND_STATUS_ERROR,
       {0x42, 0x01, 0x01, 0x00, 0x00, 0x0C},
       {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    // A new responder for each case, so that it holds this case's command alone.
    Responder device("127.0.0.3", c.answer);
    ActionCommandResult results[4] = {};
    // Goes in as the room in results and comes back as the number of answers.
    uint32_t size = 4;
    system_->SendActionCommand(c.deviceKey, c.groupKey, c.groupMask, c.actionTime, &size, results);
    ASSERT_EQ(1u, size) << "answer " << c.answer;
    EXPECT_EQ(IPv4("127.0.0.3"), results[0].DeviceAddress);
    EXPECT_EQ(c.status, results[0].Status);
    // No count is needed: the answer has come back, so the command was recorded before.
    const auto received = device.Received();
    ASSERT_EQ(1u, received.size());
    // Compares the first six bytes only; the request ID after them is the sender's choice.
    EXPECT_EQ(c.header, std::vector<uint8_t>(received[0].begin(), received[0].begin() + 6));
    EXPECT_EQ(c.body, Body(received[0]));
  }
}

TEST_F(AravisActions, AnswersAreCutAtWhatTheCallerTakes) {
  Responder first("127.0.0.3", 0);
  Responder second("127.0.0.4", 0);
  InterfacePtr iface = system_->GetInterfaces().GetByIndex(0);
  ActionCommandResult results[4] = {};
  uint32_t size = 4;
  iface->SendActionCommand(1, 1, 1, 0, &size, results);
  EXPECT_EQ(2u, size);
  // Both devices still answer, but there is room for one result.
  size = 1;
  iface->SendActionCommand(1, 1, 1, 0, &size, results);
  EXPECT_EQ(1u, size);
  // Taking no answers sends without asking for any: the interface's ActionCommand feature.
  GenApi::INodeMap& tl = iface->GetTLNodeMap();
  NodeOf<GenApi::IInteger>(tl, "GevActionDeviceKey").SetValue(7);
  NodeOf<GenApi::ICommand>(tl, "ActionCommand").Execute();
  // Nothing is answered this time, so the test has to wait for the third datagram itself.
  const auto received = first.Received(3);
  ASSERT_EQ(3u, received.size());
  // No flag at all: neither an acknowledge nor an action time.
  EXPECT_EQ(0x00, received[2][1]);
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 7}),
            std::vector<uint8_t>(received[2].begin() + 8, received[2].begin() + 12));
}

}  // namespace
}  // namespace Kestravon::Testing
