// kestravon list, features, get and set over the virtual cameras: what they
// print, the camera address syntax, and the errors of bad names and values.

#include <gtest/gtest.h>

#include "ToolRunner.h"

namespace KestravonTest {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The default virtual cameras: one interface with a mono and a colour camera.
constexpr const char* kMonoSerial = "21300001";
constexpr const char* kColorSerial = "21400001";

TEST(List, ShowsEveryInterfaceAndCameraWithTheIndexesTheAddressTakes) {
  const ToolRun run = RunTool({"list"}, {{"KESTRAVON_VIRTUAL_CAMERAS", "mono:2;color"}});
  EXPECT_EQ(0, run.exitCode) << run.err;
  EXPECT_TRUE(Has(run.out, "interface 0: ")) << run.out;
  EXPECT_TRUE(Has(run.out, "interface 1: ")) << run.out;
  EXPECT_TRUE(Has(run.out, "  camera 0: Kestravon VM-2448 Virtual Mono, serial 21300001, Custom\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "  camera 1: Kestravon VM-2448 Virtual Mono, serial 21300002, Custom\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "  camera 2: Kestravon VC-2448 Virtual Color, serial 21400001, Custom\n")) << run.out;

  const ToolRun none = RunTool({"list"}, {{"KESTRAVON_VIRTUAL_CAMERAS", "mono:0"}});
  EXPECT_EQ(2, none.exitCode);
  EXPECT_TRUE(Has(none.out, "no cameras")) << none.out;
  EXPECT_TRUE(Has(none.err, "no camera found")) << none.err;
}

TEST(CameraAddress, SelectsBySerialNumberOrIndex) {
  struct Case {
    std::vector<std::string> address;
    const char* serial;
  } cases[] = {
      {{}, kMonoSerial},
      {{"--camera", kColorSerial}, kColorSerial},
      {{"--camera", "1"}, kColorSerial},
      {{"-c", "0"}, kMonoSerial},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"get", "DeviceSerialNumber"};
    arguments.insert(arguments.end(), c.address.begin(), c.address.end());
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ(std::string(c.serial) + "\n", run.out);
  }
  for (const char* unknown : {"2", "nope", "-1"}) {
    const ToolRun run = RunTool({"get", "Width", "--camera", unknown});
    EXPECT_EQ(2, run.exitCode) << unknown;
    EXPECT_TRUE(Has(run.err, std::string("no camera ") + unknown + " ")) << run.err;
  }
}

TEST(Features, ListsTheTreeByCategoryWithValuesAccessAndRanges) {
  const ToolRun all = RunTool({"features"});
  EXPECT_EQ(0, all.exitCode) << all.err;
  EXPECT_EQ(0u, all.out.find("Root\n")) << all.out;
  EXPECT_TRUE(Has(all.out, "\n  ImageFormatControl\n")) << all.out;
  EXPECT_TRUE(Has(all.out, "    Width ")) << all.out;
  EXPECT_TRUE(Has(all.out, " Integer     RW  2448  [8..2448 step 8]\n")) << all.out;
  EXPECT_TRUE(Has(all.out, " Enumeration RW  Mono8  {Mono8, Mono10, Mono12, Mono16, Mono10p, Mono12p}\n")) << all.out;
  EXPECT_TRUE(Has(all.out, " String      RO  VM-2448 Virtual Mono\n")) << all.out;

  const ToolRun filtered = RunTool({"features", "--filter", "WIDTH"});
  EXPECT_EQ(0, filtered.exitCode) << filtered.err;
  EXPECT_TRUE(Has(filtered.out, "    Width ")) << filtered.out;
  EXPECT_TRUE(Has(filtered.out, "    SensorWidth ")) << filtered.out;
  EXPECT_FALSE(Has(filtered.out, "Height")) << filtered.out;
  EXPECT_FALSE(Has(filtered.out, "AnalogControl")) << filtered.out;

  const ToolRun xml = RunTool({"features", "--xml"});
  EXPECT_EQ(0, xml.exitCode) << xml.err;
  EXPECT_TRUE(Has(xml.out, "<RegisterDescription")) << xml.out.substr(0, 200);

  EXPECT_EQ(1, RunTool({"features", "--visibility", "everyone"}).exitCode);
}

TEST(SetAndGet, WritesByTheNodesKindAndPrintsWhatItReadsBack) {
  struct Case {
    std::vector<std::string> arguments;
    const char* printed;
  } cases[] = {
      {{"set", "Width", "1280"}, "Width=1280\n"},
      {{"set", "Width", "0x500"}, "Width=1280\n"},
      {{"set", "ExposureTime", "5000"}, "ExposureTime=5000 us\n"},
      {{"set", "ReverseX", "true"}, "ReverseX=true\n"},
      {{"set", "PixelFormat", "Mono16"}, "PixelFormat=Mono16\n"},
      {{"set", "DeviceUserID", "left"}, "DeviceUserID=left\n"},
      {{"set", "TimestampLatch"}, "TimestampLatch=done\n"},
      {{"get", "PixelFormat"}, "Mono8\n"},
      {{"get", "AcquisitionFrameRate"}, "30 Hz\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ(c.printed, run.out);
  }
}

TEST(SetAndGet, BadNamesKindsAndValuesExitWithTwoSayingWhy) {
  struct Case {
    std::vector<std::string> arguments;
    const char* says;
  } cases[] = {
      {{"set", "NoSuchFeature", "1"}, "no feature NoSuchFeature"},
      {{"get", "NoSuchFeature"}, "no feature NoSuchFeature"},
      {{"set", "Width", "wide"}, "Width is an Integer: 'wide' is not an integer"},
      {{"set", "ExposureTime", "long"}, "ExposureTime is a Float: 'long' is not a number"},
      {{"set", "ReverseX", "maybe"}, "ReverseX is a Boolean: 'maybe' is not true or false"},
      {{"set", "Width", "99999"}, "Width: 99999 is out of range 8..2448"},
      {{"set", "Width", "1283"}, "Width: 1283 is not 8 plus a multiple of 8"},
      {{"set", "ExposureTime", "-1"}, "ExposureTime: -1 is out of range"},
      {{"set", "PixelFormat", "BayerRG8"}, "PixelFormat has no entry 'BayerRG8' (choices: Mono8, Mono10"},
      {{"set", "DeviceModelName", "mine"}, "DeviceModelName is not writable (access RO)"},
      {{"set", "ImageFormatControl", "1"}, "ImageFormatControl is a Category"},
      {{"get", "AcquisitionStart"}, "AcquisitionStart (Command) has no value to read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(2, run.exitCode);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_TRUE(Has(run.err, std::string("kestravon: ") + c.says)) << run.err;
  }
}

}  // namespace
}  // namespace KestravonTest
