// Device events of a GigE Vision camera: the producer's message channel on
// the host, acknowledgements, repeats, refused datagrams, and the events'
// data through the library's event adapter into the node map. The simulator
// serves its own description file with an event added; the test sends the
// event messages a camera would, from the camera's address.
#include "Simulator.h"

#include <Kestravon/Event.h>
#include <Kestravon/Testing/AravisFakeDevice.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>

namespace Kestravon::Testing {
namespace {

// Event 0x9001 with its first four data bytes as EventTestData.
constexpr const char* kEventNodes = R"(
  <Integer Name="EventTest" NameSpace="Custom"><EventID>9001</EventID><ImposedAccessMode>RO</ImposedAccessMode><Value>36865</Value></Integer>
  <Integer Name="EventTestData" NameSpace="Custom"><pValue>EventTestDataRegister</pValue></Integer>
  <IntReg Name="EventTestDataRegister" NameSpace="Custom"><Address>0x10</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>EventTestPort</pPort><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></IntReg>
  <Port Name="EventTestPort" NameSpace="Custom"><EventID>9001</EventID></Port>
)";

std::string DescriptionWithEvent() {
  std::string reason;
  std::unique_ptr<AravisFakeDevice> fake = AravisFakeDevice::Open(reason);
  if (!fake) throw std::runtime_error(reason);
  std::string xml = fake->Xml();
  xml.insert(xml.rfind("</RegisterDescription>"), kEventNodes);
  return xml;
}

struct Received {
  uint64_t id;
  std::string name;
  std::vector<uint8_t> payload;
};

class Recorder : public DeviceEvent {
 public:
  ~Recorder() override { UnregisterFromAll(); }
  void OnDeviceEvent(GenICam::gcstring eventName) override {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint8_t* data = GetEventPayloadData();
    events_.push_back(
        {GetDeviceEventId(), eventName.c_str(), std::vector<uint8_t>(data, data + GetEventPayloadDataSize())});
    changed_.notify_all();
  }
  // The events so far, once there are at least count of them (or after a while).
  std::vector<Received> Wait(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return events_.size() >= count; });
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Received> events_;
};

// A UDP socket on a loopback address that plays the camera's side.
class Peer {
 public:
  explicit Peer(const std::string& address) : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(IPv4(address));
    if (fd_ < 0 || bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
      throw std::runtime_error("cannot bind " + address);
  }
  ~Peer() { close(fd_); }
  void Send(const std::vector<uint8_t>& bytes, uint32_t address, uint16_t port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  // The next datagram, or nothing within a second.
  std::vector<uint8_t> Receive() {
    pollfd watched{fd_, POLLIN, 0};
    if (poll(&watched, 1, 1000) != 1) return {};
    std::vector<uint8_t> bytes(1024);
    const ssize_t size = recv(fd_, bytes.data(), bytes.size(), 0);
    bytes.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return bytes;
  }

 private:
  int fd_;
};

// An event message: (flags, command, request ID) and its items, each
// (event ID, timestamp) followed by data for EVENTDATA_CMD.
std::vector<uint8_t> Message(uint8_t flags, uint16_t command, uint16_t requestId,
                             const std::vector<std::pair<uint16_t, uint64_t>>& events,
                             const std::vector<uint8_t>& data = {}) {
  std::vector<uint8_t> item;
  for (const auto& [id, timestamp] : events) {
    const uint8_t bytes[16] = {0,
                               0,
                               uint8_t(id >> 8),
                               uint8_t(id),
                               0xFF,
                               0xFF,
                               0,
                               7,
                               uint8_t(timestamp >> 56),
                               uint8_t(timestamp >> 48),
                               uint8_t(timestamp >> 40),
                               uint8_t(timestamp >> 32),
                               uint8_t(timestamp >> 24),
                               uint8_t(timestamp >> 16),
                               uint8_t(timestamp >> 8),
                               uint8_t(timestamp)};
    item.insert(item.end(), bytes, bytes + 16);
  }
  item.insert(item.end(), data.begin(), data.end());
  const uint8_t header[8] = {0x42,
                             flags,
                             uint8_t(command >> 8),
                             uint8_t(command),
                             uint8_t(item.size() >> 8),
                             uint8_t(item.size()),
                             uint8_t(requestId >> 8),
                             uint8_t(requestId)};
  item.insert(item.begin(), header, header + 8);
  return item;
}

uint32_t BigEndian32(const uint8_t* b) { return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | b[2] << 8 | b[3]; }

class AravisEvents : public AravisSystem {
 protected:
  static void SetUpTestSuite() { std::ofstream(kXmlPath) << DescriptionWithEvent(); }
  static void TearDownTestSuite() { std::remove(kXmlPath); }

  // The message channel the producer told the camera: (address, port).
  static std::pair<uint32_t, uint16_t> Channel(CameraBase& camera) {
    uint8_t port[4] = {}, address[4] = {};
    camera.ReadPort(0x0B00, port, 4);
    camera.ReadPort(0x0B10, address, 4);
    return {BigEndian32(address), static_cast<uint16_t>(BigEndian32(port))};
  }

  static constexpr const char* kXmlPath = "/tmp/kestravon-aravis-event-camera.xml";
  Simulator simulator_{"127.0.0.1", "K18E", {"-g", kXmlPath}};
};

TEST_F(AravisEvents, EventsReachTheEventAndTheNodeMapAndAreAcknowledged) {
  CameraPtr camera = CameraOf(simulator_);
  camera->Init();
  Recorder recorder;
  camera->RegisterEvent(recorder);
  const auto [address, port] = Channel(*camera);
  ASSERT_EQ(IPv4("127.0.0.1"), address);
  ASSERT_NE(0, port);

  Peer device("127.0.0.1");
  device.Send(Message(0x01, 0x00C2, 0x0101, {{0x9001, 42}}, {0xDE, 0xAD, 0xBE, 0xEF, 1, 2}), address, port);
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0x00, 0xC3, 0, 0, 0x01, 0x01}), device.Receive());
  std::vector<Received> events = recorder.Wait(1);
  ASSERT_EQ(1u, events.size());
  EXPECT_EQ(0x9001u, events[0].id);
  EXPECT_EQ("EventTest", events[0].name);
  EXPECT_EQ((std::vector<uint8_t>{0xDE, 0xAD, 0xBE, 0xEF, 1, 2}), events[0].payload);
  EXPECT_EQ(0xDEADBEEF, NodeOf<GenApi::IInteger>(camera->GetNodeMap(), "EventTestData").GetValue());

  // A repeat (its acknowledgement was lost) is acknowledged again, delivered once.
  device.Send(Message(0x01, 0x00C2, 0x0101, {{0x9001, 42}}, {0xDE, 0xAD, 0xBE, 0xEF, 1, 2}), address, port);
  EXPECT_EQ(8u, device.Receive().size());
  // EVENT_CMD carries several events, without data; none asks for an answer here.
  device.Send(Message(0x00, 0x00C0, 0x0102, {{0x9001, 43}, {0x9002, 44}}), address, port);
  events = recorder.Wait(3);
  ASSERT_EQ(3u, events.size());
  EXPECT_EQ(0x9001u, events[1].id);
  EXPECT_EQ(0x9002u, events[2].id);
  EXPECT_EQ("EventID_0x9002", events[2].name);
  camera->DeInit();
}

TEST_F(AravisEvents, OnlyTheCamerasSoundMessagesCount) {
  CameraPtr camera = CameraOf(simulator_);
  camera->Init();
  Recorder recorder;
  camera->RegisterEvent(recorder);
  const auto [address, port] = Channel(*camera);
  Peer device("127.0.0.1");
  Peer stranger("127.0.0.3");
  const std::vector<std::vector<uint8_t>> refused = {
      {0x42, 0x01},                                                  // shorter than a header
      {0x43, 0x01, 0x00, 0xC2, 0x00, 0x00, 0x00, 0x09},              // no GVCP key
      {0x42, 0x01, 0x00, 0xC2, 0x00, 0x40, 0x00, 0x0A, 0, 0, 0, 0},  // declares more than it has
      Message(0x01, 0x0080, 0x000B, {{0x9001, 1}}),                  // no event command
  };
  for (const auto& bytes : refused) device.Send(bytes, address, port);
  stranger.Send(Message(0x01, 0x00C2, 0x000C, {{0x9001, 1}}, {9, 9, 9, 9}), address, port);
  EXPECT_TRUE(stranger.Receive().empty());
  // The channel still takes the camera's next message.
  device.Send(Message(0x00, 0x00C2, 0x000D, {{0x9001, 5}}, {0, 0, 0, 5}), address, port);
  const std::vector<Received> events = recorder.Wait(1);
  ASSERT_EQ(1u, events.size());
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 5}), events[0].payload);
  camera->DeInit();
}

}  // namespace
}  // namespace Kestravon::Testing
