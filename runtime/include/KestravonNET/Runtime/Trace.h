#pragma once
// Diagnostic output on standard error.

#include <KestravonNET/Runtime/Export.h>

#include <string_view>

namespace KestravonNET::Runtime::Trace {

// Writes the text and a line break to standard error. Lines written from
// several threads never interleave.
KESTRAVONNET_API void WriteLine(std::string_view text);

}  // namespace KestravonNET::Runtime::Trace
