#pragma once
// Build date and time of the library, generated at configure time.

namespace Kestravon::Detail {
const char* BuildDate();
const char* BuildTime();
}  // namespace Kestravon::Detail
