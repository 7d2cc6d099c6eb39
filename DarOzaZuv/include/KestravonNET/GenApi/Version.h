#pragma once
// A three-part version number; prints as "major.minor.subminor".

#include <KestravonNET/Runtime/Export.h>

#include <cstdint>
#include <string>

namespace KestravonNET::GenApi {

class KESTRAVONNET_API Version {
 public:
  Version(int16_t major, int16_t minor, int16_t subMinor) : major_(major), minor_(minor), subMinor_(subMinor) {}

  int16_t Major() const { return major_; }
  void Major(int16_t value) { major_ = value; }
  int16_t Minor() const { return minor_; }
  void Minor(int16_t value) { minor_ = value; }
  int16_t SubMinor() const { return subMinor_; }
  void SubMinor(int16_t value) { subMinor_ = value; }

  std::string ToString() const;

 private:
  int16_t major_;
  int16_t minor_;
  int16_t subMinor_;
};

}  // namespace KestravonNET::GenApi
