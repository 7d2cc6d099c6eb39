// What goes wrong with real cameras: a camera that vanishes while it
// streams, a stream that loses packets, a description file that does not
// load (short and garbled frames: AravisStreamTest.cpp). Each ends in a
// clear error or an image status, nothing waits forever, and the other
// cameras keep working.
#include "Simulator.h"

#include <Kestravon/Event.h>
#include <Kestravon/Image.h>
#include <Kestravon/Interface.h>
#include <Kestravon/Testing/AravisFakeDevice.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>

namespace Kestravon::Testing {
namespace {

using GenApi::IInteger;

// Arrival and removal reports, by serial number.
class Comings : public InterfaceEvent {
 public:
  ~Comings() override { UnregisterFromAll(); }
  void OnDeviceArrival(uint64_t serialNumber) override { Note(arrived_, serialNumber); }
  void OnDeviceRemoval(uint64_t serialNumber) override { Note(removed_, serialNumber); }
  bool Arrived(uint64_t serialNumber, int seconds = 60) { return WaitFor(arrived_, serialNumber, seconds); }
  bool Removed(uint64_t serialNumber, int seconds = 60) { return WaitFor(removed_, serialNumber, seconds); }

 private:
  void Note(std::vector<uint64_t>& list, uint64_t serialNumber) {
    std::lock_guard<std::mutex> lock(mutex_);
    list.push_back(serialNumber);
    changed_.notify_all();
  }
  bool WaitFor(const std::vector<uint64_t>& list, uint64_t serialNumber, int seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(seconds),
                             [&] { return std::find(list.begin(), list.end(), serialNumber) != list.end(); });
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<uint64_t> arrived_, removed_;
};

class AravisFaults : public AravisSystem {
 protected:
  ScopedEnv withVirtual_{"KESTRAVON_PRODUCERS", "aravis,virtual"};
};

TEST_F(AravisFaults, ACameraThatVanishesMidStreamEndsItsStreamAndTheOthersKeepWorking) {
  Simulator vanishing("127.0.0.1", "18001");  // a serial number that is a number is what removal reports
  Simulator staying("127.0.0.2", "K18S");
  CameraPtr gone = CameraOf(vanishing);
  CameraPtr kept = CameraOf(staying);
  Comings comings;
  InterfacePtr iface = system_->GetInterfaces().GetByIndex(0);  // the interface both cameras are on
  iface->RegisterEvent(comings);
  for (CameraPtr camera : {gone, kept}) {
    camera->Init();
    Configure(*camera, 64, 32, "Mono8", 100.0);
    camera->BeginAcquisition();
    ExpectSoundFrames(*camera, 5);
  }
  vanishing.Stop();
  // The images that came before go out; then waiting times out until Aravis
  // reports the camera lost, and it is no longer available.
  RaisedCode code;
  for (int attempt = 0; attempt < 400 && (code == KESTRAVON_ERR_SUCCESS || code == KESTRAVON_ERR_TIMEOUT); ++attempt)
    code = CodeOf([&] { gone->GetNextImage(500)->Release(); });
  EXPECT_EQ(KESTRAVON_ERR_NOT_AVAILABLE, code);
  EXPECT_TRUE(comings.Removed(18001));
  EXPECT_FALSE(gone->IsValid());
  gone->EndAcquisition();
  gone->DeInit();

  ExpectSoundFrames(*kept, 20);
  kept->EndAcquisition();
  kept->DeInit();
  // The virtual cameras too.
  CameraList cameras = system_->GetCameras();
  for (uint32_t i = 0; i < cameras.GetSize(); ++i) {
    if (NodeOf<GenApi::IEnumeration>(cameras[i]->GetTLDeviceNodeMap(), "DeviceType").ToString() == "GEV") continue;
    cameras[i]->Init();
    NodeOf<IInteger>(cameras[i]->GetNodeMap(), "Width").SetValue(64);
    NodeOf<IInteger>(cameras[i]->GetNodeMap(), "Height").SetValue(8);
    cameras[i]->BeginAcquisition();
    cameras[i]->GetNextImage(5000)->Release();
    cameras[i]->EndAcquisition();
    cameras[i]->DeInit();
    break;
  }
}

TEST_F(AravisFaults, CamerasThatComeAndGoUnopenedAreFoundWhenTheListIsUpdated) {
  Simulator staying("127.0.0.2", "K18S");
  CameraPtr kept = CameraOf(staying);
  Comings comings;
  system_->RegisterInterfaceEvent(comings);
  {
    Simulator coming("127.0.0.1", "18003");
    for (int round = 0; round < 5 && !comings.Arrived(18003, 1); ++round) system_->UpdateCameras();
    EXPECT_TRUE(comings.Arrived(18003, 1));
  }
  // Nothing tells a camera nobody opened has gone but its silence at discovery.
  for (int round = 0; round < 5 && !comings.Removed(18003, 1); ++round) system_->UpdateCameras();
  EXPECT_TRUE(comings.Removed(18003, 1));
  kept->Init();
  Configure(*kept, 64, 32, "Mono8", 100.0);
  kept->BeginAcquisition();
  ExpectSoundFrames(*kept, 3);
  kept->EndAcquisition();
  kept->DeInit();
  system_->UnregisterInterfaceEvent(comings);
}

TEST_F(AravisFaults, LostPacketsMakeIncompleteImagesWithTheirStatusOrAreResent) {
  // The simulator drops one packet in a hundred: some frames lose one.
  Simulator lossy("127.0.0.1", "K18L", {"-r", "10"});
  CameraPtr camera = CameraOf(lossy);
  camera->Init();
  Configure(*camera, 320, 240, "Mono8", 50.0);
  camera->BeginAcquisition();
  int incomplete = 0;
  bool sound = false;
  for (int i = 0; i < 30; ++i) {
    ImagePtr image = camera->GetNextImage(5000);
    if (image->IsIncomplete()) {
      ++incomplete;
      // After a sound frame, incomplete ones keep the stream's geometry.
      if (sound) {
        EXPECT_EQ(320u, image->GetWidth());
      }
      EXPECT_TRUE(image->GetImageStatus() == ImageStatus::IMAGE_MISSING_PACKETS ||
                  image->GetImageStatus() == ImageStatus::IMAGE_DATA_INCOMPLETE)
          << static_cast<int>(image->GetImageStatus());
    } else {
      sound = true;
      const auto* pixels = static_cast<const uint8_t*>(image->GetData());
      EXPECT_EQ((image->GetFrameID() + 1 + 2) % 255, pixels[1 * 320 + 2]) << "frame " << image->GetFrameID();
    }
    image->Release();
  }
  camera->EndAcquisition();
  GenApi::INodeMap& stream = camera->GetTLStreamNodeMap();
  EXPECT_GT(NodeOf<IInteger>(stream, "GevFailedPacketCount").GetValue() +
                NodeOf<IInteger>(stream, "GevResendPacketCount").GetValue(),
            0);
  EXPECT_EQ(incomplete, NodeOf<IInteger>(stream, "StreamFailedBufferCount").GetValue());
  camera->DeInit();
}

// The simulator's description file, cut short or with a reference cycle.
std::string Broken(const std::string& how) {
  std::string reason;
  std::unique_ptr<AravisFakeDevice> fake = AravisFakeDevice::Open(reason);
  if (!fake) throw std::runtime_error(reason);
  std::string xml = fake->Xml();
  if (how == "cut") return xml.substr(0, xml.size() / 2);
  xml.insert(xml.rfind("</RegisterDescription>"),
             "<Integer Name=\"LoopA\"><pValue>LoopB</pValue></Integer>"
             "<Integer Name=\"LoopB\"><pValue>LoopA</pValue></Integer>");
  return xml;
}

TEST_F(AravisFaults, ADescriptionThatDoesNotLoadFailsInitAndTheOthersKeepWorking) {
  Simulator sound("127.0.0.2", "K18S");
  for (const char* how : {"cut", "cycle"}) {
    const std::string path = std::string("/tmp/kestravon-aravis-") + how + ".xml";
    std::ofstream(path) << Broken(how);
    Simulator broken("127.0.0.1", std::string("K18") + how, {"-g", path});
    CameraPtr camera = CameraOf(broken);
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        camera->Init();
        ADD_FAILURE() << how << ": Init succeeded";
      } catch (const Exception& e) {
        EXPECT_NE(std::string(e.GetErrorMessage()), "") << how;
      }
      EXPECT_FALSE(camera->IsInitialized()) << how;
    }
    std::remove(path.c_str());
    CameraPtr other = CameraOf(sound);
    other->Init();
    Configure(*other, 64, 32, "Mono8", 100.0);
    other->BeginAcquisition();
    ExpectSoundFrames(*other, 3);
    other->EndAcquisition();
    other->DeInit();
  }
}

}  // namespace
}  // namespace Kestravon::Testing
