#include <KestravonNET/Runtime/LocalTime.h>

#include <ctime>

namespace KestravonNET::Runtime {

LocalDateTime LocalNow() {
  const auto now = std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  // tm_gmtoff is the offset in force at that instant, daylight saving included.
  const long offset = ::localtime_r(&seconds, &local) ? local.tm_gmtoff : 0;
  return LocalDateTime(now.time_since_epoch() + std::chrono::seconds(offset));
}

}  // namespace KestravonNET::Runtime
