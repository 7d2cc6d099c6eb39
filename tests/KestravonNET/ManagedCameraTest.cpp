/*
 * Takes camera objects through their whole life: transport-layer maps before Init, node-map
 * wrappers, image grabbing, port access, disposal, and a system that is already shut down. The
 * fake producer's tests push images by hand and inspect the producer's counters, while the virtual
 * cameras run real acquisitions on software triggers and deliver injected events. Two kinds of
 * failure are kept apart throughout: Runtime exceptions raised by the object layer, and
 * KestravonException with a code and message.
 */
#include <Kestravon/VirtualCameras.h>

#include "CameraFixture.h"
#include "ManagedImageFixture.h"

#include <KestravonNET/GenApi/NodeMap.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace KestravonTest;

namespace {

class ManagedCameras : public FakeCameraSystem {
 protected:
  // Catches only KestravonException, so a Runtime exception of another type escapes and fails the
  // test. The marker text returned when nothing is raised cannot match an expected message.
  static std::string NativeMessageOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const KestravonException& e) {
      return e.Message();
    }
    return "<nothing raised>";
  }
};

// What a disposed node map reports: disposal clears its handle first.
constexpr const char* kDisposedMap = "NodeMap is not initialized. Use Loadxxx method or assign valid INodeMap Handle!";
constexpr const char* kDisposedCamera = "Cannot access a disposed object.\nObject name: 'KestravonNET.ManagedCamera'.";

}  // namespace

TEST_F(ManagedCameras, TransportLayerFeaturesAreThereBeforeInit) {
  const auto camera = Camera(1);
  EXPECT_FALSE(camera->IsInitialized());
  EXPECT_EQ("if0-dev1", camera->TLDevice()->DeviceID()->Value());
  EXPECT_EQ("ExclusiveAccess", camera->TLDevice()->GevCCP()->ToString());
  EXPECT_FALSE(camera->TLDevice()->DeviceU3VProtocol()->Value());
  EXPECT_EQ(10, camera->TLStream()->StreamBufferCountManual()->Value());
  EXPECT_TRUE(camera->TLStream()->StreamBlockTransferSize()) << "all 23 are there";
  // Compares object identity: the transport-layer getters hand out the very map object that the
  // feature nodes belong to, whereas GetNodeMap makes a new wrapper at each call.
  EXPECT_EQ(camera->GetTLDeviceNodeMap(), camera->TLDevice()->DeviceID()->NodeMap());
  EXPECT_EQ(camera->GetTLStreamNodeMap(), camera->TLStream()->StreamID()->NodeMap());
  const auto device = camera->TLDevice();
  device->Dispose();
  EXPECT_EQ("if0-dev1", device->DeviceID()->Value()) << "disposing a feature object changes nothing";
  EXPECT_EQ(GenApi::AccessMode::RW, camera->GetAccessMode());
}

TEST_F(ManagedCameras, EveryGetNodeMapMakesANewWrapperOverTheSameNativeMap) {
  const auto camera = Camera(0);
  const auto fromInit = std::dynamic_pointer_cast<GenApi::NodeMap>(camera->Init());
  const auto first = std::dynamic_pointer_cast<GenApi::NodeMap>(camera->GetNodeMap());
  const auto second = std::dynamic_pointer_cast<GenApi::NodeMap>(camera->GetNodeMap());
  ASSERT_TRUE(fromInit && first && second);
  EXPECT_NE(first, second);
  // The wrappers are distinct objects, so only their handles can show that they stand over one
  // native map.
  EXPECT_EQ(first->Handle(), second->Handle());
  EXPECT_EQ(fromInit->Handle(), first->Handle());
  EXPECT_TRUE(std::dynamic_pointer_cast<GenApi::Integer>((*second)["Width"]));
  EXPECT_FALSE(fromInit->Disposed()) << "a newer wrapper leaves the older ones alone";
}

TEST_F(ManagedCameras, DeInitDisposesTheWrappersOfTheCameraMapAndGetNodeMapAsksTheCameraAgain) {
  const auto camera = Camera(0);
  const auto map = camera->Init();
  const auto width = (*map)["Width"];
  camera->DeInit();
  EXPECT_FALSE(camera->IsInitialized());
  // The map and the node taken from it are both still held here, so DeInit has to invalidate
  // objects the application owns, and each reports it with its own message.
  EXPECT_EQ(kDisposedMap, MessageOf<Runtime::InvalidOperationException>([&] { map->Count(); }));
  EXPECT_EQ("Node has been disposed", MessageOf<Runtime::InvalidOperationException>([&] { width->Name(); }));
  EXPECT_EQ(Error::KESTRAVON_ERR_NOT_INITIALIZED, CodeOf([&] { camera->GetNodeMap(); }))
      << "the native camera refuses, not the camera object";
  EXPECT_EQ("if0-dev0", camera->TLDevice()->DeviceID()->Value()) << "the transport-layer maps stay";
  camera->Init();
  EXPECT_TRUE(camera->IsInitialized());
}

TEST_F(ManagedCameras, GetNextImageWaitsAsToldAndMakesANewImageEveryTime) {
  const auto camera = Camera(0);
  // The refusals come in the order of the camera's states: not initialised, then initialised but
  // not acquiring, then acquiring with no image inside the time limit.
  EXPECT_EQ(Error::KESTRAVON_ERR_NOT_INITIALIZED, CodeOf([&] { camera->GetNextImage(0); }));
  camera->Init();
  EXPECT_EQ(Error::KESTRAVON_ERR_NOT_AVAILABLE, CodeOf([&] { camera->GetNextImage(); })) << "not acquiring";
  camera->BeginAcquisition();
  EXPECT_TRUE(camera->IsStreaming());
  EXPECT_EQ("Kestravon: Camera 'if0-dev0': no image within 20 ms [-1011]",
            NativeMessageOf([&] { camera->GetNextImage(20); }));
  // Both frames are queued before the first is fetched, so the calls below must return them in
  // order of arrival, 5 and then 6, without waiting for new data.
  ASSERT_TRUE(Push("if0-dev0", 5, 0x33));
  ASSERT_TRUE(Push("if0-dev0", 6, 0x44));
  const auto first = camera->GetNextImage();
  const auto second = camera->GetNextImage(20);
  EXPECT_NE(first, second);
  EXPECT_EQ(5u, first->FrameID());
  EXPECT_EQ(6u, second->FrameID());

  camera->EndAcquisition();
  camera->DeInit();
  camera->Dispose();
  EXPECT_EQ(0x44, static_cast<const uint8_t*>(second->NativeData())[0]) << "images outlive the acquisition";
  EXPECT_EQ(16u, second->Width());
  auto converted = second->Convert(PixelFormatEnums::Mono16);
  // Widening Mono8 to Mono16 moves the value into the high byte: 0x44 becomes 0x4400. Index 15 is
  // the last pixel of the first row, as the image is 16 wide.
  EXPECT_EQ(0x4400, static_cast<const uint16_t*>(converted->NativeData())[15]);
  second->Release();
  first->Dispose();
}

TEST_F(ManagedCameras, PortAccessRefusesBuffersItCannotHoldBeforeTheNativeCall) {
  const auto camera = Camera(0);
  camera->Init();
  // The register is little-endian: 0x40 + 0x01 * 256 = 64 + 256 = 320, the Width read back through
  // the node map below.
  std::vector<uint8_t> value = {0x40, 0x01, 0, 0};
  camera->WritePort(0x10, value, 4);  // the Width register
  // The buffer is larger than the read and prefilled with 0xEE, so a write past the 4 requested
  // bytes would show.
  std::vector<uint8_t> read(8, 0xEE);
  camera->ReadPort(0x10, read, 4);
  EXPECT_EQ((std::vector<uint8_t>{0x40, 0x01, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}), read);
  EXPECT_EQ(320, std::dynamic_pointer_cast<GenApi::Integer>((*camera->GetNodeMap())["Width"])->Value());

  std::vector<uint8_t> empty;
  // An empty buffer is refused even for length 0, and with a different exception from a length
  // that is merely too large.
  EXPECT_THROW(camera->ReadPort(0x10, empty, 0), Runtime::IndexOutOfRangeException);
  EXPECT_THROW(camera->WritePort(0x10, empty, 4), Runtime::IndexOutOfRangeException);
  EXPECT_EQ("The length is greater than the size of the buffer. (Parameter 'length')",
            MessageOf<Runtime::ArgumentException>([&] { camera->ReadPort(0x10, read, 9); }));
  EXPECT_THROW(camera->WritePort(0x10, value, 5), Runtime::ArgumentException);
  // Length 4 fits the buffer, so this request passes the size checks and fails on its address
  // instead, with an error code rather than a Runtime exception.
  EXPECT_EQ(Error::KESTRAVON_ERR_INVALID_ADDRESS, CodeOf([&] { camera->ReadPort(0x1000, read, 4); }));
}

TEST_F(ManagedCameras, ADisposedCameraFailsAsDisposedAndLeavesTheNativeCameraAsItWas) {
  const auto camera = Camera(0);
  const auto map = camera->Init();
  const auto tlFeature = camera->TLDevice()->DeviceID();
  // A second object over the same native camera, which shows afterwards what disposing the first
  // did and did not touch.
  const auto other = Camera(0);
  camera->Dispose();
  // Disposing twice is allowed, and the second call must not raise.
  camera->Dispose();

  // The disposed check has to come before anything else an operation does: RegisterEvent(nullptr)
  // reports the disposed camera, not its null argument.
  for (const auto& operation : std::vector<std::function<void()>>{
           [&] { camera->BeginAcquisition(); }, [&] { camera->Init(); }, [&] { camera->GetNodeMap(); },
           [&] { camera->IsValid(); }, [&] { camera->DeInit(); }, [&] { camera->RegisterEvent(nullptr); },
           [&] { camera->GetGuiXml(); }, [&] { camera->DiscoverMaxPacketSize(); }}) {
    EXPECT_EQ(kDisposedCamera, MessageOf<Runtime::ObjectDisposedException>(operation));
  }
  EXPECT_EQ(nullptr, camera->GetNativeCameraPtr());
  EXPECT_TRUE(other->IsInitialized()) << "disposal does not de-initialise the native camera";
  EXPECT_EQ(0, fake_->Core("if0-dev0")->closes);

  // What was made over the camera's native maps never reaches them again.
  EXPECT_TRUE(camera->GetTLDeviceNodeMap()) << "still returned";
  // The getter still returns the map object, but that map has lost its handle, so the failure
  // appears only when the map is used.
  EXPECT_EQ(kDisposedMap,
            MessageOf<Runtime::InvalidOperationException>([&] { camera->GetTLDeviceNodeMap()->Count(); }));
  EXPECT_EQ("Node has been disposed", MessageOf<Runtime::InvalidOperationException>([&] { tlFeature->Value(); }));
  EXPECT_EQ(kDisposedMap, MessageOf<Runtime::InvalidOperationException>([&] { map->Count(); }));
  EXPECT_EQ("if0-dev0", other->TLDevice()->DeviceID()->Value()) << "another camera object keeps its own";
}

TEST_F(ManagedCameras, AMissingTransportLayerNodeMapIsLoggedAndReportedWhenAsked) {
  // A camera object made for a native camera whose system has shut down.
  Kestravon::CameraPtr native = *Camera(0)->GetNativeCameraPtr();
  // The native pointer was copied out before this, so the native camera object outlives the system
  // and can still be wrapped below.
  system_->Dispose();
  ASSERT_EQ(1, fake_->shutdowns);
  // Construction must succeed although neither transport-layer map can be had; the failures are
  // only logged here, and the getters raise them later with messages of their own.
  const auto camera = std::make_shared<ManagedCamera>(native);

  const std::string nativeMessage = "Kestravon: Camera 'if0-dev0': its system has shut down [-1014]";
  EXPECT_EQ((std::vector<std::string>{nativeMessage, nativeMessage}), log_->At(ManagedLoggingLevel::LOG_LEVEL_ERROR))
      << "the device map's failure, then the stream map's";
  EXPECT_EQ("Parameter m_pGenTLNodeMap is not initialized", NativeMessageOf([&] { camera->GetTLDeviceNodeMap(); }));
  EXPECT_EQ("Parameter m_pStreamNodeMap is not initialized", NativeMessageOf([&] { camera->GetTLStreamNodeMap(); }));
  EXPECT_EQ(Error::KESTRAVON_ERR_ERROR, CodeOf([&] { camera->GetTLDeviceNodeMap(); }));
  ASSERT_TRUE(camera->TLDevice());
  // The feature object exists even without a map, so callers have to check the single property for
  // null, not just TLDevice().
  EXPECT_EQ(nullptr, camera->TLDevice()->DeviceID());
  EXPECT_EQ(nullptr, camera->TLStream()->StreamID()) << "every property of a feature object without a map is null";
  EXPECT_FALSE(camera->IsValid());
}

namespace {

// The virtual cameras acquiring on software triggers.
class VirtualCameraAcquisition : public VirtualCameraSystem {
 protected:
  // The mono camera, acquiring, one frame per trigger.
  std::shared_ptr<IManagedCamera> Triggered() {
    // The feature properties used below are null until the camera is initialised, so Open has to
    // return it initialised. The selector is set first because mode and source apply to the
    // trigger it selects, and all of this precedes BeginAcquisition so that no free-running frame
    // slips in.
    auto camera = Open(0);
    camera->PixelFormat()->FromString("Mono8");
    camera->TriggerSelector()->FromString("FrameStart");
    camera->TriggerMode()->FromString("On");
    camera->TriggerSource()->FromString("Software");
    camera->BeginAcquisition();
    return camera;
  }
  static uint64_t Serial(const std::shared_ptr<IManagedCamera>& camera) { return std::stoull(camera->GetUniqueID()); }
};

// What device events report from within the hook, kept for the test thread.
class KeptDeviceEvent : public ManagedDeviceEvent {
 public:
  struct Seen {
    std::string hookName;
    uint64_t id;
    std::optional<std::string> name;
    std::optional<std::vector<uint8_t>> payload;
    int64_t errorCode;
  };
  explicit KeptDeviceEvent(std::shared_ptr<IManagedCamera> camera) : camera_(std::move(camera)) {}
  void OnDeviceEvent(std::string eventName) override {
    // All values are read inside the hook, while the event is current, and copied into a local
    // record. The test thread then sees what held at that moment, not what the node map shows
    // later.
    Seen seen{eventName, GetDeviceEventID(), GetDeviceEventName(), GetEventPayloadData(),
              camera_->EventErrorCode()->Value()};
    // The vector is changed only through the mailbox, the same object the test waits on. Here
    // this->seen is the member, and plain seen is the local record that hides it.
    mailbox.Post([&] { this->seen.push_back(seen); });
  }
  Mailbox mailbox;
  std::vector<Seen> seen;

 private:
  std::shared_ptr<IManagedCamera> camera_;
};

}  // namespace

TEST_F(VirtualCameraAcquisition, GetNextImageWaitsForTheNextFrameOrAsLongAsTold) {
  const auto camera = Triggered();
  const auto trigger = camera->TriggerSoftware();
  trigger->Execute();
  const auto first = camera->GetNextImage();  // no time limit
  EXPECT_EQ(1u, first->FrameID());
  EXPECT_EQ(64u, first->Width());
  EXPECT_EQ(8u, first->Height());

  // The injected timeout swallows the next frame, but the frame still counts: trigger 2 yields
  // nothing within 200 ms, and trigger 3 delivers frame ID 3.
  Kestravon::VirtualCameras::InjectTimeout(Serial(camera));
  trigger->Execute();
  EXPECT_EQ(Error::KESTRAVON_ERR_TIMEOUT, CodeOf([&] { camera->GetNextImage(200); }));
  trigger->Execute();
  const auto third = camera->GetNextImage(30000);
  EXPECT_EQ(3u, third->FrameID()) << "frame 2 never came";
  // Copies the 64 * 8 = 512 bytes of Mono8 pixels while the camera is still acquiring, to compare
  // them after DeInit.
  std::vector<uint8_t> pixels(static_cast<const uint8_t*>(third->NativeData()),
                              static_cast<const uint8_t*>(third->NativeData()) + 64 * 8);

  camera->EndAcquisition();
  camera->DeInit();
  EXPECT_EQ(64u, third->Width()) << "images outlive the acquisition and the camera's initialisation";
  EXPECT_EQ(0, std::memcmp(pixels.data(), third->NativeData(), pixels.size()));
  third->Release();
  first->Release();
}

TEST_F(VirtualCameraAcquisition, DeviceEventsBringTheirNameIdAndPayload) {
  const auto camera = Triggered();
  // The notification switch applies to the event chosen by the selector, so the selector has to be
  // set first.
  camera->EventSelector()->FromString("Error");
  camera->EventNotification()->FromString("On");
  auto event = std::make_shared<KeptDeviceEvent>(camera);
  camera->RegisterEvent(event, "EventError");
  Kestravon::VirtualCameras::InjectDeviceEvent(Serial(camera), 0x9002, {0, 0, 0, 7});
  // The event does not arrive within the injecting call, so the test waits for the hook's record;
  // reading seen earlier could find it empty.
  event->mailbox.WaitUntil([&] { return !event->seen.empty(); });
  camera->EndAcquisition();
  camera->UnregisterEvent(event);

  const auto& seen = event->seen.front();
  EXPECT_EQ("EventError", seen.hookName);
  EXPECT_EQ(0x9002u, seen.id);
  EXPECT_EQ("EventError", seen.name.value_or("<null>"));
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 7}), seen.payload.value_or(std::vector<uint8_t>{}));
  // The payload is read as big-endian: bytes 0, 0, 0, 7 give 7, where little-endian order would
  // give 0x07000000. The value was read in the hook, so the node map had the payload by then.
  EXPECT_EQ(7, seen.errorCode) << "the payload reached the node map before the hook ran";
}
