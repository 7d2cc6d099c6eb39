#pragma once
// The enumerations of images, their conversions, statistics and transport
// information. Every number is the library's own and crosses to the object
// layer unchanged.

#include <cstdint>

namespace Kestravon {

// Pixel formats, numbered 0 to 238 in the order of PixelFormats.def, then the count.
enum class PixelFormatEnums : int32_t {
#define KESTRAVON_PIXEL_FORMAT(name, code, bpp, kind, arrangement, bits, packing, matrix) name,
#include <Kestravon/PixelFormats.def>
#undef KESTRAVON_PIXEL_FORMAT
  NUM_PIXELFORMAT
};

// How colour filter array data becomes colour; see the descriptions next to
// each algorithm in image/convert/. DEFAULT stands for the process default
// (Image::SetDefaultColorProcessing). IPP names a vendor library that is not
// part of this build: it runs HQ_LINEAR.
enum class ColorProcessingAlgorithm : int32_t {
#define KESTRAVON_COLOR_PROCESSING(name, number) name = number,
#include <Kestravon/ImageEnums.def>
};

// What Image::ExtractPolarization computes from polarised sensor data.
enum class PolarizationAlgorithm : int32_t {
#define KESTRAVON_POLARIZATION_ALGORITHM(name, number) name = number,
#include <Kestravon/ImageEnums.def>
};

enum class PolarizationResolution : int32_t {
#define KESTRAVON_POLARIZATION_RESOLUTION(name, number) name = number,
#include <Kestravon/ImageEnums.def>
};

enum class ImageStatus : int32_t {
#define KESTRAVON_IMAGE_STATUS(name, number, text) name = number,
#include <Kestravon/ImageStatus.def>
#undef KESTRAVON_IMAGE_STATUS
};

// The channels ImageStatistics computes; NumberOfStatisticsChannels is the count.
enum class StatisticsChannel : int32_t {
#define KESTRAVON_STATISTICS_CHANNEL(name, number) name = number,
#include <Kestravon/ImageEnums.def>
};

// Transport-layer payload types (GenTL numbering).
enum class PayloadTypeInfoIDs : int32_t {
#define KESTRAVON_PAYLOAD_TYPE(name, number) name = number,
#include <Kestravon/ImageEnums.def>
};

// The numbering a transport-layer pixel format code belongs to.
enum class PixelFormatNamespaceID : int32_t {
#define KESTRAVON_PIXELFORMAT_NAMESPACE(name, number) name = number,
#include <Kestravon/ImageEnums.def>
};

}  // namespace Kestravon
