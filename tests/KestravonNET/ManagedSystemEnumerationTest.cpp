#include <Kestravon/VirtualCameras.h>

#include "CameraFixture.h"
#include "ManagedImageFixture.h"

#include <atomic>
#include <thread>

using namespace KestravonTest;

namespace {

class SystemEnumeration : public FakeCameraSystem {
 protected:
  static std::vector<std::string> Ids(const CameraList& cameras) {
    std::vector<std::string> ids;
    for (const auto& camera : cameras) ids.push_back(camera->TLDevice()->DeviceID()->Value());
    return ids;
  }
};

}  // namespace

TEST_F(SystemEnumeration, CamerasComeInterfaceByInterfaceAsNewObjectsOnEveryCall) {
  fake_->AddInterface("if1", 1);
  const CameraList first = system_->GetCameras();
  const CameraList second = system_->GetCameras(false, false);
  EXPECT_EQ((std::vector<std::string>{"if0-dev0", "if0-dev1", "if1-dev0"}), Ids(first));
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_NE(first[i], second[i]);
  for (const auto& camera : first) camera->Dispose();
  EXPECT_EQ((std::vector<std::string>{"if0-dev0", "if0-dev1", "if1-dev0"}), Ids(second))
      << "the second list does not depend on the first";
  EXPECT_TRUE(second[2]->IsValid());
}

TEST_F(SystemEnumeration, InterfaceEnumerationLogsItsEntryAndExitAtDebugLevel) {
  const auto before = log_->Records().size();
  system_->GetCameras();
  const auto records = log_->Records();
  std::vector<std::string> lines;
  for (size_t i = before; i < records.size(); ++i)
    if (records[i].first == ManagedLoggingLevel::LOG_LEVEL_DEBUG &&
        records[i].second.find("GetInterfaces") != std::string::npos)
      lines.push_back(records[i].second);
  EXPECT_EQ((std::vector<std::string>{"Entering GetInterfaces()", "Leaving GetInterfaces()"}), lines);
}

TEST_F(SystemEnumeration, UpdateCamerasAsksEveryInterface) {
  fake_->AddInterface("if1", 1);
  EXPECT_TRUE(system_->UpdateCameras()) << "the first update of each interface changes its list";
  EXPECT_FALSE(system_->UpdateCameras()) << "both were asked the first time, though the first answered true";
  {
    std::lock_guard<std::mutex> lock(fake_->mutex);
    fake_->interfaces[1].devices.clear();
  }
  EXPECT_TRUE(system_->UpdateCameras(false)) << "the second interface changed";
}

TEST_F(SystemEnumeration, AfterDisposalTheEnumerationsFailAndDisposeInterfacesStillWorks) {
  InterfaceList interfaces = system_->GetInterfaces();
  system_->Dispose();
  for (const auto& operation : std::vector<std::function<void()>>{
           [&] { system_->GetInterfaces(); }, [&] { system_->GetCameras(); }, [&] { system_->UpdateCameras(); },
           [&] { system_->RegisterInterfaceEvent(nullptr); }}) {
    EXPECT_EQ(Error::KESTRAVON_ERR_ERROR, CodeOf(operation));
  }
  system_->DisposeInterfaces(interfaces);
  system_->DisposeInterfaces({nullptr});
  EXPECT_EQ(nullptr, interfaces[0]->GetNativeInterfacePtr());
  EXPECT_EQ(ManagedLoggingLevel::LOG_LEVEL_DEBUG, system_->GetLoggingEventPriorityLevel());
}

TEST_F(SystemEnumeration, ASystemWithoutInterfacesHasNoCameras) {
  {
    std::lock_guard<std::mutex> lock(fake_->mutex);
    fake_->interfaces.clear();
  }
  ManagedSystem empty;
  EXPECT_TRUE(empty.GetInterfaces().empty());
  EXPECT_TRUE(empty.GetCameras().empty());
  EXPECT_FALSE(empty.UpdateCameras());
}

namespace {

class VirtualEnumeration : public VirtualCameraSystem {};

}  // namespace

TEST_F(VirtualEnumeration, ConcurrentGetCamerasWhileCamerasArePluggedAndUnplugged) {
  std::atomic<bool> done{false};
  std::atomic<int> failures{0};
  std::atomic<int> lists{0};
  auto enumerate = [&] {
    while (!done) {
      try {
        const CameraList cameras = system_->GetCameras();
        if (cameras.size() < 2 || cameras.size() > 4) ++failures;
        for (const auto& camera : cameras)
          if (camera->TLDevice()->DeviceSerialNumber()->Value().empty()) ++failures;
        ++lists;
      } catch (const std::exception&) {
        ++failures;
      }
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back(enumerate);
  for (int round = 0; round < 10; ++round) {
    const uint64_t a = Kestravon::VirtualCameras::PlugCamera(Kestravon::VirtualCameras::Model::Mono);
    const uint64_t b = Kestravon::VirtualCameras::PlugCamera(Kestravon::VirtualCameras::Model::Color);
    Kestravon::VirtualCameras::UnplugCamera(a);
    Kestravon::VirtualCameras::UnplugCamera(b);
  }
  while (lists < 8) std::this_thread::yield();
  done = true;
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(0, failures);
  EXPECT_EQ(2u, system_->GetCameras().size());
}
