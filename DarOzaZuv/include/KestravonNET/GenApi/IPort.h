#pragma once
// A register space read and written in blocks of bytes at 64-bit addresses:
// the port objects applications implement, and port nodes of a node map.
// The array forms take the address first, the pointer forms the buffer first.

#include <KestravonNET/GenApi/INode.h>
#include <KestravonNET/Runtime/Export.h>

#include <cstdint>
#include <vector>

namespace KestravonNET::GenApi {

class KESTRAVONNET_API IPort : public virtual IBase {
 public:
  // Fills the whole array from address onwards.
  virtual void Read(int64_t address, std::vector<uint8_t>& buffer) = 0;
  virtual void Read(void* buffer, int64_t address, int64_t length) = 0;
  virtual void Write(int64_t address, const std::vector<uint8_t>& buffer) = 0;
  virtual void Write(const void* buffer, int64_t address, int64_t length) = 0;
};

}  // namespace KestravonNET::GenApi
