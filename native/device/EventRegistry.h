#pragma once
// The list of events registered with one system, interface or camera.
//
// Each event keeps weak links to the registries it is in, so that its
// destruction removes it from all of them. Delivery holds the registry's
// re-entrant lock for the whole dispatch: an event destroyed on another
// thread waits until the dispatch ends. A dispatch covers the events that
// were registered when it began: one registered from inside a notification
// gets the next one, and one unregistered or destroyed from inside a
// notification is skipped from then on.
//
// Lock order: a registry's lock, then an event's links lock. A device
// event's data lock is a leaf, held only while its record is copied. No lock
// of an event is held while its hook runs, so a hook may register,
// unregister or destroy events with any camera, itself included.

#include <Kestravon/Event.h>

#include <memory>
#include <mutex>
#include <vector>

namespace Kestravon::Detail {

struct RegistryCore {
  std::recursive_mutex mutex;
  std::vector<Event*> events;  // in registration order; nullptr marks a removal during dispatch
  int dispatching = 0;
};

struct EventLinks {
  std::mutex mutex;
  std::vector<std::weak_ptr<RegistryCore>> registries;
};

// Delivers one device event notification: the hook's queries on this thread
// report record, while a notification from another camera may run on another.
class DeviceEventDelivery {
 public:
  static void Deliver(DeviceEvent& event, DeviceEventRecord record);
};

class EventRegistry {
 public:
  EventRegistry();
  ~EventRegistry();
  EventRegistry(const EventRegistry&) = delete;
  EventRegistry& operator=(const EventRegistry&) = delete;

  // Registering an event that is already registered changes nothing.
  void Add(Event& event);
  // Returns whether the event was registered.
  bool Remove(Event& event);
  void Clear();
  bool Contains(const Event& event) const;
  size_t Size() const;

  // Calls f(T&) for every registered event that is a T, in registration order.
  template <class T, class F>
  void ForEach(F&& f) {
    std::lock_guard<std::recursive_mutex> lock(core_->mutex);
    ++core_->dispatching;
    struct Done {
      RegistryCore& core;
      ~Done() {
        if (--core.dispatching == 0) Compact(core);
      }
    } done{*core_};
    // Slots keep their places while a dispatch runs (removals leave nullptr,
    // additions go to the end), so the first `count` are the snapshot.
    const size_t count = core_->events.size();
    for (size_t i = 0; i < count; ++i) {
      Event* event = core_->events[i];
      if (!event) continue;
      if (T* typed = dynamic_cast<T*>(event)) f(*typed);
    }
  }

  // Removes one event from the registry behind core; used by the event itself.
  static void RemoveFromCore(RegistryCore& core, Event& event);

 private:
  static void Compact(RegistryCore& core);
  static void Unlink(Event& event, const RegistryCore* core);

  std::shared_ptr<RegistryCore> core_;
};

}  // namespace Kestravon::Detail
