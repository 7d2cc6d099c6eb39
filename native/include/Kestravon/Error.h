#pragma once
// Error codes of the native library. The object layer uses the same numbers.

#include <Kestravon/Export.h>

#include <cstdint>

namespace Kestravon {

enum Error : int32_t {
#define KESTRAVON_ERROR_CODE(name, number, text) name = number,
#include <Kestravon/ErrorCodes.def>
#undef KESTRAVON_ERROR_CODE
};

// Short description of a code ("Timeout"); "Unknown error" for a number that
// is not a code.
KESTRAVON_API const char* GetErrorDescription(int32_t code);

// The code's name ("KESTRAVON_ERR_TIMEOUT"), or nullptr for a number that is not a code.
KESTRAVON_API const char* GetErrorName(int32_t code);

}  // namespace Kestravon
