#pragma once
// One round of Aravis popping its buffers on the application's thread (see AravisPull.cpp).

#include <string>

namespace Bench {

int AcquireWithAravisPull(const std::string& deviceId, double seconds, double rate, int buffers);

}  // namespace Bench
