// The object layer's cameras beside the native calls they forward to, on the
// virtual cameras, in one run, through the public headers and the shared
// libraries as applications use them:
//   frame  GetNextImage and Release of one image through a ManagedCamera
//          beside the same two native calls on the same native camera, per
//          frame, at 64 x 64 Mono8 (where the object layer's own cost shows)
//          and at 2448 x 2048. Each sample drains a stream queue that the
//          camera has filled beforehand, so no call waits for a frame; the
//          time is the consumer's wall time per frame. The camera makes
//          frames on software triggers only, one more than the queue holds
//          (the last is lost to the full queue, which tells that it is full),
//          so that no frame is made while the queue drains;
//   Init   ManagedCamera::Init (the native Init, the node map wrapper with
//          its table fill and the binding of the typed features) and DeInit
//          of the colour camera, beside the native Init and DeInit with
//          GetNodeMap; with the share of the 666 lookups by name that the
//          binding makes and of the whole binding, each timed alone over the
//          map Init returned, and those lookups beside the same ones on the
//          native map, for the features the camera has and for those it lacks
//          (each of which costs the wrapper a debug log record).
// Each round runs both sides once, alternating which goes first. The table
// gives each side's median with its quartiles and the median of the round
// ratios object layer over native.
//   build/bench/objectcamera/bench_objectcamera [rounds]

#include <Kestravon/Camera.h>
#include <Kestravon/GenApi/GenApi.h>
#include <Kestravon/Image.h>
#include <KestravonNET/Detail/CameraFeatureBinding.h>
#include <KestravonNET/KestravonNET.h>
#include <KestravonNET/ManagedLogger.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Rounds.h"

namespace {

using namespace KestravonNET;
namespace K = Kestravon;

template <class T>
T& NativeNode(K::GenApi::INodeMap& map, const char* name) {
  auto* node = dynamic_cast<T*>(map.GetNode(name));
  if (!node) throw std::runtime_error(std::string("no node ") + name);
  return *node;
}

void Row(const char* what, const char* unit, const std::vector<double>& ours, const std::vector<double>& peer) {
  std::printf("%-40s object layer %9.3f %s (%s)   native %9.3f %s (%s)   ratio %.3f (%s)\n", what, Bench::Median(ours),
              unit, Bench::Spread(ours, 3).c_str(), Bench::Median(peer), unit, Bench::Spread(peer, 3).c_str(),
              Bench::Median(Bench::Ratios(ours, peer)), Bench::Spread(Bench::Ratios(ours, peer), 3).c_str());
}

// One camera opened at a geometry, triggered by software, with a queue of
// the given number of buffers.
class Frames {
 public:
  Frames(const std::shared_ptr<IManagedCamera>& camera, int64_t width, int64_t height, int64_t buffers)
      : camera_(camera), native_(**camera->GetNativeCameraPtr()) {
    camera_->TLStream()->StreamBufferCountManual()->Value(buffers);
    camera_->Width()->Value(width);
    camera_->Height()->Value(height);
    camera_->PixelFormat()->FromString("Mono8");
    camera_->ExposureTime()->Value(10.0);
    camera_->AcquisitionFrameRateEnable()->Value(false);
    camera_->TriggerSelector()->FromString("FrameStart");
    camera_->TriggerMode()->FromString("On");
    camera_->TriggerSource()->FromString("Software");
    buffers_ = static_cast<int>(buffers);
    underruns_ = camera_->TLStream()->StreamBufferUnderrunCount();
    camera_->BeginAcquisition();
  }

  ~Frames() {
    camera_->EndAcquisition();
    camera_->TriggerMode()->FromString("Off");
  }

  // Nanoseconds per frame to drain a full queue, through the object layer or
  // natively. Acquisition runs on between samples, so the buffers stay.
  double Drain(bool objectLayer) {
    WaitUntilFull();
    const double start = Bench::NowNs();
    for (int i = 0; i < buffers_; ++i) {
      if (objectLayer) {
        camera_->GetNextImage(10000)->Release();
      } else {
        native_.GetNextImage(10000)->Release();
      }
    }
    return (Bench::NowNs() - start) / buffers_;
  }

 private:
  // Triggers one frame more than the queue holds and waits until it is lost.
  void WaitUntilFull() {
    const int64_t before = underruns_->Value();
    const auto trigger = camera_->TriggerSoftware();
    for (int i = 0; i <= buffers_; ++i) trigger->Execute();
    while (underruns_->Value() == before) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  std::shared_ptr<IManagedCamera> camera_;
  K::CameraBase& native_;
  std::shared_ptr<GenApi::Integer> underruns_;
  int buffers_ = 0;
};

// The typed features' names, as the binding looks them up.
std::vector<std::string> FeatureNames() {
  std::vector<std::string> names;
#define KESTRAVON_FEATURE(NodeClass, Name) names.push_back(#Name);
#define KESTRAVON_UNBOUND_FEATURE(NodeClass, Name)
#include <KestravonNET/CameraFeatures.def>
  return names;
}

void FrameRows(const std::shared_ptr<IManagedCamera>& camera, int rounds) {
  struct Size {
    const char* what;
    int64_t width, height, buffers;
  };
  // At most 255 buffers: the camera keeps 256 triggers waiting.
  for (const Size& size : {Size{"GetNextImage + Release, 64x64", 64, 64, 250},
                           Size{"GetNextImage + Release, 2448x2048", 2448, 2048, 40}}) {
    Frames frames(camera, size.width, size.height, size.buffers);
    frames.Drain(true);  // the pool's pages are touched once
    std::vector<double> ours, peer;
    for (int r = 0; r < rounds; ++r) {
      const bool objectFirst = r % 2 == 0;
      for (bool objectLayer : {objectFirst, !objectFirst})
        (objectLayer ? ours : peer).push_back(frames.Drain(objectLayer) / 1000.0);
    }
    Row(size.what, "us", ours, peer);
  }
}

// Milliseconds to look every name up, through the wrapper or natively.
double LookUp(GenApi::INodeMap& map, const std::vector<std::string>& names, size_t& found) {
  const double start = Bench::NowNs();
  for (const std::string& name : names) found += map[name] != nullptr;
  return (Bench::NowNs() - start) / 1e6;
}
double LookUp(K::GenApi::INodeMap& map, const std::vector<std::string>& names, size_t& found) {
  const double start = Bench::NowNs();
  for (const std::string& name : names) found += map.GetNode(K::GenICam::gcstring(name.c_str())) != nullptr;
  return (Bench::NowNs() - start) / 1e6;
}

void InitRows(const std::shared_ptr<IManagedCamera>& camera, int rounds) {
  K::CameraBase& native = **camera->GetNativeCameraPtr();
  camera->Init();  // the description is read and parsed once
  // The camera's features and the names it lacks (each costs the wrapper a debug log record).
  std::vector<std::string> present, absent;
  for (const std::string& name : FeatureNames())
    (native.GetNodeMap().GetNode(name.c_str()) ? present : absent).push_back(name);
  camera->DeInit();
  std::vector<double> ours, peer, lookups, binding, presentOurs, presentPeer, absentOurs, absentPeer;
  size_t found = 0;
  for (int r = 0; r < rounds; ++r) {
    const bool objectFirst = r % 2 == 0;
    for (bool objectLayer : {objectFirst, !objectFirst}) {
      if (objectLayer) {
        double start = Bench::NowNs();
        const auto map = camera->Init();
        ours.push_back((Bench::NowNs() - start) / 1e6);
        K::GenApi::INodeMap& nativeMap = native.GetNodeMap();
        presentOurs.push_back(LookUp(*map, present, found));
        presentPeer.push_back(LookUp(nativeMap, present, found));
        absentOurs.push_back(LookUp(*map, absent, found));
        absentPeer.push_back(LookUp(nativeMap, absent, found));
        lookups.push_back(presentOurs.back() + absentOurs.back());
        // The binding alone, as Init runs it, over the same map.
        start = Bench::NowNs();
        Detail::BindCameraFeatures(*camera, std::dynamic_pointer_cast<GenApi::NodeMap>(map));
        binding.push_back((Bench::NowNs() - start) / 1e6);
        camera->DeInit();
      } else {
        const double start = Bench::NowNs();
        native.Init();
        found += native.GetNodeMap().GetNumNodes() > 0;
        peer.push_back((Bench::NowNs() - start) / 1e6);
        native.DeInit();
      }
    }
  }
  if (found == 0) std::puts("nothing found");
  Row("Init (native: Init and GetNodeMap)", "ms", ours, peer);
  std::printf("%-40s the 666 lookups %.3f ms (%s) = %.1f%%, the whole binding %.3f ms (%s) = %.1f%%\n", "  of which",
              Bench::Median(lookups), Bench::Spread(lookups, 3).c_str(),
              100.0 * Bench::Median(lookups) / Bench::Median(ours), Bench::Median(binding),
              Bench::Spread(binding, 3).c_str(), 100.0 * Bench::Median(binding) / Bench::Median(ours));
  char what[64];
  std::snprintf(what, sizeof what, "lookups of the %zu features it has", present.size());
  Row(what, "ms", presentOurs, presentPeer);
  std::snprintf(what, sizeof what, "lookups of the %zu it lacks", absent.size());
  Row(what, "ms", absentOurs, absentPeer);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
  setenv("KESTRAVON_PRODUCERS", "virtual", 1);
  setenv("KESTRAVON_VIRTUAL_CAMERAS", "mono,color", 1);
  try {
    ManagedSystem system;
    const CameraList cameras = system.GetCameras();
    cameras.at(0)->Init();
    FrameRows(cameras.at(0), rounds);
    cameras.at(0)->DeInit();
    InitRows(cameras.at(1), rounds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_objectcamera: %s\n", e.what());
    return 1;
  }
  return 0;
}
