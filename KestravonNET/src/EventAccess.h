#pragma once
// What registration hands to the native library: the native part of an event
// subscriber.

#include <Kestravon/Event.h>
#include <KestravonNET/ManagedEvent.h>

#include <memory>

namespace KestravonNET::Detail {

struct EventAccess {
  // The subscriber's native event. A null subscriber fails with
  // NullReferenceException, a disposed one with ObjectDisposedException
  // naming its class; nothing reaches the native side then.
  static Kestravon::Event& NativeEventOf(const std::shared_ptr<ManagedEvent>& event);
  // For unregistering: null for a disposed subscriber, which has left every
  // native registry already; a null subscriber fails as above.
  static Kestravon::Event* RegisteredEventOf(const std::shared_ptr<ManagedEvent>& event);
};

}  // namespace KestravonNET::Detail
