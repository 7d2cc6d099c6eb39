/*
 * Keeps a list of event pointers and, in each event, weak links back to the lists holding it, so
 * that either side can be destroyed first. Slots are nulled while a dispatch runs and erased only
 * when none does. Where both locks are held, the registry's is taken before the event's link lock;
 * the reverse order could deadlock.
 */
#include "device/EventRegistry.h"

#include <algorithm>

namespace Kestravon::Detail {

EventRegistry::EventRegistry() : core_(std::make_shared<RegistryCore>()) {}

EventRegistry::~EventRegistry() { Clear(); }

void EventRegistry::Add(Event& event) {
  std::lock_guard<std::recursive_mutex> lock(core_->mutex);
  if (std::find(core_->events.begin(), core_->events.end(), &event) != core_->events.end()) return;
  core_->events.push_back(&event);
  std::lock_guard<std::mutex> linkLock(event.links_->mutex);
  event.links_->registries.push_back(core_);
}

bool EventRegistry::Remove(Event& event) {
  std::lock_guard<std::recursive_mutex> lock(core_->mutex);
  auto it = std::find(core_->events.begin(), core_->events.end(), &event);
  if (it == core_->events.end()) return false;
  // Locks the same mutex again, which works only because it is recursive.
  RemoveFromCore(*core_, event);
  Unlink(event, core_.get());
  return true;
}

void EventRegistry::Clear() {
  std::lock_guard<std::recursive_mutex> lock(core_->mutex);
  for (Event* event : core_->events)
    if (event) Unlink(*event, core_.get());
  // Inside a notification the vector must keep its size, so slots are only emptied and the
  // outermost ForEach erases them when it ends.
  if (core_->dispatching > 0)
    std::fill(core_->events.begin(), core_->events.end(), nullptr);
  else
    core_->events.clear();
}

bool EventRegistry::Contains(const Event& event) const {
  std::lock_guard<std::recursive_mutex> lock(core_->mutex);
  return std::find(core_->events.begin(), core_->events.end(), &event) != core_->events.end();
}

size_t EventRegistry::Size() const {
  std::lock_guard<std::recursive_mutex> lock(core_->mutex);
  // Slots emptied during a dispatch are still in the vector and must not count.
  return static_cast<size_t>(
      std::count_if(core_->events.begin(), core_->events.end(), [](const Event* e) { return e != nullptr; }));
}

void EventRegistry::RemoveFromCore(RegistryCore& core, Event& event) {
  std::lock_guard<std::recursive_mutex> lock(core.mutex);
  for (Event*& slot : core.events)
    if (slot == &event) slot = nullptr;
  // Erasing during a dispatch would shift later events: with A, B, C in slots 0 to 2, dropping A
  // at index 0 would make index 1 reach C and skip B.
  if (core.dispatching == 0) Compact(core);
}

void EventRegistry::Compact(RegistryCore& core) {
  core.events.erase(std::remove(core.events.begin(), core.events.end(), nullptr), core.events.end());
}

// Links to registries that no longer exist are dropped along the way.
void EventRegistry::Unlink(Event& event, const RegistryCore* core) {
  std::lock_guard<std::mutex> linkLock(event.links_->mutex);
  auto& links = event.links_->registries;
  links.erase(std::remove_if(links.begin(), links.end(),
                             [core](const std::weak_ptr<RegistryCore>& w) {
                               auto locked = w.lock();
                               return !locked || locked.get() == core;
                             }),
              links.end());
}

}  // namespace Kestravon::Detail
