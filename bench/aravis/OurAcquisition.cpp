// One round of ours, in a process of its own: the simulator's camera through
// the system object and the Aravis producer at the given frame rate (0: the
// highest the camera takes), images taken and released for the given time.
// Prints what arv-camera-test prints, under the same names.
#include "OurAcquisition.h"

#include <Kestravon/Camera.h>
#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/GenApi.h>
#include <Kestravon/Image.h>
#include <Kestravon/System.h>

#include <chrono>
#include <cstdio>

namespace Bench {

namespace {

// Casting a null pointer gives null again, so a null from GetNode and a node of another interface
// end in the same exception, and callers can use the reference unchecked.
template <class T>
T& Node(Kestravon::GenApi::INodeMap& map, const char* name) {
  auto* node = dynamic_cast<T*>(map.GetNode(name));
  if (!node) throw std::runtime_error(std::string("no node ") + name);
  return *node;
}

// Asks for the camera list up to five times, so a camera absent from the first list gets further
// chances. The first one with a matching DeviceID is returned; a camera without that node ends the
// search with Node's exception.
Kestravon::CameraPtr Find(Kestravon::System& system, const std::string& deviceId) {
  for (int round = 0; round < 5; ++round) {
    Kestravon::CameraList cameras = system.GetCameras(true, true);
    for (uint32_t i = 0; i < cameras.GetSize(); ++i)
      if (Node<Kestravon::GenApi::IString>(cameras[i]->GetTLDeviceNodeMap(), "DeviceID").GetValue() == deviceId.c_str())
        return cameras[i];
  }
  throw std::runtime_error("no camera " + deviceId);
}

}  // namespace

int AcquireWithOurs(const std::string& deviceId, double seconds, double rate, int buffers) {
  using Kestravon::GenApi::IFloat;
  using Kestravon::GenApi::IInteger;
  Kestravon::SystemPtr system = Kestravon::System::GetInstance();
  Kestravon::CameraPtr camera = Find(*system, deviceId);
  camera->Init();
  Kestravon::GenApi::INodeMap& map = camera->GetNodeMap();
  IFloat& frameRate = Node<IFloat>(map, "AcquisitionFrameRate");
  // Zero or less selects the maximum the node reports; the benchmark passes 0 until it has learnt
  // a rate.
  frameRate.SetValue(rate > 0 ? rate : frameRate.GetMax());
  Node<IInteger>(camera->GetTLStreamNodeMap(), "StreamBufferCountManual").SetValue(buffers);
  long complete = 0, incomplete = 0;
  camera->BeginAcquisition();
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    Kestravon::ImagePtr image;
    try {
      image = camera->GetNextImage(1000);
    } catch (const Kestravon::Exception& e) {
      // A timeout counts as neither complete nor incomplete: the loop goes back to the clock, so
      // the run can outlast its time by one last wait. Other errors leave the function.
      if (e.GetError() == Kestravon::KESTRAVON_ERR_TIMEOUT) continue;
      throw;
    }
    ++(image->IsIncomplete() ? incomplete : complete);
    // Released before the next one is asked for, so the loop holds one image at a time.
    image->Release();
  }
  camera->EndAcquisition();
  Kestravon::GenApi::INodeMap& stream = camera->GetTLStreamNodeMap();
  // The benchmark reads this line back and passes the rate on to the runs that follow, so the
  // peers are asked for the same one.
  std::printf("rate = %g\n", frameRate.GetValue());
  std::printf("n_completed_buffers = %ld\nn_failures = %ld\n", complete, incomplete);
  std::printf("n_underruns = %lld\n",
              static_cast<long long>(Node<IInteger>(stream, "StreamBufferUnderrunCount").GetValue()));
  std::printf("n_received_packets = %lld\n",
              static_cast<long long>(Node<IInteger>(stream, "GevTotalPacketCount").GetValue()));
  std::printf("n_missing_packets = %lld\n",
              static_cast<long long>(Node<IInteger>(stream, "GevFailedPacketCount").GetValue()));
  std::printf("n_resent_packets = %lld\n",
              static_cast<long long>(Node<IInteger>(stream, "GevResendPacketCount").GetValue()));
  camera->DeInit();
  return 0;
}

}  // namespace Bench
