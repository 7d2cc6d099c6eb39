#include "producers/virtual/VirtualProducer.h"

#include <Kestravon/Exception.h>
#include <Kestravon/LogLevel.h>

#include "device/NativeLog.h"
#include "producers/virtual/VirtualCamera.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace Kestravon::Virtual {

namespace {

// An IPv4 address per camera: 127.1.<interface>.<10 + camera>.
uint32_t AddressOf(uint32_t interfaceIndex, uint32_t cameraIndex) {
  return (127u << 24) | (1u << 16) | ((interfaceIndex & 0xFF) << 8) | ((10 + cameraIndex) & 0xFF);
}

// The state of the producer, shared with the simulation API.
class ProducerCore {
 public:
  using Clock = std::chrono::steady_clock;

  struct Interface {
    Producers::InterfaceInfo info;
    std::vector<std::shared_ptr<Camera>> cameras;
    uint32_t made = 0;  // cameras ever plugged in, for their addresses
  };

  explicit ProducerCore(const std::vector<InterfacePlan>& plan) {
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i < plan.size(); ++i) {
      Interface iface;
      iface.info.id = "VirtualInterface" + std::to_string(i);
      iface.info.displayName = "Kestravon Virtual Interface " + std::to_string(i);
      iface.info.tlType = "Custom";
      iface.info.properties = {{"GevInterfaceIPAddress", "127.1." + std::to_string(i) + ".1"},
                               {"GevInterfaceSubnetMask", "255.255.255.0"},
                               {"GevInterfaceGateway", "0.0.0.0"},
                               {"POEStatus", "NotSupported"}};
      interfaces.push_back(iface);
      for (const CameraPlan& camera : plan[i].cameras) {
        Interface& into = interfaces.back();
        if (!camera.schedule.timed) {
          into.cameras.push_back(Make(into, i, camera.model));
          continue;
        }
        // Its serial number and address are kept for it from the start.
        const uint32_t index = ++serials_[static_cast<size_t>(camera.model)];
        const uint32_t address = AddressOf(static_cast<uint32_t>(i), into.made++);
        timed_.push_back({i, camera.model, index, address, camera.schedule, start + camera.schedule.arrival, nullptr});
      }
    }
    notifier_ = std::thread([this] { RunNotifications(); });
  }

  ~ProducerCore() { Shutdown(); }

  std::shared_ptr<Camera> Make(Interface& iface, size_t interfaceIndex, ModelKind model) {
    const uint32_t index = ++serials_[static_cast<size_t>(model)];
    return std::make_shared<Camera>(model, index, AddressOf(static_cast<uint32_t>(interfaceIndex), iface.made++));
  }

  void SetListener(Producers::IProducerListener* listener) {
    std::lock_guard<std::recursive_mutex> lock(listenerMutex_);  // waits for a report in progress
    listener_ = listener;
  }

  // Queues a report and waits until the producer's thread has made it.
  void Report(bool arrival, const std::string& interfaceId, const Producers::DeviceInfo& device) {
    auto job = std::make_shared<Job>(Job{arrival, interfaceId, device, false});
    std::unique_lock<std::mutex> lock(jobsMutex_);
    if (stopping_) return;
    jobs_.push_back(job);
    jobsChanged_.notify_all();
    jobsChanged_.wait(lock, [&] { return job->done || stopping_; });
  }

  void Shutdown() {
    {
      std::lock_guard<std::mutex> lock(jobsMutex_);
      if (stopping_ && !notifier_.joinable()) return;
      stopping_ = true;
    }
    jobsChanged_.notify_all();
    if (notifier_.joinable()) notifier_.join();
    std::vector<std::shared_ptr<Camera>> all;
    {
      std::lock_guard<std::mutex> lock(mutex);
      for (auto& iface : interfaces) all.insert(all.end(), iface.cameras.begin(), iface.cameras.end());
      interfaces.clear();
    }
    // Whatever the library left running ends here, so no camera thread outlives the producer.
    for (auto& camera : all) {
      camera->StopStream();
      camera->SetEventListener(nullptr);
    }
  }

  std::mutex mutex;  // interfaces and their cameras
  std::vector<Interface> interfaces;
  std::string planError;  // why KESTRAVON_VIRTUAL_CAMERAS was refused

 private:
  struct Job {
    bool arrival;
    std::string interfaceId;
    Producers::DeviceInfo device;
    bool done;
  };

  // A camera of the plan that comes and goes on its schedule; only the
  // producer's thread touches it once that runs.
  struct Timed {
    size_t interfaceIndex;
    ModelKind model;
    uint32_t index, address;
    CameraSchedule schedule;
    std::optional<Clock::time_point> due;  // of its next arrival or departure
    std::shared_ptr<Camera> plugged;       // while it is there
  };

  void RunNotifications() {
    try {
      Notify();
    } catch (...) {
      // A producer thread never lets an error escape.
    }
  }

  // Reports of the simulation API and the timed cameras' comings and goings.
  void Notify() {
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock<std::mutex> lock(jobsMutex_);
        for (;;) {
          if (stopping_) return;
          if (!jobs_.empty()) break;
          const std::optional<Clock::time_point> due = NextDue();
          if (due && *due <= Clock::now()) break;
          if (due)
            jobsChanged_.wait_until(lock, *due);
          else
            jobsChanged_.wait(lock);
        }
        if (!jobs_.empty()) {
          job = jobs_.front();
          jobs_.pop_front();
        }
      }
      if (!job) {
        RunDue();
        continue;
      }
      Deliver(job->arrival, job->interfaceId, job->device);
      {
        std::lock_guard<std::mutex> lock(jobsMutex_);
        job->done = true;
      }
      jobsChanged_.notify_all();
    }
  }

  std::optional<Clock::time_point> NextDue() const {
    std::optional<Clock::time_point> next;
    for (const Timed& camera : timed_)
      if (camera.due && (!next || *camera.due < *next)) next = camera.due;
    return next;
  }

  // Plugs in or pulls out every timed camera that is due, and reports it.
  void RunDue() {
    for (Timed& timed : timed_) {
      const Clock::time_point now = Clock::now();
      if (!timed.due || *timed.due > now) continue;
      std::string interfaceId;
      bool report = true;
      const bool arrival = !timed.plugged;
      std::shared_ptr<Camera> camera = timed.plugged;
      {
        std::lock_guard<std::mutex> lock(mutex);
        Interface& iface = interfaces[timed.interfaceIndex];
        interfaceId = iface.info.id;
        if (arrival) {
          // A camera that comes back is the same camera with its factory settings.
          camera = std::make_shared<Camera>(timed.model, timed.index, timed.address);
          iface.cameras.push_back(camera);
        } else {
          // Unplugged through the simulation API meanwhile: nothing to report.
          auto it = std::find(iface.cameras.begin(), iface.cameras.end(), camera);
          report = it != iface.cameras.end();
          if (report) iface.cameras.erase(it);
        }
      }
      timed.plugged = arrival ? camera : nullptr;
      const std::optional<CameraSchedule::Duration> next = arrival ? timed.schedule.stay : timed.schedule.away;
      timed.due = next ? std::optional<Clock::time_point>(now + *next) : std::nullopt;
      if (!arrival) camera->Unplug();
      if (report) Deliver(arrival, interfaceId, camera->Info());
    }
  }

  void Deliver(bool arrival, const std::string& interfaceId, const Producers::DeviceInfo& device) {
    try {
      std::lock_guard<std::recursive_mutex> lock(listenerMutex_);
      if (listener_) {
        if (arrival)
          listener_->OnDeviceArrival(interfaceId, device);
        else
          listener_->OnDeviceRemoval(interfaceId, device);
      }
    } catch (...) {
      // A producer thread never lets an error escape.
    }
  }

  uint32_t serials_[3] = {0, 0, 0};
  std::vector<Timed> timed_;
  std::recursive_mutex listenerMutex_;
  Producers::IProducerListener* listener_ = nullptr;
  std::mutex jobsMutex_;
  std::condition_variable jobsChanged_;
  std::deque<std::shared_ptr<Job>> jobs_;
  bool stopping_ = false;
  std::thread notifier_;
};

// The producer the current system loaded, for the simulation API.
std::mutex gCurrentMutex;
std::weak_ptr<ProducerCore> gCurrent;

std::shared_ptr<ProducerCore> Current() {
  std::lock_guard<std::mutex> lock(gCurrentMutex);
  std::shared_ptr<ProducerCore> core = gCurrent.lock();
  if (!core) KESTRAVON_THROW(KESTRAVON_ERR_NOT_AVAILABLE, "No virtual producer is loaded");
  return core;
}

class VirtualStream : public Producers::IStream {
 public:
  explicit VirtualStream(std::shared_ptr<Camera> camera) : camera_(std::move(camera)) {}
  ~VirtualStream() override { Stop(); }
  uint64_t PayloadSize() override { return camera_->PayloadSize(); }
  void Start(Producers::IFrameSink& sink) override {
    camera_->StartStream(sink);
    started_ = true;
  }
  void Stop() override {
    if (!started_) return;
    started_ = false;
    camera_->StopStream();
  }

 private:
  std::shared_ptr<Camera> camera_;
  bool started_ = false;
};

class VirtualDevice : public Producers::IDevice {
 public:
  VirtualDevice(std::shared_ptr<Camera> camera, Producers::DeviceAccess access)
      : camera_(std::move(camera)), access_(access) {
    camera_->Open(access_);
  }
  ~VirtualDevice() override {
    if (listening_) camera_->SetEventListener(nullptr);
    camera_->Close(access_);
  }

  Producers::DeviceXml GetXml() override { return {"VirtualCamera.xml", CameraXml(), false}; }
  void ReadMemory(uint64_t address, void* data, uint64_t length) override { camera_->Read(address, data, length); }
  void WriteMemory(uint64_t address, const void* data, uint64_t length) override {
    if (access_ == Producers::DeviceAccess::ReadOnly)
      KESTRAVON_THROW(KESTRAVON_ERR_ACCESS_DENIED, "The camera is open read-only");
    camera_->Write(address, data, length);
  }
  uint32_t GetStreamCount() override { return 1; }
  std::unique_ptr<Producers::IStream> OpenStream(uint32_t index) override {
    if (index != 0) KESTRAVON_THROW(KESTRAVON_ERR_INVALID_INDEX, "A virtual camera has one stream");
    return std::make_unique<VirtualStream>(camera_);
  }
  void SetEventListener(Producers::IDeviceEventListener* listener) override {
    camera_->SetEventListener(listener);
    listening_ = listener != nullptr;
  }
  uint32_t DiscoverMaxPacketSize() override { return 9000; }

 private:
  std::shared_ptr<Camera> camera_;
  Producers::DeviceAccess access_;
  bool listening_ = false;
};

class VirtualProducer : public Producers::IProducer {
 public:
  explicit VirtualProducer(std::shared_ptr<ProducerCore> core) : core_(std::move(core)) {}
  ~VirtualProducer() override { Shutdown(); }

  std::string Name() const override { return "virtual"; }

  std::vector<Producers::InterfaceInfo> GetInterfaces(bool) override {
    // A refused KESTRAVON_VIRTUAL_CAMERAS is told on every enumeration: at
    // creation no logging event can be registered yet.
    if (!core_->planError.empty()) Detail::Log(LOG_LEVEL_ERROR, core_->planError);
    std::lock_guard<std::mutex> lock(core_->mutex);
    std::vector<Producers::InterfaceInfo> infos;
    for (const auto& iface : core_->interfaces) infos.push_back(iface.info);
    return infos;
  }

  std::vector<Producers::DeviceInfo> GetDevices(const std::string& interfaceId, bool) override {
    std::lock_guard<std::mutex> lock(core_->mutex);
    std::vector<Producers::DeviceInfo> devices;
    for (const auto& camera : Find(interfaceId).cameras) devices.push_back(camera->Info());
    return devices;
  }

  std::unique_ptr<Producers::IDevice> OpenDevice(const std::string& interfaceId, const std::string& deviceId,
                                                 Producers::DeviceAccess access) override {
    std::shared_ptr<Camera> camera;
    {
      std::lock_guard<std::mutex> lock(core_->mutex);
      for (const auto& candidate : Find(interfaceId).cameras)
        if (candidate->Info().id == deviceId) camera = candidate;
    }
    if (!camera) KESTRAVON_THROW(KESTRAVON_ERR_INVALID_ID, ("No virtual camera " + deviceId).c_str());
    return std::make_unique<VirtualDevice>(camera, access);
  }

  std::vector<ActionCommandResult> SendActionCommand(const std::string& interfaceId,
                                                     const Producers::ActionCommandRequest& request,
                                                     uint32_t maxAnswers) override {
    std::vector<std::shared_ptr<Camera>> cameras;
    {
      std::lock_guard<std::mutex> lock(core_->mutex);
      cameras = Find(interfaceId).cameras;
    }
    std::vector<ActionCommandResult> answers;
    for (const auto& camera : cameras) {
      ActionCommandStatus status = ACTION_COMMAND_STATUS_OK;
      if (camera->Action(request, status) && answers.size() < maxAnswers)
        answers.push_back({camera->Address(), status});
    }
    return answers;
  }

  void SetListener(Producers::IProducerListener* listener) override { core_->SetListener(listener); }

  void Shutdown() override {
    {
      std::lock_guard<std::mutex> lock(gCurrentMutex);
      if (gCurrent.lock() == core_) gCurrent.reset();
    }
    core_->Shutdown();
  }

 private:
  ProducerCore::Interface& Find(const std::string& id) {
    for (auto& iface : core_->interfaces)
      if (iface.info.id == id) return iface;
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_ID, ("No virtual interface " + id).c_str());
  }

  std::shared_ptr<ProducerCore> core_;
};

}  // namespace

std::unique_ptr<Producers::IProducer> MakeProducer() {
  const char* value = std::getenv("KESTRAVON_VIRTUAL_CAMERAS");
  std::string error;
  std::optional<std::vector<InterfacePlan>> plan = ParseCameraPlan(value, error);
  std::string refusal;
  if (!plan) {
    refusal = std::string("[Virtual] KESTRAVON_VIRTUAL_CAMERAS='") + value + "' refused: " + error +
              "; no virtual camera is offered";
    Detail::Log(LOG_LEVEL_ERROR, refusal);
    plan.emplace();
  }
  auto core = std::make_shared<ProducerCore>(*plan);
  core->planError = refusal;
  {
    std::lock_guard<std::mutex> lock(gCurrentMutex);
    gCurrent = core;
  }
  return std::make_unique<VirtualProducer>(core);
}

std::shared_ptr<Camera> FindCamera(uint64_t serialNumber) {
  std::shared_ptr<ProducerCore> core = Current();
  std::lock_guard<std::mutex> lock(core->mutex);
  for (const auto& iface : core->interfaces)
    for (const auto& camera : iface.cameras)
      if (camera->Info().serialNumberValue == serialNumber) return camera;
  KESTRAVON_THROW(KESTRAVON_ERR_INVALID_ID,
                  ("No virtual camera has serial number " + std::to_string(serialNumber)).c_str());
}

uint64_t Plug(ModelKind model, uint32_t interfaceIndex) {
  std::shared_ptr<ProducerCore> core = Current();
  std::shared_ptr<Camera> camera;
  std::string interfaceId;
  {
    std::lock_guard<std::mutex> lock(core->mutex);
    if (interfaceIndex >= core->interfaces.size())
      KESTRAVON_THROW(KESTRAVON_ERR_INVALID_INDEX, ("No virtual interface " + std::to_string(interfaceIndex)).c_str());
    ProducerCore::Interface& iface = core->interfaces[interfaceIndex];
    camera = core->Make(iface, interfaceIndex, model);
    iface.cameras.push_back(camera);
    interfaceId = iface.info.id;
  }
  core->Report(true, interfaceId, camera->Info());
  return camera->Info().serialNumberValue;
}

void Unplug(uint64_t serialNumber) {
  std::shared_ptr<ProducerCore> core = Current();
  std::shared_ptr<Camera> camera;
  std::string interfaceId;
  {
    std::lock_guard<std::mutex> lock(core->mutex);
    for (auto& iface : core->interfaces) {
      auto it = std::find_if(iface.cameras.begin(), iface.cameras.end(),
                             [&](const auto& c) { return c->Info().serialNumberValue == serialNumber; });
      if (it == iface.cameras.end()) continue;
      camera = *it;
      iface.cameras.erase(it);
      interfaceId = iface.info.id;
      break;
    }
  }
  if (!camera)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_ID,
                    ("No virtual camera has serial number " + std::to_string(serialNumber)).c_str());
  camera->Unplug();
  core->Report(false, interfaceId, camera->Info());
}

}  // namespace Kestravon::Virtual
