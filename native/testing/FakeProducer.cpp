#include <Kestravon/Exception.h>
#include <Kestravon/Testing/FakeProducer.h>

#include <cstring>

namespace Kestravon::Testing {

const char* const kFakeDeviceXml = R"(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName="FakeDevice" VendorName="Testing" ToolTip="A device of the fake producer"
    StandardNameSpace="None" SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0"
    MajorVersion="1" MinorVersion="0" SubMinorVersion="0" ProductGuid="0f0e0d0c-0b0a-0908-0706-050403020100"
    VersionGuid="0f0e0d0c-0b0a-0908-0706-050403020101" xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Category Name="Root" NameSpace="Standard">
    <pFeature>Width</pFeature>
    <pFeature>AcquisitionStart</pFeature>
    <pFeature>AcquisitionStop</pFeature>
    <pFeature>EventTest</pFeature>
    <pFeature>EventTestData</pFeature>
  </Category>
  <Integer Name="Width" NameSpace="Standard">
    <pValue>WidthReg</pValue>
    <Min>8</Min>
    <Max>4096</Max>
    <pIsLocked>TLParamsLocked</pIsLocked>
  </Integer>
  <IntReg Name="WidthReg">
    <Address>0x10</Address>
    <Length>4</Length>
    <AccessMode>RW</AccessMode>
    <pPort>Device</pPort>
    <Cachable>NoCache</Cachable>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <Command Name="AcquisitionStart" NameSpace="Standard">
    <pValue>AcquisitionStartReg</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <IntReg Name="AcquisitionStartReg">
    <Address>0x20</Address>
    <Length>4</Length>
    <AccessMode>RW</AccessMode>
    <pPort>Device</pPort>
    <Cachable>NoCache</Cachable>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <Command Name="AcquisitionStop" NameSpace="Standard">
    <pValue>AcquisitionStopReg</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <IntReg Name="AcquisitionStopReg">
    <Address>0x24</Address>
    <Length>4</Length>
    <AccessMode>RW</AccessMode>
    <pPort>Device</pPort>
    <Cachable>NoCache</Cachable>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <Integer Name="TLParamsLocked">
    <Visibility>Invisible</Visibility>
    <Value>0</Value>
    <Min>0</Min>
    <Max>1</Max>
  </Integer>
  <Integer Name="EventTest" NameSpace="Standard">
    <EventID>9001</EventID>
    <Value>36865</Value>
  </Integer>
  <Integer Name="EventTestData">
    <pValue>EventTestDataReg</pValue>
  </Integer>
  <IntReg Name="EventTestDataReg">
    <Address>0x10</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>EventTestPort</pPort>
    <Cachable>NoCache</Cachable>
    <Sign>Unsigned</Sign>
    <Endianess>BigEndian</Endianess>
  </IntReg>
  <Port Name="EventTestPort">
    <EventID>9001</EventID>
  </Port>
  <Port Name="Device"/>
</RegisterDescription>
)";

namespace {

class FakeStream : public Producers::IStream {
 public:
  explicit FakeStream(std::shared_ptr<FakeDeviceCore> core) : core_(std::move(core)) {}
  ~FakeStream() override { Stop(); }
  uint64_t PayloadSize() override {
    std::lock_guard<std::recursive_mutex> lock(core_->mutex);
    return core_->payloadSize;
  }
  void Start(Producers::IFrameSink& sink) override {
    std::lock_guard<std::recursive_mutex> lock(core_->mutex);
    core_->sink = &sink;
    ++core_->starts;
    running_ = true;
  }
  void Stop() override {
    std::lock_guard<std::recursive_mutex> lock(core_->mutex);
    if (!running_) return;
    running_ = false;
    core_->sink = nullptr;
    ++core_->stops;
  }

 private:
  std::shared_ptr<FakeDeviceCore> core_;
  bool running_ = false;
};

class FakeOpenDevice : public Producers::IDevice {
 public:
  FakeOpenDevice(std::shared_ptr<FakeDeviceCore> core, Producers::DeviceAccess access) : core_(std::move(core)) {
    std::lock_guard<std::recursive_mutex> lock(core_->mutex);
    ++core_->opens;
    core_->lastAccess = access;
  }
  ~FakeOpenDevice() override {
    std::lock_guard<std::recursive_mutex> lock(core_->mutex);
    ++core_->closes;
    if (core_->listener == listener_) core_->listener = nullptr;
  }

  // A device hands out its description through register reads, which fail
  // like any other access.
  Producers::DeviceXml GetXml() override {
    std::lock_guard<std::recursive_mutex> lock(core_->mutex);
    if (core_->failAccess) KESTRAVON_THROW(*core_->failAccess, "Fake register access failure");
    return {"Fake.xml", core_->xml, false};
  }
  void ReadMemory(uint64_t address, void* data, uint64_t length) override {
    std::lock_guard<std::recursive_mutex> lock(core_->mutex);
    Check(address, length);
    std::memcpy(data, core_->memory.data() + address, length);
  }
  void WriteMemory(uint64_t address, const void* data, uint64_t length) override {
    std::lock_guard<std::recursive_mutex> lock(core_->mutex);
    Check(address, length);
    if (address == kFakeStartAddress) {
      ++core_->acquisitionStarts;
      return;  // self-clearing
    }
    if (address == kFakeStopAddress) {
      ++core_->acquisitionStops;
      return;
    }
    std::memcpy(core_->memory.data() + address, data, length);
  }
  uint32_t GetStreamCount() override {
    std::lock_guard<std::recursive_mutex> lock(core_->mutex);
    return core_->streams;
  }
  std::unique_ptr<Producers::IStream> OpenStream(uint32_t index) override {
    if (index >= GetStreamCount()) KESTRAVON_THROW(KESTRAVON_ERR_INVALID_INDEX, "No such fake stream");
    return std::make_unique<FakeStream>(core_);
  }
  void SetEventListener(Producers::IDeviceEventListener* listener) override {
    std::lock_guard<std::recursive_mutex> lock(core_->mutex);
    core_->listener = listener;
    listener_ = listener;
  }
  uint32_t DiscoverMaxPacketSize() override {
    std::lock_guard<std::recursive_mutex> lock(core_->mutex);
    return core_->maxPacketSize;
  }

 private:
  void Check(uint64_t address, uint64_t length) {
    if (core_->failAccess) KESTRAVON_THROW(*core_->failAccess, "Fake register access failure");
    if (address > core_->memory.size() || length > core_->memory.size() - address)
      KESTRAVON_THROW(KESTRAVON_ERR_INVALID_ADDRESS, "Fake register address out of range");
  }

  std::shared_ptr<FakeDeviceCore> core_;
  Producers::IDeviceEventListener* listener_ = nullptr;
};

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

  std::unique_ptr<Producers::IDevice> OpenDevice(const std::string& interfaceId, const std::string& deviceId,
                                                 Producers::DeviceAccess access) override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (const auto& device : Find(interfaceId).devices)
      if (device.info.id == deviceId) return std::make_unique<FakeOpenDevice>(device.core, access);
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_ID, ("No fake device " + deviceId).c_str());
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

  void SetListener(Producers::IProducerListener* listener) override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->listener = listener;
  }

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
  for (uint32_t i = 0; i < devices; ++i) {
    FakeDevice device;
    device.info.id = id + "-dev" + std::to_string(i);
    device.info.vendorName = "Testing";
    device.info.modelName = "FakeDevice";
    device.info.tlType = "Custom";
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

std::shared_ptr<FakeDeviceCore> FakeProducerState::Core(const std::string& deviceId) {
  std::lock_guard<std::mutex> lock(mutex);
  for (const auto& iface : interfaces)
    for (const auto& device : iface.devices)
      if (device.info.id == deviceId) return device.core;
  return nullptr;
}

void FakeProducerState::Plug(const std::string& interfaceId, const FakeDevice& device) {
  Producers::IProducerListener* current = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& iface : interfaces)
      if (iface.info.id == interfaceId) iface.devices.push_back(device);
    current = listener;
  }
  if (current) current->OnDeviceArrival(interfaceId, device.info);
}

void FakeProducerState::Unplug(const std::string& interfaceId, const std::string& deviceId) {
  Producers::IProducerListener* current = nullptr;
  Producers::DeviceInfo info;
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& iface : interfaces) {
      if (iface.info.id != interfaceId) continue;
      for (auto it = iface.devices.begin(); it != iface.devices.end(); ++it) {
        if (it->info.id != deviceId) continue;
        info = it->info;
        iface.devices.erase(it);
        break;
      }
    }
    current = listener;
  }
  if (current) current->OnDeviceRemoval(interfaceId, info);
}

bool FakeDeviceCore::PushFrame(const std::vector<uint8_t>& bytes, Producers::FrameInfo info) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (!sink) return false;
  Producers::Buffer* buffer = sink->AcquireBuffer();
  if (!buffer) {
    sink->FrameLost();
    return false;
  }
  const size_t n = std::min<size_t>(bytes.size(), buffer->size);
  if (n) std::memcpy(buffer->data, bytes.data(), n);
  if (info.validPayloadSize == 0) info.validPayloadSize = n;
  buffer->info = info;
  sink->Deliver(buffer);
  return true;
}

void FakeDeviceCore::SendEvent(const Producers::DeviceEventData& event) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (listener) listener->OnDeviceEvent(event);
}

uint32_t FakeDeviceCore::U32(uint64_t address) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  uint32_t value = 0;
  std::memcpy(&value, memory.data() + address, 4);
  return value;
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
