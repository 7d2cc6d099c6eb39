#include "Detail/NodeLog.h"

namespace KestravonNET::GenApi::Detail {

void LogDebug(const std::string& message) {
  // The managed logger is not part of the library yet; until it is, the
  // node layer's debug lines go nowhere.
  (void)message;
}

}  // namespace KestravonNET::GenApi::Detail
