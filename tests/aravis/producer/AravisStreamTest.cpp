// The stream channel played by the test, from the camera's address, while
// the simulator holds still: frames the simulator never sends. Short and
// garbled frames, and frames that overflow their buffer, come with their
// status and the stream goes on; chunk data reaches the image's record
// through the library's chunk adapter.
#include "Simulator.h"

#include <Kestravon/Image.h>
#include <Kestravon/Testing/AravisFakeDevice.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace Kestravon::Testing {
namespace {

// GVSP packets as the camera's stream sends them: header (status, block ID,
// packet format, packet ID) and data.
std::vector<uint8_t> Gvsp(uint16_t block, uint8_t format, uint32_t packetId, std::vector<uint8_t> data) {
  const uint8_t header[8] = {0,
                             0,
                             uint8_t(block >> 8),
                             uint8_t(block),
                             format,
                             uint8_t(packetId >> 16),
                             uint8_t(packetId >> 8),
                             uint8_t(packetId)};
  data.insert(data.begin(), header, header + 8);
  return data;
}

void Put32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(value >> shift));
}

constexpr uint16_t kImage = 0x0001;
constexpr uint16_t kImageWithChunks = 0x4001;  // the image, then chunks

// An image leader of a geometry in Mono8.
std::vector<uint8_t> Leader(uint32_t width, uint32_t height, uint16_t payloadType = kImage) {
  std::vector<uint8_t> data = {0, 0, uint8_t(payloadType >> 8), uint8_t(payloadType)};
  for (uint32_t field : {0u, 0u, 0x01080001u, width, height, 0u, 0u, 0u}) Put32(data, field);
  return data;
}

std::vector<uint8_t> Trailer(uint32_t height, uint16_t payloadType = kImage) {
  std::vector<uint8_t> data = {0, 0, uint8_t(payloadType >> 8), uint8_t(payloadType)};
  Put32(data, height);
  return data;
}

// A socket on the camera's address that sends to the host's stream channel.
class StreamSender {
 public:
  StreamSender(CameraBase& camera, const std::string& from) : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    uint8_t port[4] = {}, address[4] = {};
    camera.ReadPort(0x0D00, port, 4);     // GevSCPHostPort
    camera.ReadPort(0x0D18, address, 4);  // GevSCDA
    to_.sin_family = AF_INET;
    std::memcpy(&to_.sin_port, port + 2, 2);
    std::memcpy(&to_.sin_addr.s_addr, address, 4);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(IPv4(from));
    if (fd_ < 0 || bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
      throw std::runtime_error("cannot bind " + from);
  }
  ~StreamSender() { close(fd_); }
  void Send(const std::vector<uint8_t>& bytes) {
    sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to_), sizeof to_);
  }

 private:
  int fd_;
  sockaddr_in to_{};
};

class AravisStream : public AravisSystem {
 protected:
  // Stops the simulator's acquisition while the camera streams and takes
  // the frames still on their way; the frame ID of the last one.
  static uint64_t Quieten(CameraBase& camera) {
    uint64_t last = 0;
    ExpectSoundFrames(camera, 3, &last);
    NodeOf<GenApi::ICommand>(camera.GetNodeMap(), "AcquisitionStop").Execute();
    for (;;) {
      ImagePtr image;
      if (CodeOf([&] { image = camera.GetNextImage(300); }) != KESTRAVON_ERR_SUCCESS) return last;
      last = image->GetFrameID();
      image->Release();
    }
  }
  static uint16_t Next(uint64_t block) { return uint16_t(block >= 0xFFFF ? 1 : block + 1); }
};

TEST_F(AravisStream, ShortAndGarbledFramesComeWithTheirStatusAndTheStreamGoesOn) {
  Simulator simulator("127.0.0.1", "K18G");
  CameraPtr camera = CameraOf(simulator);
  camera->Init();
  Configure(*camera, 64, 32, "Mono8", 100.0);
  camera->BeginAcquisition();
  const uint64_t last = Quieten(*camera);
  StreamSender stream(*camera, "127.0.0.1");
  // Garbage first: too short for a header, and packets of every format of
  // a block that is over.
  stream.Send({0x42});
  stream.Send({0, 0, 0, 0, 0x01});
  for (uint8_t format : {0x01, 0x02, 0x03, 0x04, 0x0F, 0x81})
    stream.Send(Gvsp(uint16_t(last), format, 1, std::vector<uint8_t>(40, 0xA5)));
  struct Case {
    const char* what;
    uint32_t width, height;                // the leader's
    std::vector<uint32_t> payloadPackets;  // of 100 bytes each, or as large as the stream's packets
    bool fullPackets;
    std::vector<ImageStatus> statuses;  // any of them
    uint32_t imageWidth, imageHeight;
  };
  // Each a frame whose leader and trailer come. What the leader claims is
  // more than came, or more than any buffer holds (its bytes come without
  // a geometry); a frame that lacks a packet, or whose packets run past the
  // buffer's end, has the geometry of the last sound frame, which is the
  // simulator's.
  const Case cases[] = {
      {"short", 64, 16, {1}, false, {ImageStatus::IMAGE_DATA_INCOMPLETE}, 64, 16},
      {"garbled", 100000, 100000, {1}, false, {ImageStatus::IMAGE_INFO_INCONSISTENT}, 0, 0},
      // Aravis gives up on a missing packet as missing or as timed out.
      {"lacking a packet",
       8,
       8,
       {1, 3},
       false,
       {ImageStatus::IMAGE_MISSING_PACKETS, ImageStatus::IMAGE_DATA_INCOMPLETE},
       64,
       32},
      {"short after garbled", 32, 32, {1, 2}, false, {ImageStatus::IMAGE_DATA_INCOMPLETE}, 32, 32},
      // Two whole packets are more than the 2048 bytes of a 64 x 32 frame.
      {"overflowing", 64, 32, {1, 2}, true, {ImageStatus::IMAGE_DATA_OVERFLOW}, 64, 32},
  };
  uint8_t packetSize[4] = {};
  camera->ReadPort(0x0D04, packetSize, 4);  // GevSCPSPacketSize, its low 16 bits
  // Less the IP, UDP and GVSP headers.
  const size_t fullPayload = (size_t(packetSize[2]) << 8 | packetSize[3]) - 36;
  ASSERT_GT(fullPayload, 1024u);
  uint16_t block = uint16_t(last);
  for (const Case& c : cases) {
    block = Next(block);
    stream.Send(Gvsp(block, 0x01, 0, Leader(c.width, c.height)));
    for (uint32_t id : c.payloadPackets)
      stream.Send(Gvsp(block, 0x03, id, std::vector<uint8_t>(c.fullPackets ? fullPayload : 100, 7)));
    stream.Send(Gvsp(block, 0x02, c.payloadPackets.back() + 1, Trailer(c.height)));
    ImagePtr image = camera->GetNextImage(5000);
    EXPECT_EQ(block, image->GetFrameID()) << c.what;
    EXPECT_TRUE(image->IsIncomplete()) << c.what;
    EXPECT_NE(std::find(c.statuses.begin(), c.statuses.end(), image->GetImageStatus()), c.statuses.end())
        << c.what << ": " << static_cast<int>(image->GetImageStatus());
    EXPECT_EQ(c.imageWidth, image->GetWidth()) << c.what;
    EXPECT_EQ(c.imageHeight, image->GetHeight()) << c.what;
    image->Release();
  }
  // The simulator sends again: sound frames follow.
  NodeOf<GenApi::ICommand>(camera->GetNodeMap(), "AcquisitionStart").Execute();
  ExpectSoundFrames(*camera, 10);
  camera->EndAcquisition();
  camera->DeInit();
}

// ChunkFrameID: the eight bytes of chunk 0x12345678. A camera that sends
// chunks counts them in PayloadSize: 32 bytes more than the image.
constexpr const char* kChunkNodes = R"(
  <Integer Name="ChunkFrameID" NameSpace="Standard"><pValue>ChunkFrameIDRegister</pValue></Integer>
  <IntReg Name="ChunkFrameIDRegister" NameSpace="Custom"><Address>0</Address><Length>8</Length><AccessMode>RO</AccessMode><pPort>ChunkFramePort</pPort><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></IntReg>
  <Port Name="ChunkFramePort" NameSpace="Custom"><ChunkID>12345678</ChunkID></Port>
)";

TEST_F(AravisStream, ChunkDataReachesTheImagesRecord) {
  const std::string path = "/tmp/kestravon-aravis-chunk-camera.xml";
  {
    std::string reason;
    std::unique_ptr<AravisFakeDevice> fake = AravisFakeDevice::Open(reason);
    ASSERT_TRUE(fake) << reason;
    std::string xml = fake->Xml();
    xml.insert(xml.rfind("</RegisterDescription>"), kChunkNodes);
    const std::string imageBytes = "/ 8</Formula>";
    ASSERT_NE(std::string::npos, xml.find(imageBytes));
    xml.replace(xml.find(imageBytes), imageBytes.size(), "/ 8 + 32</Formula>");
    std::ofstream(path) << xml;
  }
  Simulator simulator("127.0.0.1", "K18C", {"-g", path});
  CameraPtr camera = CameraOf(simulator);
  camera->Init();
  std::remove(path.c_str());
  Configure(*camera, 64, 8, "Mono8", 100.0);
  camera->BeginAcquisition();
  const uint16_t block = Next(Quieten(*camera));
  StreamSender stream(*camera, "127.0.0.1");
  // The image as a chunk of its own (ID 1), then the frame ID chunk; each
  // chunk's ID and length follow its data.
  std::vector<uint8_t> payload(64 * 8);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(i % 251);
  Put32(payload, 1);
  Put32(payload, 64 * 8);
  for (uint8_t b : {1, 2, 3, 4, 5, 6, 7, 8}) payload.push_back(b);
  Put32(payload, 0x12345678);
  Put32(payload, 8);
  stream.Send(Gvsp(block, 0x01, 0, Leader(64, 8, kImageWithChunks)));
  stream.Send(Gvsp(block, 0x03, 1, payload));
  stream.Send(Gvsp(block, 0x02, 2, Trailer(8, kImageWithChunks)));
  ImagePtr image = camera->GetNextImage(5000);
  EXPECT_FALSE(image->IsIncomplete()) << static_cast<int>(image->GetImageStatus());
  EXPECT_EQ(block, image->GetFrameID());
  EXPECT_EQ(64u, image->GetWidth());
  EXPECT_EQ(8u, image->GetHeight());
  const auto* pixels = static_cast<const uint8_t*>(image->GetData());
  EXPECT_TRUE(std::equal(payload.begin(), payload.begin() + 64 * 8, pixels));
  EXPECT_TRUE(image->GetChunkData().Has(ChunkData::Value::FrameID));
  EXPECT_EQ(0x0102030405060708, image->GetChunkData().GetFrameID());
  image->Release();
  camera->EndAcquisition();
  camera->DeInit();
}

}  // namespace
}  // namespace Kestravon::Testing
