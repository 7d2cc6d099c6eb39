#pragma once
// A register space: blocks of bytes read and written at 64-bit addresses.
// Applications implement it to connect a node map to a device; port nodes of
// a node map implement it too.

#include <Kestravon/Export.h>
#include <Kestravon/GenApi/IBase.h>

#include <cstdint>

namespace Kestravon::GenApi {

struct KESTRAVON_API IPort : virtual IBase {
  virtual void Read(void* pBuffer, int64_t Address, int64_t Length) = 0;
  virtual void Write(const void* pBuffer, int64_t Address, int64_t Length) = 0;
};

}  // namespace Kestravon::GenApi
