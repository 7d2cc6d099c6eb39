#include "LoggingEventRedirector.h"

#include <KestravonNET/Runtime/Trace.h>

#include <exception>

namespace KestravonNET::Detail {

LoggingEventRedirector::LoggingEventRedirector(ManagedLoggingEvent::OnLoggingEventDelegate callback)
    : m_callback(std::move(callback)) {}

LoggingEventRedirector::~LoggingEventRedirector() { UnregisterFromAll(); }

void LoggingEventRedirector::OnLogEvent(Kestravon::LoggingEventDataPtr loggingEventDataPtr) {
  // Only locals from here on: the subscriber may dispose of this redirector,
  // or drop its last reference, from inside its hook.
  const ManagedLoggingEvent::OnLoggingEventDelegate callback = m_callback;
  try {
    callback(Kestravon::LoggingEventDataPtr(loggingEventDataPtr));
  } catch (const std::exception& e) {
    Runtime::Trace::WriteLine(std::string("[LoggingEventRedirector::OnLogEvent] a logging subscriber failed: ") +
                              e.what());
  } catch (...) {
    Runtime::Trace::WriteLine("[LoggingEventRedirector::OnLogEvent] a logging subscriber failed");
  }
}

}  // namespace KestravonNET::Detail
