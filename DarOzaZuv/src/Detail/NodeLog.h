#pragma once
// The one place the node layer's log lines leave it: debug records of log
// type KESTRAVONNET.

#include <string>

namespace KestravonNET::GenApi::Detail {

void LogDebug(const std::string& message);

}  // namespace KestravonNET::GenApi::Detail
