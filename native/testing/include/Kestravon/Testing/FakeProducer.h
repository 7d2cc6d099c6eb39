#pragma once
// A producer for tests: any number of interfaces and devices, each device
// answering action commands whose keys match with a status of its own. The
// state is shared between the test and the producer the system creates, so
// tests configure it and read back what reached the producer.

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

struct FakeDevice {
  Producers::DeviceInfo info;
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

  // Adds an interface with count devices that all match the given keys.
  FakeInterface& AddInterface(const std::string& id, uint32_t devices = 0, uint32_t deviceKey = 1,
                              uint32_t groupKey = 1, uint32_t groupMask = 1);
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
