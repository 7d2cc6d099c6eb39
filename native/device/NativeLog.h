#pragma once
// The native library's own log records. Each record goes, synchronously on
// the calling thread, to the logging events registered with the current
// system whose level it passes.

#include <Kestravon/LogLevel.h>

#include <string>

namespace Kestravon::Detail {

inline constexpr const char* kLogCategory = "Kestravon";

void Log(int32_t priority, const std::string& message);
void Log(int32_t priority, const char* category, const std::string& message);

}  // namespace Kestravon::Detail
