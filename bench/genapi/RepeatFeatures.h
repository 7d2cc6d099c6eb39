#pragma once
// Larger description files made from a small one: its features repeated N
// times under new names, so that both engines load the very same text.

#include <string>

namespace Kestravon::Bench {

// Returns the description with N copies of every node but the port "Device"
// appended (N = 0 gives the text unchanged). In copy k every node name X
// becomes "X_k", and so does every reference to it; enumeration entries keep
// their names, being symbolics. Every copy reads and writes the same
// registers as the original.
std::string RepeatFeatures(const std::string& xml, int copies);

}  // namespace Kestravon::Bench
