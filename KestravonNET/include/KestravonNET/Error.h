#pragma once
// The error codes of the object layer: the native library's codes, number for number.

#include <cstdint>

namespace KestravonNET {

enum class Error : int32_t {
#define KESTRAVON_ERROR_CODE(name, number, text) name = number,
#include <Kestravon/ErrorCodes.def>
#undef KESTRAVON_ERROR_CODE
};

}  // namespace KestravonNET
