// The Aravis producer against the camera simulator, through the system
// object: discovery with the transport-layer features, the simulator's
// features through our node map, and acquisition in the geometry and pixel
// format set.
#include "Simulator.h"

#include <Kestravon/Image.h>
#include <Kestravon/Interface.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace Kestravon::Testing {
namespace {

using GenApi::IEnumeration;
using GenApi::IFloat;
using GenApi::IInteger;
using GenApi::IString;

class AravisCamera : public AravisSystem {
 protected:
  Simulator simulator_{"127.0.0.1", "K18A"};
};

// GigE Vision block IDs are 16-bit and never 0.
uint64_t NextBlockId(uint64_t id) { return id >= 0xFFFF ? 1 : id + 1; }

// The simulator's Mono8 pattern: a diagonal ramp from 0 to 254 that moves
// with the frame's block ID.
uint8_t Expected(uint64_t frameId, uint32_t x, uint32_t y) { return static_cast<uint8_t>((x + y + frameId) % 255); }

TEST_F(AravisCamera, DiscoversTheSimulatorWithItsTransportLayerFeatures) {
  CameraPtr camera = CameraOf(simulator_);
  InterfacePtr iface = system_->GetInterfaces().GetByIndex(0);
  GenApi::INodeMap& tl = iface->GetTLNodeMap();
  EXPECT_EQ("aravis::GigEVision-lo", NodeOf<IString>(tl, "InterfaceID").GetValue());
  EXPECT_EQ("GEV", NodeOf<IString>(tl, "InterfaceType").GetValue());
  EXPECT_EQ("127.0.0.1", NodeOf<IInteger>(tl, "GevInterfaceIPAddress").ToString());
  EXPECT_EQ("255.0.0.0", NodeOf<IInteger>(tl, "GevInterfaceSubnetMask").ToString());
  EXPECT_EQ(1, NodeOf<IInteger>(tl, "DeviceCount").GetValue());
  NodeOf<IInteger>(tl, "DeviceSelector").SetValue(0);
  EXPECT_EQ(simulator_.DeviceId(), NodeOf<IString>(tl, "DeviceID").GetValue());
  EXPECT_EQ("127.0.0.1", NodeOf<IInteger>(tl, "GevDeviceIPAddress").ToString());

  GenApi::INodeMap& device = camera->GetTLDeviceNodeMap();
  EXPECT_EQ("Aravis", NodeOf<IString>(device, "DeviceVendorName").GetValue());
  EXPECT_EQ("Fake", NodeOf<IString>(device, "DeviceModelName").GetValue());
  EXPECT_EQ("K18A", NodeOf<IString>(device, "DeviceSerialNumber").GetValue());
  EXPECT_EQ("GEV", NodeOf<IEnumeration>(device, "DeviceType").ToString());
  EXPECT_EQ("127.0.0.1", NodeOf<IInteger>(device, "GevDeviceIPAddress").ToString());
  EXPECT_EQ("K18A", camera->GetUniqueID());
}

TEST_F(AravisCamera, ReadsAndWritesTheSimulatorsFeaturesThroughOurNodeMap) {
  CameraPtr camera = CameraOf(simulator_);
  camera->Init();
  GenApi::INodeMap& map = camera->GetNodeMap();
  EXPECT_EQ("Aravis", NodeOf<IString>(map, "DeviceVendorName").GetValue());
  EXPECT_EQ(2048, NodeOf<IInteger>(map, "SensorWidth").GetValue());
  EXPECT_EQ(512, NodeOf<IInteger>(map, "Width").GetValue());
  NodeOf<IInteger>(map, "Width").SetValue(320);
  EXPECT_EQ(320, NodeOf<IInteger>(map, "Width").GetValue(false, true));
  EXPECT_EQ("Local:arv-fake-camera.xml", NodeOf<IString>(camera->GetTLDeviceNodeMap(), "GenICamXMLPath").GetValue());
  EXPECT_NE(std::string(camera->GetGuiXml().c_str()).find("<RegisterDescription"), std::string::npos);
  camera->DeInit();
}

TEST_F(AravisCamera, AcquiresAHundredFramesInTheGeometryAndFormatSet) {
  constexpr uint32_t kWidth = 320, kHeight = 240;
  CameraPtr camera = CameraOf(simulator_);
  camera->Init();
  Configure(*camera, kWidth, kHeight, "Mono8", 100.0);
  camera->BeginAcquisition();
  uint64_t previous = 0;
  for (int i = 0; i < 100; ++i) {
    ImagePtr image = camera->GetNextImage(5000);
    ASSERT_FALSE(image->IsIncomplete()) << "frame " << i << ": " << static_cast<int>(image->GetImageStatus());
    ASSERT_EQ(kWidth, image->GetWidth());
    ASSERT_EQ(kHeight, image->GetHeight());
    ASSERT_EQ(PixelFormatEnums::Mono8, image->GetPixelFormat());
    const uint64_t id = image->GetFrameID();
    if (i > 0) {
      ASSERT_EQ(NextBlockId(previous), id) << "frame " << i;
    }
    previous = id;
    const auto* pixels = static_cast<const uint8_t*>(image->GetData());
    for (uint32_t y = 0; y < kHeight; ++y)
      for (uint32_t x = 0; x < kWidth; ++x)
        ASSERT_EQ(Expected(id, x, y), pixels[y * kWidth + x]) << "frame " << id << " at " << x << "," << y;
    image->Release();
  }
  camera->EndAcquisition();
  GenApi::INodeMap& stream = camera->GetTLStreamNodeMap();
  EXPECT_EQ(0, NodeOf<IInteger>(stream, "StreamBufferUnderrunCount").GetValue());
  EXPECT_EQ(0, NodeOf<IInteger>(stream, "StreamFailedBufferCount").GetValue());
  EXPECT_EQ(0, NodeOf<IInteger>(stream, "GevFailedPacketCount").GetValue());
  EXPECT_GT(NodeOf<IInteger>(stream, "GevTotalPacketCount").GetValue(), 100);
  camera->DeInit();
}

TEST_F(AravisCamera, DiscoversTheLargestPacketSizeAndStreamsWithIt) {
  CameraPtr camera = CameraOf(simulator_);
  camera->Init();
  const uint32_t size = camera->DiscoverMaxPacketSize();
  EXPECT_GE(size, 576u);
  EXPECT_EQ(size, NodeOf<IInteger>(camera->GetTLDeviceNodeMap(), "GevDeviceMaximumPacketSize").GetValue());
  // The stream channel's packet size (GevSCPSPacketSize, its low 16 bits) is the one found.
  uint8_t packet[4] = {};
  camera->ReadPort(0x0D04, packet, 4);
  EXPECT_EQ(size, uint32_t(packet[2]) << 8 | packet[3]);
  Configure(*camera, 320, 240, "Mono8", 50.0);
  camera->BeginAcquisition();
  for (int i = 0; i < 5; ++i) {
    ImagePtr image = camera->GetNextImage(5000);
    EXPECT_FALSE(image->IsIncomplete()) << static_cast<int>(image->GetImageStatus());
    image->Release();
  }
  camera->EndAcquisition();
  camera->DeInit();
}

// How many block IDs b is ahead of a (IDs run from 1 to 0xFFFF).
uint64_t Ahead(uint64_t a, uint64_t b) { return (b + 0xFFFF - a) % 0xFFFF; }

TEST_F(AravisCamera, BufferHandlingModesServeTheFramesTheyPromise) {
  // Ten buffers and far more frames during a pause: the frame taken after it
  // is between `least` and `most` frames ahead of the one taken before (most
  // 0: no bound, the older ones were overwritten). NewestFirst keeps the ten
  // frames that came first, so its newest is at most ten ahead; a frame the
  // simulator drops or sends late on a loaded machine may make it fewer.
  struct Case {
    const char* mode;
    uint64_t least, most;
  };
  const Case cases[] = {
      {"OldestFirst", 1, 1}, {"NewestFirst", 2, 10}, {"OldestFirstOverwrite", 11, 0}, {"NewestOnly", 11, 0}};
  CameraPtr camera = CameraOf(simulator_);
  camera->Init();
  Configure(*camera, 64, 16, "Mono8", 100.0);
  GenApi::INodeMap& stream = camera->GetTLStreamNodeMap();
  NodeOf<IInteger>(stream, "StreamBufferCountManual").SetValue(10);
  for (const Case& c : cases) {
    NodeOf<IEnumeration>(stream, "StreamBufferHandlingMode").FromString(c.mode);
    camera->BeginAcquisition();
    ImagePtr first = camera->GetNextImage(5000);
    const uint64_t before = first->GetFrameID();
    first->Release();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ImagePtr after = camera->GetNextImage(1000);
    const uint64_t ahead = Ahead(before, after->GetFrameID());
    EXPECT_GE(ahead, c.least) << c.mode;
    if (c.most) {
      EXPECT_LE(ahead, c.most) << c.mode;
    }
    after->Release();
    camera->EndAcquisition();
  }
  camera->DeInit();
}

TEST_F(AravisCamera, ImagesCarryThePixelFormatSet) {
  struct Case {
    const char* name;
    PixelFormatEnums format;
    uint32_t bytesPerPixel;
  };
  const Case cases[] = {{"Mono16", PixelFormatEnums::Mono16, 2},
                        {"RGB8", PixelFormatEnums::RGB8, 3},
                        {"BayerRG8", PixelFormatEnums::BayerRG8, 1}};
  CameraPtr camera = CameraOf(simulator_);
  camera->Init();
  for (const Case& c : cases) {
    Configure(*camera, 64, 16, c.name, 100.0);
    camera->BeginAcquisition();
    ImagePtr image = camera->GetNextImage(5000);
    EXPECT_FALSE(image->IsIncomplete()) << c.name;
    EXPECT_EQ(c.format, image->GetPixelFormat()) << c.name;
    EXPECT_EQ(64u * 16u * c.bytesPerPixel, image->GetImageSize()) << c.name;
    image->Release();
    camera->EndAcquisition();
  }
  camera->DeInit();
}

}  // namespace
}  // namespace Kestravon::Testing
