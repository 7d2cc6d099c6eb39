/*
 * Exercises the virtual cameras end to end, from their XML description to the pixels they deliver.
 * Two tests compare the description with the register and pixel format tables, without a system.
 * The others open a camera through the VirtualSystem fixture, set features through its node map,
 * acquire, and compare images with values computed from column, row and frame ID. Settings such as
 * Width are locked during acquisition, so tests change them before BeginAcquisition or after
 * EndAcquisition.
 */
#include "VirtualFixture.h"

#include <Kestravon/GenApi/IRegister.h>

#include "image/PixelFormatTable.h"
#include "producers/virtual/Registers.h"
#include "producers/virtual/Scene.h"
#include "producers/virtual/VirtualProducer.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

using namespace Kestravon;
using namespace Kestravon::Testing;
using GenApi::IEnumeration;
using GenApi::IFloat;
using GenApi::IInteger;

TEST(VirtualCameraXml, LoadsStrictlyAndMatchesTheRegisterMap) {
  GenApi::NodeMap map;
  map.SetStrictLoading(true);
  map.LoadXMLFromString(Virtual::CameraXml());
  for (uint32_t i = 0; i < static_cast<uint32_t>(Virtual::Reg::Count); ++i) {
    const Virtual::RegInfo& info = Virtual::InfoOf(static_cast<Virtual::Reg>(i));
    // A register's node is either named with the suffix "Reg" or carries the plain name, so both
    // are tried in that order.
    GenApi::INode* node = map.GetNode((std::string(info.name) + "Reg").c_str());
    if (!node) node = map.GetNode(info.name);
    // The cast of a null pointer is null, so the assertion below catches a missing node as well as
    // one that is not a register.
    auto* reg = dynamic_cast<GenApi::IRegister*>(node);
    ASSERT_NE(nullptr, reg) << info.name;
    EXPECT_EQ(info.length, reg->GetLength()) << info.name;
    // A register with several instances has no single address to compare; its length is still
    // checked above.
    if (info.count == 1) {
      EXPECT_EQ(int64_t(info.address), reg->GetAddress()) << info.name;
    }
  }
}

// The description's pixel format entries carry the codes of the library's
// pixel format table, and list exactly the formats the cameras render.
TEST(VirtualCameraXml, PixelFormatValuesAreTheTableCodes) {
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(Virtual::CameraXml().c_str()));
  // Looks a name up in the library's table by scanning the enumeration. Values without a table
  // entry are skipped, and -1 marks an unknown name.
  auto tableCode = [](const std::string& name) -> int64_t {
    for (int32_t i = 0; i < static_cast<int32_t>(PixelFormatEnums::NUM_PIXELFORMAT); ++i) {
      const Detail::PixelFormatInfo* info = Detail::FindPixelFormat(static_cast<PixelFormatEnums>(i));
      if (info && name == info->name) return static_cast<int64_t>(info->code);
    }
    return -1;
  };
  for (const char* enumeration : {"PixelFormat", "ChunkPixelFormat"}) {
    const std::string path = std::string("//Enumeration[@Name='") + enumeration + "']/EnumEntry";
    const pugi::xpath_node_set entries = document.select_nodes(path.c_str());
    std::vector<std::string> names;
    for (const pugi::xpath_node& entry : entries) {
      const std::string name = entry.node().attribute("Name").value();
      // Base 0 accepts both decimal and 0x-prefixed values.
      const int64_t value = std::stoll(entry.node().child_value("Value"), nullptr, 0);
      names.push_back(name);
      EXPECT_NE(0, value) << enumeration << " " << name;
      EXPECT_EQ(tableCode(name), value) << enumeration << " " << name;
      // This is the producer's own table, separate from the library's, so the description, the
      // library and the renderer must all agree on the code.
      const Virtual::PixelFormatInfo* rendered = Virtual::FindPixelFormat(name.c_str());
      ASSERT_NE(nullptr, rendered) << enumeration << " " << name << " is not rendered";
      EXPECT_EQ(value, int64_t{rendered->code}) << enumeration << " " << name;
    }
    // Expands to the name of each format in Formats.def. The loop above shows that listed formats
    // are rendered; this one shows that rendered formats are listed.
    static const char* const kRendered[] = {
#define VIRTUAL_FORMAT(name, bits, layout, packed, models) #name,
#include "producers/virtual/Formats.def"
#undef VIRTUAL_FORMAT
    };
    for (const char* name : kRendered)
      EXPECT_NE(names.end(), std::find(names.begin(), names.end(), name)) << enumeration << " lacks " << name;
  }
}

// The ramp moves by 8 grey levels a frame and wraps at 256: in frame 31, column 8 is 8 + 248 =
// 256, which is 0. Forty frames therefore cover a full cycle and part of the next.
TEST_F(VirtualSystem, MovingRampFramesComeInOrderWithTheirPixels) {
  CameraPtr camera = Open(0);
  GenApi::INodeMap& map = camera->GetNodeMap();
  Set(map, "TestPattern", "GreyHorizontalRampMoving");
  EXPECT_EQ(64 * 8, Int(map, "PayloadSize"));
  camera->BeginAcquisition();
  for (uint64_t expected = 1; expected <= 40; ++expected) {
    ImagePtr image = camera->GetNextImage(5000);
    ASSERT_EQ(expected, image->GetFrameID());
    ASSERT_EQ(64u, image->GetWidth());
    ASSERT_EQ(8u, image->GetHeight());
    const auto* pixels = static_cast<const uint8_t*>(image->GetData());
    for (uint32_t r = 0; r < 8; ++r)
      for (uint32_t i = 0; i < 64; ++i)
        ASSERT_EQ(uint8_t(i + 8 * expected), pixels[r * 64 + i]) << "frame " << expected << " at " << i << "," << r;
  }
  camera->EndAcquisition();
  // The stream has 500 buffers for these frames, so a slow test must not cost any.
  EXPECT_EQ(0, Int(camera->GetTLStreamNodeMap(), "StreamBufferUnderrunCount"));
}

namespace {

// The mean of an image's Mono8 pixels.
double MeanOf(const ImagePtr& image) {
  // In Mono8 one byte is one pixel, so GetImageSize serves as the pixel count below. The image
  // must not be empty, as that count is the divisor.
  ImagePtr mono = image->Convert(PixelFormatEnums::Mono8);
  const auto* p = static_cast<const uint8_t*>(mono->GetData());
  double sum = 0;
  for (uint64_t i = 0; i < mono->GetImageSize(); ++i) sum += p[i];
  return sum / double(mono->GetImageSize());
}

}  // namespace

TEST_F(VirtualSystem, GeometryShapesThePayloadAndTheImage) {
  CameraPtr camera = Open(0, 128, 16);
  GenApi::INodeMap& map = camera->GetNodeMap();
  Set(map, "TestPattern", "GreyHorizontalRamp");
  NodeOf<IInteger>(map, "OffsetX").SetValue(40);
  NodeOf<IInteger>(map, "OffsetY").SetValue(6);
  EXPECT_EQ(128 * 16, Int(map, "PayloadSize"));
  // Each limit depends on the other setting: an offset of 40 leaves 2408 columns for the width,
  // and a width of 128 leaves offsets up to 2320.
  EXPECT_EQ(2448 - 40, NodeOf<IInteger>(map, "Width").GetMax());
  EXPECT_EQ(2448 - 128, NodeOf<IInteger>(map, "OffsetX").GetMax());
  camera->BeginAcquisition();
  ImagePtr image = camera->GetNextImage(5000);
  EXPECT_EQ(40u, image->GetOffsetX());
  EXPECT_EQ(6u, image->GetOffsetY());
  const auto* pixels = static_cast<const uint8_t*>(image->GetData());
  EXPECT_EQ(40, pixels[0]) << "the ramp counts columns of the full image";
  EXPECT_EQ(uint8_t(40 + 127), pixels[127]);
  camera->EndAcquisition();

  Set(map, "ReverseX", "1");
  NodeOf<IInteger>(map, "BinningHorizontal").SetValue(2);
  EXPECT_EQ(1224, Int(map, "WidthMax"));
  camera->BeginAcquisition();
  image = camera->GetNextImage(5000);
  // The image has been replaced, so the pointer has to be fetched again.
  pixels = static_cast<const uint8_t*>(image->GetData());
  // The region still covers ramp values 40 to 167 and is reversed within itself: 167 comes first
  // and 40 last.
  EXPECT_EQ(uint8_t(40 + 127), pixels[0]) << "mirrored";
  EXPECT_EQ(40, pixels[127]);
  camera->EndAcquisition();

  // Possible again because the acquisition has ended.
  NodeOf<IInteger>(map, "Width").SetValue(64);
  NodeOf<IInteger>(map, "Height").SetValue(4);
  EXPECT_EQ(64 * 4, Int(map, "PayloadSize"));
}

// Converting to Mono8 must give the same grey values whatever the bit depth or packing. In frame
// 1, the last pixel is 63 + 7 + 8 = 78.
TEST_F(VirtualSystem, EveryMonoFormatCarriesTheSameRamp) {
  CameraPtr camera = Open(0);
  GenApi::INodeMap& map = camera->GetNodeMap();
  Set(map, "TestPattern", "GreyDiagonalRampMoving");
  for (const char* format : {"Mono8", "Mono10", "Mono12", "Mono16", "Mono10p", "Mono12p"}) {
    Set(map, "PixelFormat", format);
    camera->BeginAcquisition();
    ImagePtr image = camera->GetNextImage(5000);
    EXPECT_EQ(format, std::string(image->GetPixelFormatName().c_str()));
    // The size differs by format: 512 pixels take 512 bytes in Mono8 and 640 in Mono10p.
    EXPECT_EQ(uint64_t(Int(map, "PayloadSize")), image->GetImageSize()) << format;
    ImagePtr mono = image->Convert(PixelFormatEnums::Mono8);
    const auto* pixels = static_cast<const uint8_t*>(mono->GetData());
    for (uint32_t r = 0; r < 8; ++r)
      for (uint32_t i = 0; i < 64; ++i)
        ASSERT_EQ(uint8_t(i + r + 8 * image->GetFrameID()), pixels[r * 64 + i]) << format << " at " << i << "," << r;
    camera->EndAcquisition();
  }
  // Camera 0 is the mono one. The entry exists in the description but is not available there,
  // hence an access error, where an unknown entry gives an invalid argument.
  EXPECT_EQ(GENICAM_ERR_ACCESS, CodeOf([&] { Set(map, "PixelFormat", "BayerRG8"); })) << "not a mono format";
}

TEST_F(VirtualSystem, ExposureAndGainBrightenTheScene) {
  CameraPtr camera = Open(0, 256, 64);
  GenApi::INodeMap& map = camera->GetNodeMap();
  // Sets both values with the camera stopped and starts a new acquisition, so results differ by
  // exposure and gain rather than by the scene's movement.
  auto meanAt = [&](double exposure, double gain) {
    NodeOf<IFloat>(map, "ExposureTime").SetValue(exposure);
    NodeOf<IFloat>(map, "Gain").SetValue(gain);
    camera->BeginAcquisition();
    const double mean = MeanOf(camera->GetNextImage(5000));
    camera->EndAcquisition();
    return mean;
  };
  // Each acquisition's first frame shows the same part of the scene.
  const double base = meanAt(4000, 0);
  EXPECT_GT(base, 20.0) << "the scene is not black";
  EXPECT_NEAR(2 * base, meanAt(8000, 0), 0.02 * base);
  // Gain is in decibels: 6.0206 dB is 20 * log10(2), a factor of two, the same as doubling the
  // exposure. The tolerance is 1 % of the doubled mean.
  EXPECT_NEAR(2 * base, meanAt(4000, 6.0206), 0.02 * base);

  camera->BeginAcquisition();
  ImagePtr first = camera->GetNextImage(5000);
  ImagePtr second = camera->GetNextImage(5000);
  EXPECT_NE(0, std::memcmp(first->GetData(), second->GetData(), first->GetImageSize())) << "the scene moves";
  camera->EndAcquisition();
}

TEST_F(VirtualSystem, AcquisitionModesEndAfterTheirFrames) {
  CameraPtr camera = Open(0);
  GenApi::INodeMap& map = camera->GetNodeMap();
  struct Case {
    const char* mode;
    int64_t count;
    uint64_t frames;
  };
  // SingleFrame has to ignore the frame count of 5 and stop after one; MultiFrame obeys it.
  for (const Case& c : {Case{"SingleFrame", 5, 1}, Case{"MultiFrame", 5, 5}}) {
    Set(map, "AcquisitionMode", c.mode);
    NodeOf<IInteger>(map, "AcquisitionFrameCount").SetValue(c.count);
    camera->BeginAcquisition();
    // Frame IDs start at 1 again with each acquisition.
    for (uint64_t id = 1; id <= c.frames; ++id) EXPECT_EQ(id, camera->GetNextImage(5000)->GetFrameID()) << c.mode;
    // At the fixture's 500 frames a second, 100 ms would bring about 50 more frames if the camera
    // had not stopped.
    EXPECT_EQ(KESTRAVON_ERR_TIMEOUT, CodeOf([&] { camera->GetNextImage(100); })) << c.mode;
    camera->EndAcquisition();
  }
}

TEST_F(VirtualSystem, FramesWaitForTheirTrigger) {
  CameraPtr camera = Open(0);
  GenApi::INodeMap& map = camera->GetNodeMap();
  Set(map, "TriggerMode", "On");
  camera->BeginAcquisition();
  // With the trigger mode on, starting the acquisition alone yields no frame.
  EXPECT_EQ(KESTRAVON_ERR_TIMEOUT, CodeOf([&] { camera->GetNextImage(100); }));
  // Sent without waiting for images; all three must still become frames.
  for (int i = 0; i < 3; ++i) NodeOf<GenApi::ICommand>(map, "TriggerSoftware").Execute();
  for (uint64_t id = 1; id <= 3; ++id) EXPECT_EQ(id, camera->GetNextImage(5000)->GetFrameID());

  // Line0 reads Line1, which the user output drives: its rising edge triggers.
  Set(map, "TriggerSource", "Line0");
  Set(map, "LineSelector", "Line1");
  Set(map, "LineSource", "UserOutput0");
  Set(map, "UserOutputValue", "1");
  // One bit per line: 3 means that Line0 and Line1 are both high, so Line0 does follow Line1.
  EXPECT_EQ(3, Int(map, "LineStatusAll"));
  EXPECT_EQ(4u, camera->GetNextImage(5000)->GetFrameID());
  Set(map, "UserOutputValue", "0");
  EXPECT_EQ(KESTRAVON_ERR_TIMEOUT, CodeOf([&] { camera->GetNextImage(100); })) << "a falling edge does not";

  // An action command whose keys match triggers and is answered.
  Set(map, "TriggerSource", "Action0");
  // A command matches when the device and group keys are equal and the masks share a bit: 0x3 &
  // 0x2 is 0x2, not zero.
  NodeOf<IInteger>(map, "ActionDeviceKey").SetValue(0x1234);
  NodeOf<IInteger>(map, "ActionGroupKey").SetValue(7);
  NodeOf<IInteger>(map, "ActionGroupMask").SetValue(0x3);
  std::array<ActionCommandResult, 4> results{};
  // Goes in as the room in the array and comes back as the number of answers, so it is set to 4
  // again before the second command.
  uint32_t count = 4;
  system_->SendActionCommand(0x1234, 7, 0x2, 0, &count, results.data());
  ASSERT_EQ(1u, count);
  EXPECT_EQ(ACTION_COMMAND_STATUS_OK, results[0].Status);
  EXPECT_EQ(0x7F01000Au, results[0].DeviceAddress);
  EXPECT_EQ(5u, camera->GetNextImage(5000)->GetFrameID());
  count = 4;
  system_->SendActionCommand(0x1234, 8, 0x2, 0, &count, results.data());
  EXPECT_EQ(0u, count) << "another group key";
  camera->EndAcquisition();
}

// The result is the lower of the requested rate and what the exposure allows, one million divided
// by the microseconds. At 100 us the request of 100 wins; 20000 us allows just 50. With the rate
// disabled, 10 us gives 100000.
TEST_F(VirtualSystem, FrameRateAndExposureSetTheResultingRate) {
  CameraPtr camera = Open(0);
  GenApi::INodeMap& map = camera->GetNodeMap();
  NodeOf<IFloat>(map, "AcquisitionFrameRate").SetValue(100.0);
  EXPECT_DOUBLE_EQ(100.0, NodeOf<IFloat>(map, "AcquisitionResultingFrameRate").GetValue());
  NodeOf<IFloat>(map, "ExposureTime").SetValue(20000.0);
  EXPECT_DOUBLE_EQ(50.0, NodeOf<IFloat>(map, "AcquisitionResultingFrameRate").GetValue());
  Set(map, "AcquisitionFrameRateEnable", "0");
  NodeOf<IFloat>(map, "ExposureTime").SetValue(10.0);
  EXPECT_DOUBLE_EQ(100000.0, NodeOf<IFloat>(map, "AcquisitionResultingFrameRate").GetValue());
}

TEST_F(VirtualSystem, BadValuesAreRefusedByTheNodeMapAndTheCamera) {
  CameraPtr camera = Open(0);
  GenApi::INodeMap& map = camera->GetNodeMap();
  uint8_t bytes[4] = {0, 0, 0, 7};  // Width 7, big-endian
  struct Case {
    const char* what;
    std::function<void()> operation;
    Error code;
  };
  // Port accesses bypass the node map's checks, so those cases show the camera refusing by itself.
  // The others go through features.
  const Case cases[] = {
      {"Width off its increment", [&] { NodeOf<IInteger>(map, "Width").SetValue(60); }, GENICAM_ERR_OUT_OF_RANGE},
      {"Width past its maximum", [&] { NodeOf<IInteger>(map, "Width").SetValue(4096); }, GENICAM_ERR_OUT_OF_RANGE},
      {"Width written raw", [&] { camera->WritePort(0x1010, bytes, 4); }, GENICAM_ERR_OUT_OF_RANGE},
      {"ExposureTime below its minimum", [&] { NodeOf<IFloat>(map, "ExposureTime").SetValue(1.0); },
       GENICAM_ERR_OUT_OF_RANGE},
      {"an unknown entry", [&] { Set(map, "TestPattern", "Stripes"); }, GENICAM_ERR_INVALID_ARGUMENT},
      {"a read-only register", [&] { camera->WritePort(0x1000, bytes, 4); }, GENICAM_ERR_ACCESS},
      {"an unmapped address", [&] { camera->ReadPort(0x0F00, bytes, 4); }, KESTRAVON_ERR_INVALID_ADDRESS},
      {"half a register", [&] { camera->WritePort(0x1010, bytes, 2); }, KESTRAVON_ERR_INVALID_ADDRESS},
      {"the Default user set", [&] { NodeOf<GenApi::ICommand>(map, "UserSetSave").Execute(); }, GENICAM_ERR_ACCESS},
  };
  for (const Case& c : cases) EXPECT_EQ(c.code, CodeOf(c.operation)) << c.what;
  // None of the refused writes may have left a trace; this is the width that Open set.
  EXPECT_EQ(64, Int(map, "Width"));
  camera->BeginAcquisition();
  EXPECT_EQ(GENICAM_ERR_ACCESS, CodeOf([&] { NodeOf<IInteger>(map, "Width").SetValue(32); })) << "locked";
  // 32 is a valid width, so the running acquisition is the one reason left to refuse it.
  bytes[3] = 32;
  EXPECT_EQ(GENICAM_ERR_ACCESS, CodeOf([&] { camera->WritePort(0x1010, bytes, 4); })) << "the camera locks it too";
  camera->EndAcquisition();
}

TEST_F(VirtualSystem, UserSetsSaveAndLoadSettings) {
  CameraPtr camera = Open(0);
  GenApi::INodeMap& map = camera->GetNodeMap();
  NodeOf<IInteger>(map, "Width").SetValue(96);
  Set(map, "UserSetSelector", "UserSet1");
  NodeOf<GenApi::ICommand>(map, "UserSetSave").Execute();
  // Moves away from the saved 96, so that the load has something to restore.
  NodeOf<IInteger>(map, "Width").SetValue(32);
  NodeOf<GenApi::ICommand>(map, "UserSetLoad").Execute();
  EXPECT_EQ(96, Int(map, "Width"));
  // The Default set can be loaded, though saving to it is refused. Its width is the full 2448, not
  // the 64 that Open chose.
  Set(map, "UserSetSelector", "Default");
  NodeOf<GenApi::ICommand>(map, "UserSetLoad").Execute();
  EXPECT_EQ(2448, Int(map, "Width")) << "the factory settings";
}

TEST_F(VirtualSystem, ClockLatchesAndCountersCount) {
  CameraPtr camera = Open(0);
  GenApi::INodeMap& map = camera->GetNodeMap();
  NodeOf<GenApi::ICommand>(map, "TimestampLatch").Execute();
  const int64_t first = Int(map, "TimestampLatchValue");
  // The value stands still until the next latch, so a second one is needed to see the clock
  // advance.
  NodeOf<GenApi::ICommand>(map, "TimestampLatch").Execute();
  EXPECT_GT(Int(map, "TimestampLatchValue"), first);
  Set(map, "CounterEventSource", "FrameStart");
  // A camera left running could start a fourth frame before the counter is read; stopping after 3
  // makes the count exact.
  Set(map, "AcquisitionMode", "MultiFrame");
  NodeOf<IInteger>(map, "AcquisitionFrameCount").SetValue(3);
  camera->BeginAcquisition();
  uint64_t last = 0;
  for (int i = 0; i < 3; ++i) {
    ImagePtr image = camera->GetNextImage(5000);
    EXPECT_GT(image->GetTimeStamp(), last);
    last = image->GetTimeStamp();
  }
  camera->EndAcquisition();
  EXPECT_EQ(3, Int(map, "CounterValue"));
  NodeOf<GenApi::ICommand>(map, "CounterReset").Execute();
  EXPECT_EQ(0, Int(map, "CounterValue"));
}

TEST_F(VirtualSystem, FullFramesCarryTheirPixelsToTheLastRow) {
  // Large frames take another copying path; rows of 2440 bytes do not fill
  // whole 16-byte blocks and start unaligned.
  for (int64_t width : {2448, 2440}) {
    CameraPtr camera = Open(0, width, 2048);
    GenApi::INodeMap& map = camera->GetNodeMap();
    Set(map, "TestPattern", "GreyHorizontalRampMoving");
    camera->BeginAcquisition();
    for (int frame = 0; frame < 2; ++frame) {
      ImagePtr image = camera->GetNextImage(10000);
      const auto* pixels = static_cast<const uint8_t*>(image->GetData());
      // The shift wraps like the pixels do: 8 in frame 1 and 16 in frame 2.
      const uint8_t shift = uint8_t(8 * image->GetFrameID());
      // Samples the first two rows, a middle one and the last. The step of 7 shares no factor with
      // 16, so the samples fall on every position within a 16-byte block.
      for (uint64_t row : {uint64_t{0}, uint64_t{1}, uint64_t{1023}, uint64_t{2047}})
        for (uint64_t x = 0; x < uint64_t(width); x += 7)
          ASSERT_EQ(uint8_t(x + shift), pixels[row * width + x]) << width << " at " << x << "," << row;
      // Steps of 7 from column 0 miss the last column in both widths, so the frame's final byte is
      // checked on its own.
      ASSERT_EQ(uint8_t(width - 1 + shift), pixels[2047 * width + width - 1]);
    }
    camera->EndAcquisition();
    // Closes the camera so that the next width can open the same one afresh.
    camera->DeInit();
  }
}
