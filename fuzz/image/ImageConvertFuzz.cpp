// Images from untrusted geometry and bytes: the first eight bytes choose the
// source format, width, height, destination, algorithm and polarisation
// operation; the rest is the pixel data, handed over with its length.
// Everything either converts or fails with a Kestravon::Exception.
#include <Kestravon/Exception.h>
#include <Kestravon/Image.h>
#include <Kestravon/ImageStatistics.h>

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Kestravon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const auto source = static_cast<PixelFormatEnums>(data[0] % 245);  // a few numbers beyond the table
  const uint64_t width = data[1] % 80, height = data[2] % 40;
  constexpr PixelFormatEnums kDestinations[] = {
      PixelFormatEnums::Mono8, PixelFormatEnums::Mono16, PixelFormatEnums::RGB8,    PixelFormatEnums::BGR8,
      PixelFormatEnums::BGRa8, PixelFormatEnums::RGB16,  PixelFormatEnums::YUV422_8};
  const PixelFormatEnums destination = kDestinations[data[3] % 7];
  const auto algorithm = static_cast<ColorProcessingAlgorithm>(data[4] % 10);
  const auto polarization = static_cast<PolarizationAlgorithm>(data[5] % 16);
  const auto resolution = static_cast<PolarizationResolution>(data[6] % 3);
  std::vector<uint8_t> pixels(data + 8, data + size);
  try {
    ImagePtr image = Image::Create(width, height, 0, 0, source, pixels.data(), pixels.size());
    try {
      image->Convert(destination, algorithm);
    } catch (const Exception&) {
    }
    try {
      image->ExtractPolarization(polarization, resolution);
    } catch (const Exception&) {
    }
    ImageStatistics statistics;
    image->CalculateStatistics(statistics);
  } catch (const Exception&) {
  }
  return 0;
}
