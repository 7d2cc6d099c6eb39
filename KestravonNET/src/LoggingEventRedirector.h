#pragma once
// The native logging event behind a ManagedLoggingEvent: the native library
// delivers its records to it, and it hands them to the subscriber's dispatch.

#include <Kestravon/Event.h>
#include <KestravonNET/ManagedLoggingEvent.h>

namespace KestravonNET::Detail {

class LoggingEventRedirector : public Kestravon::LoggingEvent {
 public:
  explicit LoggingEventRedirector(ManagedLoggingEvent::OnLoggingEventDelegate callback);
  // Leaves every native registry first, so no delivery runs into a
  // redirector that is being destroyed.
  ~LoggingEventRedirector() override;

  // Calls the dispatch with a copy of the handle. An error escaping it is
  // written to the trace output and goes no further: the native library
  // logged a record, and the subscriber's failure is not its own.
  void OnLogEvent(Kestravon::LoggingEventDataPtr loggingEventDataPtr) override;

 private:
  ManagedLoggingEvent::OnLoggingEventDelegate m_callback;
};

}  // namespace KestravonNET::Detail
