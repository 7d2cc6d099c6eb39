#pragma once
// What an interface object holds.

#include <Kestravon/InterfaceList.h>
#include <Kestravon/Producer.h>

#include "device/EventRegistry.h"
#include "device/ProducerRegistry.h"
#include "device/TransportLayer.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Kestravon::Detail {

struct InterfaceState;
struct SystemState;

// The transport-layer interface features.
class InterfaceFeatures : public TLValues {
 public:
  explicit InterfaceFeatures(InterfaceState& iface) : iface_(iface) {}
  int64_t GetNumber(TLFeature feature) override;
  std::string GetString(TLFeature feature) override;
  void Execute(TLFeature feature) override;
  std::pair<int64_t, int64_t> GetBounds(TLFeature feature) override;

 private:
  // The device the DeviceSelector names; false when there is none.
  bool Selected(Producers::DeviceInfo& device);
  InterfaceState& iface_;
};

struct InterfaceState : std::enable_shared_from_this<InterfaceState> {
  InterfaceState(std::shared_ptr<ProducerHandle> producer, Producers::InterfaceInfo info,
                 std::weak_ptr<SystemState> system);

  // "<producer>::<interface>"
  std::string QualifiedId() const { return producer->Name() + "::" + info.id; }

  const std::shared_ptr<ProducerHandle> producer;
  const Producers::InterfaceInfo info;
  const std::weak_ptr<SystemState> system;

  std::mutex devicesMutex;
  std::vector<Producers::DeviceInfo> devices;  // as last enumerated, or as arrival and removal changed it
  std::vector<CameraPtr> cameras;              // one per device, made on first request
  bool devicesKnown = false;

  EventRegistry events;              // arrival and removal
  std::atomic<int> camerasInUse{0};  // initialised cameras of this interface

  InterfaceFeatures tlValues{*this};
  std::unique_ptr<TransportLayerNodeMap> tlNodeMap;
};

// Asks the producer for the interface's devices and takes the answer; a
// device that is gone takes its camera with it (see CameraState::MarkRemoved).
// True when the list changed.
bool RefreshDevices(InterfaceState& iface, bool update);
// The cameras of the devices known now.
CameraList CamerasOf(InterfaceState& iface);
// A device reported by the producer's listener.
void DeviceArrived(InterfaceState& iface, const Producers::DeviceInfo& device);
void DeviceRemoved(InterfaceState& iface, const Producers::DeviceInfo& device);

}  // namespace Kestravon::Detail
