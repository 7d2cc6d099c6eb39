#pragma once
// One round of ours (see OurAcquisition.cpp).

#include <string>

namespace Bench {

int AcquireWithOurs(const std::string& deviceId, double seconds, double rate, int buffers);

}  // namespace Bench
