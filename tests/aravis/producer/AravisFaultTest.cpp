// What goes wrong with real cameras: a camera that vanishes while it
// streams, a stream that loses packets or carries short and garbled frames,
// a description file that does not load. Each ends in a clear error or an image status, nothing waits
// forever, and the other cameras keep working.
#include "Simulator.h"

#include <Kestravon/Event.h>
#include <Kestravon/Image.h>
#include <Kestravon/Interface.h>
#include <Kestravon/Testing/AravisFakeDevice.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

namespace Kestravon::Testing {
namespace {

using GenApi::IInteger;

// Takes images from a streaming camera until count sound ones came. A busy
// machine may make a frame incomplete now and then (it comes with its
// status); each sound one is a new frame. last: the frame ID of the last image taken.
void ExpectSoundFrames(CameraBase& camera, int count, uint64_t* last = nullptr) {
  uint64_t previous = 0;
  int sound = 0;
  for (int taken = 0; sound < count; ++taken) {
    ASSERT_LT(taken, 2 * count) << "too few sound frames of " << camera.GetUniqueID();
    ImagePtr image = camera.GetNextImage(5000);
    if (image->IsIncomplete()) {
      EXPECT_NE(ImageStatus::IMAGE_NO_ERROR, image->GetImageStatus());
    } else {
      if (sound++ > 0) {
        EXPECT_NE(previous, image->GetFrameID());
      }
      previous = image->GetFrameID();
    }
    if (last) *last = image->GetFrameID();
    image->Release();
  }
}

// Arrival and removal reports, by serial number.
class Comings : public InterfaceEvent {
 public:
  ~Comings() override { UnregisterFromAll(); }
  void OnDeviceArrival(uint64_t serialNumber) override { Note(arrived_, serialNumber); }
  void OnDeviceRemoval(uint64_t serialNumber) override { Note(removed_, serialNumber); }
  bool Arrived(uint64_t serialNumber, int seconds = 60) { return WaitFor(arrived_, serialNumber, seconds); }
  bool Removed(uint64_t serialNumber, int seconds = 60) { return WaitFor(removed_, serialNumber, seconds); }

 private:
  void Note(std::vector<uint64_t>& list, uint64_t serialNumber) {
    std::lock_guard<std::mutex> lock(mutex_);
    list.push_back(serialNumber);
    changed_.notify_all();
  }
  bool WaitFor(const std::vector<uint64_t>& list, uint64_t serialNumber, int seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(seconds),
                             [&] { return std::find(list.begin(), list.end(), serialNumber) != list.end(); });
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<uint64_t> arrived_, removed_;
};

class AravisFaults : public AravisSystem {
 protected:
  ScopedEnv withVirtual_{"KESTRAVON_PRODUCERS", "aravis,virtual"};
};

TEST_F(AravisFaults, ACameraThatVanishesMidStreamEndsItsStreamAndTheOthersKeepWorking) {
  Simulator vanishing("127.0.0.1", "18001");  // a serial number that is a number is what removal reports
  Simulator staying("127.0.0.2", "K18S");
  CameraPtr gone = CameraOf(vanishing);
  CameraPtr kept = CameraOf(staying);
  Comings comings;
  InterfacePtr iface = system_->GetInterfaces().GetByIndex(0);  // the interface both cameras are on
  iface->RegisterEvent(comings);
  for (CameraPtr camera : {gone, kept}) {
    camera->Init();
    Configure(*camera, 64, 32, "Mono8", 100.0);
    camera->BeginAcquisition();
    ExpectSoundFrames(*camera, 5);
  }
  vanishing.Stop();
  // The images that came before go out; then waiting times out until Aravis
  // reports the camera lost, and it is no longer available.
  RaisedCode code;
  for (int attempt = 0; attempt < 400 && (code == KESTRAVON_ERR_SUCCESS || code == KESTRAVON_ERR_TIMEOUT); ++attempt)
    code = CodeOf([&] { gone->GetNextImage(500)->Release(); });
  EXPECT_EQ(KESTRAVON_ERR_NOT_AVAILABLE, code);
  EXPECT_TRUE(comings.Removed(18001));
  EXPECT_FALSE(gone->IsValid());
  gone->EndAcquisition();
  gone->DeInit();

  ExpectSoundFrames(*kept, 20);
  kept->EndAcquisition();
  kept->DeInit();
  // The virtual cameras too.
  CameraList cameras = system_->GetCameras();
  for (uint32_t i = 0; i < cameras.GetSize(); ++i) {
    if (NodeOf<GenApi::IEnumeration>(cameras[i]->GetTLDeviceNodeMap(), "DeviceType").ToString() == "GEV") continue;
    cameras[i]->Init();
    NodeOf<IInteger>(cameras[i]->GetNodeMap(), "Width").SetValue(64);
    NodeOf<IInteger>(cameras[i]->GetNodeMap(), "Height").SetValue(8);
    cameras[i]->BeginAcquisition();
    cameras[i]->GetNextImage(5000)->Release();
    cameras[i]->EndAcquisition();
    cameras[i]->DeInit();
    break;
  }
}

TEST_F(AravisFaults, CamerasThatComeAndGoUnopenedAreFoundWhenTheListIsUpdated) {
  Simulator staying("127.0.0.2", "K18S");
  CameraPtr kept = CameraOf(staying);
  Comings comings;
  system_->RegisterInterfaceEvent(comings);
  {
    Simulator coming("127.0.0.1", "18003");
    for (int round = 0; round < 5 && !comings.Arrived(18003, 1); ++round) system_->UpdateCameras();
    EXPECT_TRUE(comings.Arrived(18003, 1));
  }
  // Nothing tells a camera nobody opened has gone but its silence at discovery.
  for (int round = 0; round < 5 && !comings.Removed(18003, 1); ++round) system_->UpdateCameras();
  EXPECT_TRUE(comings.Removed(18003, 1));
  kept->Init();
  Configure(*kept, 64, 32, "Mono8", 100.0);
  kept->BeginAcquisition();
  ExpectSoundFrames(*kept, 3);
  kept->EndAcquisition();
  kept->DeInit();
  system_->UnregisterInterfaceEvent(comings);
}

TEST_F(AravisFaults, LostPacketsMakeIncompleteImagesWithTheirStatusOrAreResent) {
  // The simulator drops one packet in a hundred: some frames lose one.
  Simulator lossy("127.0.0.1", "K18L", {"-r", "10"});
  CameraPtr camera = CameraOf(lossy);
  camera->Init();
  Configure(*camera, 320, 240, "Mono8", 50.0);
  camera->BeginAcquisition();
  int incomplete = 0;
  bool sound = false;
  for (int i = 0; i < 30; ++i) {
    ImagePtr image = camera->GetNextImage(5000);
    if (image->IsIncomplete()) {
      ++incomplete;
      // After a sound frame, incomplete ones keep the stream's geometry.
      if (sound) {
        EXPECT_EQ(320u, image->GetWidth());
      }
      EXPECT_TRUE(image->GetImageStatus() == ImageStatus::IMAGE_MISSING_PACKETS ||
                  image->GetImageStatus() == ImageStatus::IMAGE_DATA_INCOMPLETE)
          << static_cast<int>(image->GetImageStatus());
    } else {
      sound = true;
      const auto* pixels = static_cast<const uint8_t*>(image->GetData());
      EXPECT_EQ((image->GetFrameID() + 1 + 2) % 255, pixels[1 * 320 + 2]) << "frame " << image->GetFrameID();
    }
    image->Release();
  }
  camera->EndAcquisition();
  GenApi::INodeMap& stream = camera->GetTLStreamNodeMap();
  EXPECT_GT(NodeOf<IInteger>(stream, "GevFailedPacketCount").GetValue() +
                NodeOf<IInteger>(stream, "GevResendPacketCount").GetValue(),
            0);
  EXPECT_EQ(incomplete, NodeOf<IInteger>(stream, "StreamFailedBufferCount").GetValue());
  camera->DeInit();
}

// GVSP packets as the camera's stream sends them: header (status, block ID,
// packet format, packet ID) and data.
std::vector<uint8_t> Gvsp(uint16_t block, uint8_t format, uint32_t packetId, std::vector<uint8_t> data) {
  std::vector<uint8_t> packet = {0,
                                 0,
                                 uint8_t(block >> 8),
                                 uint8_t(block),
                                 format,
                                 uint8_t(packetId >> 16),
                                 uint8_t(packetId >> 8),
                                 uint8_t(packetId)};
  packet.insert(packet.end(), data.begin(), data.end());
  return packet;
}

void Put32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(value >> shift));
}

// An image leader (payload type 1) of a geometry in Mono8.
std::vector<uint8_t> Leader(uint32_t width, uint32_t height) {
  std::vector<uint8_t> data = {0, 0, 0, 1};
  for (uint32_t field : {0u, 0u, 0x01080001u, width, height, 0u, 0u, 0u}) Put32(data, field);
  return data;
}

std::vector<uint8_t> Trailer(uint32_t height) {
  std::vector<uint8_t> data = {0, 0, 0, 1};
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

TEST_F(AravisFaults, ShortAndGarbledFramesComeWithTheirStatusAndTheStreamGoesOn) {
  Simulator simulator("127.0.0.1", "K18G");
  CameraPtr camera = CameraOf(simulator);
  camera->Init();
  Configure(*camera, 64, 32, "Mono8", 100.0);
  camera->BeginAcquisition();
  uint64_t last = 0;
  ExpectSoundFrames(*camera, 3, &last);
  // The simulator stops sending (the frames on their way are taken); the
  // test plays the camera's stream.
  GenApi::INodeMap& map = camera->GetNodeMap();
  NodeOf<GenApi::ICommand>(map, "AcquisitionStop").Execute();
  for (;;) {
    ImagePtr image;
    if (CodeOf([&] { image = camera->GetNextImage(300); }) != KESTRAVON_ERR_SUCCESS) break;
    last = image->GetFrameID();
    image->Release();
  }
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
    std::vector<uint32_t> payloadPackets;  // of 100 bytes each
    std::vector<ImageStatus> statuses;     // any of them
    uint32_t imageWidth, imageHeight;
  };
  // Each a frame whose leader and trailer come. What the leader claims is
  // more than came, or more than any buffer holds (its bytes come without
  // a geometry); a frame that lacks a packet has the geometry of the last
  // sound frame, which is the simulator's.
  const Case cases[] = {
      {"short", 64, 16, {1}, {ImageStatus::IMAGE_DATA_INCOMPLETE}, 64, 16},
      {"garbled", 100000, 100000, {1}, {ImageStatus::IMAGE_INFO_INCONSISTENT}, 0, 0},
      // Aravis gives up on a missing packet as missing or as timed out.
      {"lacking a packet",
       8,
       8,
       {1, 3},
       {ImageStatus::IMAGE_MISSING_PACKETS, ImageStatus::IMAGE_DATA_INCOMPLETE},
       64,
       32},
      {"short after garbled", 32, 32, {1, 2}, {ImageStatus::IMAGE_DATA_INCOMPLETE}, 32, 32},
  };
  uint16_t block = uint16_t(last);
  for (const Case& c : cases) {
    block = uint16_t(block == 0xFFFF ? 1 : block + 1);
    stream.Send(Gvsp(block, 0x01, 0, Leader(c.width, c.height)));
    for (uint32_t id : c.payloadPackets) stream.Send(Gvsp(block, 0x03, id, std::vector<uint8_t>(100, 7)));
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
  NodeOf<GenApi::ICommand>(map, "AcquisitionStart").Execute();
  ExpectSoundFrames(*camera, 10);
  camera->EndAcquisition();
  camera->DeInit();
}

// The simulator's description file, cut short or with a reference cycle.
std::string Broken(const std::string& how) {
  std::string reason;
  std::unique_ptr<AravisFakeDevice> fake = AravisFakeDevice::Open(reason);
  if (!fake) throw std::runtime_error(reason);
  std::string xml = fake->Xml();
  if (how == "cut") return xml.substr(0, xml.size() / 2);
  xml.insert(xml.rfind("</RegisterDescription>"),
             "<Integer Name=\"LoopA\"><pValue>LoopB</pValue></Integer>"
             "<Integer Name=\"LoopB\"><pValue>LoopA</pValue></Integer>");
  return xml;
}

TEST_F(AravisFaults, ADescriptionThatDoesNotLoadFailsInitAndTheOthersKeepWorking) {
  Simulator sound("127.0.0.2", "K18S");
  for (const char* how : {"cut", "cycle"}) {
    const std::string path = std::string("/tmp/kestravon-aravis-") + how + ".xml";
    std::ofstream(path) << Broken(how);
    Simulator broken("127.0.0.1", std::string("K18") + how, {"-g", path});
    CameraPtr camera = CameraOf(broken);
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        camera->Init();
        ADD_FAILURE() << how << ": Init succeeded";
      } catch (const Exception& e) {
        EXPECT_NE(std::string(e.GetErrorMessage()), "") << how;
      }
      EXPECT_FALSE(camera->IsInitialized()) << how;
    }
    std::remove(path.c_str());
    CameraPtr other = CameraOf(sound);
    other->Init();
    Configure(*other, 64, 32, "Mono8", 100.0);
    other->BeginAcquisition();
    ExpectSoundFrames(*other, 3);
    other->EndAcquisition();
    other->DeInit();
  }
}

}  // namespace
}  // namespace Kestravon::Testing
