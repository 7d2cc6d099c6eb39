// The object layer over the virtual cameras under load and faults: many
// cameras streaming while others come and go, a camera unplugged while an
// application waits for its images, register accesses that fail while a
// camera is brought up, images that outlive their acquisition and camera,
// and subscribers disposed while their notifications are on their way.
// Streams have a fixed size and rate (64 x 64 pixels at 100 frames per
// second unless a case says otherwise); only the buffer handling mode that
// promises it is held to deliver every frame.

#include <Kestravon/VirtualCameras.h>

#include "CameraFixture.h"
#include "ManagedImageFixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace KestravonTest;
namespace Virtual = Kestravon::VirtualCameras;

namespace {

constexpr uint64_t kWait = 5000;  // ms; far above any frame interval here

// Sets up a camera for a stream of 64 x 64 pixels at a fixed rate, handled
// by the given mode with the given number of buffers.
void Configure(IManagedCamera& camera, const char* mode, double rate = 100.0, int64_t buffers = 200) {
  camera.Width()->Value(64);
  camera.Height()->Value(64);
  camera.ExposureTime()->Value(100.0);
  camera.AcquisitionFrameRateEnable()->Value(true);
  camera.AcquisitionFrameRate()->Value(rate);
  camera.TLStream()->StreamBufferCountManual()->Value(buffers);
  camera.TLStream()->StreamBufferHandlingMode()->FromString(mode);
}

std::vector<uint8_t> PixelsOf(const IManagedImage& image) {
  const auto* data = reinterpret_cast<const uint8_t*>(image.DataPtr());
  return std::vector<uint8_t>(data, data + image.DataSize());
}

uint64_t SerialOf(IManagedCamera& camera) { return std::stoull(camera.TLDevice()->DeviceSerialNumber()->Value()); }

std::shared_ptr<IManagedCamera> FindCamera(IManagedSystem& system, uint64_t serial) {
  for (const auto& camera : system.GetCameras())
    if (SerialOf(*camera) == serial) return camera;
  return nullptr;
}

// A system over the given virtual cameras, with a recorder of its log records.
class VirtualFaults : public ::testing::Test {
 protected:
  // The virtual producer reads the plan when the native system starts, so
  // the system of a previous plan goes first.
  void Start(const char* cameras) {
    system_.reset();
    cameras_.reset();
    cameras_ = std::make_unique<Kestravon::Testing::ScopedEnv>("KESTRAVON_VIRTUAL_CAMERAS", cameras);
    system_ = std::make_unique<ManagedSystem>();
  }
  void SetUp() override { Start("mono,color"); }
  void TearDown() override {
    ManagedLogger::Instance().UnregisterLoggingEvent();
    system_.reset();
  }

  Kestravon::Testing::ScopedEnv producers_{"KESTRAVON_PRODUCERS", "virtual"};
  std::unique_ptr<Kestravon::Testing::ScopedEnv> cameras_;
  std::unique_ptr<ManagedSystem> system_;
};

}  // namespace

// Eight cameras of every model stream at once while another thread plugs a
// camera, finds it in a new camera list, opens every other one, unplugs it
// and enumerates again.
// OldestFirst with buffers to spare delivers every frame in order; the
// overwriting modes may drop frames but hand out the ones they keep in order.
TEST_F(VirtualFaults, EightCamerasStreamWhileAnotherThreadEnumeratesPlugsAndUnplugs) {
  Start("mono:3,color:3,polarized:2");
  const CameraList cameras = system_->GetCameras();
  ASSERT_EQ(8u, cameras.size());
  const char* const modes[8] = {"OldestFirst", "OldestFirst",          "OldestFirst", "OldestFirst",
                                "NewestOnly",  "OldestFirstOverwrite", "NewestOnly",  "OldestFirstOverwrite"};
  constexpr uint64_t kFrames = 100;  // a second of frames per camera
  for (size_t i = 0; i < cameras.size(); ++i) {
    cameras[i]->Init();
    Configure(*cameras[i], modes[i]);
  }

  struct Received {
    std::vector<uint64_t> ids;
    size_t incomplete = 0;
    std::string error;
  };
  std::vector<Received> received(cameras.size());
  std::atomic<int> streaming{static_cast<int>(cameras.size())};
  std::vector<std::thread> consumers;
  for (size_t i = 0; i < cameras.size(); ++i) {
    consumers.emplace_back([&, i] {
      try {
        cameras[i]->BeginAcquisition();
        while (received[i].ids.empty() || received[i].ids.back() < kFrames) {
          const auto image = cameras[i]->GetNextImage(kWait);
          received[i].ids.push_back(image->FrameID());
          if (image->IsIncomplete()) ++received[i].incomplete;
          image->Release();
        }
        cameras[i]->EndAcquisition();
      } catch (const std::exception& e) {
        received[i].error = e.what();
      }
      --streaming;
    });
  }

  int rounds = 0;
  std::string churnError;
  try {
    while (streaming > 0) {
      const uint64_t serial = Virtual::PlugCamera(static_cast<Virtual::Model>(rounds % 3));
      const auto plugged = FindCamera(*system_, serial);
      if (!plugged) {
        churnError += "plugged camera " + std::to_string(serial) + " not listed; ";
        break;
      }
      // Every other one is opened, and unplugged while open.
      if (rounds % 2 == 0) {
        plugged->Init();
        plugged->Width()->Value(64);
      }
      Virtual::UnplugCamera(serial);
      if (FindCamera(*system_, serial)) churnError += "unplugged camera " + std::to_string(serial) + " listed; ";
      if (plugged->IsInitialized()) plugged->DeInit();
      ++rounds;
    }
  } catch (const std::exception& e) {
    churnError += e.what();
  }
  for (auto& consumer : consumers) consumer.join();

  EXPECT_EQ("", churnError);
  EXPECT_GT(rounds, 0);
  for (size_t i = 0; i < cameras.size(); ++i) {
    const std::vector<uint64_t>& ids = received[i].ids;
    EXPECT_EQ("", received[i].error) << "camera " << i;
    EXPECT_EQ(0u, received[i].incomplete) << "camera " << i;
    ASSERT_FALSE(ids.empty()) << "camera " << i;
    EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end(), std::greater_equal<>()) == ids.end())
        << "camera " << i << " (" << modes[i] << ") handed out frames out of order";
    if (std::string(modes[i]) == "OldestFirst") {
      EXPECT_EQ(kFrames, ids.size()) << "camera " << i << " lost frames";
      EXPECT_EQ(1u, ids.front()) << "camera " << i;
      EXPECT_EQ(0, cameras[i]->TLStream()->StreamBufferUnderrunCount()->Value()) << "camera " << i;
    }
  }
  EXPECT_EQ(8u, system_->GetCameras().size());
  for (const auto& camera : cameras) camera->DeInit();
}

namespace {

class CountingImageEvent : public ManagedImageEvent {
 public:
  void OnImageEvent(std::shared_ptr<ManagedImage> image) override {
    if (image->IsIncomplete()) ++incomplete;
    ++count;
  }
  std::atomic<int> count{0};
  std::atomic<int> incomplete{0};
};

}  // namespace

// Unplugged while acquiring: a free-running camera's consumer and a thread
// waiting without a time limit for a triggered camera both wake with
// KESTRAVON_ERR_NOT_AVAILABLE naming the camera, every later call fails the
// same way at once, the frames delivered before stay valid, and the camera
// can still be stopped and closed; a camera delivering to an image event
// subscriber lets it go as usual.
TEST_F(VirtualFaults, AnUnpluggedCameraEndsGetNextImageWithAClearError) {
  const uint64_t freeSerial = Virtual::PlugCamera(Virtual::Model::Mono);
  const uint64_t triggeredSerial = Virtual::PlugCamera(Virtual::Model::Color);
  const uint64_t eventSerial = Virtual::PlugCamera(Virtual::Model::Polarized);
  const auto freeRunning = FindCamera(*system_, freeSerial);
  const auto triggered = FindCamera(*system_, triggeredSerial);
  const auto withEvents = FindCamera(*system_, eventSerial);
  ASSERT_TRUE(freeRunning && triggered && withEvents);
  freeRunning->Init();
  Configure(*freeRunning, "OldestFirst");
  triggered->Init();
  Configure(*triggered, "OldestFirst");
  triggered->TriggerMode()->FromString("On");
  withEvents->Init();
  Configure(*withEvents, "OldestFirst");
  const auto counting = std::make_shared<CountingImageEvent>();
  withEvents->RegisterEvent(counting);
  freeRunning->BeginAcquisition();
  triggered->BeginAcquisition();
  withEvents->BeginAcquisition();

  Mailbox mailbox;
  std::vector<uint64_t> ids;
  std::shared_ptr<IManagedImage> kept;
  std::vector<uint8_t> keptPixels;
  std::vector<std::pair<Error, std::string>> endings;
  auto consume = [&](std::shared_ptr<IManagedCamera> camera, uint64_t timeout) {
    try {
      while (true) {
        auto image = camera->GetNextImage(timeout);
        bool keep = false;
        mailbox.Post([&] {
          ids.push_back(image->FrameID());
          keep = !kept;
          if (keep) {
            kept = image;
            keptPixels = PixelsOf(*image);
          }
        });
        if (!keep) image->Release();
      }
    } catch (const KestravonException& e) {
      mailbox.Post([&] { endings.emplace_back(e.ErrorCode(), e.Message()); });
    }
  };
  std::thread freeConsumer(consume, freeRunning, kWait);
  std::thread waiter(consume, triggered, Kestravon::EVENT_TIMEOUT_INFINITE);
  mailbox.WaitUntil([&] { return ids.size() >= 10; });
  while (counting->count < 5) std::this_thread::yield();
  Virtual::UnplugCamera(freeSerial);
  Virtual::UnplugCamera(triggeredSerial);
  Virtual::UnplugCamera(eventSerial);
  freeConsumer.join();
  waiter.join();

  // The subscriber of the camera that went leaves it as usual.
  withEvents->UnregisterEvent(counting);
  const int delivered = counting->count;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // five frame intervals
  EXPECT_EQ(delivered, counting->count);
  EXPECT_EQ(0, counting->incomplete);
  counting->Dispose();

  ASSERT_EQ(2u, endings.size());
  for (const auto& [code, message] : endings) {
    EXPECT_EQ(Error::KESTRAVON_ERR_NOT_AVAILABLE, code) << message;
    EXPECT_NE(std::string::npos, message.find("is no longer available")) << message;
  }
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(i + 1, ids[i]) << "OldestFirst delivers every frame";
  for (const auto& camera : {freeRunning, triggered, withEvents}) {
    EXPECT_FALSE(camera->IsValid());
    EXPECT_EQ(Error::KESTRAVON_ERR_NOT_AVAILABLE, CodeOf([&] { camera->GetNextImage(kWait); }));
    camera->EndAcquisition();
    camera->DeInit();
    EXPECT_EQ(Error::KESTRAVON_ERR_NOT_AVAILABLE, CodeOf([&] { camera->Init(); }));
  }
  ASSERT_TRUE(kept);
  EXPECT_EQ(keptPixels, PixelsOf(*kept)) << "an image held across the unplugging keeps its pixels";
  kept->Release();
  EXPECT_EQ(2u, system_->GetCameras().size());
}

// Images held by the application keep their pixels through EndAcquisition,
// DeInit, a new acquisition over the same buffers and the end of the system,
// and can still be converted and released.
TEST_F(VirtualFaults, HeldImagesOutliveTheirAcquisitionCameraAndSystem) {
  auto camera = system_->GetCameras().at(0);
  camera->Init();
  Configure(*camera, "OldestFirst", 100.0, 8);
  camera->BeginAcquisition();
  std::vector<std::shared_ptr<IManagedImage>> held;
  std::vector<std::vector<uint8_t>> pixels;
  for (int i = 0; i < 5; ++i) {
    held.push_back(camera->GetNextImage(kWait));
    pixels.push_back(PixelsOf(*held.back()));
  }
  auto unchanged = [&](const char* when) {
    for (size_t i = 0; i < held.size(); ++i) {
      EXPECT_EQ(i + 1, held[i]->FrameID()) << when;
      EXPECT_EQ(pixels[i], PixelsOf(*held[i])) << "image " << i << " " << when;
    }
  };
  camera->EndAcquisition();
  unchanged("after EndAcquisition");
  camera->DeInit();
  unchanged("after DeInit");
  const auto converted = held[0]->Convert(PixelFormatEnums::Mono16);
  EXPECT_EQ(64u * 64u * 2u, converted->DataSize());

  // A new acquisition with fewer buffers than frames cycles its buffers:
  // the held ones are not among them.
  camera->Init();
  camera->BeginAcquisition();
  for (int i = 0; i < 20; ++i) camera->GetNextImage(kWait)->Release();
  camera->EndAcquisition();
  camera->DeInit();
  unchanged("after another acquisition");
  held[1]->Release();
  held[2]->Dispose();
  held.resize(1);
  pixels.resize(1);

  camera->Dispose();
  camera.reset();
  system_.reset();
  unchanged("after the system has gone");
  held[0]->Release();
}

namespace {

// A subscriber whose hook takes a moment, so that the test catches it in flight.
class SlowImageEvent : public ManagedImageEvent {
 public:
  void OnImageEvent(std::shared_ptr<ManagedImage> image) override {
    inside = true;
    pixels += image->DataSize();
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    ++count;
    inside = false;
  }
  std::atomic<int> count{0};
  std::atomic<bool> inside{false};
  std::atomic<uint64_t> pixels{0};
};

class SlowDeviceEvent : public ManagedDeviceEvent {
 public:
  void OnDeviceEvent(std::string eventName) override {
    inside = true;
    if (eventName != "EventExposureEnd" || GetDeviceEventID() != 0x9001) ++wrong;
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    ++count;
    inside = false;
  }
  std::atomic<int> count{0};
  std::atomic<int> wrong{0};
  std::atomic<bool> inside{false};
};

}  // namespace

// Image and device event subscribers end in every way an application ends
// them while the camera streams at 500 frames per second: unregistered and
// then disposed or dropped at once, or disposed or dropped while still
// registered. No notification reaches a subscriber after UnregisterEvent or
// Dispose has returned; the camera keeps streaming throughout.
TEST_F(VirtualFaults, EventsDisposedRightAfterUnregisteringWhileNotificationsAreInFlight) {
  const auto camera = system_->GetCameras().at(0);
  camera->Init();
  Configure(*camera, "NewestOnly", 500.0, 16);
  camera->EventSelector()->FromString("ExposureEnd");
  camera->EventNotification()->FromString("On");
  camera->BeginAcquisition();
  const char* const endings[] = {"unregister, dispose", "unregister, drop", "dispose", "drop"};
  for (int round = 0; round < 24; ++round) {
    const std::string ending = endings[round % 4];
    auto images = std::make_shared<SlowImageEvent>();
    auto devices = std::make_shared<SlowDeviceEvent>();
    camera->RegisterEvent(images);
    camera->RegisterEvent(devices, "EventExposureEnd");
    while (images->count < 2 || devices->count < 2) std::this_thread::yield();
    // Ends it while one of its hooks runs on the library's thread.
    const std::atomic<bool>& inFlight = round % 2 == 0 ? images->inside : devices->inside;
    while (!inFlight) std::this_thread::yield();
    std::weak_ptr<SlowImageEvent> imagesAlive = images;
    std::weak_ptr<SlowDeviceEvent> devicesAlive = devices;
    int imageCount = -1, deviceCount = -1;
    if (ending.rfind("unregister", 0) == 0) {
      camera->UnregisterEvent(images);
      camera->UnregisterEvent(devices);
      imageCount = images->count;
      deviceCount = devices->count;
      EXPECT_FALSE(images->inside || devices->inside) << "a notification runs after UnregisterEvent";
    }
    if (ending.find("dispose") != std::string::npos) {
      images->Dispose();
      devices->Dispose();
      EXPECT_FALSE(images->inside || devices->inside) << "a notification runs after Dispose";
      if (imageCount < 0) {
        imageCount = images->count;
        deviceCount = devices->count;
      }
      EXPECT_EQ(Error::KESTRAVON_ERR_SUCCESS, CodeOf([&] { camera->UnregisterEvent(images); }))
          << "unregistering a disposed subscriber changes nothing";
    }
    if (imageCount >= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));  // several frame intervals
      EXPECT_EQ(imageCount, images->count) << ending;
      EXPECT_EQ(deviceCount, devices->count) << ending;
    }
    EXPECT_EQ(0, devices->wrong);
    images.reset();
    devices.reset();
    if (ending == "drop") {
      // Still registered, a subscriber in its hook is kept by the delivery,
      // which lets it go on the library's thread when the hook returns.
      for (int wait = 0; wait < 5000 && !(imagesAlive.expired() && devicesAlive.expired()); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(imagesAlive.expired() && devicesAlive.expired()) << ending << ": nothing else keeps them";
  }
  // With no subscriber left the images come to GetNextImage again.
  EXPECT_EQ(64u * 64u, camera->GetNextImage(kWait)->DataSize());
  camera->EndAcquisition();
  camera->EventNotification()->FromString("Off");
  camera->DeInit();
}

namespace {

class FakeFaults : public FakeCameraSystem {
 protected:
  void FailAccess(const std::string& deviceId, std::optional<Kestravon::Error> code) {
    const auto core = fake_->Core(deviceId);
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    core->failAccess = code;
  }
};

}  // namespace

// A device whose registers do not answer cannot hand out its description:
// Init fails with the device's error, closes what it opened and leaves the
// camera uninitialised, and succeeds once the device answers again. Failing
// accesses after Init fail the feature, and BeginAcquisition undoes what it
// started, so that a later BeginAcquisition streams as usual.
TEST_F(FakeFaults, RegisterAccessFailuresDuringInitLeaveTheCameraClosedAndUsableLater) {
  const auto core = fake_->Core("if0-dev0");
  const auto camera = Camera(0);
  FailAccess("if0-dev0", Kestravon::KESTRAVON_ERR_IO);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::string message = MessageOf<KestravonException>([&] { camera->Init(); });
    EXPECT_NE(std::string::npos, message.find("Fake register access failure")) << message;
    EXPECT_EQ(Error::KESTRAVON_ERR_IO, CodeOf([&] { camera->Init(); }));
    EXPECT_FALSE(camera->IsInitialized());
    EXPECT_EQ(nullptr, camera->Width()) << "no feature is bound";
    EXPECT_EQ(Error::KESTRAVON_ERR_NOT_INITIALIZED, CodeOf([&] { camera->BeginAcquisition(); }));
  }
  EXPECT_EQ(6, core->opens);
  EXPECT_EQ(core->opens, core->closes) << "a failed Init closes the device it opened";

  FailAccess("if0-dev0", std::nullopt);
  camera->Init();
  ASSERT_TRUE(camera->IsInitialized());
  camera->Width()->Value(32);

  FailAccess("if0-dev0", Kestravon::KESTRAVON_ERR_IO);
  EXPECT_EQ(Error::KESTRAVON_ERR_IO, CodeOf([&] { camera->Width()->Value(64); }));
  EXPECT_EQ(Error::KESTRAVON_ERR_IO, CodeOf([&] { camera->BeginAcquisition(); })) << "AcquisitionStart is a register";
  EXPECT_FALSE(camera->IsStreaming());
  EXPECT_EQ(core->starts, core->stops) << "the stream it started is stopped again";

  FailAccess("if0-dev0", std::nullopt);
  EXPECT_EQ(32, camera->Width()->Value()) << "the failed write changed nothing";
  camera->BeginAcquisition();
  ASSERT_TRUE(Push("if0-dev0", 1, 7));
  EXPECT_EQ(1u, camera->GetNextImage(kWait)->FrameID());
  camera->EndAcquisition();
  camera->DeInit();
  EXPECT_EQ(core->opens, core->closes);
}
