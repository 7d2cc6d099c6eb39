#pragma once
// A producer for tests: any number of interfaces and devices, each device
// answering action commands whose keys match with a status of its own. A
// device opens onto a register space in memory with a small description
// (kFakeDeviceXml); the test delivers frames and device events itself, and
// plugs and unplugs devices. The state is shared between the test and the
// producer the system creates, so tests configure it and read back what
// reached the producer.

#include <Kestravon/Error.h>
#include <Kestravon/Producer.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Kestravon::Testing {

// Registers of kFakeDeviceXml: Width (4 bytes, RW, 8..4096), AcquisitionStart
// and AcquisitionStop (commands: each write counts), TLParamsLocked (an
// in-memory Integer), EventTest (event ID 0x9001) with EventTestData (4
// bytes at offset 0 of the event's data).
inline constexpr uint64_t kFakeWidthAddress = 0x10;
inline constexpr uint64_t kFakeStartAddress = 0x20;
inline constexpr uint64_t kFakeStopAddress = 0x24;
extern const char* const kFakeDeviceXml;

// What a device is while the test runs; shared by the test and the devices
// the producer opens.
class FakeDeviceCore {
 public:
  std::recursive_mutex mutex;  // held while the library is called, which may call back
  std::string xml = kFakeDeviceXml;
  std::vector<uint8_t> memory = std::vector<uint8_t>(0x100, 0);  // the register space from address 0
  uint64_t payloadSize = 64;
  uint32_t streams = 1;
  uint32_t maxPacketSize = 0;
  // When set, register accesses fail with this code, reading the description included.
  std::optional<Error> failAccess;
  int opens = 0;
  int closes = 0;
  int starts = 0;
  int stops = 0;
  int acquisitionStarts = 0;  // writes to the AcquisitionStart register
  int acquisitionStops = 0;
  Producers::DeviceAccess lastAccess = Producers::DeviceAccess::ReadOnly;
  Producers::IFrameSink* sink = nullptr;
  Producers::IDeviceEventListener* listener = nullptr;

  // Fills a buffer of the running stream with bytes (cut to the buffer) and
  // delivers it with info; false when no stream runs or no buffer is free
  // (the frame is then reported lost).
  bool PushFrame(const std::vector<uint8_t>& bytes, Producers::FrameInfo info);
  // Calls the device event listener, if one is set.
  void SendEvent(const Producers::DeviceEventData& event);
  uint32_t U32(uint64_t address);
};

struct FakeDevice {
  Producers::DeviceInfo info;
  std::shared_ptr<FakeDeviceCore> core = std::make_shared<FakeDeviceCore>();
  uint32_t deviceKey = 0;
  uint32_t groupKey = 0;
  uint32_t groupMask = 0;
  uint32_t address = 0;  // reported as the answer's device address
  ActionCommandStatus status = ACTION_COMMAND_STATUS_OK;
};

struct FakeInterface {
  Producers::InterfaceInfo info;
  std::vector<FakeDevice> devices;
};

struct FakeActionCommandCall {
  std::string interfaceId;
  Producers::ActionCommandRequest request;
  uint32_t maxAnswers = 0;
};

class FakeProducerState {
 public:
  std::mutex mutex;
  std::vector<FakeInterface> interfaces;
  std::vector<FakeActionCommandCall> actionCommands;  // every call, in order
  int created = 0;
  int shutdowns = 0;
  bool answerTooMany = false;  // ignore maxAnswers, to test the library's own cut-off
  // When set, action commands fail with a native exception of this code.
  std::optional<Error> failActionCommands;

  Producers::IProducerListener* listener = nullptr;

  // Adds an interface with count devices that all match the given keys.
  FakeInterface& AddInterface(const std::string& id, uint32_t devices = 0, uint32_t deviceKey = 1,
                              uint32_t groupKey = 1, uint32_t groupMask = 1);
  // The core of a device ("<interface>-dev<i>" for those AddInterface made).
  std::shared_ptr<FakeDeviceCore> Core(const std::string& deviceId);
  // Adds a device to an interface and reports its arrival; removes one and
  // reports its removal (on the calling thread, as a producer thread would).
  void Plug(const std::string& interfaceId, const FakeDevice& device);
  void Unplug(const std::string& interfaceId, const std::string& deviceId);
};

// Registers a fake producer under name and returns its state.
std::shared_ptr<FakeProducerState> InstallFakeProducer(const std::string& name = "fake");

// Sets an environment variable for the lifetime of the object, restoring it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace Kestravon::Testing
