/*
 * Exercises the virtual camera producer from its plan text up to streamed images. The first two
 * tests call the plan parser alone, while the rest run a system through the fixture: Start takes a
 * plan string, system_ lists what came of it, and Open hands back a camera ready to configure.
 * Image checks set nodes, begin acquisition, take a frame and end acquisition before the next
 * setting. Timed and plugged cameras come and go on the producer's thread, so the listeners keep
 * their state under a mutex or in atomics, and tests poll with WaitUntil where nothing else orders
 * the two threads.
 */
#include "VirtualFixture.h"

#include <Kestravon/ImageStatistics.h>
#include <Kestravon/LoggingEventData.h>

#include "producers/virtual/VirtualProducer.h"

#include <atomic>
#include <mutex>
#include <thread>

using namespace Kestravon;
using namespace Kestravon::Testing;
using GenApi::IEnumeration;
using GenApi::IFloat;
using GenApi::IInteger;

// A semicolon separates interfaces, a comma separates cameras and a colon gives a count, with
// spaces ignored. An unset plan and an empty one differ: nullptr yields one mono and one colour
// camera, "" yields a single interface without cameras.
TEST(VirtualCameraPlan, ParsesTheSyntaxAndRefusesTheRest) {
  using Virtual::ModelKind;
  const auto M = ModelKind::Mono, C = ModelKind::Color, P = ModelKind::Polarized;
  struct Case {
    const char* value;
    std::vector<std::vector<ModelKind>> interfaces;
  };
  // Empty parts still make interfaces: "color:0;;mono" gives three, the first because its count is
  // zero, the second because nothing stands between the semicolons, and the third with one mono
  // camera.
  const Case good[] = {
      {nullptr, {{M, C}}},
      {"mono", {{M}}},
      {" mono : 3 , polarized ", {{M, M, M, P}}},
      {"mono:2;color,polarized", {{M, M}, {C, P}}},
      {"", {{}}},
      {"color:0;;mono", {{}, {}, {M}}},
  };
  for (const Case& c : good) {
    std::string error;
    const auto plan = Virtual::ParseCameraPlan(c.value, error);
    ASSERT_TRUE(plan) << (c.value ? c.value : "(unset)") << ": " << error;
    std::vector<std::vector<ModelKind>> interfaces;
    // The plan is flattened to model kinds so that it compares directly with the table. A camera
    // written without "@" must also come out untimed.
    for (const auto& iface : *plan) {
      interfaces.emplace_back();
      for (const auto& camera : iface.cameras) {
        interfaces.back().push_back(camera.model);
        EXPECT_FALSE(camera.schedule.timed) << c.value;
      }
    }
    EXPECT_EQ(c.interfaces, interfaces) << (c.value ? c.value : "(unset)");
  }
  // Each entry breaks one rule. A count must be a whole number no higher than a limit below 65,
  // and it must stand before the time, so "mono@1s:2" fails. Times need a unit of s or ms, take no
  // fraction or sign, and stop short of 3601s. The durations after a plus must not be zero,
  // although the arrival time may be, and at most two may follow.
  for (const char* bad : {"mnoo", "mono:65", "mono:x", "mono:-1", "mono:", "mono:1:2", "mono,,color", "mono@", "mono@5",
                          "mono@5m", "mono@-5ms", "mono@1.5s", "mono@3601s", "mono@1s+", "mono@1s+0ms", "mono@1s+1s+0s",
                          "mono@1s+1s+1s+1s", "mono@1s@2s", "mono@1s:2"}) {
    std::string error;
    EXPECT_FALSE(Virtual::ParseCameraPlan(bad, error)) << bad;
    // A refusal must also explain itself, because the caller has only this text to report.
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(VirtualCameraPlan, TimesSayWhenACameraArrivesLeavesAndComesBack) {
  using std::chrono::milliseconds;
  using Virtual::CameraSchedule;
  struct Case {
    const char* value;
    uint32_t count;
    CameraSchedule schedule;
  };
  // The schedule holds a timed flag, then the arrival, the stay and the time away, in
  // milliseconds. "color:2 @ 2s + 500ms" therefore gives 2000, 500 and no third value: both
  // cameras arrive after two seconds, leave half a second later and do not return.
  const Case cases[] = {
      {"color@0ms", 1, {true, milliseconds(0), std::nullopt, std::nullopt}},
      {"color:2 @ 2s + 500ms", 2, {true, milliseconds(2000), milliseconds(500), std::nullopt}},
      {"color@3600s+1ms+1ms", 1, {true, milliseconds(3600000), milliseconds(1), milliseconds(1)}},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto plan = Virtual::ParseCameraPlan(c.value, error);
    ASSERT_TRUE(plan) << c.value << ": " << error;
    ASSERT_EQ(c.count, (*plan)[0].cameras.size()) << c.value;
    // A count repeats the whole entry, so every camera made from it carries the same schedule.
    for (const auto& camera : (*plan)[0].cameras) {
      EXPECT_EQ(Virtual::ModelKind::Color, camera.model);
      EXPECT_EQ(c.schedule, camera.schedule) << c.value;
    }
  }
}

// Serial numbers count up per model and not per position. In "mono:2;polarized" the third camera
// is therefore 21500001, the first of its model, although two mono cameras come before it and it
// sits on another interface.
TEST_F(VirtualSystem, ThePlanChoosesInterfacesAndCamerasWithSerialNumbersByModel) {
  Start(nullptr);
  InterfaceList interfaces = system_->GetInterfaces();
  ASSERT_EQ(1u, interfaces.GetSize());
  CameraList cameras = system_->GetCameras();
  ASSERT_EQ(2u, cameras.GetSize()) << "one mono and one colour camera by default";
  EXPECT_EQ("21300001", cameras[0]->GetUniqueID());
  EXPECT_EQ("21400001", cameras[1]->GetUniqueID());
  EXPECT_EQ("VC-2448 Virtual Color",
            NodeOf<GenApi::IString>(cameras[1]->GetTLDeviceNodeMap(), "DeviceModelName").GetValue());

  Start("mono:2;polarized");
  ASSERT_EQ(2u, system_->GetInterfaces().GetSize());
  cameras = system_->GetCameras();
  ASSERT_EQ(3u, cameras.GetSize());
  EXPECT_EQ("21300002", cameras[1]->GetUniqueID());
  EXPECT_EQ("21500001", cameras[2]->GetUniqueID());
  // The address node is an integer whose ToString gives the dotted form, which is why it is
  // compared as text.
  EXPECT_EQ("127.1.1.10", NodeOf<IInteger>(cameras[2]->GetTLDeviceNodeMap(), "GevDeviceIPAddress").ToString());
}

TEST_F(VirtualSystem, AMalformedPlanIsRefusedWithALoggedError) {
  struct Errors : LoggingEvent {
    // Unregistering has to happen in this destructor. Once it has finished, the object is only its
    // base class and a late log call could no longer reach the override or the vector.
    ~Errors() override { UnregisterFromAll(); }
    void OnLogEvent(LoggingEventDataPtr data) override {
      if (data->GetPriority() == LOG_LEVEL_ERROR) lines.push_back(data->GetLogMessage());
    }
    std::vector<std::string> lines;
  } errors;
  Start("mono:100");
  system_->RegisterLoggingEvent(errors);
  // The listener joined after Start, so the refusal has to be logged during this listing for the
  // test to see it. A refused plan leaves no interfaces at all instead of falling back to the
  // default cameras.
  EXPECT_EQ(0u, system_->GetInterfaces().GetSize());
  ASSERT_FALSE(errors.lines.empty());
  EXPECT_NE(std::string::npos, errors.lines[0].find("KESTRAVON_VIRTUAL_CAMERAS='mono:100' refused"));
}

TEST_F(VirtualSystem, EachModelOffersItsOwnPixelFormats) {
  struct Case {
    uint32_t camera;
    std::vector<std::string> formats;
  };
  // The order matters as well as the content, since the symbolics are compared as a vector.
  // Indexes 0, 1 and 2 are the fixture's mono, colour and polarised cameras.
  const Case cases[] = {
      {0, {"Mono8", "Mono10", "Mono12", "Mono16", "Mono10p", "Mono12p"}},
      {1, {"Mono8", "BayerRG8", "BayerRG10", "BayerRG12", "BayerRG16", "BayerRG10p", "BayerRG12p", "RGB8", "BGR8"}},
      {2, {"Mono8", "Polarized8", "Polarized10p", "Polarized12p", "Polarized16"}},
  };
  for (const Case& c : cases) {
    CameraPtr camera = Open(c.camera);
    GenApi::StringList_t symbolics;
    NodeOf<IEnumeration>(camera->GetNodeMap(), "PixelFormat").GetSymbolics(symbolics);
    std::vector<std::string> formats(symbolics.begin(), symbolics.end());
    EXPECT_EQ(c.formats, formats) << c.camera;
    // Every format delivers the ramp: passed through as grey it is the same image.
    Set(camera->GetNodeMap(), "TestPattern", "GreyHorizontalRamp");
    for (const std::string& format : formats) {
      Set(camera->GetNodeMap(), "PixelFormat", format.c_str());
      camera->BeginAcquisition();
      ImagePtr image = camera->GetNextImage(5000);
      EXPECT_EQ(format, image->GetPixelFormatName().c_str());
      // No chunks are enabled here, so the payload is the image alone and the two sizes must
      // agree.
      EXPECT_EQ(uint64_t(Int(camera->GetNodeMap(), "PayloadSize")), image->GetImageSize()) << format;
      // Polarised formats first pass through an extraction that computes nothing, which gives
      // Convert an image it can turn into Mono8.
      if (format.rfind("Polarized", 0) == 0)
        image =
            image->ExtractPolarization(PolarizationAlgorithm::NO_POLARIZATION, PolarizationResolution::FULL_RESOLUTION);
      ImagePtr mono = image->Convert(PixelFormatEnums::Mono8, ColorProcessingAlgorithm::NO_COLOR_PROCESSING);
      const auto* pixels = static_cast<const uint8_t*>(mono->GetData());
      // Row 3 of a 64 pixel wide image starts at byte 192, and the ramp there rises by one per
      // column, so pixel 10 must be 10. Formats with more bits must scale down to the same values.
      for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(i, pixels[3 * 64 + i]) << format << " at " << i;
      camera->EndAcquisition();
    }
    camera->DeInit();
  }
}

TEST_F(VirtualSystem, EveryModelInEveryAcquisitionMode) {
  struct Mode {
    const char* name;
    uint64_t frames;  // then nothing more comes
  };
  for (uint32_t index = 0; index < 3; ++index) {
    CameraPtr camera = Open(index);
    GenApi::INodeMap& map = camera->GetNodeMap();
    // Set once for all three modes, yet only MultiFrame may obey it: SingleFrame has to stop after
    // one frame although the count says 3.
    NodeOf<IInteger>(map, "AcquisitionFrameCount").SetValue(3);
    for (const Mode& mode : {Mode{"Continuous", 0}, Mode{"SingleFrame", 1}, Mode{"MultiFrame", 3}}) {
      Set(map, "AcquisitionMode", mode.name);
      camera->BeginAcquisition();
      // Zero marks a mode without an end, for which ten frames are taken as a sample. Frame IDs
      // must start again at 1 with each acquisition, or the second mode would already fail.
      const uint64_t frames = mode.frames ? mode.frames : 10;
      for (uint64_t id = 1; id <= frames; ++id)
        EXPECT_EQ(id, camera->GetNextImage(5000)->GetFrameID()) << index << " " << mode.name;
      // Only the bounded modes are probed for silence, because a continuous camera would deliver
      // another frame within the 100 ms.
      if (mode.frames) {
        EXPECT_EQ(KESTRAVON_ERR_TIMEOUT, CodeOf([&] { camera->GetNextImage(100); })) << mode.name;
      }
      camera->EndAcquisition();
    }
    camera->DeInit();
  }
}

TEST_F(VirtualSystem, TheColourCameraSeesColoursAndBalancesThem) {
  CameraPtr camera = Open(1);
  GenApi::INodeMap& map = camera->GetNodeMap();
  Set(map, "PixelFormat", "RGB8");
  Set(map, "TestPattern", "ColorBar");
  struct Bar {
    int64_t offsetX;
    uint8_t r, g, b;
  };
  // Only the first pixel of each image is read, so moving OffsetX picks the bar: 0 lands in white,
  // 320 in yellow, 640 in cyan and 2384 in black.
  for (const Bar& bar : {Bar{0, 255, 255, 255}, Bar{320, 255, 255, 0}, Bar{640, 0, 255, 255}, Bar{2384, 0, 0, 0}}) {
    NodeOf<IInteger>(map, "OffsetX").SetValue(bar.offsetX);
    camera->BeginAcquisition();
    ImagePtr image = camera->GetNextImage(5000);
    const auto* p = static_cast<const uint8_t*>(image->GetData());
    EXPECT_EQ((std::vector<int>{bar.r, bar.g, bar.b}), (std::vector<int>{p[0], p[1], p[2]})) << bar.offsetX;
    camera->EndAcquisition();
  }

  NodeOf<IInteger>(map, "OffsetX").SetValue(0);
  Set(map, "TestPattern", "Off");
  NodeOf<IFloat>(map, "ExposureTime").SetValue(4000.0);
  // Takes one frame and divides its mean red by its mean green, so overall brightness cancels out.
  // The image is still used after EndAcquisition, so it has to stay readable once streaming stops.
  auto redOverGreen = [&] {
    camera->BeginAcquisition();
    ImagePtr image = camera->GetNextImage(5000);
    camera->EndAcquisition();
    ImageStatistics statistics;
    image->CalculateStatistics(statistics);
    float red = 0, green = 0;
    statistics.GetMean(StatisticsChannel::Red, red);
    statistics.GetMean(StatisticsChannel::Green, green);
    return red / green;
  };
  const double plain = redOverGreen();
  Set(map, "BalanceRatioSelector", "Red");
  NodeOf<IFloat>(map, "BalanceRatio").SetValue(2.0);
  // Red is doubled against a plain ratio taken before the gain was touched. If plain were 0.6, the
  // result would have to lie within 0.03 of 1.2. This holds only while red stays below the top of
  // its range.
  EXPECT_NEAR(2 * plain, redOverGreen(), 0.05 * plain);
  Set(map, "BalanceWhiteAuto", "Once");
  // The result is dropped on purpose: this frame gives the single balancing run an acquisition to
  // work in. The next call then measures the balanced colours.
  redOverGreen();
  EXPECT_EQ("Off", NodeOf<IEnumeration>(map, "BalanceWhiteAuto").ToString()) << "Once returns to Off";
  EXPECT_NEAR(1.0, redOverGreen(), 0.05) << "balanced";
}

TEST_F(VirtualSystem, ThePolarisationCameraSeesPolarisedLight) {
  CameraPtr camera = Open(2, 256, 2048);
  GenApi::INodeMap& map = camera->GetNodeMap();
  NodeOf<IFloat>(map, "ExposureTime").SetValue(10000.0);
  camera->BeginAcquisition();
  ImagePtr image = camera->GetNextImage(5000);
  camera->EndAcquisition();
  EXPECT_EQ(PixelFormatEnums::Polarized8, image->GetPixelFormat());
  ImagePtr dolp =
      image->ExtractPolarization(PolarizationAlgorithm::DOLP_GRAYSCALE, PolarizationResolution::QUARTER_RESOLUTION);
  const auto* p = static_cast<const uint8_t*>(dolp->GetData());
  const uint64_t w = dolp->GetWidth(), h = dolp->GetHeight();
  double top = 0, bottom = 0;
  // Sums one row near the top and one near the bottom, eight rows in from either edge. Dividing by
  // the width gives means on the 0 to 255 scale, where a higher value is a higher degree of
  // polarisation.
  for (uint64_t x = 0; x < w; ++x) top += p[8 * w + x], bottom += p[(h - 8) * w + x];
  EXPECT_LT(top / w, 40.0) << "little polarisation at the top";
  EXPECT_GT(bottom / w, 200.0) << "nearly full polarisation at the bottom";
}

namespace {

// Records arrivals and removals as a sign and a serial number, such as "+21400002". The producer's
// thread writes while the test's thread reads, so a reader that may overlap with a callback must
// take the public mutex. Entry i of log and of threads belong to the same event.
class Arrivals : public InterfaceEvent {
 public:
  ~Arrivals() override { UnregisterFromAll(); }
  void OnDeviceArrival(uint64_t serial) override { Note("+", serial); }
  void OnDeviceRemoval(uint64_t serial) override { Note("-", serial); }
  void Note(const char* sign, uint64_t serial) {
    std::lock_guard<std::mutex> lock(mutex);
    log.push_back(sign + std::to_string(serial));
    threads.push_back(std::this_thread::get_id());
  }
  std::mutex mutex;
  std::vector<std::string> log;
  std::vector<std::thread::id> threads;
};

}  // namespace

TEST_F(VirtualSystem, CamerasArriveAndLeaveOnTheProducersThread) {
  Arrivals events;
  system_->RegisterInterfaceEvent(events);
  const uint64_t serial = Kestravon::VirtualCameras::PlugCamera(Kestravon::VirtualCameras::Model::Color);
  // The fixture already has colour camera 21400001, so the plugged one gets the next number of its
  // model.
  EXPECT_EQ(21400002u, serial);
  CameraList cameras = system_->GetCameras();
  ASSERT_EQ(4u, cameras.GetSize());
  EXPECT_EQ("21400002", cameras[3]->GetUniqueID());

  // Unplugged while streaming: the waiting thread wakes, nothing hangs.
  CameraPtr camera = Open(3);
  // With the trigger on and no trigger sent, no frame can arrive, so the waiter below can only be
  // released by the unplugging.
  Set(camera->GetNodeMap(), "TriggerMode", "On");
  camera->BeginAcquisition();
  std::atomic<int> code{0};
  std::thread waiter([&] { code = CodeOf([&] { camera->GetNextImage(); }).number; });
  Kestravon::VirtualCameras::UnplugCamera(serial);
  waiter.join();
  EXPECT_EQ(KESTRAVON_ERR_NOT_AVAILABLE, code.load());
  EXPECT_FALSE(camera->IsValid());
  EXPECT_EQ(3u, system_->GetCameras().GetSize());
  // Ending and closing a camera that has gone must not throw, since an exception here would fail
  // the test.
  camera->EndAcquisition();
  camera->DeInit();

  // Nothing waits before this check, so both events must have been delivered by now.
  EXPECT_EQ((std::vector<std::string>{"+21400002", "-21400002"}), events.log);
  EXPECT_NE(std::this_thread::get_id(), events.threads[0]);
  EXPECT_EQ(KESTRAVON_ERR_INVALID_ID, CodeOf([&] { Kestravon::VirtualCameras::UnplugCamera(serial); }));
  EXPECT_EQ(KESTRAVON_ERR_INVALID_INDEX,
            CodeOf([] { Kestravon::VirtualCameras::PlugCamera(Kestravon::VirtualCameras::Model::Mono, 5); }));
  // Without a running system there is nowhere to plug a camera, which has its own code, distinct
  // from the wrong index above.
  system_ = nullptr;
  EXPECT_EQ(KESTRAVON_ERR_NOT_AVAILABLE,
            CodeOf([] { Kestravon::VirtualCameras::PlugCamera(Kestravon::VirtualCameras::Model::Mono); }));
}

TEST_F(VirtualSystem, ATimedCameraKeepsItsSerialNumberAndIsNotThereAtTheStart) {
  // The first mono camera is an hour away but already owns 21300001, so the one present must be
  // 21300002. Numbers follow the plan and not the order of arrival.
  Start("mono@3600s,mono,color@0ms");
  CameraList cameras = system_->GetCameras();
  // The size is not compared with 1, because the colour camera is due at once and may already be
  // here.
  ASSERT_FALSE(cameras.GetSize() == 0);
  EXPECT_EQ("21300002", cameras[0]->GetUniqueID()) << "the first mono camera has not arrived";
  EXPECT_TRUE(WaitUntil([&] { return system_->GetCameras().GetSize() == 2; })) << "the colour camera arrives";
  EXPECT_EQ("21400001", system_->GetCameras()[1]->GetUniqueID());
}

TEST_F(VirtualSystem, ATimedCameraComesAndGoesOnTheProducersThread) {
  // The colour camera arrives after 5 ms, stays 5 ms, is away 5 ms and starts over. Four events
  // need that cycle to repeat.
  Start("mono,color@5ms+5ms+5ms");
  Arrivals events;
  system_->RegisterInterfaceEvent(events);
  const auto seen = [&] {
    std::lock_guard<std::mutex> lock(events.mutex);
    return events.log.size();
  };
  ASSERT_TRUE(WaitUntil([&] { return seen() >= 4; }));
  system_->UnregisterInterfaceEvent(events);
  std::lock_guard<std::mutex> lock(events.mutex);
  // The listener joined a running system, so the first entry may be either sign. Only the
  // alternation and the unchanged serial number are certain.
  for (size_t i = 0; i < events.log.size(); ++i) {
    EXPECT_EQ("21400001", events.log[i].substr(1));
    if (i > 0) {
      EXPECT_NE(events.log[i - 1][0], events.log[i][0]) << "arrivals and removals take turns";
    }
    EXPECT_NE(std::this_thread::get_id(), events.threads[i]);
  }
}

namespace {

// Opens every camera that arrives, from the arrival event (on the producer's
// thread, under the producer's report), and closes it again.
class OpenOnArrival : public InterfaceEvent {
 public:
  explicit OpenOnArrival(InterfacePtr iface) : iface_(std::move(iface)) {}
  ~OpenOnArrival() override { UnregisterFromAll(); }
  void OnDeviceArrival(uint64_t serial) override {
    for (const CameraPtr& camera : iface_->GetCameras(false)) {
      if (camera->GetUniqueID() != std::to_string(serial).c_str()) continue;
      // CodeOf turns an exception into a code, so none escapes into the producer's thread. Any
      // failure sets a flag that stays set, and the test reads it later on its own thread.
      const RaisedCode code = CodeOf([&] {
        camera->Init();
        camera->DeInit();
      });
      if (code == KESTRAVON_ERR_SUCCESS)
        ++opened;
      else
        unexpected = true;
    }
  }
  void OnDeviceRemoval(uint64_t) override {}
  InterfacePtr iface_;
  std::atomic<int> opened{0};
  std::atomic<bool> unexpected{false};
};

}  // namespace

// Cameras come and go on the producer's thread while the application opens
// them from that thread (its arrival events) and from its own, and the system
// shuts down with a camera open and more arrivals due: nothing hangs, and
// ThreadSanitizer sees the lock orders of every one of these paths together.
TEST_F(VirtualSystem, CamerasArriveWhileTheyAreOpenedAndTheSystemShutsDown) {
  for (int round = 0; round < 3; ++round) {
    // The mono camera stays for the whole round, while the colour camera and two polarised ones
    // cycle every few milliseconds, which makes opening collide with arrivals and removals.
    Start("mono,color@0ms+3ms+2ms,polarized:2@1ms+2ms+1ms");
    InterfacePtr iface = system_->GetInterfaces().GetByIndex(0);
    OpenOnArrival events(iface);
    iface->RegisterEvent(events);
    ASSERT_TRUE(WaitUntil([&] {
      // Present cameras opened here while others arrive and leave; one that
      // has just left is refused as no longer available, nothing else.
      for (const CameraPtr& camera : system_->GetCameras(false, true)) {
        const RaisedCode code = CodeOf([&] {
          camera->Init();
          camera->DeInit();
        });
        EXPECT_TRUE(code == KESTRAVON_ERR_SUCCESS || code == KESTRAVON_ERR_NOT_AVAILABLE ||
                    code == KESTRAVON_ERR_INVALID_ID)
            << ::testing::PrintToString(code);
      }
      return events.opened.load() >= 4;
    })) << "round "
        << round;
    EXPECT_FALSE(events.unexpected.load()) << "an arrived camera could not be opened from its arrival event";
    // Index 0 is the untimed mono camera, so opening it does not race with a removal.
    CameraPtr open = CameraAt(0);
    open->Init();
    system_ = nullptr;  // arrivals and removals are still due
    // The test's pointer outlives the system, and must then report a closed, invalid camera
    // instead of touching what is gone.
    EXPECT_FALSE(open->IsInitialized());
    EXPECT_FALSE(open->IsValid());
  }
}
