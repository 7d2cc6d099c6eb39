/*
 * Checks the interface objects that system_ hands out over a fake camera system: which of them
 * share a native interface, what disposing one ends, and what an action command passes down. The
 * tests change or read the state behind fake_ directly and compare it with what the managed calls
 * return. Features and cameras are taken before an interface is disposed, to see what becomes of
 * each afterwards.
 */
#include "CameraFixture.h"
#include "ManagedImageFixture.h"

using namespace KestravonTest;

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ManagedInterfaces : public FakeCameraSystem {};

constexpr const char* kNullInterface = "Native interface pointer is null.";

}  // namespace

TEST_F(ManagedInterfaces, EveryEnumerationMakesNewInterfacesWithFeaturesOfTheirOwn) {
  fake_->AddInterface("if1", 1);
  const InterfaceList first = system_->GetInterfaces();
  const InterfaceList second = system_->GetInterfaces(false);
  ASSERT_EQ(2u, first.size());
  ASSERT_EQ(2u, second.size());
  EXPECT_NE(first[0], second[0]);
  EXPECT_NE(first[0]->GetTLNodeMap(), second[0]->GetTLNodeMap());
  EXPECT_NE(first[0]->TLInterface(), second[0]->TLInterface());
  // The pointers lead to handles, so the extra dereference compares the native interfaces
  // themselves and not where each object keeps its handle.
  EXPECT_EQ(*first[0]->GetNativeInterfacePtr(), *second[0]->GetNativeInterfacePtr()) << "one native interface";

  // Index 1 is the interface added above with one device, which is where the DeviceCount of 1
  // comes from.
  const auto tl = first[1]->TLInterface();
  EXPECT_EQ("fake::if1", tl->InterfaceID()->Value());
  EXPECT_EQ("Custom", tl->InterfaceType()->Value());
  EXPECT_EQ(1, tl->DeviceCount()->Value());
  EXPECT_TRUE(tl->POEStatus() && tl->ActionCommand() && tl->IncompatibleGevDeviceMACAddress()) << "all 33 are there";
  EXPECT_EQ(tl->DeviceID(), tl->DeviceID()) << "bound once";
  EXPECT_EQ(first[1]->GetTLNodeMap(), tl->DeviceID()->NodeMap());
}

TEST_F(ManagedInterfaces, GetCamerasMakesNewCameraObjectsForTheSameCameras) {
  const auto iface = system_->GetInterfaces().at(0);
  const CameraList first = iface->GetCameras();
  const CameraList second = iface->GetCameras(true);
  ASSERT_EQ(2u, first.size());
  ASSERT_EQ(2u, second.size());
  EXPECT_NE(first[0], second[0]);
  EXPECT_EQ("1000", first[0]->GetUniqueID());
  EXPECT_EQ("1001", second[1]->GetUniqueID());
  EXPECT_EQ(*first[1]->GetNativeCameraPtr(), *second[1]->GetNativeCameraPtr());
  EXPECT_FALSE(iface->UpdateCameras()) << "nothing changed since";
  {
    // The fake's list is edited under its mutex, which the block releases before UpdateCameras
    // looks again. Two devices become one, so the update must report a change.
    std::lock_guard<std::mutex> lock(fake_->mutex);
    fake_->interfaces[0].devices.pop_back();
  }
  EXPECT_TRUE(iface->UpdateCameras());
}

TEST_F(ManagedInterfaces, ADisposedInterfaceFailsAsANullReferenceAndItsCamerasLiveOn) {
  auto iface = system_->GetInterfaces().at(0);
  // Taken before Dispose, since a disposed interface returns null for TLInterface and throws from
  // GetCameras.
  const auto feature = iface->TLInterface()->InterfaceID();
  const auto camera = iface->GetCameras().at(0);
  iface->Dispose();
  // Disposing twice is allowed and changes nothing more.
  iface->Dispose();

  ManagedInterface made;  // made without a handle: the same as disposed
  for (IManagedInterface* gone :
       {static_cast<IManagedInterface*>(iface.get()), static_cast<IManagedInterface*>(&made)}) {
    EXPECT_EQ(kNullInterface, MessageOf<Runtime::NullReferenceException>([&] { gone->GetCameras(); }));
    EXPECT_EQ(kNullInterface, MessageOf<Runtime::NullReferenceException>([&] { gone->UpdateCameras(); }));
    EXPECT_EQ(kNullInterface, MessageOf<Runtime::NullReferenceException>([&] { gone->IsInUse(); }));
    EXPECT_EQ(kNullInterface, MessageOf<Runtime::NullReferenceException>([&] { gone->SendActionCommand(1, 1, 1); }));
    EXPECT_EQ(kNullInterface, MessageOf<Runtime::NullReferenceException>([&] { gone->RegisterEvent(nullptr); }));
    EXPECT_EQ("ManagedTransportLayerInterface pointer is null.",
              MessageOf<Runtime::NullReferenceException>([&] { gone->GetTLNodeMap(); }));
    // These two answer null instead of throwing, so a caller has to test the result.
    EXPECT_EQ(nullptr, gone->TLInterface());
    EXPECT_EQ(nullptr, gone->GetNativeInterfacePtr());
  }
  EXPECT_EQ("Node has been disposed", MessageOf<Runtime::InvalidOperationException>([&] { feature->Value(); }))
      << "a feature kept from the interface never reaches its native node again";
  EXPECT_EQ("1000", camera->GetUniqueID());
  EXPECT_EQ("if0-dev0", camera->TLDevice()->DeviceID()->Value());
}

TEST_F(ManagedInterfaces, ActionCommandsAnswerAtMostTwentyFiveAndPassZeroWithoutATime) {
  // Thirty devices exceed the limit of 25, and the 5, 6, 1 recur in the commands below. The limit
  // is checked twice: in the request passed down and in the number of answers returned.
  fake_->AddInterface("eth0", 30, 5, 6, 1);
  fake_->answerTooMany = true;
  const auto iface = system_->GetInterfaces().at(1);
  EXPECT_EQ(25u, iface->SendActionCommand(5, 6, 1).size());
  EXPECT_EQ(25u, fake_->actionCommands.back().maxAnswers);
  EXPECT_EQ(0u, fake_->actionCommands.back().request.actionTime);
  EXPECT_EQ("eth0", fake_->actionCommands.back().interfaceId);
  iface->SendActionCommand(5, 6, 1, 42);
  EXPECT_EQ(42u, fake_->actionCommands.back().request.actionTime);
}

TEST_F(ManagedInterfaces, InUseWhileOneOfItsCamerasIsInitialised) {
  const auto iface = system_->GetInterfaces().at(0);
  EXPECT_FALSE(iface->IsInUse());
  // Having the camera object is not yet use: the interface counts as in use from Init to DeInit.
  const auto camera = iface->GetCameras().at(1);
  camera->Init();
  EXPECT_TRUE(iface->IsInUse());
  EXPECT_TRUE(system_->IsInUse());
  camera->DeInit();
  EXPECT_FALSE(iface->IsInUse());
}
