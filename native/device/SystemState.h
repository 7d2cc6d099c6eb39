#pragma once
// What a system object holds: its producers, the interfaces it handed out
// (one object per producer interface, so registrations made on an interface
// outlive the handles to it), every camera object made so far (to close
// their devices before the producers shut down) and its logging events.

#include <Kestravon/BasePtr.h>
#include <Kestravon/LogLevel.h>

#include "device/EventRegistry.h"
#include "device/ProducerRegistry.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace Kestravon::Detail {

struct CameraState;

struct SystemState : std::enable_shared_from_this<SystemState> {
  std::vector<std::shared_ptr<ProducerHandle>> producers;

  // One enumeration at a time, so a slower one never replaces what a later one
  // found. Held while the producers are asked, which interfacesMutex never is:
  // a producer reports arrivals under its own lock and the report takes
  // interfacesMutex, so asking a producer under interfacesMutex could deadlock.
  // Nor does an interface or camera object die under interfacesMutex: its
  // destruction takes the camera's lock. (The whole order is written down in
  // ProducerRegistry.h.)
  std::mutex enumerationMutex;
  std::recursive_mutex interfacesMutex;
  std::vector<InterfacePtr> interfaces;  // in producer order, then the producer's order

  std::mutex camerasMutex;
  std::vector<std::weak_ptr<CameraState>> cameras;

  EventRegistry loggingEvents;
  std::atomic<int32_t> loggingLevel{LOG_LEVEL_ERROR};

  void AddCamera(const std::shared_ptr<CameraState>& camera);
  // The interface object of a producer's interface, if one was handed out.
  InterfacePtr FindInterface(const ProducerHandle& producer, const std::string& interfaceId);
  // Listens to the producers' arrival and removal reports.
  void Listen();
  // Closes every camera, then shuts the producers down.
  void Shutdown();
};

}  // namespace Kestravon::Detail
