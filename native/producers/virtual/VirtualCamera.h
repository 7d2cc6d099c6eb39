#pragma once
// One virtual camera: its registers and what writing them does, its
// acquisition (a thread of its own while a stream runs), its chunks, events
// and the faults a test may inject. The camera outlives the connections
// opened to it: settings stay while it is plugged in, as on a real camera.
//
// Timing. Free running, a frame starts every exposure time, or every
// 1 / AcquisitionFrameRate when AcquisitionFrameRateEnable is set and that is
// longer; frames due within 100 us of each other may come together. When the
// stream has no free buffer the camera waits for buffers to come back and
// counts the frames that fell due meanwhile as lost. With TriggerMode On a frame starts at each trigger of the chosen
// source (TriggerSoftware, an action command whose keys match, or an edge of
// Line0, which reads what Line1 drives), TriggerDelay later; at most 256
// triggers wait, and one more is ignored with an Error event. SingleFrame and
// MultiFrame end acquisition after 1 and AcquisitionFrameCount frames.
//
// Frames. Frame IDs count from 1 at each AcquisitionStart; timestamps are
// nanoseconds of the camera's clock at the start of the exposure. A frame
// without a free buffer is lost (reported to the stream). Payload: the image,
// then in chunk mode the enabled chunks of Chunks.def, GigE Vision layout.
//
// Events. With EventNotification On, ExposureEnd is sent after each exposure
// and Error when a trigger was ignored or a fault was injected; both as GigE
// Vision EVENTDATA_CMD messages with 64-bit IDs.

#include <Kestravon/Error.h>
#include <Kestravon/Producer.h>

#include "producers/virtual/Registers.h"
#include "producers/virtual/Scene.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Kestravon::Virtual {

struct ModelInfo {
  ModelKind kind;
  const char* token;
  const char* modelName;
  uint64_t serialBase;
  const char* defaultFormat;  // a name of Formats.def
};
const ModelInfo& ModelOf(ModelKind kind);
// The model a token names, or nullptr.
const ModelInfo* FindModel(const std::string& token);

inline constexpr uint32_t kSensorWidth = 2448;
inline constexpr uint32_t kSensorHeight = 2048;
inline constexpr uint16_t kEventExposureEnd = 0x9001;
inline constexpr uint16_t kEventError = 0x9002;
inline constexpr uint32_t kErrorTriggerIgnored = 1;
inline constexpr uint32_t kErrorInjected = 2;

// What a test can make go wrong; see Kestravon/VirtualCameras.h.
struct Faults {
  std::deque<int32_t> incomplete;  // statuses of the next frames, delivered incomplete
  std::deque<uint32_t> missingPackets;
  uint32_t crcFailures = 0;
  uint32_t droppedFrames = 0;
  struct RegisterFailure {
    uint64_t address;  // ~0: every address
    Error code;
    uint32_t count;
  };
  std::vector<RegisterFailure> registers;
};

class Camera : public std::enable_shared_from_this<Camera> {
 public:
  // index: the camera's number within its model (from 1); address its IPv4 address.
  Camera(ModelKind model, uint32_t index, uint32_t address);
  ~Camera();
  Camera(const Camera&) = delete;
  Camera& operator=(const Camera&) = delete;

  // What enumeration reports: fixed when the camera is made, but for the
  // user ID, which follows DeviceUserID as a camera's discovery answer does.
  Producers::DeviceInfo Info() const;
  ModelKind Model() const { return model_; }
  uint32_t Address() const { return address_; }
  bool Plugged() const;
  // The camera leaves: acquisition ends, register access fails.
  void Unplug();

  void Open(Producers::DeviceAccess access);
  void Close(Producers::DeviceAccess access);

  void Read(uint64_t address, void* data, uint64_t length);
  void Write(uint64_t address, const void* data, uint64_t length);
  uint64_t PayloadSize();

  // The stream: frames go to the sink from the camera's thread.
  void StartStream(Producers::IFrameSink& sink);
  void StopStream();
  void SetEventListener(Producers::IDeviceEventListener* listener);

  // An action command: true when its keys match (the camera answers).
  bool Action(const Producers::ActionCommandRequest& request, ActionCommandStatus& status);

  // Fault injection.
  void Inject(const std::function<void(Faults&)>& change);
  void SendEvent(uint16_t eventId, const std::vector<uint8_t>& data);

 private:
  using Clock = std::chrono::steady_clock;
  struct Frame;

  // With mutex_ held.
  uint64_t ClockNs() const;
  void Recompute();
  void CheckAccessLocked(uint64_t address);
  void CheckWrite(const RegSlot& slot, uint64_t value);
  void Apply(const RegSlot& slot, uint64_t value);
  void Execute(Reg command);
  void UpdateLines();
  bool TriggerOn() const;
  void Trigger(uint32_t source, Clock::time_point at);
  uint64_t PayloadSizeLocked() const;
  double PeriodUs() const;
  SceneSettings SceneSettingsLocked() const;
  void StopAcquisitionLocked();
  void QueueEventLocked(uint16_t eventId, uint64_t frameId, std::vector<uint8_t> data);

  void Run();
  bool Step(std::unique_lock<std::mutex>& lock);
  // The sink when it had no free buffer for the frame, else nullptr.
  Producers::IFrameSink* Produce(Frame& frame);
  void WaitForBuffers(Producers::IFrameSink& sink, std::unique_lock<std::mutex>& lock);
  void RunEvents(const bool& stop);
  bool StopRequested();

  const ModelKind model_;
  const uint32_t address_;
  Producers::DeviceInfo info_;

  mutable std::mutex mutex_;  // everything below but the listener
  std::condition_variable wake_;
  Registers regs_;
  std::vector<std::vector<uint64_t>> userSets_;
  Clock::time_point epoch_;
  bool plugged_ = true;
  int exclusiveOpens_ = 0;

  bool acquiring_ = false;
  uint64_t frameId_ = 0;
  uint64_t framesLeft_ = 0;
  Clock::time_point nextDue_;
  std::deque<Clock::time_point> triggers_;
  bool lineState_ = false;
  Faults faults_;
  uint32_t requestId_ = 0;

  Producers::IFrameSink* sink_ = nullptr;
  bool streaming_ = false;
  bool stopThread_ = false;
  std::thread thread_;
  Scene scene_;  // used by the acquisition thread alone

  // Device events wait here for the event thread, which runs while a
  // listener is set.
  std::deque<Producers::DeviceEventData> events_;
  std::condition_variable eventWake_;
  bool eventsWanted_ = false;
  std::shared_ptr<bool> eventStop_;  // the running event thread's stop flag (under mutex_)
  std::thread eventThread_;
  std::recursive_mutex listenerMutex_;  // held while a device event is delivered
  Producers::IDeviceEventListener* listener_ = nullptr;
};

}  // namespace Kestravon::Virtual
