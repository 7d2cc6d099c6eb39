#include "producers/aravis/AravisProducer.h"

#include <Kestravon/Exception.h>

#include "device/NativeLog.h"
#include "producers/aravis/ActionCommands.h"
#include "producers/aravis/AravisDevice.h"
#include "producers/aravis/Gvcp.h"
#include "producers/aravis/HostNetwork.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace Kestravon::Aravis {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kGigEVision = "GigEVision";
constexpr const char* kUSB3Vision = "USB3Vision";

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Text(const char* text) { return text ? text : ""; }

// The number arrival and removal report: the serial number where it is one,
// else a hash of the device ID (FNV-1a), stable across enumerations.
uint64_t SerialNumberValue(const std::string& serial, const std::string& id) {
  if (!serial.empty() && serial.size() <= 19 && serial.find_first_not_of("0123456789") == std::string::npos)
    return std::strtoull(serial.c_str(), nullptr, 10);
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : id) hash = (hash ^ c) * 0x100000001b3ull;
  return hash;
}

struct KnownDevice {
  Producers::DeviceInfo info;
  DeviceAddress address;
};

struct KnownInterface {
  Producers::InterfaceInfo info;
  Transport transport = Transport::GigEVision;
  HostInterface host;  // GigE Vision
  std::vector<KnownDevice> devices;
  bool discovered = false;
};

Producers::InterfaceInfo GigEVisionInterface(const HostInterface& host) {
  Producers::InterfaceInfo info;
  info.id = std::string(kGigEVision) + "-" + host.name;
  info.displayName = "GigE Vision interface " + host.name + " (" + FormatIPv4(host.address) + ")";
  info.tlType = "GEV";
  info.properties = {{"GevInterfaceIPAddress", FormatIPv4(host.address)},
                     {"GevInterfaceSubnetMask", FormatIPv4(host.netmask)},
                     {"GevInterfaceMACAddress", FormatMac(host.mac)},
                     {"GevInterfaceGateway", FormatIPv4(host.gateway)}};
  return info;
}

Producers::InterfaceInfo USB3VisionInterface() {
  Producers::InterfaceInfo info;
  info.id = kUSB3Vision;
  info.displayName = "USB3 Vision interface";
  info.tlType = "U3V";
  return info;
}

// One device of Aravis's list, as Aravis's interface object reports it.
struct Discovered {
  std::string id, physicalId, address, vendor, model, serial;
};

std::vector<Discovered> Discover(ArvInterface* iface) {
  arv_interface_update_device_list(iface);
  std::vector<Discovered> found;
  for (unsigned i = 0; i < arv_interface_get_n_devices(iface); ++i)
    found.push_back({Text(arv_interface_get_device_id(iface, i)), Text(arv_interface_get_device_physical_id(iface, i)),
                     Text(arv_interface_get_device_address(iface, i)), Text(arv_interface_get_device_vendor(iface, i)),
                     Text(arv_interface_get_device_model(iface, i)),
                     Text(arv_interface_get_device_serial_nbr(iface, i))});
  return found;
}

Producers::DeviceInfo DeviceInfoOf(const Discovered& d, const char* tlType) {
  Producers::DeviceInfo info;
  info.id = d.id;
  info.vendorName = d.vendor;
  info.modelName = d.model;
  info.serialNumber = d.serial;
  info.tlType = tlType;
  info.serialNumberValue = SerialNumberValue(d.serial, d.id);
  return info;
}

// Reports of arrival and removal, made on a thread of the producer: a report
// may lead the application to close a device, which must not happen on
// Aravis's own threads.
class Reporter {
 public:
  Reporter() : thread_([this] { Run(); }) {}
  ~Reporter() { Stop(); }

  void SetListener(Producers::IProducerListener* listener) {
    std::lock_guard<std::recursive_mutex> lock(listenerMutex_);  // waits for a report in progress
    listener_ = listener;
  }

  void Post(bool arrival, const std::string& interfaceId, const Producers::DeviceInfo& device) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
      jobs_.push_back({arrival, interfaceId, device});
    }
    changed_.notify_all();
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  struct Job {
    bool arrival;
    std::string interfaceId;
    Producers::DeviceInfo device;
  };

  void Run() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      try {
        std::lock_guard<std::recursive_mutex> lock(listenerMutex_);
        if (listener_ && job.arrival) listener_->OnDeviceArrival(job.interfaceId, job.device);
        if (listener_ && !job.arrival) listener_->OnDeviceRemoval(job.interfaceId, job.device);
      } catch (...) {
        // A producer thread never lets an error escape.
      }
    }
  }

  std::recursive_mutex listenerMutex_;
  Producers::IProducerListener* listener_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

class ProducerCore : public std::enable_shared_from_this<ProducerCore> {
 public:
  explicit ProducerCore(std::vector<Transport> transports) : transports_(std::move(transports)) {}

  std::vector<Producers::InterfaceInfo> Interfaces(bool update) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (update || !listed_) ListInterfacesLocked();
    std::vector<Producers::InterfaceInfo> infos;
    for (const KnownInterface& iface : interfaces_) infos.push_back(iface.info);
    return infos;
  }

  std::vector<Producers::DeviceInfo> Devices(const std::string& interfaceId, bool update) {
    Transport transport;
    bool discover = update;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!listed_) ListInterfacesLocked();
      const KnownInterface& iface = FindLocked(interfaceId);
      transport = iface.transport;
      discover = discover || !iface.discovered;
    }
    if (discover) Rediscover(transport, interfaceId);
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Producers::DeviceInfo> devices;
    for (const KnownDevice& device : FindLocked(interfaceId).devices) devices.push_back(device.info);
    return devices;
  }

  std::unique_ptr<Producers::IDevice> Open(const std::string& interfaceId, const std::string& deviceId,
                                           Producers::DeviceAccess access) {
    KnownDevice known;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const KnownInterface& iface = FindLocked(interfaceId);
      auto it = std::find_if(iface.devices.begin(), iface.devices.end(),
                             [&](const KnownDevice& d) { return d.info.id == deviceId; });
      if (it == iface.devices.end())
        KESTRAVON_THROW(KESTRAVON_ERR_INVALID_ID, ("No camera " + deviceId + " on " + interfaceId).c_str());
      known = *it;
    }
    std::weak_ptr<ProducerCore> weak = weak_from_this();
    auto onLost = [weak, interfaceId, info = known.info] {
      if (auto core = weak.lock()) core->Lost(interfaceId, info);
    };
    std::lock_guard<std::mutex> lock(aravisMutex_);
    return std::make_unique<AravisDevice>(known.address, "'" + deviceId + "'", access, onLost);
  }

  std::vector<ActionCommandResult> Action(const std::string& interfaceId,
                                          const Producers::ActionCommandRequest& request, uint32_t maxAnswers) {
    HostInterface host;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const KnownInterface& iface = FindLocked(interfaceId);
      if (iface.transport != Transport::GigEVision) return {};  // USB3 Vision has no action commands
      host = iface.host;
    }
    return SendActionCommand(host, request, maxAnswers);
  }

  void SetListener(Producers::IProducerListener* listener) { reporter_.SetListener(listener); }

  void Shutdown() {
    reporter_.Stop();
    std::lock_guard<std::mutex> lock(mutex_);
    interfaces_.clear();
  }

 private:
  void ListInterfacesLocked() {
    std::vector<KnownInterface> listed;
    for (Transport transport : transports_) {
      if (transport == Transport::USB3Vision) {
        KnownInterface iface;
        iface.info = USB3VisionInterface();
        iface.transport = transport;
        listed.push_back(iface);
        continue;
      }
      for (const HostInterface& host : HostInterfaces()) {
        KnownInterface iface;
        iface.info = GigEVisionInterface(host);
        iface.transport = transport;
        iface.host = host;
        listed.push_back(iface);
      }
    }
    // An interface seen before keeps what was found on it.
    for (KnownInterface& iface : listed)
      for (KnownInterface& before : interfaces_)
        if (before.info.id == iface.info.id) {
          iface.devices = std::move(before.devices);
          iface.discovered = before.discovered;
        }
    interfaces_ = std::move(listed);
    listed_ = true;
  }

  KnownInterface& FindLocked(const std::string& id) {
    for (KnownInterface& iface : interfaces_)
      if (iface.info.id == id) return iface;
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_ID, ("No Aravis interface " + id).c_str());
  }

  // The interface of the host that reaches a GigE Vision device.
  static const KnownInterface* RouteLocked(const std::vector<KnownInterface>& interfaces, uint32_t device) {
    const std::optional<uint32_t> source = SourceAddressFor(device);
    const KnownInterface* bySubnet = nullptr;
    for (const KnownInterface& iface : interfaces) {
      if (iface.transport != Transport::GigEVision) continue;
      if (source && iface.host.address == *source) return &iface;
      if (!bySubnet && ((device ^ iface.host.address) & iface.host.netmask) == 0) bySubnet = &iface;
    }
    return bySubnet;
  }

  // Runs the transport's discovery, unless the last one is recent and has
  // not answered this interface yet (a pass over every interface, as the
  // system's camera list makes, costs one discovery).
  void Rediscover(Transport transport, const std::string& interfaceId) {
    std::lock_guard<std::mutex> discovery(aravisMutex_);
    Discovery& last = transport == Transport::GigEVision ? gigEVision_ : usb3Vision_;
    const bool recent = last.at && Clock::now() - *last.at < std::chrono::milliseconds(kDiscoveryReuseMs);
    if (recent && last.answered.insert(interfaceId).second) return;
    const std::vector<Discovered> found = Discover(
        transport == Transport::GigEVision ? arv_gv_interface_get_instance() : arv_uv_interface_get_instance());
    last.at = Clock::now();
    last.answered = {interfaceId};

    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::vector<KnownDevice>> devices(interfaces_.size());
    for (const Discovered& d : found) {
      KnownDevice known;
      size_t at = 0;
      if (transport == Transport::GigEVision) {
        const std::optional<uint32_t> address = ParseIPv4(d.address);
        const KnownInterface* iface = address ? RouteLocked(interfaces_, *address) : nullptr;
        if (!iface) {
          Detail::Log(LOG_LEVEL_DEBUG, "[Aravis] camera " + d.id + " at " + d.address + " is on no host interface");
          continue;
        }
        at = static_cast<size_t>(iface - interfaces_.data());
        known.info = DeviceInfoOf(d, "GEV");
        const bool wrongSubnet = ((*address ^ iface->host.address) & iface->host.netmask) != 0;
        known.info.properties = {{"GevDeviceIPAddress", d.address},
                                 {"GevDeviceMACAddress", d.physicalId},
                                 {"GevDevicePort", std::to_string(kGvcpPort)},
                                 {"GevDeviceIsWrongSubnet", wrongSubnet ? "true" : "false"}};
        known.address = {transport, d.id, iface->host.address, *address};
      } else {
        auto it = std::find_if(interfaces_.begin(), interfaces_.end(),
                               [](const KnownInterface& i) { return i.transport == Transport::USB3Vision; });
        if (it == interfaces_.end()) continue;
        at = static_cast<size_t>(it - interfaces_.begin());
        known.info = DeviceInfoOf(d, "U3V");
        known.info.properties = {{"DeviceU3VProtocol", "true"}};
        known.address = {transport, d.id, 0, 0};
      }
      devices[at].push_back(known);
    }
    for (size_t i = 0; i < interfaces_.size(); ++i) {
      KnownInterface& iface = interfaces_[i];
      if (iface.transport != transport) continue;
      if (iface.discovered) ReportChanges(iface, devices[i]);
      iface.devices = std::move(devices[i]);
      iface.discovered = true;
    }
  }

  void ReportChanges(const KnownInterface& iface, const std::vector<KnownDevice>& now) {
    auto in = [](const std::vector<KnownDevice>& list, const std::string& id) {
      return std::any_of(list.begin(), list.end(), [&](const KnownDevice& d) { return d.info.id == id; });
    };
    for (const KnownDevice& d : iface.devices)
      if (!in(now, d.info.id)) reporter_.Post(false, iface.info.id, d.info);
    for (const KnownDevice& d : now)
      if (!in(iface.devices, d.info.id)) reporter_.Post(true, iface.info.id, d.info);
  }

  void Lost(const std::string& interfaceId, const Producers::DeviceInfo& info) {
    Detail::Log(LOG_LEVEL_WARN, "[Aravis] control of camera " + info.id + " on " + interfaceId + " is lost");
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (KnownInterface& iface : interfaces_) {
        if (iface.info.id != interfaceId) continue;
        auto& devices = iface.devices;
        devices.erase(
            std::remove_if(devices.begin(), devices.end(), [&](const KnownDevice& d) { return d.info.id == info.id; }),
            devices.end());
      }
    }
    reporter_.Post(false, interfaceId, info);
  }

  AravisUse use_;
  const std::vector<Transport> transports_;
  std::mutex aravisMutex_;  // calls into Aravis's interface objects; outside mutex_
  struct Discovery {
    std::optional<Clock::time_point> at;
    std::set<std::string> answered;  // the interfaces it answered
  };
  Discovery gigEVision_, usb3Vision_;
  std::mutex mutex_;  // the lists below
  std::vector<KnownInterface> interfaces_;
  bool listed_ = false;
  Reporter reporter_;
};

class AravisProducer : public Producers::IProducer {
 public:
  explicit AravisProducer(std::shared_ptr<ProducerCore> core) : core_(std::move(core)) {}
  ~AravisProducer() override { Shutdown(); }

  std::string Name() const override { return "aravis"; }
  std::vector<Producers::InterfaceInfo> GetInterfaces(bool update) override { return core_->Interfaces(update); }
  std::vector<Producers::DeviceInfo> GetDevices(const std::string& interfaceId, bool update) override {
    return core_->Devices(interfaceId, update);
  }
  std::unique_ptr<Producers::IDevice> OpenDevice(const std::string& interfaceId, const std::string& deviceId,
                                                 Producers::DeviceAccess access) override {
    return core_->Open(interfaceId, deviceId, access);
  }
  std::vector<ActionCommandResult> SendActionCommand(const std::string& interfaceId,
                                                     const Producers::ActionCommandRequest& request,
                                                     uint32_t maxAnswers) override {
    return core_->Action(interfaceId, request, maxAnswers);
  }
  void SetListener(Producers::IProducerListener* listener) override { core_->SetListener(listener); }
  void Shutdown() override { core_->Shutdown(); }

 private:
  std::shared_ptr<ProducerCore> core_;
};

}  // namespace

std::vector<Transport> SelectedTransports(const char* value, std::vector<std::string>& refused) {
  if (!value) return {Transport::GigEVision, Transport::USB3Vision};
  std::vector<Transport> transports;
  const std::string text = value;
  for (size_t start = 0; start <= text.size();) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string name = Trim(text.substr(start, comma - start));
    start = comma + 1;
    std::optional<Transport> transport;
    if (name == kGigEVision) transport = Transport::GigEVision;
    if (name == kUSB3Vision) transport = Transport::USB3Vision;
    if (!transport) {
      if (!name.empty()) refused.push_back(name);
      continue;
    }
    if (std::find(transports.begin(), transports.end(), *transport) == transports.end())
      transports.push_back(*transport);
  }
  return transports;
}

std::unique_ptr<Producers::IProducer> MakeProducer() {
  std::vector<std::string> refused;
  std::vector<Transport> transports = SelectedTransports(std::getenv("KESTRAVON_ARAVIS_INTERFACES"), refused);
  for (const std::string& name : refused)
    Detail::Log(LOG_LEVEL_WARN, "[Aravis] KESTRAVON_ARAVIS_INTERFACES names no transport '" + name +
                                    "' (GigEVision or USB3Vision); skipped");
  return std::make_unique<AravisProducer>(std::make_shared<ProducerCore>(std::move(transports)));
}

}  // namespace Kestravon::Aravis
