#pragma once
// Text to value and value to text for the runtime's primitive types.

#include <KestravonNET/Runtime/Export.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace KestravonNET::Runtime {

// "true" or "false" in any letter case, with surrounding white space; anything
// else throws FormatException.
KESTRAVONNET_API bool ParseBoolean(std::string_view text);

// Decimal digits with an optional leading '+' or '-' and surrounding white
// space. Anything else, and values outside the int32_t range, throw
// FormatException.
KESTRAVONNET_API int32_t ParseInt32(std::string_view text);

// "True" or "False".
KESTRAVONNET_API std::string ToString(bool value);

}  // namespace KestravonNET::Runtime
