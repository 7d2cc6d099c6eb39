#include <Kestravon/VirtualCameras.h>

#include "CameraFixture.h"
#include "ManagedImageFixture.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace KestravonTest;
using Kestravon::Producers::DeviceEventData;

namespace {

// Keeps every image it receives, and can fail or dispose itself from its hook.
class KeepingImageEvent : public ManagedImageEvent {
 public:
  void OnImageEvent(std::shared_ptr<ManagedImage> image) override {
    mailbox.Post([&] { images.push_back(image); });
    if (throwFromHook) throw KestravonException("the subscriber failed");
    if (disposeFromHook) Dispose();
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(mailbox.Mutex());
    return images.size();
  }
  Mailbox mailbox;
  std::vector<std::shared_ptr<ManagedImage>> images;
  std::atomic<bool> throwFromHook{false};
  std::atomic<bool> disposeFromHook{false};
};

// What a device event reports from within its hook.
class ReadingDeviceEvent : public ManagedDeviceEvent {
 public:
  struct Seen {
    std::string hookName;
    uint64_t id;
    std::optional<std::string> name;
    std::optional<std::string> message;
    uint32_t size;
    std::optional<std::vector<uint8_t>> payload;
  };
  void OnDeviceEvent(std::string eventName) override {
    seen.push_back({eventName, GetDeviceEventID(), GetDeviceEventName(), GetDeviceEventMessage(),
                    GetEventPayloadDataSize(), GetEventPayloadData()});
    if (throwFromHook) throw std::runtime_error("out of paper");
  }
  std::vector<Seen> seen;
  bool throwFromHook = false;
};

class CountingInterfaceEvent : public ManagedInterfaceEvent {
 public:
  void OnDeviceArrival(uint64_t serialNumber) override { arrivals.push_back(serialNumber); }
  void OnDeviceRemoval(uint64_t serialNumber) override { removals.push_back(serialNumber); }
  std::vector<uint64_t> arrivals;
  std::vector<uint64_t> removals;
};

// An image subscriber whose hook waits, inside the delivery, until the test
// lets it go on; what it records lives outside it, so the test can watch its
// end.
struct Gate {
  Mailbox mailbox;
  bool entered = false;
  bool released = false;
  bool destroyed = false;
  bool hookEnded = false;
  bool disposeReturnedBeforeTheHookEnded = false;
  std::atomic<bool> disposeReturned{false};
};
class BlockingImageEvent : public ManagedImageEvent {
 public:
  explicit BlockingImageEvent(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
  ~BlockingImageEvent() override {
    Dispose();
    gate_->mailbox.Post([&] { gate_->destroyed = true; });
  }
  void OnImageEvent(std::shared_ptr<ManagedImage> image) override {
    gate_->mailbox.Post([&] { gate_->entered = true; });
    gate_->mailbox.WaitUntil([&] { return gate_->released; });
    images_.push_back(std::move(image));  // its own fields, still there
    payloadSize_ = GetEventPayloadDataSize();
    gate_->mailbox.Post([&] {
      gate_->disposeReturnedBeforeTheHookEnded = gate_->disposeReturned;
      gate_->hookEnded = true;
    });
  }

 private:
  std::shared_ptr<Gate> gate_;
  std::vector<std::shared_ptr<ManagedImage>> images_;
  uint32_t payloadSize_ = 0;
};

// Subscribers that override nothing.
class SilentImageEvent : public ManagedImageEvent {};
class SilentDeviceEvent : public ManagedDeviceEvent {};
class SilentInterfaceEvent : public ManagedInterfaceEvent {};

DeviceEventData TestEvent(std::vector<uint8_t> payload) {
  DeviceEventData event;
  event.eventId = 0x9001;  // EventTest in the fake device's description
  event.payload = std::move(payload);
  return event;
}

Kestravon::Testing::FakeDevice NewDevice(const std::string& id, uint64_t serial) {
  Kestravon::Testing::FakeDevice device;
  device.info.id = id;
  device.info.serialNumber = std::to_string(serial);
  device.info.serialNumberValue = serial;
  return device;
}

class ManagedEvents : public FakeCameraSystem {
 protected:
  // The first camera, initialised and acquiring.
  std::shared_ptr<IManagedCamera> Acquiring() {
    auto camera = Camera(0);
    camera->Init();
    camera->BeginAcquisition();
    return camera;
  }
};

}  // namespace

TEST_F(ManagedEvents, ImageEventsHandOutANewImageObjectPerImageThatOutlivesTheHook) {
  auto camera = Acquiring();
  auto event = std::make_shared<KeepingImageEvent>();
  camera->RegisterEvent(event);
  ASSERT_TRUE(Push("if0-dev0", 7, 0x11));
  ASSERT_TRUE(Push("if0-dev0", 8, 0x22));
  event->mailbox.WaitUntil([&] { return event->images.size() == 2; });
  camera->EndAcquisition();
  camera->DeInit();
  camera->Dispose();

  ASSERT_NE(event->images[0], event->images[1]);
  EXPECT_EQ(7u, event->images[0]->FrameID());
  EXPECT_EQ(16u, event->images[1]->Width());
  EXPECT_EQ(0x22, static_cast<const uint8_t*>(event->images[1]->NativeData())[15]) << "the pixels are still there";
  event->images[0]->Release();
  EXPECT_EQ(0u, event->GetEventPayloadDataSize()) << "an image event has no payload";
  EXPECT_FALSE(event->GetEventPayloadData());
}

TEST_F(ManagedEvents, DeviceEventsReportTheirNameIdAndPayloadFromWithinTheHook) {
  auto camera = Camera(0);
  camera->Init();
  auto event = std::make_shared<ReadingDeviceEvent>();
  camera->RegisterEvent(event);
  fake_->Core("if0-dev0")->SendEvent(TestEvent({'j', 'a', 'm', 0, 'x'}));
  fake_->Core("if0-dev0")->SendEvent(TestEvent({}));
  DeviceEventData unnamed = TestEvent({1, 2});
  unnamed.eventId = 0x4242;
  fake_->Core("if0-dev0")->SendEvent(unnamed);

  ASSERT_EQ(3u, event->seen.size());
  const auto& first = event->seen[0];
  EXPECT_EQ("EventTest", first.hookName);
  EXPECT_EQ(0x9001u, first.id);
  EXPECT_EQ("EventTest", first.name.value_or("<null>"));
  EXPECT_EQ("jam", first.message.value_or("<null>")) << "the text ends at the first zero byte";
  EXPECT_EQ(5u, first.size);
  EXPECT_EQ((std::vector<uint8_t>{'j', 'a', 'm', 0, 'x'}), first.payload.value_or(std::vector<uint8_t>{}));
  const auto& empty = event->seen[1];
  EXPECT_EQ(0u, empty.size);
  EXPECT_FALSE(empty.payload) << "an empty payload is null, not an empty array";
  EXPECT_EQ("", empty.message.value_or("<null>"));
  EXPECT_EQ("EventID_0x4242", event->seen[2].hookName);

  event->Dispose();
  event->Dispose();
  EXPECT_EQ(0u, event->GetDeviceEventID());
  EXPECT_FALSE(event->GetDeviceEventName());
  EXPECT_FALSE(event->GetDeviceEventMessage());
  EXPECT_FALSE(event->GetEventPayloadData());
  fake_->Core("if0-dev0")->SendEvent(TestEvent({1}));
  EXPECT_EQ(3u, event->seen.size()) << "a disposed event left the camera";
}

TEST_F(ManagedEvents, ADeviceEventOfOneNameGetsOnlyThatName) {
  auto camera = Camera(0);
  camera->Init();
  auto named = std::make_shared<ReadingDeviceEvent>();
  auto other = std::make_shared<ReadingDeviceEvent>();
  camera->RegisterEvent(named, "EventTest");
  camera->RegisterEvent(other, "EventSomethingElse");
  fake_->Core("if0-dev0")->SendEvent(TestEvent({}));
  EXPECT_EQ(1u, named->seen.size());
  EXPECT_EQ(0u, other->seen.size());
}

TEST_F(ManagedEvents, AnErrorEscapingAHookIsLoggedAtErrorLevelAndGoesNoFurther) {
  auto camera = Acquiring();
  auto device = std::make_shared<ReadingDeviceEvent>();
  device->throwFromHook = true;
  auto second = std::make_shared<ReadingDeviceEvent>();
  camera->RegisterEvent(device);
  camera->RegisterEvent(second);
  fake_->Core("if0-dev0")->SendEvent(TestEvent({}));
  EXPECT_EQ(1u, second->seen.size()) << "the next subscriber still gets the event";

  auto images = std::make_shared<KeepingImageEvent>();
  images->throwFromHook = true;
  camera->RegisterEvent(images);
  ASSERT_TRUE(Push("if0-dev0", 1, 0));
  ASSERT_TRUE(Push("if0-dev0", 2, 0));
  images->mailbox.WaitUntil([&] { return images->images.size() == 2; });
  camera->EndAcquisition();  // the acquisition thread has finished both deliveries

  const auto errors = log_->At(ManagedLoggingLevel::LOG_LEVEL_ERROR);
  const std::string deviceLine =
      "[DeviceEventRedirector::OnDeviceEvent] a device event subscriber failed: out of paper";
  const std::string imageLine =
      "[ImageEventRedirector::OnImageEvent] an image event subscriber failed: the subscriber failed";
  EXPECT_EQ(1, std::count(errors.begin(), errors.end(), deviceLine));
  EXPECT_EQ(2, std::count(errors.begin(), errors.end(), imageLine));
}

TEST_F(ManagedEvents, SubscribersThatOverrideNothingReceiveEverythingQuietly) {
  auto camera = Acquiring();
  auto images = std::make_shared<SilentImageEvent>();
  auto device = std::make_shared<SilentDeviceEvent>();
  auto arrivals = std::make_shared<SilentInterfaceEvent>();
  camera->RegisterEvent(images);
  camera->RegisterEvent(device);
  system_->RegisterInterfaceEvent(arrivals);
  ASSERT_TRUE(Push("if0-dev0", 1, 0));
  fake_->Core("if0-dev0")->SendEvent(TestEvent({1}));
  fake_->Plug("if0", NewDevice("if0-new", 77));
  fake_->Unplug("if0", "if0-new");
  camera->EndAcquisition();
  EXPECT_EQ(0u, arrivals->GetEventPayloadDataSize());
  EXPECT_FALSE(arrivals->GetEventPayloadData());
  EXPECT_TRUE(log_->At(ManagedLoggingLevel::LOG_LEVEL_ERROR).empty());
}

TEST_F(ManagedEvents, DisposingARegisteredEventTakesItOutOfEveryCamera) {
  auto first = Acquiring();
  auto second = Camera(1);
  second->Init();
  second->BeginAcquisition();
  auto event = std::make_shared<KeepingImageEvent>();
  first->RegisterEvent(event);
  second->RegisterEvent(event);
  ASSERT_TRUE(Push("if0-dev0", 1, 0));
  ASSERT_TRUE(Push("if0-dev1", 1, 0));
  event->mailbox.WaitUntil([&] { return event->images.size() == 2; });
  event->Dispose();
  ASSERT_TRUE(Push("if0-dev0", 2, 0));
  ASSERT_TRUE(Push("if0-dev1", 2, 0));
  EXPECT_EQ(2u, first->GetNextImage(30000)->FrameID()) << "images go to GetNextImage once no image event is left";
  EXPECT_EQ(2u, second->GetNextImage(30000)->FrameID());
  EXPECT_EQ(2u, event->Count());
}

TEST_F(ManagedEvents, AnEventMayDisposeItselfFromItsHookOrBeDestroyedWhileRegistered) {
  auto camera = Acquiring();
  auto once = std::make_shared<KeepingImageEvent>();
  once->disposeFromHook = true;
  camera->RegisterEvent(once);
  ASSERT_TRUE(Push("if0-dev0", 1, 0));
  once->mailbox.WaitUntil([&] { return once->images.size() == 1; });
  ASSERT_TRUE(Push("if0-dev0", 2, 0));
  EXPECT_EQ(2u, camera->GetNextImage(30000)->FrameID());
  EXPECT_EQ(1u, once->Count());

  auto dropped = std::make_shared<KeepingImageEvent>();
  camera->RegisterEvent(dropped);
  dropped.reset();  // destroyed while registered
  ASSERT_TRUE(Push("if0-dev0", 3, 0));
  EXPECT_EQ(3u, camera->GetNextImage(30000)->FrameID());
}

TEST_F(ManagedEvents, AnEventLetGoOfOrDisposedOnAnotherThreadDuringItsHookLastsUntilTheHookReturns) {
  auto camera = Acquiring();
  {
    // The application drops its last reference while the hook runs on the
    // acquisition thread: the subscriber ends there, once its hook returns.
    auto gate = std::make_shared<Gate>();
    auto event = std::make_shared<BlockingImageEvent>(gate);
    camera->RegisterEvent(event);
    ASSERT_TRUE(Push("if0-dev0", 1, 0));
    gate->mailbox.WaitUntil([&] { return gate->entered; });
    event.reset();
    gate->mailbox.Post([&] {
      EXPECT_FALSE(gate->destroyed) << "the delivery holds it";
      gate->released = true;
    });
    gate->mailbox.WaitUntil([&] { return gate->destroyed; });
    ASSERT_TRUE(Push("if0-dev0", 2, 0));
    EXPECT_EQ(2u, camera->GetNextImage(30000)->FrameID()) << "it left the camera";
  }
  {
    // Dispose on a third thread waits for the delivery in progress.
    auto gate = std::make_shared<Gate>();
    auto event = std::make_shared<BlockingImageEvent>(gate);
    camera->RegisterEvent(event);
    ASSERT_TRUE(Push("if0-dev0", 3, 0));
    gate->mailbox.WaitUntil([&] { return gate->entered; });
    std::thread disposer([&] {
      event->Dispose();
      gate->disposeReturned = true;
    });
    // Only gives the disposer the chance to return early, were it to.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate->mailbox.Post([&] { gate->released = true; });
    disposer.join();
    gate->mailbox.WaitUntil([&] { return gate->hookEnded; });
    EXPECT_FALSE(gate->disposeReturnedBeforeTheHookEnded);
    ASSERT_TRUE(Push("if0-dev0", 4, 0));
    EXPECT_EQ(4u, camera->GetNextImage(30000)->FrameID());
  }
}

TEST_F(ManagedEvents, RegisteringANullOrDisposedEventFailsBeforeTheNativeSide) {
  auto camera = Camera(0);
  camera->Init();
  auto iface = system_->GetInterfaces().at(0);
  auto disposed = std::make_shared<CountingInterfaceEvent>();
  disposed->Dispose();
  auto image = std::make_shared<SilentImageEvent>();
  image->Dispose();
  const std::string disposedInterfaceEvent =
      "Cannot access a disposed object.\nObject name: 'KestravonNET.ManagedInterfaceEvent'.";
  EXPECT_EQ(disposedInterfaceEvent,
            MessageOf<Runtime::ObjectDisposedException>([&] { iface->RegisterEvent(disposed); }));
  EXPECT_EQ(disposedInterfaceEvent,
            MessageOf<Runtime::ObjectDisposedException>([&] { system_->RegisterInterfaceEvent(disposed); }));
  EXPECT_EQ("Cannot access a disposed object.\nObject name: 'KestravonNET.ManagedImageEvent'.",
            MessageOf<Runtime::ObjectDisposedException>([&] { camera->RegisterEvent(image, "EventTest"); }));
  EXPECT_THROW(camera->RegisterEvent(nullptr), Runtime::NullReferenceException);
  EXPECT_THROW(iface->UnregisterEvent(nullptr), Runtime::NullReferenceException);
  EXPECT_NO_THROW(camera->UnregisterEvent(image)) << "a disposed event is registered nowhere";
  EXPECT_NO_THROW(system_->UnregisterInterfaceEvent(disposed));

  auto wrongKind = std::make_shared<SilentImageEvent>();
  try {
    iface->RegisterEvent(wrongKind);
    FAIL() << "an interface takes arrival and removal events only";
  } catch (const KestravonException& e) {
    EXPECT_EQ(Error::KESTRAVON_ERR_INVALID_PARAMETER, e.ErrorCode());
  }
}

TEST_F(ManagedEvents, TheSystemRegistersWithEveryCurrentInterfaceAndNotWithALaterOne) {
  fake_->AddInterface("if1", 0);
  auto event = std::make_shared<CountingInterfaceEvent>();
  system_->RegisterInterfaceEvent(event);
  fake_->Plug("if0", NewDevice("if0-a", 11));
  fake_->Plug("if1", NewDevice("if1-a", 12));
  fake_->AddInterface("if2", 0);
  EXPECT_EQ(3u, system_->GetInterfaces().size()) << "the third interface is known to the library";
  fake_->Plug("if2", NewDevice("if2-a", 13));
  fake_->Unplug("if1", "if1-a");
  EXPECT_EQ((std::vector<uint64_t>{11, 12}), event->arrivals);
  EXPECT_EQ((std::vector<uint64_t>{12}), event->removals);

  system_->UnregisterInterfaceEvent(event);
  fake_->Unplug("if0", "if0-a");
  EXPECT_EQ(1u, event->removals.size());
}

namespace {

// Two interfaces of virtual cameras, whose arrivals and removals come on the
// producer's thread.
class VirtualArrivals : public VirtualCameraSystem {
 protected:
  Kestravon::Testing::ScopedEnv twoInterfaces_{"KESTRAVON_VIRTUAL_CAMERAS", "mono;color"};
};

class LockedInterfaceEvent : public ManagedInterfaceEvent {
 public:
  void OnDeviceArrival(uint64_t serialNumber) override {
    std::lock_guard<std::mutex> lock(mutex_);
    arrivals_.push_back(serialNumber);
  }
  void OnDeviceRemoval(uint64_t serialNumber) override {
    std::lock_guard<std::mutex> lock(mutex_);
    removals_.push_back(serialNumber);
  }
  std::pair<std::vector<uint64_t>, std::vector<uint64_t>> Seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return {arrivals_, removals_};
  }

 private:
  std::mutex mutex_;
  std::vector<uint64_t> arrivals_;
  std::vector<uint64_t> removals_;
};

}  // namespace

TEST_F(VirtualArrivals, ThroughTheSystemFromEveryInterfaceAndThroughAnInterfaceFromItsOwn) {
  namespace Virtual = Kestravon::VirtualCameras;
  ASSERT_EQ(2u, system_->GetInterfaces().size());
  auto everywhere = std::make_shared<LockedInterfaceEvent>();
  auto second = std::make_shared<LockedInterfaceEvent>();
  system_->RegisterInterfaceEvent(everywhere);
  system_->GetInterfaces().at(1)->RegisterEvent(second);

  // Each plug and unplug returns once its report has been delivered.
  const uint64_t a = Virtual::PlugCamera(Virtual::Model::Mono, 0);
  const uint64_t b = Virtual::PlugCamera(Virtual::Model::Polarized, 1);
  Virtual::UnplugCamera(a);
  Virtual::UnplugCamera(b);
  EXPECT_EQ(std::make_pair(std::vector<uint64_t>{a, b}, std::vector<uint64_t>{a, b}), everywhere->Seen());
  EXPECT_EQ(std::make_pair(std::vector<uint64_t>{b}, std::vector<uint64_t>{b}), second->Seen());
  EXPECT_EQ(2u, system_->GetCameras().size());

  system_->UnregisterInterfaceEvent(everywhere);
  const uint64_t c = Virtual::PlugCamera(Virtual::Model::Color, 1);
  EXPECT_EQ(2u, everywhere->Seen().first.size()) << "unregistered from every interface";
  EXPECT_EQ((std::vector<uint64_t>{b, c}), second->Seen().first);
  Virtual::UnplugCamera(c);
}
