/*
 * Drives cameras through their public interface while a fake producer stands in for the hardware.
 * The fixture opens a system with one interface and two devices; a test then pushes frames or
 * events into a FakeDeviceCore and reads them back through images, node maps or event hooks.
 * Counters of the core, such as opens, starts and closes, show what reached the device. Calls
 * follow the order Init, BeginAcquisition, EndAcquisition, DeInit, and calls out of that order are
 * checked by their error code through CodeOf. Hooks may run on other threads, so the event classes
 * that need it guard their records with a mutex.
 */
#include "CameraFixture.h"

#include <Kestravon/LoggingEventData.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

using namespace Kestravon;
using namespace Kestravon::Testing;
using GenApi::ICommand;
using GenApi::IEnumeration;
using GenApi::IInteger;
using GenApi::IString;

TEST_F(FakeCameras, DevicesKeepTheirCameraObjectAcrossEnumerations) {
  CameraList first = iface_->GetCameras();
  CameraList again = iface_->GetCameras(false);
  CameraList all = system_->GetCameras();
  ASSERT_EQ(2u, first.GetSize());
  // Raw pointers are compared because the lists must share one camera object, not hold equal
  // copies; state such as an open connection would otherwise differ between handles.
  EXPECT_EQ(first[1].get(), again[1].get());
  EXPECT_EQ(first[1].get(), all[1].get());
  // The fixture's devices carry the serials 1000 and 1001; the second appears again when if0-dev1
  // is removed in the arrival test.
  EXPECT_EQ("1000", camera_->GetUniqueID());
  EXPECT_TRUE(camera_->IsValid());
  EXPECT_FALSE(camera_->IsInitialized());
  EXPECT_EQ(GenApi::RW, camera_->GetAccessMode());
}

TEST_F(FakeCameras, TransportLayerNodeMapsCarryWhatTheProducerReports) {
  GenApi::INodeMap& device = camera_->GetTLDeviceNodeMap();  // before Init
  EXPECT_EQ("if0-dev0", NodeOf<IString>(device, "DeviceID").GetValue());
  EXPECT_EQ("1000", NodeOf<IString>(device, "DeviceSerialNumber").GetValue());
  EXPECT_EQ("Testing", NodeOf<IString>(device, "DeviceVendorName").GetValue());
  EXPECT_EQ("Custom", NodeOf<IEnumeration>(device, "DeviceType").ToString());
  // This default makes Init open the device exclusively; the open access test changes it.
  EXPECT_EQ("ExclusiveAccess", NodeOf<IEnumeration>(device, "GevCCP").ToString());

  GenApi::INodeMap& stream = camera_->GetTLStreamNodeMap();
  EXPECT_EQ("OldestFirst", NodeOf<IEnumeration>(stream, "StreamBufferHandlingMode").ToString());
  // The buffer reuse test counts on this default of ten.
  EXPECT_EQ(10, NodeOf<IInteger>(stream, "StreamBufferCountManual").GetValue());
  // A stream needs at least one buffer, so zero is refused when it is set and not later when
  // acquisition begins.
  EXPECT_EQ(GENICAM_ERR_OUT_OF_RANGE, CodeOf([&] { NodeOf<IInteger>(stream, "StreamBufferCountManual").SetValue(0); }));

  GenApi::INodeMap& tl = iface_->GetTLNodeMap();
  EXPECT_EQ("fake::if0", NodeOf<IString>(tl, "InterfaceID").GetValue());
  EXPECT_EQ("Custom", NodeOf<IString>(tl, "InterfaceType").GetValue());
  EXPECT_EQ(2, NodeOf<IInteger>(tl, "DeviceCount").GetValue());
  // The selector decides which device the Device nodes of the interface describe.
  NodeOf<IInteger>(tl, "DeviceSelector").SetValue(1);
  EXPECT_EQ("if0-dev1", NodeOf<IString>(tl, "DeviceID").GetValue());
  // Valid indexes run from 0 to DeviceCount - 1, so with two devices 2 is already outside.
  EXPECT_EQ(GENICAM_ERR_OUT_OF_RANGE, CodeOf([&] { NodeOf<IInteger>(tl, "DeviceSelector").SetValue(2); }));
}

TEST_F(FakeCameras, TransportLayerFeaturesTakeTheProducersProperties) {
  // The producer gives its properties as text under the feature's name; the nodes turn them into
  // integers, enumeration entries and booleans.
  FakeDevice device;
  device.info.id = "if0-gev";
  device.info.properties = {{"GevDeviceIPAddress", "192.168.1.20"},
                            {"GevDeviceMACAddress", "00:11:22:33:44:55"},
                            {"DeviceCurrentSpeed", "SuperSpeed"},
                            {"DeviceU3VProtocol", "true"}};
  fake_->Plug("if0", device);
  // The fixture holds indexes 0 and 1, so the device just plugged in is found at 2.
  CameraPtr camera = iface_->GetCameras().GetByIndex(2);
  GenApi::INodeMap& map = camera->GetTLDeviceNodeMap();
  // The first octet is the most significant: 192, 168, 1, 20 are 0xC0, 0xA8, 0x01, 0x14. ToString
  // turns the number back into the dotted form.
  EXPECT_EQ(0xC0A80114, NodeOf<IInteger>(map, "GevDeviceIPAddress").GetValue());
  EXPECT_EQ("192.168.1.20", NodeOf<IInteger>(map, "GevDeviceIPAddress").ToString());
  EXPECT_EQ(0x001122334455, NodeOf<IInteger>(map, "GevDeviceMACAddress").GetValue());
  EXPECT_EQ("SuperSpeed", NodeOf<IEnumeration>(map, "DeviceCurrentSpeed").ToString());
  EXPECT_TRUE(NodeOf<GenApi::IBoolean>(map, "DeviceU3VProtocol").GetValue());
  // Index 2 is accepted here because the interface now has three devices.
  NodeOf<IInteger>(iface_->GetTLNodeMap(), "DeviceSelector").SetValue(2);
  EXPECT_EQ("192.168.1.20", NodeOf<IInteger>(iface_->GetTLNodeMap(), "GevDeviceIPAddress").ToString());
}

TEST_F(FakeCameras, TransportLayerNodeMapsAreRefusedOnceTheSystemHasShutDown) {
  // Fetched while the system is up, to be read again after the shutdown.
  GenApi::INodeMap& before = camera_->GetTLDeviceNodeMap();
  // Both handles have to go before the producer shuts down; camera_ is still held and does not
  // keep the system alive.
  iface_ = nullptr;
  system_ = nullptr;
  ASSERT_EQ(1, fake_->shutdowns);
  EXPECT_EQ(KESTRAVON_ERR_NOT_AVAILABLE, CodeOf([&] { camera_->GetTLDeviceNodeMap(); }));
  EXPECT_EQ(KESTRAVON_ERR_NOT_AVAILABLE, CodeOf([&] { camera_->GetTLStreamNodeMap(); }));
  EXPECT_EQ("if0-dev0", NodeOf<IString>(before, "DeviceID").GetValue()) << "a map handed out earlier stays usable";
}

TEST_F(FakeCameras, InitOpensTheDeviceAndConnectsItsNodeMap) {
  // The device's own node map needs an open connection, unlike the transport layer maps read
  // before Init.
  EXPECT_EQ(KESTRAVON_ERR_NOT_INITIALIZED, CodeOf([&] { camera_->GetNodeMap(); }));
  camera_->Init();
  camera_->Init();  // once is enough
  // The second Init must not open the device again, or the single DeInit below would leave a
  // connection open.
  EXPECT_EQ(1, core_->opens);
  EXPECT_EQ(Producers::DeviceAccess::Exclusive, core_->lastAccess);
  EXPECT_TRUE(camera_->IsInitialized());
  EXPECT_TRUE(iface_->IsInUse());
  EXPECT_TRUE(system_->IsInUse());

  GenApi::INodeMap& map = camera_->GetNodeMap();
  NodeOf<IInteger>(map, "Width").SetValue(640);
  // Reads the fake's register directly, which proves that the node wrote through to the device.
  EXPECT_EQ(640u, core_->U32(kFakeWidthAddress));
  EXPECT_EQ(GENICAM_ERR_OUT_OF_RANGE, CodeOf([&] { NodeOf<IInteger>(map, "Width").SetValue(5000); }));

  uint32_t raw = 0;
  camera_->ReadPort(kFakeWidthAddress, &raw, 4);
  EXPECT_EQ(640u, raw);
  raw = 320;
  camera_->WritePort(kFakeWidthAddress, &raw, 4);
  // The raw write went past the node, so the node must read 320 and not repeat the 640 set through
  // it earlier.
  EXPECT_EQ(320, NodeOf<IInteger>(map, "Width").GetValue());
  EXPECT_EQ(KESTRAVON_ERR_INVALID_ADDRESS, CodeOf([&] { camera_->ReadPort(0x10000, &raw, 4); }));

  camera_->DeInit();
  EXPECT_EQ(1, core_->closes);
  EXPECT_FALSE(iface_->IsInUse());
  EXPECT_EQ(KESTRAVON_ERR_NOT_INITIALIZED, CodeOf([&] { camera_->ReadPort(kFakeWidthAddress, &raw, 4); }));
  // The reference to the map is still valid here; its nodes have lost their port and must throw
  // instead of reaching a closed device.
  EXPECT_EQ(KESTRAVON_ERR_NOT_INITIALIZED, CodeOf([&] { NodeOf<IInteger>(map, "Width").GetValue(); }))
      << "nodes kept after DeInit fail cleanly";

  // Code that keeps a reference to the node map across DeInit and Init relies on finding the same
  // object, connected again. The width is still 320 because it lives in the device.
  camera_->Init();
  EXPECT_EQ(&map, &camera_->GetNodeMap()) << "the same description keeps its node map";
  EXPECT_EQ(320, NodeOf<IInteger>(map, "Width").GetValue());
}

TEST_F(FakeCameras, OpenAccessOpensReadOnly) {
  // Set before Init, because the access mode is chosen when the device is opened.
  NodeOf<IEnumeration>(camera_->GetTLDeviceNodeMap(), "GevCCP").FromString("OpenAccess");
  camera_->Init();
  EXPECT_EQ(Producers::DeviceAccess::ReadOnly, core_->lastAccess);
  EXPECT_EQ(GenApi::RO, camera_->GetAccessMode());
  uint32_t raw = 1;
  // A raw port write does not pass through a node, so the camera itself has to refuse it.
  EXPECT_EQ(KESTRAVON_ERR_ACCESS_DENIED, CodeOf([&] { camera_->WritePort(kFakeWidthAddress, &raw, 4); }));
}

TEST_F(FakeCameras, AcquisitionStateErrors) {
  // The setup brings a closed camera into the wanted state, and the operation must then fail with
  // the given code.
  struct Case {
    const char* what;
    std::function<void()> setup;
    std::function<void()> operation;
    Error code;
  };
  const Case cases[] = {
      {"begin before Init", [] {}, [&] { camera_->BeginAcquisition(); }, KESTRAVON_ERR_NOT_INITIALIZED},
      {"next image before Init", [] {}, [&] { camera_->GetNextImage(0); }, KESTRAVON_ERR_NOT_INITIALIZED},
      {"end without begin", [&] { camera_->Init(); }, [&] { camera_->EndAcquisition(); }, KESTRAVON_ERR_NOT_AVAILABLE},
      {"next image without begin", [&] { camera_->Init(); }, [&] { camera_->GetNextImage(0); },
       KESTRAVON_ERR_NOT_AVAILABLE},
      {"second begin", [&] { camera_->Init(), camera_->BeginAcquisition(); }, [&] { camera_->BeginAcquisition(); },
       KESTRAVON_ERR_BUSY},
      {"stream the device lacks", [&] { camera_->Init(), camera_->BeginAcquisition(); },
       [&] { camera_->GetNextImage(0, 1); }, KESTRAVON_ERR_INVALID_PARAMETER},
      {"nothing within the timeout", [&] { camera_->Init(), camera_->BeginAcquisition(); },
       [&] { camera_->GetNextImage(10); }, KESTRAVON_ERR_TIMEOUT},
  };
  for (const Case& c : cases) {
    c.setup();
    EXPECT_EQ(c.code, CodeOf(c.operation)) << c.what;
    // Runs after every case, also after those that never called Init or are still streaming, so
    // DeInit has to accept each of these states and leave the camera closed for the next setup.
    camera_->DeInit();
  }
}

TEST_F(FakeCameras, AcquisitionLocksTheDeviceAndStartsAndStopsIt) {
  camera_->Init();
  GenApi::INodeMap& map = camera_->GetNodeMap();
  camera_->BeginAcquisition();
  EXPECT_TRUE(camera_->IsStreaming());
  // The stream's start and the device's acquisition start are counted apart, and each must happen
  // exactly once; the stops below mirror this.
  EXPECT_EQ(1, core_->starts);
  EXPECT_EQ(1, core_->acquisitionStarts);
  EXPECT_EQ(1, NodeOf<IInteger>(map, "TLParamsLocked").GetValue());
  // While TLParamsLocked is 1 the width cannot change, which keeps frames in step with the buffers
  // already set up. The same write succeeds after EndAcquisition.
  EXPECT_EQ(GENICAM_ERR_ACCESS, CodeOf([&] { NodeOf<IInteger>(map, "Width").SetValue(64); }));
  camera_->EndAcquisition();
  EXPECT_FALSE(camera_->IsStreaming());
  EXPECT_EQ(1, core_->stops);
  EXPECT_EQ(1, core_->acquisitionStops);
  EXPECT_EQ(0, NodeOf<IInteger>(map, "TLParamsLocked").GetValue());
  NodeOf<IInteger>(map, "Width").SetValue(64);
}

TEST_F(FakeCameras, ImagesLendTheStreamsBuffersAndOutliveTheStream) {
  camera_->Init();
  camera_->BeginAcquisition();
  ASSERT_TRUE(Push(1, 0x11));
  ImagePtr first = camera_->GetNextImage(1000);
  EXPECT_EQ(1u, first->GetFrameID());
  EXPECT_EQ(16u, first->GetWidth());
  EXPECT_EQ(PixelFormatEnums::Mono8, first->GetPixelFormat());
  EXPECT_TRUE(first->IsInUse());
  // Remembered only to compare addresses: after Release the buffer belongs to the stream again and
  // its pixels may be overwritten.
  const void* lent = first->GetData();
  // Gives the buffer back although the handle still exists, hence IsInUse turns false while first
  // is not null.
  first->Release();
  EXPECT_FALSE(first->IsInUse());

  // Ten buffers: the released one comes round again after the other nine.
  for (uint64_t id = 2; id <= 11; ++id) {
    ASSERT_TRUE(Push(id, static_cast<uint8_t>(id)));
    // The handle ends with each pass and returns its buffer, so the loop does not run the stream
    // dry.
    ImagePtr image = camera_->GetNextImage(1000);
    EXPECT_EQ(id, image->GetFrameID());
    // Frames 2 to 10 use the other nine buffers, so frame 11 is the first to land in the one that
    // held frame 1.
    if (id == 11) {
      EXPECT_EQ(lent, image->GetData());
    }
  }

  ASSERT_TRUE(Push(12, 0x5A));
  ImagePtr kept = camera_->GetNextImage(1000);
  camera_->EndAcquisition();
  camera_->DeInit();
  // The stream has ended and the device is closed, yet the image must still own readable memory.
  // Pixels 0 and 15 are the two ends of the default 16-pixel row.
  const auto* pixels = static_cast<const uint8_t*>(kept->GetData());
  EXPECT_EQ(0x5A, pixels[0]);
  EXPECT_EQ(0x5A, pixels[15]);
  EXPECT_TRUE(kept->IsInUse());
  kept = nullptr;  // the buffer goes with its last holder
}

namespace {

// Frames 1..pushed arrive with taken interleaved as the pattern says ('p' push,
// 't' take); returns the frame IDs taken and the underrun count.
struct ModeCase {
  const char* mode;
  const char* pattern;
  std::vector<uint64_t> taken;
  // How much the underrun counter must grow during this case, not its total.
  int64_t underruns;
};

}  // namespace

TEST_F(FakeCameras, BufferHandlingModes) {
  // With three buffers and five pushes, the plain modes keep frames 1 to 3 and count 4 and 5 as
  // two underruns. The overwrite modes let 4 replace 1 and 5 replace 2, leaving 3, 4, 5 without an
  // underrun. NewestOnly keeps just 5. The extra takes in a pattern find nothing and time out.
  const ModeCase cases[] = {
      {"OldestFirst", "ppppptttt", {1, 2, 3}, 2}, {"OldestFirstOverwrite", "ppppptttt", {3, 4, 5}, 0},
      {"NewestFirst", "ppppptttt", {3, 2, 1}, 2}, {"NewestFirstOverwrite", "ppppptttt", {5, 4, 3}, 0},
      {"NewestOnly", "ppppptttt", {5}, 0},        {"OldestFirst", "ptptpt", {1, 2, 3}, 0},
  };
  camera_->Init();
  for (const ModeCase& c : cases) {
    GenApi::INodeMap& stream = camera_->GetTLStreamNodeMap();
    NodeOf<IEnumeration>(stream, "StreamBufferHandlingMode").FromString(c.mode);
    NodeOf<IInteger>(stream, "StreamBufferCountManual").SetValue(3);
    // The counter may still hold the underruns of earlier cases, so the difference is checked.
    const int64_t before = NodeOf<IInteger>(stream, "StreamBufferUnderrunCount").GetValue();
    camera_->BeginAcquisition();
    EXPECT_EQ(3, NodeOf<IInteger>(stream, "StreamBufferCountResult").GetValue());
    std::vector<uint64_t> taken;
    uint64_t next = 1;
    for (const char* p = c.pattern; *p; ++p) {
      if (*p == 'p') {
        // The result is ignored on purpose, since some modes drop frames when no buffer is free.
        Push(next++);
      } else {
        try {
          // The temporary image dies at the end of the statement, so its buffer is free before the
          // next push. Holding it would change the results of the alternating pattern.
          taken.push_back(camera_->GetNextImage(0)->GetFrameID());  // released at once
        } catch (const Exception& e) {
          EXPECT_EQ(KESTRAVON_ERR_TIMEOUT, e.GetError());
        }
      }
    }
    camera_->EndAcquisition();
    EXPECT_EQ(c.taken, taken) << c.mode << " " << c.pattern;
    EXPECT_EQ(c.underruns, NodeOf<IInteger>(stream, "StreamBufferUnderrunCount").GetValue() - before) << c.mode;
  }
}

TEST_F(FakeCameras, IncompleteFramesAreCountedAndMarked) {
  camera_->Init();
  camera_->BeginAcquisition();
  // One description is reused for three frames, so the fields set for one frame have to be reset
  // before the next.
  Producers::FrameInfo info;
  info.frameId = 7;
  info.width = 4;
  info.height = 1;
  info.pixelFormat = 0x01080001;
  info.incomplete = true;
  info.status = static_cast<int32_t>(ImageStatus::IMAGE_MISSING_PACKETS);
  info.packets = 10;
  info.missingPackets = 3;
  core_->PushFrame({1, 2, 3, 4}, info);
  ImagePtr image = camera_->GetNextImage(1000);
  EXPECT_TRUE(image->IsIncomplete());
  // The producer's status number must reach the image unchanged.
  EXPECT_EQ(ImageStatus::IMAGE_MISSING_PACKETS, image->GetImageStatus());
  GenApi::INodeMap& stream = camera_->GetTLStreamNodeMap();
  EXPECT_EQ(1, NodeOf<IInteger>(stream, "StreamFailedBufferCount").GetValue());
  EXPECT_EQ(10, NodeOf<IInteger>(stream, "GevTotalPacketCount").GetValue());
  EXPECT_EQ(3, NodeOf<IInteger>(stream, "GevFailedPacketCount").GetValue());

  info.chunkLayout = Producers::ChunkLayout::GigEVision;  // four bytes are no chunk layout
  info.incomplete = false;
  info.status = 0;
  core_->PushFrame({1, 2, 3, 4}, info);
  image = camera_->GetNextImage(1000);
  // The producer reported status 0; the image finds the broken chunk layout itself and says so.
  EXPECT_EQ(ImageStatus::IMAGE_CHUNK_DATA_INVALID, image->GetImageStatus());
  EXPECT_FALSE(image->HasCRC());

  info.chunkLayout = Producers::ChunkLayout::None;
  info.pixelFormat = 0xDEAD;  // no format of the table
  info.status = 0;
  info.incomplete = false;
  core_->PushFrame({1, 2, 3, 4}, info);
  image = camera_->GetNextImage(1000);
  EXPECT_EQ(PixelFormatEnums::UNKNOWN_PIXELFORMAT, image->GetPixelFormat());
  // The unknown number is kept for the caller, and the data stays reachable even though the format
  // cannot be interpreted.
  EXPECT_EQ(0xDEADu, image->GetTLPixelFormat());
  EXPECT_NE(nullptr, image->GetData());
}

namespace {

// A packed frame as a camera delivers it: samples as one LSB-first bit
// stream, each row starting where the last ended (PFNC's layout) or on the
// next byte boundary.
struct PackedFrame {
  const char* name;
  uint32_t pixelFormat;
  // Here bits is the size of one sample, 10 or 12, without padding.
  uint32_t width, height, bits;
  bool runOn;       // rows run on
  bool incomplete;  // delivered as an incomplete frame
  uint64_t stride;  // what the image reports (0: the rows run on)
};

// Builds the bytes by placing single bits: sample i starts at its row's start plus its column
// times the sample size, lowest bit first. The height must be at least 1, because it is reduced by
// one below.
std::vector<uint8_t> PackRows(const PackedFrame& c, const std::vector<uint16_t>& samples) {
  const uint64_t rowBits = uint64_t{c.width} * c.bits;
  // Distance between row starts in bits. Five 12-bit samples take 60 bits; aligned rows start
  // every 64.
  const uint64_t rowStart = c.runOn ? rowBits : (rowBits + 7) / 8 * 8;
  // The last row gets no padding beyond its final byte. For 5 x 3 at 12 bits, rows that run on
  // need 180 bits or 23 bytes, and aligned rows need 2 * 64 + 60 = 188 bits or 24 bytes.
  std::vector<uint8_t> bytes((rowStart * (c.height - 1) + rowBits + 7) / 8);
  for (uint64_t i = 0; i < samples.size(); ++i) {
    // For i = 7 and width 5 this is row 1, column 2: bit 60 + 24 = 84 when rows run on, 64 + 24 =
    // 88 when they are aligned.
    const uint64_t first = i / c.width * rowStart + i % c.width * c.bits;
    for (uint32_t b = 0; b < c.bits; ++b)
      if ((samples[i] >> b) & 1) bytes[(first + b) / 8] |= static_cast<uint8_t>(1u << ((first + b) % 8));
  }
  return bytes;
}

}  // namespace

// The delivered length tells how packed rows that are not whole bytes lie.
TEST_F(FakeCameras, PackedRowsThatAreNotWholeBytesDecodeAsDelivered) {
  // Both 5 x 3 frames announce the same size and format and differ by one byte in length, 23
  // against 24. Stride 8 stands for 64-bit rows; four 10-bit samples fill exactly 5 bytes, so that
  // case has a stride although its rows also run on.
  const PackedFrame cases[] = {
      {"Mono12p, odd width, running on", 0x010C0047, 5, 3, 12, true, false, 0},
      {"Mono12p, odd width, byte-aligned rows", 0x010C0047, 5, 3, 12, false, false, 8},
      {"Mono10p, running on", 0x010A0046, 3, 4, 10, true, false, 0},
      {"Mono10p, rows of whole bytes", 0x010A0046, 4, 3, 10, true, false, 5},
      {"Mono12p, incomplete but all delivered", 0x010C0047, 5, 3, 12, true, true, 0},
  };
  camera_->Init();
  camera_->BeginAcquisition();
  uint64_t frameId = 0;
  for (const PackedFrame& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint16_t> samples(c.width * c.height);
    // Neighbouring samples differ, for example 7, 720, 1433 at 12 bits, so a row decoded from the
    // wrong bit offset does not match by chance.
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<uint16_t>((i * 0x2C9 + 7) & ((1u << c.bits) - 1));
    const std::vector<uint8_t> bytes = PackRows(c, samples);
    Producers::FrameInfo info;
    info.frameId = ++frameId;
    info.width = c.width;
    info.height = c.height;
    info.pixelFormat = c.pixelFormat;
    info.incomplete = c.incomplete;
    ASSERT_TRUE(core_->PushFrame(bytes, info));
    ImagePtr image = camera_->GetNextImage(1000);
    EXPECT_EQ(c.stride, image->GetStride());
    EXPECT_EQ(c.incomplete, image->IsIncomplete());
    // The image reports the length that was delivered, also for rows that run on.
    EXPECT_EQ(bytes.size(), image->GetImageSize());
    ImagePtr mono = image->Convert(PixelFormatEnums::Mono16);
    const auto* pixels = static_cast<const uint16_t*>(mono->GetData());
    // Mono16 holds the sample in its top bits: 12-bit values move up by 4, so 720 becomes 11520,
    // and 10-bit values move up by 6.
    for (size_t i = 0; i < samples.size(); ++i)
      ASSERT_EQ(samples[i] << (16 - c.bits), pixels[i]) << "pixel " << i % c.width << "," << i / c.width;
  }
}

TEST_F(FakeCameras, WaitersWakeWhenAcquisitionEndsOrTheCameraLeaves) {
  camera_->Init();
  camera_->BeginAcquisition();
  std::atomic<int> code{0};
  // No timeout is given, so the thread depends on being woken; if it were not, the join below
  // would hang.
  std::thread waiter([&] { code = CodeOf([&] { camera_->GetNextImage(); }).number; });
  camera_->EndAcquisition();
  waiter.join();
  // Aborted while waiting, or refused when the wait came after the end.
  EXPECT_TRUE(code == KESTRAVON_ERR_ABORT || code == KESTRAVON_ERR_NOT_AVAILABLE) << code;

  camera_->BeginAcquisition();
  // Cleared so that the code of the first round cannot satisfy the check of the second.
  code = 0;
  std::thread unplugged([&] { code = CodeOf([&] { camera_->GetNextImage(); }).number; });
  fake_->Unplug("if0", "if0-dev0");
  unplugged.join();
  // One code is expected here whether the thread was already waiting or called in after the device
  // had gone.
  EXPECT_EQ(KESTRAVON_ERR_NOT_AVAILABLE, code.load());
  EXPECT_FALSE(camera_->IsValid());
  EXPECT_EQ(GenApi::NA, camera_->GetAccessMode());
  EXPECT_EQ(1u, iface_->GetCameras(false).GetSize());
  // Closing a camera whose device has vanished must not throw, and it must not make the camera
  // usable again either.
  camera_->DeInit();
  EXPECT_EQ(KESTRAVON_ERR_NOT_AVAILABLE, CodeOf([&] { camera_->Init(); }));
}

namespace {

// Collects images from the acquisition thread for the test thread, which waits on the condition
// variable. The mutex covers the records while images may still arrive.
class Images : public ImageEvent {
 public:
  // Unregisters here because the override and the members still exist at this point; in the base
  // destructor a late notification would meet a half-destroyed object.
  ~Images() override { UnregisterFromAll(); }
  void OnImageEvent(ImagePtr image) override {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ids.push_back(image->GetFrameID());
      threads.push_back(std::this_thread::get_id());
      // Copying the handle keeps the image, and with it the buffer, beyond the return of the hook.
      if (keep) kept = image;
    }
    arrived.notify_all();
  }
  // Waits until count images have arrived (or a long while has passed).
  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate also handles images that came before the wait and wakeups without a cause. The
    // result is false if the count is not reached in 30 seconds.
    return arrived.wait_for(lock, std::chrono::seconds(30), [&] { return ids.size() >= count; });
  }
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<uint64_t> ids;
  std::vector<std::thread::id> threads;
  bool keep = false;
  ImagePtr kept;
};

// Records one entry per notification in three vectors, so equal indexes belong to the same event.
// It has no lock, so it suits tests that send from one thread and read after SendEvent returns.
class DeviceEvents : public DeviceEvent {
 public:
  ~DeviceEvents() override { UnregisterFromAll(); }
  void OnDeviceEvent(GenICam::gcstring name) override {
    names.push_back(name.c_str());
    ids.push_back(GetDeviceEventId());
    sizes.push_back(GetEventPayloadDataSize());
  }
  std::vector<std::string> names;
  std::vector<uint64_t> ids;
  std::vector<uint64_t> sizes;
};

class Arrivals : public InterfaceEvent {
 public:
  ~Arrivals() override { UnregisterFromAll(); }
  // Sign and serial go into one log, which lets a test check the order of arrivals and removals
  // together.
  void OnDeviceArrival(uint64_t serial) override { log.push_back("+" + std::to_string(serial)); }
  void OnDeviceRemoval(uint64_t serial) override { log.push_back("-" + std::to_string(serial)); }
  std::vector<std::string> log;
};

}  // namespace

TEST_F(FakeCameras, ImageEventsTakeImagesOnTheAcquisitionThread) {
  Images events;
  camera_->RegisterEvent(events);
  // Set before BeginAcquisition, while no image can arrive, so it needs no lock.
  events.keep = true;
  camera_->Init();
  camera_->BeginAcquisition();
  for (uint64_t id = 1; id <= 3; ++id) ASSERT_TRUE(Push(id));
  ASSERT_TRUE(events.WaitFor(3));
  EXPECT_EQ(KESTRAVON_ERR_TIMEOUT, CodeOf([&] { camera_->GetNextImage(0); })) << "the events take every image";
  camera_->EndAcquisition();  // the kept image stays valid
  // WaitFor saw the three images under the lock and no more are pushed, so the records can be read
  // directly.
  EXPECT_EQ((std::vector<uint64_t>{1, 2, 3}), events.ids);
  EXPECT_NE(std::this_thread::get_id(), events.threads.front());
  EXPECT_NE(nullptr, events.kept->GetData());

  camera_->UnregisterEvent(events);
  camera_->BeginAcquisition();
  // With no image event registered, the next frame has to reach GetNextImage again.
  ASSERT_TRUE(Push(9));
  EXPECT_EQ(9u, camera_->GetNextImage(1000)->GetFrameID());
  // An interface event does not fit a camera, so registering it is refused with an error code.
  EXPECT_EQ(KESTRAVON_ERR_INVALID_PARAMETER, CodeOf([&] {
              Arrivals wrongKind;
              camera_->RegisterEvent(wrongKind);
            }));
}

TEST_F(FakeCameras, ImagesGoBackToGetNextImageOnceTheLastImageEventIsDestroyed) {
  auto events = std::make_unique<Images>();
  camera_->RegisterEvent(*events);
  camera_->Init();
  camera_->BeginAcquisition();
  ASSERT_TRUE(Push(1));
  ASSERT_TRUE(events->WaitFor(1));
  // Destruction unregisters the event while acquisition is running. The acquisition thread must
  // notice that nobody takes images any more before it handles frame 2, or that frame would
  // vanish.
  events.reset();  // destroyed while registered, never unregistered
  ASSERT_TRUE(Push(2));
  EXPECT_EQ(2u, camera_->GetNextImage(30000)->GetFrameID()) << "the image after it is not lost";
}

TEST_F(FakeCameras, DeviceEventsArriveByNameAndFilter) {
  DeviceEvents all;
  DeviceEvents named;
  DeviceEvents other;
  // Registered without a name, this one hears both events; the other two hear only the name they
  // ask for.
  camera_->RegisterEvent(all);
  camera_->RegisterEvent(named, "EventTest");
  camera_->RegisterEvent(other, "EventOther");
  camera_->Init();
  Producers::DeviceEventData event;
  event.eventId = 0x9001;
  event.payload = {1, 2, 3};
  core_->SendEvent(event);
  event.eventId = 0x1234;
  event.payload.clear();
  core_->SendEvent(event);
  // 0x9001 is delivered under the name EventTest, while 0x1234 gets a name made from its number.
  // The cleared payload must show as size 0, not as the 3 bytes of the event before.
  EXPECT_EQ((std::vector<std::string>{"EventTest", "EventID_0x1234"}), all.names);
  EXPECT_EQ((std::vector<uint64_t>{0x9001, 0x1234}), all.ids);
  EXPECT_EQ((std::vector<uint64_t>{3, 0}), all.sizes);
  EXPECT_EQ((std::vector<std::string>{"EventTest"}), named.names);
  EXPECT_TRUE(other.names.empty());
}

namespace {

// Checks in every notification that the queries describe one event whole:
// the hook's name, the queried name, the ID and the payload all belong to
// the same camera's event.
class CrossCheckedEvents : public DeviceEvent {
 public:
  struct Expected {
    uint64_t id;
    std::string name;
    std::vector<uint8_t> payload;
  };
  explicit CrossCheckedEvents(std::vector<Expected> expected) : expected_(std::move(expected)) {}
  ~CrossCheckedEvents() override { UnregisterFromAll(); }
  void OnDeviceEvent(GenICam::gcstring name) override {
    // The ID is read before the yield and the name and payload after it, so state shared between
    // the two cameras would show up as values from different events.
    const uint64_t id = GetDeviceEventId();
    std::this_thread::yield();  // widens the window for the other camera's notification
    const std::string queried = GetDeviceEventName().c_str();
    const uint64_t size = GetEventPayloadDataSize();
    const uint8_t* bytes = GetEventPayloadData();
    std::vector<uint8_t> payload;
    // A null pointer leaves the copy empty, so an event without payload can still be compared.
    if (bytes) payload.assign(bytes, bytes + size);
    const std::string hookName = name.c_str();
    // Becomes true only if a single expected entry matches ID, hook name, queried name and payload
    // at once.
    bool whole = false;
    for (const Expected& e : expected_)
      whole = whole || (e.id == id && e.name == hookName && e.name == queried && e.payload == payload);
    // Taken after the queries on purpose: locking earlier would make the two notifications run one
    // after the other and hide the mixing this class looks for.
    std::lock_guard<std::mutex> lock(mutex_);
    ++delivered;
    // Keeps the first mixture alone, so thousands of bad notifications still give a short message.
    if (!whole && mixed.empty())
      mixed = "hook " + hookName + ", queried " + queried + ", id " + std::to_string(id) + ", " +
              std::to_string(payload.size()) + " bytes";
  }
  size_t Delivered() {
    std::lock_guard<std::mutex> lock(mutex_);
    return delivered;
  }
  std::string Mixed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return mixed;
  }

 private:
  // Never changed after construction, so both threads read it without the lock.
  const std::vector<Expected> expected_;
  std::mutex mutex_;
  size_t delivered = 0;
  std::string mixed;
};

}  // namespace

TEST_F(FakeCameras, OneDeviceEventOnTwoCamerasSeesEachNotificationWhole) {
  CameraPtr second = iface_->GetCameras().GetByIndex(1);
  std::shared_ptr<FakeDeviceCore> secondCore = fake_->Core("if0-dev1");
  // Different IDs, names and payload sizes, so any mixture shows.
  Producers::DeviceEventData a;
  a.eventId = 0xA001;
  a.payload.assign(24, 0xAA);
  Producers::DeviceEventData b;
  b.eventId = 0xB002;
  b.payload.assign(40, 0xBB);
  CrossCheckedEvents events({{a.eventId, "EventID_0xA001", a.payload}, {b.eventId, "EventID_0xB002", b.payload}});
  camera_->RegisterEvent(events);
  second->RegisterEvent(events);
  camera_->Init();
  second->Init();

  // Each thread sends 2000 events, so exactly 4000 notifications must arrive; fewer would mean
  // lost ones.
  constexpr int kRounds = 2000;
  // Holds both threads back until the two exist, so that their events overlap.
  std::atomic<bool> go{false};
  auto send = [&](FakeDeviceCore& core, const Producers::DeviceEventData& event) {
    while (!go) std::this_thread::yield();
    for (int i = 0; i < kRounds; ++i) core.SendEvent(event);
  };
  // std::thread copies its arguments; the reference wrappers pass the cores and events themselves.
  std::thread first(send, std::ref(*core_), std::cref(a));
  std::thread other(send, std::ref(*secondCore), std::cref(b));
  go = true;
  first.join();
  other.join();

  EXPECT_EQ(2u * kRounds, events.Delivered());
  EXPECT_EQ("", events.Mixed()) << "a notification saw another camera's event";
}

TEST_F(FakeCameras, ADeviceEventOnTwoCamerasMayDestroyItselfInItsNotification) {
  // An event that deletes itself from inside its own hook by resetting the unique_ptr that owns
  // it.
  struct SelfDestroying : DeviceEvent {
    ~SelfDestroying() override { UnregisterFromAll(); }
    void OnDeviceEvent(GenICam::gcstring) override {
      // The counter lives outside the object, so the test can read it after the object is gone.
      ++*calls;
      EXPECT_EQ(0x9001u, GetDeviceEventId());
      owner->reset();  // nothing of the event is touched after this
    }
    std::unique_ptr<SelfDestroying>* owner = nullptr;
    int* calls = nullptr;
  };
  int calls = 0;
  auto events = std::make_unique<SelfDestroying>();
  // The event needs the address of its own owner, which exists only once the unique_ptr has been
  // made.
  events->owner = &events;
  events->calls = &calls;
  CameraPtr second = iface_->GetCameras().GetByIndex(1);
  camera_->RegisterEvent(*events);
  second->RegisterEvent(*events);
  camera_->Init();
  second->Init();
  Producers::DeviceEventData event;
  event.eventId = 0x9001;
  core_->SendEvent(event);
  // The first send destroyed the event, so this one must find no registration left on the second
  // camera, and the count stays at 1.
  fake_->Core("if0-dev1")->SendEvent(event);
  EXPECT_EQ(nullptr, events);
  EXPECT_EQ(1, calls) << "the destroyed event left the other camera too";
}

TEST_F(FakeCameras, ArrivalAndRemovalReachInterfaceEvents) {
  Arrivals events;
  // Registered on the system, it still receives what happens on the interface if0.
  system_->RegisterInterfaceEvent(events);
  FakeDevice device;
  device.info.id = "if0-new";
  device.info.serialNumberValue = 4242;
  fake_->Plug("if0", device);
  EXPECT_EQ(3u, iface_->GetCameras(false).GetSize()) << "arrival adds the device";
  fake_->Unplug("if0", "if0-new");
  fake_->Unplug("if0", "if0-dev1");
  // Notifications keep the order of the three changes. Two devices plus one arrival minus two
  // removals leave the single camera checked next.
  EXPECT_EQ((std::vector<std::string>{"+4242", "-4242", "-1001"}), events.log);
  EXPECT_EQ(1u, iface_->GetCameras(false).GetSize());
  EXPECT_EQ(KESTRAVON_ERR_INVALID_PARAMETER, CodeOf([&] {
              Images wrongKind;
              iface_->RegisterEvent(wrongKind);
            }));
}

TEST_F(FakeCameras, InterfaceCommandsUpdateTheListAndSendActionCommands) {
  GenApi::INodeMap& tl = iface_->GetTLNodeMap();
  // The keys are first stored in nodes; executing the command gathers them into one request.
  NodeOf<IInteger>(tl, "GevActionDeviceKey").SetValue(1);
  NodeOf<IInteger>(tl, "GevActionGroupKey").SetValue(2);
  NodeOf<IInteger>(tl, "GevActionGroupMask").SetValue(4);
  NodeOf<ICommand>(tl, "ActionCommand").Execute();
  // Fatal on failure, because the lines below index the first entry.
  ASSERT_EQ(1u, fake_->actionCommands.size());
  EXPECT_EQ(2u, fake_->actionCommands[0].request.groupKey);
  EXPECT_EQ(4u, fake_->actionCommands[0].request.groupMask);

  FakeDevice quiet;  // added without a report: only an update finds it
  quiet.info.id = "if0-quiet";
  {
    // The test changes the fake's state behind its methods, so it must hold the fake's own mutex.
    std::lock_guard<std::mutex> lock(fake_->mutex);
    fake_->interfaces[0].devices.push_back(quiet);
  }
  // The new device is not visible yet: reading the count does not search for devices.
  EXPECT_EQ(2, NodeOf<IInteger>(tl, "DeviceCount").GetValue());
  NodeOf<ICommand>(tl, "DeviceUpdateList").Execute();
  EXPECT_EQ(3, NodeOf<IInteger>(tl, "DeviceCount").GetValue());
  EXPECT_EQ(KESTRAVON_ERR_NOT_AVAILABLE, CodeOf([&] { NodeOf<ICommand>(tl, "AutoForceIP").Execute(); }));
}

TEST_F(FakeCameras, PacketSizeDiscoveryNeedsAnOpenDevice) {
  core_->maxPacketSize = 9000;
  EXPECT_EQ(KESTRAVON_ERR_NOT_INITIALIZED, CodeOf([&] { camera_->DiscoverMaxPacketSize(); }));
  camera_->Init();
  EXPECT_EQ(9000u, camera_->DiscoverMaxPacketSize());
  // The discovered size is also stored in the device's transport layer map.
  EXPECT_EQ(9000, NodeOf<IInteger>(camera_->GetTLDeviceNodeMap(), "GevDeviceMaximumPacketSize").GetValue());
}

TEST_F(FakeCameras, GuiXmlIsTheDevicesDescription) {
  EXPECT_EQ(std::string(kFakeDeviceXml), camera_->GetGuiXml().c_str());
  // The camera was never initialised, so fetching the description opened a connection and closed
  // it again.
  EXPECT_EQ(1, core_->closes) << "read through a connection of its own";
}

TEST_F(FakeCameras, CameraLifeIsLogged) {
  struct Records : LoggingEvent {
    ~Records() override { UnregisterFromAll(); }
    void OnLogEvent(LoggingEventDataPtr data) override {
      const std::string message = data->GetLogMessage();
      // Other records may arrive as well, so only those that name this camera are counted.
      if (message.find("camera 'if0-dev0'") != std::string::npos) lines.push_back(message);
    }
    std::vector<std::string> lines;
  } records;
  system_->RegisterLoggingEvent(records);
  // Set before Init, so that the level already applies to the first record.
  system_->SetLoggingEventPriorityLevel(LOG_LEVEL_INFO);
  camera_->Init();
  camera_->BeginAcquisition();
  camera_->EndAcquisition();
  camera_->DeInit();
  ASSERT_EQ(4u, records.lines.size());
  EXPECT_NE(std::string::npos, records.lines[0].find("opened"));
  EXPECT_NE(std::string::npos, records.lines[1].find("acquisition started"));
  EXPECT_NE(std::string::npos, records.lines[2].find("acquisition stopped"));
  EXPECT_NE(std::string::npos, records.lines[3].find("closed"));
}

TEST_F(FakeCameras, TheLastSystemHandleClosesOpenCameras) {
  camera_->Init();
  camera_->BeginAcquisition();
  // The camera is streaming and camera_ is still held; giving up these two handles must stop the
  // stream and close the device without EndAcquisition or DeInit.
  iface_ = nullptr;
  system_ = nullptr;
  EXPECT_EQ(1, core_->closes);
  EXPECT_EQ(1, core_->stops);
  EXPECT_FALSE(camera_->IsValid());
  EXPECT_FALSE(camera_->IsStreaming());
  // The camera handle outlives its system but cannot be opened again.
  EXPECT_EQ(KESTRAVON_ERR_NOT_AVAILABLE, CodeOf([&] { camera_->Init(); }));
}
