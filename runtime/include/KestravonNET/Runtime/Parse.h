#pragma once
// Text to value and value to text for the runtime's primitive types.

#include <cstdint>
#include <string>
#include <string_view>

namespace KestravonNET::Runtime {

// "true" or "false" in any letter case, with surrounding white space; anything
// else throws FormatException.
bool ParseBoolean(std::string_view text);

// Decimal digits with an optional leading '+' or '-' and surrounding white
// space. Anything else, and values outside the int32_t range, throw
// FormatException.
int32_t ParseInt32(std::string_view text);

// "True" or "False".
std::string ToString(bool value);

}  // namespace KestravonNET::Runtime
