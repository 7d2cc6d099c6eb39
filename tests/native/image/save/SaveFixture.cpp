/*
 * Builds images whose samples can be computed, stores them in any layout with padded rows, and
 * measures how far a decoded file departs from them. The constructor and Sample share FactsOf and
 * the same offset arithmetic, so a value stored under a colour is found again under that colour
 * whatever order the layout uses. LargestDifference takes its expected values from Sample and
 * brings them to the file's depth with Rescale. Separately, SaveTest gives a test its own
 * directory, and DeniedAsNobody runs a save in a forked child that reports through its exit
 * status.
 */
#include "SaveFixture.h"

#include "DecodedImage.h"

#include <Kestravon/Exception.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace KestravonTest {
namespace {

struct LayoutFacts {
  uint32_t channels;
  uint32_t bytesPerSample;
  bool bgr;
};

// A value that matches no case falls through to the facts of Mono8.
LayoutFacts FactsOf(SampleLayout layout) {
  switch (layout) {
    case SampleLayout::Mono8:
      return {1, 1, false};
    case SampleLayout::Mono16:
      return {1, 2, false};
    case SampleLayout::RGB8:
      return {3, 1, false};
    case SampleLayout::BGR8:
      return {3, 1, true};
    case SampleLayout::RGBa8:
      return {4, 1, false};
    case SampleLayout::BGRa8:
      return {4, 1, true};
    case SampleLayout::RGB16:
      return {3, 2, false};
    case SampleLayout::BGR16:
      return {3, 2, true};
    case SampleLayout::RGBa16:
      return {4, 2, false};
    case SampleLayout::BGRa16:
      return {4, 2, true};
  }
  return {1, 1, false};
}

uint32_t Value(uint32_t x, uint32_t y, uint32_t channel, uint32_t bits, bool smooth, uint32_t width, uint32_t height) {
  if (smooth) {
    // Ramps across the image, at most 16 + 80 + 50 + 90 = 236.
    const uint32_t v8 = 16 + x * 80 / width + y * 50 / height + 30 * channel;
    // Multiplying by 257 spreads 8 bits over 16; the largest result, 236 * 257 + 100 = 60752,
    // still fits. The extra 100 on odd columns gives the low byte content of its own.
    return bits == 16 ? v8 * 257 + (x & 1) * 100 : v8;
  }
  if (bits == 16) return (x * 1733u + y * 977u + channel * 12345u + x * y * 31u) & 0xFFFF;
  // For example (1, 2) in channel 1 gives 37 + 22 + 50 + 6 = 115, and its right neighbour 158.
  return (x * 37u + y * 11u + channel * 50u + x * y * 3u) & 0xFF;
}

}  // namespace

TestImage::TestImage(SampleLayout layout, uint32_t width, uint32_t height, bool smooth)
    : layout_(layout), width_(width), height_(height) {
  const LayoutFacts facts = FactsOf(layout);
  // A BGR8 row of 37 pixels takes 37 * 3 + 5 = 116 bytes. Widening before multiplying keeps the
  // product out of 32-bit arithmetic.
  stride_ = uint64_t{width} * facts.channels * facts.bytesPerSample + 5;
  bytes_.assign(stride_ * height, 0xEE);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      for (uint32_t k = 0; k < facts.channels; ++k) {
        // Stored position k holds the colour: BGR layouts keep blue first.
        const uint32_t channel = (facts.bgr && k < 3) ? 2 - k : k;
        const uint32_t v =
            Value(x, y, facts.channels == 1 ? 0 : channel, 8 * facts.bytesPerSample, smooth, width, height);
        uint8_t* p = &bytes_[stride_ * y + (uint64_t{x} * facts.channels + k) * facts.bytesPerSample];
        // The 5 bytes of padding make the stride odd for 16-bit layouts, so samples can lie at odd
        // addresses; memcpy avoids a misaligned access.
        if (facts.bytesPerSample == 2) {
          const uint16_t v16 = static_cast<uint16_t>(v);
          std::memcpy(p, &v16, 2);
        } else {
          *p = static_cast<uint8_t>(v);
        }
      }
    }
  }
}

// The view is built on a pointer into bytes_, so the image has to outlive its use.
PixelView TestImage::View() const { return PixelView{bytes_.data(), width_, height_, stride_, layout_}; }
bool TestImage::Color() const { return FactsOf(layout_).channels >= 3; }
bool TestImage::Alpha() const { return FactsOf(layout_).channels == 4; }
uint32_t TestImage::Bits() const { return 8 * FactsOf(layout_).bytesPerSample; }

uint32_t TestImage::Sample(uint32_t x, uint32_t y, Channel channel) const {
  const LayoutFacts facts = FactsOf(layout_);
  // Red in a BGR layout is found at position 2. Ask for kAlpha only if Alpha() holds or the image
  // is grey; in three-channel layouts position 3 lies past the pixel.
  const uint32_t k = facts.channels == 1 ? 0 : ((facts.bgr && channel < 3) ? 2 - channel : channel);
  const uint8_t* p = &bytes_[stride_ * y + (uint64_t{x} * facts.channels + k) * facts.bytesPerSample];
  if (facts.bytesPerSample == 2) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
  return *p;
}

// Copies the tile of 6 x 5 pixels at the origin over the image: pixel (8, 7) takes (2, 2). Tile
// pixels are copied onto themselves, which memmove permits and memcpy does not.
TestImage FewColourImage() {
  TestImage image(SampleLayout::BGR8, 37, 11);
  for (uint32_t y = 0; y < 11; ++y) {
    for (uint32_t x = 0; x < 37; ++x)
      std::memmove(image.MutableRow(y) + 3 * x, image.MutableRow(y % 5) + 3 * (x % 6), 3);
  }
  return image;
}

uint32_t Rescale(uint32_t value, uint32_t fromBits, uint32_t toBits) {
  if (fromBits == toBits) return value;
  // 0xABCD becomes 0xAB, and 0xAB becomes 0xABAB, so 0xFF reaches the full 0xFFFF.
  return fromBits == 16 ? value >> 8 : value * 257;
}

uint32_t LargestDifference(const TestImage& source, const DecodedImage& decoded) {
  EXPECT_EQ(source.Width(), decoded.width);
  EXPECT_EQ(source.Height(), decoded.height);
  // EXPECT_EQ does not stop the function, so this return keeps mismatched sizes out of the loops;
  // ~0u exceeds any real difference.
  if (source.Width() != decoded.width || source.Height() != decoded.height || decoded.samples.empty()) return ~0u;
  uint32_t largest = 0;
  for (uint32_t y = 0; y < decoded.height; ++y) {
    for (uint32_t x = 0; x < decoded.width; ++x) {
      for (uint32_t c = 0; c < decoded.channels; ++c) {
        const Channel channel = static_cast<Channel>(c);
        uint32_t expected;
        // An alpha channel that the source lacks has to be fully opaque in the file.
        if (channel == kAlpha && !source.Alpha()) {
          expected = decoded.bits == 16 ? 0xFFFF : 0xFF;
        } else {
          expected = Rescale(source.Sample(x, y, channel), source.Bits(), decoded.bits);
        }
        const uint32_t got = decoded.At(x, y, c);
        largest = std::max(largest, got > expected ? got - expected : expected - got);
      }
    }
  }
  return largest;
}

int DeniedAsNobody(const std::function<void()>& save, const std::string& path) {
  // Flushed before the fork, so the child does not inherit a copy of output still waiting in the
  // stdio buffers.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    constexpr uid_t kNobody = 65534;
    // The group goes first, because after setuid the process no longer has the privilege to change
    // it. Status 255 becomes -1 in the parent.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(255);
    ::prctl(PR_SET_DUMPABLE, 1);
    int result = 3;
    try {
      save();
    } catch (const Kestravon::Exception& e) {
      const std::string message = e.GetErrorMessage();
      result = e.GetError() == Kestravon::KESTRAVON_ERR_IO && message.find(path) != std::string::npos &&
                       message.find("Permission denied") != std::string::npos
                   ? 0
                   : 4;
    } catch (...) {
      result = 5;
    }
    ::_exit(result);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
  return WEXITSTATUS(status);
}

void SaveTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kestravon-save-XXXXXX").string();
  // mkdtemp writes the unique name over the X characters in place, so pattern holds the real path
  // afterwards.
  ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
  directory_ = pattern;
}

void SaveTest::TearDown() {
  // With an error_code, a failed removal does not throw out of the teardown.
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

std::vector<std::string> SaveTest::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace KestravonTest
