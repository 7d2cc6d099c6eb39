// The acquisition path of the virtual cameras, side by side with its peers,
// in alternating rounds of one run:
//
//   throughput  frames per second through BeginAcquisition, GetNextImage and
//               release at 2448 x 2048 Mono8 with an unlimited frame rate
//               (exposure 10 us, no rate limit, the moving scene), against a
//               plain memcpy of the same frame size;
//   cpu         process CPU time per delivered frame at 64 x 64 Mono8, ours
//               and Aravis's in-process fake camera driven the same way
//               (buffers pushed back at once) at Aravis's highest frame rate,
//               and ours unlimited too; Aravis's fake stream sleeps to its
//               frame period, so CPU time, not frames per second, compares;
//               beside both, the floor of any camera that makes its frames
//               on a paced thread: a bare thread that sleeps to each frame's
//               deadline and hands a counter to a consumer waiting with a
//               timeout (two wake-ups a frame, no work), which on a virtual
//               machine costs far more than the frame itself; and one
//               thread sleeping to each deadline, the floor of any camera
//               whose consumer waits between frames;
//   memory      the process's resident size over 10,000 frames at 2448 x 2048.
//
// Aravis runs only its fake interface and only inside a network namespace
// with nothing but loopback:
//   unshare -n sh -c 'ip link set lo up && build/bench/virtual/bench_virtual [rounds]'
#include <Kestravon/Camera.h>
#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/GenApi.h>
#include <Kestravon/Image.h>
#include <Kestravon/System.h>
#include <Kestravon/Testing/AravisFakeDevice.h>

#include <arv.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Rounds.h"

using namespace Kestravon;

namespace {

double CpuNs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

template <class T>
T& Node(GenApi::INodeMap& map, const char* name) {
  auto* node = dynamic_cast<T*>(map.GetNode(name));
  if (!node) throw std::runtime_error(std::string("no node ") + name);
  return *node;
}

// The first virtual mono camera, opened with a geometry and a rate (0: unlimited).
class Ours {
 public:
  Ours() : system_(System::GetInstance()), camera_(system_->GetCameras().GetByIndex(0)) { camera_->Init(); }
  ~Ours() { camera_->DeInit(); }

  void Configure(int64_t width, int64_t height, double rate, int64_t buffers = 10) {
    Node<GenApi::IInteger>(camera_->GetTLStreamNodeMap(), "StreamBufferCountManual").SetValue(buffers);
    GenApi::INodeMap& map = camera_->GetNodeMap();
    Node<GenApi::IInteger>(map, "Width").SetValue(width);
    Node<GenApi::IInteger>(map, "Height").SetValue(height);
    Node<GenApi::IEnumeration>(map, "PixelFormat").FromString("Mono8");
    Node<GenApi::IFloat>(map, "ExposureTime").SetValue(10.0);
    Node<GenApi::IBoolean>(map, "AcquisitionFrameRateEnable").SetValue(rate > 0);
    if (rate > 0) Node<GenApi::IFloat>(map, "AcquisitionFrameRate").SetValue(rate);
  }

  // Acquires frames; returns the wall time and process CPU time they took.
  std::pair<double, double> Run(int frames) {
    camera_->BeginAcquisition();
    // The canvas is made for the first frame; new buffers fault their pages in once.
    for (int i = 0; i < 30; ++i) camera_->GetNextImage(10000)->Release();
    const double wall = Bench::NowNs(), cpu = CpuNs();
    for (int i = 0; i < frames; ++i) camera_->GetNextImage(10000)->Release();
    const std::pair<double, double> taken{Bench::NowNs() - wall, CpuNs() - cpu};
    camera_->EndAcquisition();
    return taken;
  }

  uint64_t Lost() {
    return Node<GenApi::IInteger>(camera_->GetTLStreamNodeMap(), "StreamBufferUnderrunCount").GetValue();
  }

 private:
  SystemPtr system_;
  CameraPtr camera_;
};

// Aravis's fake camera at 64 x 64 Mono8 at its highest frame rate.
class Peer {
 public:
  Peer() {
    std::string reason;
    device_ = Testing::AravisFakeDevice::Open(reason);
    if (!device_) throw std::runtime_error(reason);
    GError* error = nullptr;
    camera_ = arv_camera_new_with_device(device_->Device(), &error);
    Check(error);
    arv_camera_set_region(camera_, 0, 0, 64, 64, &error);
    Check(error);
    arv_camera_set_pixel_format(camera_, ARV_PIXEL_FORMAT_MONO_8, &error);
    Check(error);
    double min = 0;
    arv_camera_get_frame_rate_bounds(camera_, &min, &rate_, &error);
    Check(error);
    arv_camera_set_frame_rate(camera_, rate_, &error);
    Check(error);
    arv_camera_set_exposure_time(camera_, 10.0, &error);
    if (error) g_clear_error(&error);  // the fake camera may clamp it
    payload_ = arv_camera_get_payload(camera_, &error);
    Check(error);
  }
  ~Peer() {
    if (camera_) g_object_unref(camera_);
  }
  double Rate() const { return rate_; }

  std::pair<double, double> Run(int frames) {
    GError* error = nullptr;
    ArvStream* stream = arv_camera_create_stream(camera_, nullptr, nullptr, &error);
    Check(error);
    for (int i = 0; i < 10; ++i) arv_stream_push_buffer(stream, arv_buffer_new(payload_, nullptr));
    arv_camera_start_acquisition(camera_, &error);
    Check(error);
    Pop(stream);
    const double wall = Bench::NowNs(), cpu = CpuNs();
    for (int i = 0; i < frames; ++i) Pop(stream);
    const std::pair<double, double> taken{Bench::NowNs() - wall, CpuNs() - cpu};
    arv_camera_stop_acquisition(camera_, &error);
    Check(error);
    g_object_unref(stream);
    return taken;
  }

 private:
  static void Check(GError*& error) {
    if (!error) return;
    const std::string message = error->message;
    g_clear_error(&error);
    throw std::runtime_error("Aravis: " + message);
  }
  static void Pop(ArvStream* stream) {
    for (;;) {
      ArvBuffer* buffer = arv_stream_timeout_pop_buffer(stream, 10000000);
      if (!buffer) throw std::runtime_error("Aravis delivered no buffer within 10 s");
      const bool ok = arv_buffer_get_status(buffer) == ARV_BUFFER_STATUS_SUCCESS;
      arv_stream_push_buffer(stream, buffer);
      if (ok) return;
    }
  }

  std::unique_ptr<Testing::AravisFakeDevice> device_;
  ArvCamera* camera_ = nullptr;
  double rate_ = 0;
  size_t payload_ = 0;
};

// The floor of a paced two-thread camera: a thread sleeps to each frame's
// deadline and hands the frame number to a consumer that waits with a
// timeout, as GetNextImage does. Returns the process CPU time it took.
double HandOffFloor(double rate, int frames) {
  std::mutex mutex;
  std::condition_variable filled;
  int produced = 0;
  const double cpu = CpuNs();
  std::thread producer([&] {
    const auto period =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / rate));
    auto due = std::chrono::steady_clock::now();
    std::condition_variable never;
    std::unique_lock<std::mutex> lock(mutex);
    for (int i = 0; i < frames; ++i) {
      due += period;
      while (never.wait_until(lock, due) != std::cv_status::timeout) {
      }
      ++produced;
      filled.notify_one();
    }
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    for (int consumed = 0; consumed < frames;) {
      if (!filled.wait_for(lock, std::chrono::seconds(10), [&] { return produced > consumed; }))
        throw std::runtime_error("the hand-off floor stalled");
      consumed = produced;
    }
  }
  producer.join();
  return CpuNs() - cpu;
}

// The floor of any camera whose consumer sleeps between frames: one thread
// that sleeps to each frame's deadline, with nothing to hand over.
double SleepFloor(double rate, int frames) {
  const auto period =
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / rate));
  std::mutex mutex;
  std::condition_variable never;
  const double cpu = CpuNs();
  auto due = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lock(mutex);
  for (int i = 0; i < frames; ++i) {
    due += period;
    while (never.wait_until(lock, due) != std::cv_status::timeout) {
    }
  }
  return CpuNs() - cpu;
}

void Report(const char* what, const char* unit, const std::vector<double>& ours, const std::vector<double>& peer,
            const char* peerName) {
  const std::vector<double> ratios = Bench::Ratios(ours, peer);
  std::printf("%-44s ours %10.2f %s (%s)   %s %10.2f %s (%s)   ratio %.3f (%s)\n", what, Bench::Median(ours), unit,
              Bench::Spread(ours, 2).c_str(), peerName, Bench::Median(peer), unit, Bench::Spread(peer, 2).c_str(),
              Bench::Median(ratios), Bench::Spread(ratios, 3).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
  const std::string only = argc > 2 ? argv[2] : "";  // throughput, cpu or memory; all when empty
  auto runs = [&](const char* name) { return only.empty() || only == name; };
  setenv("KESTRAVON_PRODUCERS", "virtual", 1);
  setenv("KESTRAVON_VIRTUAL_CAMERAS", "mono", 1);
  try {
    Ours ours;

    // Throughput at 2448 x 2048 Mono8, against memcpy of a frame.
    constexpr int kFrames = 200;
    if (runs("throughput")) {
      constexpr size_t kBytes = 2448 * 2048;
      std::vector<uint8_t> from(kBytes, 1), to(kBytes, 0);
      std::vector<double> oursFps, oursFewFps, copyFps;
      for (int r = 0; r < rounds; ++r) {
        ours.Configure(2448, 2048, 0);
        oursFps.push_back(kFrames / (ours.Run(kFrames).first * 1e-9));
        ours.Configure(2448, 2048, 0, 3);
        oursFewFps.push_back(kFrames / (ours.Run(kFrames).first * 1e-9));
        const double start = Bench::NowNs();
        for (int i = 0; i < kFrames; ++i) {
          from[i % kBytes] = uint8_t(i);
          std::memcpy(to.data(), from.data(), kBytes);
        }
        copyFps.push_back(kFrames / ((Bench::NowNs() - start) * 1e-9));
        if (to[7] == 0xFE) std::puts("");  // keeps the copy
      }
      Report("2448x2048 Mono8, 10 buffers, frames per second", "fps", oursFps, copyFps, "memcpy");
      Report("2448x2048 Mono8, 3 buffers, frames per second", "fps", oursFewFps, copyFps, "memcpy");
    }

    // CPU time per frame at 64 x 64 Mono8.
    if (runs("cpu")) {
      Peer peer;
      constexpr int kSmallFrames = 2000;
      std::vector<double> oursCpu, oursUnlimitedCpu, peerCpu, floorCpu, sleepCpu;
      for (int r = 0; r < rounds; ++r) {
        ours.Configure(64, 64, peer.Rate());
        oursCpu.push_back(ours.Run(kSmallFrames).second / kSmallFrames / 1000.0);
        ours.Configure(64, 64, 0);
        oursUnlimitedCpu.push_back(ours.Run(kSmallFrames).second / kSmallFrames / 1000.0);
        peerCpu.push_back(peer.Run(kSmallFrames).second / kSmallFrames / 1000.0);
        floorCpu.push_back(HandOffFloor(peer.Rate(), kSmallFrames) / kSmallFrames / 1000.0);
        sleepCpu.push_back(SleepFloor(peer.Rate(), kSmallFrames) / kSmallFrames / 1000.0);
      }
      char what[96];
      std::snprintf(what, sizeof what, "64x64 Mono8 at %.0f Hz, CPU per frame", peer.Rate());
      Report(what, "us", oursCpu, peerCpu, "Aravis");
      Report("64x64 Mono8, ours unlimited, CPU per frame", "us", oursUnlimitedCpu, peerCpu, "Aravis");
      std::snprintf(what, sizeof what, "paced hand-off floor at %.0f Hz, CPU per frame", peer.Rate());
      Report(what, "us", floorCpu, peerCpu, "Aravis");
      std::snprintf(what, sizeof what, "one paced sleep a frame at %.0f Hz, CPU", peer.Rate());
      Report(what, "us", sleepCpu, peerCpu, "Aravis");
      std::snprintf(what, sizeof what, "64x64 Mono8 at %.0f Hz, over the floor", peer.Rate());
      Report(what, "us", oursCpu, floorCpu, "floor");
      std::printf("frames ours lost to a full queue: %llu\n", static_cast<unsigned long long>(ours.Lost()));
    }

    // Resident size over 10,000 frames at 2448 x 2048.
    if (!runs("memory")) return 0;
    ours.Configure(2448, 2048, 0);
    ours.Run(100);
    const double before = ResidentMiB();
    std::vector<double> resident;
    for (int block = 0; block < 10; ++block) {
      ours.Run(1000);
      resident.push_back(ResidentMiB());
    }
    std::printf("resident size: %.1f MiB after warm-up, after each 1000 of 10000 frames:", before);
    for (double mib : resident) std::printf(" %.1f", mib);
    std::printf(" MiB\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_virtual: %s\n", e.what());
    return 1;
  }
  return 0;
}
