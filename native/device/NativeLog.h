#pragma once
// The native library's own log records. Each record goes, synchronously on
// the calling thread, to the logging events registered with the current
// system whose level it passes.
//
// The events run application code, which may call back into the library on
// the same thread: log after releasing any lock that is not re-entrant (the
// interface-list lock is, and producer calls log their failures after
// releasing the producer's lock).

#include <Kestravon/LogLevel.h>

#include <string>

namespace Kestravon::Detail {

inline constexpr const char* kLogCategory = "Kestravon";

// Never throws: an event's failure is dropped, so that it keeps the record
// neither from the other events nor from the code that logged. A record
// logged while the same thread is delivering one (an event that calls into
// the library from its notification) is dropped, so delivery cannot recurse.
void Log(int32_t priority, const std::string& message);
void Log(int32_t priority, const char* category, const std::string& message);

}  // namespace Kestravon::Detail
