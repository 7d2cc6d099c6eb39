// Images from untrusted geometry and bytes (FuzzImage.h): any format number,
// small or 32- and 64-bit sizes and offsets, the rest of the input as the
// pixel data with its length. Each is converted (into a new image, into
// another image or into itself), split into polarisation components,
// measured and deep-copied. Besides crashes and sanitizer reports, these are
// findings: an exception other than Kestravon::Exception (it escapes and
// aborts), an image whose size exceeds the data it was made over, and a
// conversion whose result has another geometry or format than asked for.
#include "FuzzImage.h"

#include <Kestravon/Exception.h>
#include <Kestravon/ImageStatistics.h>

using namespace ImageFuzz;

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckConverted(const Image& source, const Image& result, PixelFormatEnums format) {
  Check(result.GetWidth() == source.GetWidth() && result.GetHeight() == source.GetHeight());
  Check(result.GetPixelFormat() == format);
  Check(result.GetImageSize() <= result.GetBufferSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const Geometry geometry = AnyGeometry(in, 80, 40);
  const PixelFormatEnums destination = AnyDestination(in);
  const auto algorithm = static_cast<ColorProcessingAlgorithm>(in.Byte() % 10);  // one past the last
  const auto polarization = static_cast<PolarizationAlgorithm>(in.Byte() % 16);
  const auto resolution = static_cast<PolarizationResolution>(in.Byte() % 3);
  const uint8_t into = in.Byte() % 3;
  std::vector<uint8_t> pixels = in.Rest();
  ImagePtr image;
  try {
    image = MakeImage(geometry, pixels);
  } catch (const Exception&) {
    return 0;
  }
  Check(image->GetImageSize() <= pixels.size());
  Check(image->GetWidth() == geometry.width && image->GetHeight() == geometry.height);
  try {
    if (into == 0) {
      const ImagePtr result = image->Convert(destination, algorithm);
      CheckConverted(*image, *result, destination);
    } else {
      ImagePtr other = Image::Create();
      Image& target = into == 1 ? *other : *image;
      const uint64_t width = image->GetWidth(), height = image->GetHeight();
      image->Convert(target, destination, algorithm);
      Check(target.GetWidth() == width && target.GetHeight() == height && target.GetPixelFormat() == destination);
      Check(target.GetImageSize() <= target.GetBufferSize());
    }
  } catch (const Exception&) {
  }
  try {
    const ImagePtr component = image->ExtractPolarization(polarization, resolution);
    Check(component->GetImageSize() <= component->GetBufferSize());
  } catch (const Exception&) {
  }
  try {
    ImageStatistics statistics;
    image->CalculateStatistics(statistics);
  } catch (const Exception&) {
  }
  try {
    ImagePtr copy = Image::Create();
    copy->DeepCopy(image);
    Check(copy->GetImageSize() == image->GetImageSize() && copy->GetPixelFormat() == image->GetPixelFormat());
  } catch (const Exception&) {
  }
  return 0;
}
