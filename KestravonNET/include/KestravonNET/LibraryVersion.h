#pragma once
// A version number: major, minor, type, build.

#include <KestravonNET/Runtime/Export.h>

#include <cstdint>

namespace KestravonNET {

class KESTRAVONNET_API LibraryVersion {
 public:
  int32_t major() const { return major_; }
  void major(int32_t value) { major_ = value; }
  int32_t minor() const { return minor_; }
  void minor(int32_t value) { minor_ = value; }
  int32_t type() const { return type_; }
  void type(int32_t value) { type_ = value; }
  int32_t build() const { return build_; }
  void build(int32_t value) { build_ = value; }

 private:
  int32_t major_ = 0;
  int32_t minor_ = 0;
  int32_t type_ = 0;
  int32_t build_ = 0;
};

}  // namespace KestravonNET
