/*
 * Formats a version as three dot-separated decimal numbers, such as "3.1.0", without padding.
 */
#include <KestravonNET/GenApi/Version.h>

namespace KestravonNET::GenApi {

std::string Version::ToString() const {
  return std::to_string(major_) + "." + std::to_string(minor_) + "." + std::to_string(subMinor_);
}

}  // namespace KestravonNET::GenApi
