/*
 * Forwards each message unchanged to the shared ManagedLogger instance, with level and log type
 * fixed.
 */
#include "Detail/NodeLog.h"

#include <KestravonNET/ManagedLogger.h>

namespace KestravonNET::GenApi::Detail {

void LogDebug(const std::string& message) {
  ManagedLogger::Instance().log(ManagedLoggingLevel::LOG_LEVEL_DEBUG, ManagedLogType::KESTRAVONNET, message);
}

}  // namespace KestravonNET::GenApi::Detail
