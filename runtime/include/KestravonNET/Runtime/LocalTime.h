#pragma once
// Local date and time: the wall-clock time of the machine's time zone.

#include <KestravonNET/Runtime/Export.h>

#include <chrono>

namespace KestravonNET::Runtime {

using LocalDateTime = std::chrono::local_time<std::chrono::microseconds>;

// The current local time, with the time zone's offset from UTC at this moment.
KESTRAVONNET_API LocalDateTime LocalNow();

}  // namespace KestravonNET::Runtime
