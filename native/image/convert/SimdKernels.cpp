#include "image/convert/SimdKernels.h"

#include <atomic>

namespace Kestravon::Detail {

namespace {
std::atomic<bool> gSimd{false};
}

bool SimdEnabled() { return gSimd.load(std::memory_order_relaxed); }
void SetSimdEnabled(bool enabled) { gSimd.store(enabled, std::memory_order_relaxed); }

uint32_t SimdInterleave3(const uint8_t*, const uint8_t*, const uint8_t*, uint32_t, uint8_t*) { return 0; }
uint32_t SimdNearestNeighborRow(const uint8_t*, const uint8_t*, uint32_t, bool, uint8_t*, uint8_t*, uint8_t*) {
  return 0;
}
uint32_t SimdHqLinearRow(const uint8_t*, ptrdiff_t, uint32_t, bool, uint8_t*, uint8_t*, uint8_t*) { return 0; }
uint32_t SimdEdgeSensingGreenRow(const uint8_t*, ptrdiff_t, uint32_t, bool, uint8_t*) { return 0; }
uint32_t SimdEdgeSensingColourRow(const uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t, uint32_t, bool, uint8_t*,
                                  uint8_t*, uint8_t*) {
  return 0;
}
uint32_t SimdUnpack12p(const uint8_t*, uint32_t, uint32_t, uint16_t*) { return 0; }
uint32_t SimdYuv422ToBgr(const uint8_t*, uint32_t, bool, uint8_t*) { return 0; }

}  // namespace Kestravon::Detail
