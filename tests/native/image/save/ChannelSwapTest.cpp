// The shuffling and the scalar red-blue exchange agree on every row width,
// including the tails the shuffle leaves to the scalar loop, and neither
// touches a byte past the row (the source is allocated to its exact size, so
// the address sanitizer sees any read past it).

#include "image/save/ChannelSwap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace KestravonTest {
namespace {

using Kestravon::Detail::SwapRedBlue;
using Kestravon::Detail::SwapRedBlueScalar;

TEST(ChannelSwap, ShuffleAndScalarLoopAgreeOnEveryWidth) {
  constexpr uint8_t kGuard = 0xA5;
  for (uint32_t channels : {3u, 4u}) {
    for (uint32_t width = 0; width <= 41; ++width) {
      SCOPED_TRACE(std::to_string(channels) + " channels, width " + std::to_string(width));
      std::vector<uint8_t> src(size_t{width} * channels);
      for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 7 + 3);
      std::vector<uint8_t> fast(src.size() + 16, kGuard);
      std::vector<uint8_t> scalar(src.size() + 16, kGuard);
      SwapRedBlue(src.data(), fast.data(), width, channels);
      SwapRedBlueScalar(src.data(), scalar.data(), width, channels);
      EXPECT_TRUE(fast == scalar);
      for (uint32_t x = 0; x < width; ++x) {
        const uint8_t* in = &src[size_t{x} * channels];
        const uint8_t* out = &fast[size_t{x} * channels];
        EXPECT_EQ(in[2], out[0]);
        EXPECT_EQ(in[1], out[1]);
        EXPECT_EQ(in[0], out[2]);
        if (channels == 4) {
          EXPECT_EQ(in[3], out[3]);
        }
      }
      for (size_t i = src.size(); i < fast.size(); ++i) EXPECT_EQ(kGuard, fast[i]) << "written past the row";
    }
  }
}

}  // namespace
}  // namespace KestravonTest
