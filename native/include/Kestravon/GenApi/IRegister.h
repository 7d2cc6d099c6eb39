#pragma once
// A node that maps to a block of bytes in a port's address space.

#include <Kestravon/Export.h>
#include <Kestravon/GenApi/IValue.h>

#include <cstdint>

namespace Kestravon::GenApi {

struct KESTRAVON_API IRegister : virtual IValue {
  // Writes Length bytes (at most the register's length) to the register's
  // address. A null buffer or a bad length: GENICAM_ERR_INVALID_ARGUMENT.
  virtual void Set(const uint8_t* pBuffer, int64_t Length, bool Verify = true) = 0;
  // Reads Length bytes (at most the register's length).
  virtual void Get(uint8_t* pBuffer, int64_t Length, bool Verify = false, bool IgnoreCache = false) = 0;
  virtual int64_t GetLength() = 0;
  virtual int64_t GetAddress() = 0;
};

}  // namespace Kestravon::GenApi
