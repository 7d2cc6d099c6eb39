#pragma once
// A subscriber to log records. Applications derive from it, implement
// OnLogEvent and register it with the system object, which routes both the
// object layer's records and the native library's to it.
//
// Subscribers live in std::shared_ptr (std::make_shared): the native side
// reaches a subscriber only while it is owned, and never after Dispose or
// once destruction has begun.

#include <Kestravon/BasePtr.h>
#include <KestravonNET/ManagedLoggingEventData.h>
#include <KestravonNET/Runtime/Delegate.h>
#include <KestravonNET/Runtime/Export.h>
#include <KestravonNET/Runtime/IDisposable.h>

#include <memory>

namespace KestravonNET {

class ManagedSystem;

namespace Detail {
class LoggingEventRedirector;
}

class KESTRAVONNET_API ManagedLoggingEvent : public Runtime::IDisposable,
                                             public std::enable_shared_from_this<ManagedLoggingEvent> {
 public:
  // What the native redirector calls with each native record.
  using OnLoggingEventDelegate = Runtime::Delegate<void(Kestravon::LoggingEventDataPtr)>;

  ManagedLoggingEvent();
  ~ManagedLoggingEvent() override;
  ManagedLoggingEvent(const ManagedLoggingEvent&) = delete;
  ManagedLoggingEvent& operator=(const ManagedLoggingEvent&) = delete;

  // Called with every record that reaches this subscriber, on the thread
  // that logged it.
  virtual void OnLogEvent(std::shared_ptr<ManagedLoggingEventData> loggingEvent) = 0;

  // Destroys the native redirector, which leaves every native registration
  // with it; a second call does nothing. Does not unregister the subscriber
  // from the object layer's logger.
  void Dispose() override;

 private:
  friend class ManagedSystem;

  // Turns a native record into a ManagedLoggingEventData for OnLogEvent. No
  // level test here: the native library's level decides what arrives.
  void CallOnLoggingEvent(Kestravon::LoggingEventDataPtr handle);

  // Registered with the native system; null after Dispose.
  std::unique_ptr<Detail::LoggingEventRedirector> m_nativeEvent;
};

}  // namespace KestravonNET
