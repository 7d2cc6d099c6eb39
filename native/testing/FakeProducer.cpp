/*
 * Gives tests a producer that answers from shared memory, and a scope guard for environment
 * variables. A test installs the producer under a name and keeps the returned state. Each producer
 * the registered factory builds holds that same state, so interfaces added, failures requested and
 * commands recorded are seen from both sides, under the state's mutex.
 */
#include <Kestravon/Exception.h>
#include <Kestravon/Testing/FakeProducer.h>

namespace Kestravon::Testing {

namespace {

class FakeProducer : public Producers::IProducer {
 public:
  FakeProducer(std::string name, std::shared_ptr<FakeProducerState> state)
      : name_(std::move(name)), state_(std::move(state)) {}

  std::string Name() const override { return name_; }

  std::vector<Producers::InterfaceInfo> GetInterfaces(bool) override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    std::vector<Producers::InterfaceInfo> infos;
    for (const auto& iface : state_->interfaces) infos.push_back(iface.info);
    return infos;
  }

  std::vector<Producers::DeviceInfo> GetDevices(const std::string& interfaceId, bool) override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    std::vector<Producers::DeviceInfo> infos;
    for (const auto& device : Find(interfaceId).devices) infos.push_back(device.info);
    return infos;
  }

  std::unique_ptr<Producers::IDevice> OpenDevice(const std::string&, const std::string&,
                                                 Producers::DeviceAccess) override {
    KESTRAVON_THROW(KESTRAVON_ERR_NOT_IMPLEMENTED, "The fake producer has no device to open");
  }

  std::vector<ActionCommandResult> SendActionCommand(const std::string& interfaceId,
                                                     const Producers::ActionCommandRequest& request,
                                                     uint32_t maxAnswers) override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Recorded before the failure check and the interface lookup, so a command that then throws is
    // still in the list.
    state_->actionCommands.push_back({interfaceId, request, maxAnswers});
    if (state_->failActionCommands) KESTRAVON_THROW(*state_->failActionCommands, "Fake action command failure");
    std::vector<ActionCommandResult> answers;
    for (const auto& device : Find(interfaceId).devices) {
      // Both keys must be equal, but the masks need only one common bit: 0x6 and 0x3 share 0x2 and
      // match, 0x4 and 0x3 do not.
      const bool match = device.deviceKey == request.deviceKey && device.groupKey == request.groupKey &&
                         (device.groupMask & request.groupMask) != 0;
      if (!match) continue;
      // With three matching devices and maxAnswers 2 the loop stops after two answers;
      // answerTooMany lets the third through.
      if (answers.size() >= maxAnswers && !state_->answerTooMany) break;
      answers.push_back({device.address, device.status});
    }
    return answers;
  }

  void SetListener(Producers::IProducerListener*) override {}

  void Shutdown() override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    ++state_->shutdowns;
  }

 private:
  // Callers hold the state's mutex, as the result refers into the shared list. An unknown id
  // throws.
  FakeInterface& Find(const std::string& id) {
    for (auto& iface : state_->interfaces)
      if (iface.info.id == id) return iface;
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_ID, ("No fake interface " + id).c_str());
  }

  std::string name_;
  std::shared_ptr<FakeProducerState> state_;
};

}  // namespace

FakeInterface& FakeProducerState::AddInterface(const std::string& id, uint32_t devices, uint32_t deviceKey,
                                               uint32_t groupKey, uint32_t groupMask) {
  std::lock_guard<std::mutex> lock(mutex);
  FakeInterface iface;
  iface.info.id = id;
  iface.info.displayName = "Fake interface " + id;
  iface.info.tlType = "Custom";
  // For id "A" and two devices this makes A-dev0 and A-dev1 with serial numbers 1000 and 1001; all
  // devices share the keys and mask passed in.
  for (uint32_t i = 0; i < devices; ++i) {
    FakeDevice device;
    device.info.id = id + "-dev" + std::to_string(i);
    device.info.serialNumber = std::to_string(1000 + i);
    device.info.serialNumberValue = 1000 + i;
    device.deviceKey = deviceKey;
    device.groupKey = groupKey;
    device.groupMask = groupMask;
    device.address = 0xC0A80000u + i;
    iface.devices.push_back(device);
  }
  interfaces.push_back(iface);
  return interfaces.back();
}

std::shared_ptr<FakeProducerState> InstallFakeProducer(const std::string& name) {
  auto state = std::make_shared<FakeProducerState>();
  // The factory shares ownership of the state, so the state stays alive even after the test drops
  // its own pointer.
  Producers::RegisterProducer(name, [name, state]() {
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      ++state->created;
    }
    return std::make_unique<FakeProducer>(name, state);
  });
  return state;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // Copied before the change, because setenv and unsetenv may invalidate the pointer that getenv
  // returned.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value)
    ::setenv(name, value, 1);
  else
    ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  // A variable that was unset before is removed again, which differs from leaving it set to an
  // empty string.
  if (old_)
    ::setenv(name_.c_str(), old_->c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

}  // namespace Kestravon::Testing
