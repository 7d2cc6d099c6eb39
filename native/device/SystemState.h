#pragma once
// What a system object holds: its producers, the interfaces it handed out
// (one object per producer interface, so registrations made on an interface
// outlive the handles to it) and its logging events.

#include <Kestravon/BasePtr.h>
#include <Kestravon/LogLevel.h>

#include "device/EventRegistry.h"
#include "device/ProducerRegistry.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace Kestravon::Detail {

struct SystemState {
  std::vector<std::shared_ptr<ProducerHandle>> producers;

  std::recursive_mutex interfacesMutex;
  std::vector<InterfacePtr> interfaces;  // in producer order, then the producer's order

  EventRegistry loggingEvents;
  std::atomic<int32_t> loggingLevel{LOG_LEVEL_ERROR};

  void Shutdown();
};

}  // namespace Kestravon::Detail
