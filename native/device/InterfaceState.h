#pragma once
// What an interface object holds.

#include <Kestravon/Producer.h>

#include "device/EventRegistry.h"
#include "device/ProducerRegistry.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Kestravon::Detail {

struct InterfaceState {
  std::shared_ptr<ProducerHandle> producer;
  Producers::InterfaceInfo info;

  std::mutex devicesMutex;
  std::vector<Producers::DeviceInfo> devices;  // as last enumerated
  bool devicesKnown = false;

  EventRegistry events;              // arrival and removal
  std::atomic<int> camerasInUse{0};  // initialised cameras of this interface
};

}  // namespace Kestravon::Detail
