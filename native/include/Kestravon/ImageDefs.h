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
  DEFAULT = 0,
  NO_COLOR_PROCESSING = 1,
  NEAREST_NEIGHBOR = 2,
  EDGE_SENSING = 3,
  HQ_LINEAR = 4,
  RIGOROUS = 5,
  IPP = 6,
  DIRECTIONAL_FILTER = 7,
  WEIGHTED_DIRECTIONAL_FILTER = 8,
};

// What Image::ExtractPolarization computes from polarised sensor data.
enum class PolarizationAlgorithm : int32_t {
  NO_POLARIZATION = 0,
  QUADRANT_I0_GRAYSCALE = 1,
  QUADRANT_I45_GRAYSCALE = 2,
  QUADRANT_I90_GRAYSCALE = 3,
  QUADRANT_I135_GRAYSCALE = 4,
  STOKES_S0_GRAYSCALE = 5,
  STOKES_S0_HEATMAP = 6,
  STOKES_S1_GRAYSCALE = 7,
  STOKES_S1_HEATMAP = 8,
  STOKES_S2_GRAYSCALE = 9,
  STOKES_S2_HEATMAP = 10,
  DOLP_GRAYSCALE = 11,
  DOLP_HEATMAP = 12,
  AOP_GRAYSCALE = 13,
  AOP_HEATMAP = 14,
};

enum class PolarizationResolution : int32_t {
  QUARTER_RESOLUTION = 0,
  FULL_RESOLUTION = 1,
};

enum class ImageStatus : int32_t {
#define KESTRAVON_IMAGE_STATUS(name, number, text) name = number,
#include <Kestravon/ImageStatus.def>
#undef KESTRAVON_IMAGE_STATUS
};

// The channels ImageStatistics computes; NumberOfStatisticsChannels is the count.
enum class StatisticsChannel : int32_t {
  Grey = 0,
  Red = 1,
  Green = 2,
  Blue = 3,
  Hue = 4,
  Saturation = 5,
  Lightness = 6,
  NumberOfStatisticsChannels = 7,
};

// Transport-layer payload types (GenTL numbering).
enum class PayloadTypeInfoIDs : int32_t {
  PAYLOAD_TYPE_UNKNOWN = 0,
  PAYLOAD_TYPE_IMAGE = 1,
  PAYLOAD_TYPE_RAW_DATA = 2,
  PAYLOAD_TYPE_FILE = 3,
  PAYLOAD_TYPE_CHUNK_DATA = 4,
  PAYLOAD_TYPE_JPEG = 5,
  PAYLOAD_TYPE_JPEG2000 = 6,
  PAYLOAD_TYPE_H264 = 7,
  PAYLOAD_TYPE_CHUNK_ONLY = 8,
  PAYLOAD_TYPE_DEVICE_SPECIFIC = 9,
  PAYLOAD_TYPE_MULTI_PART = 10,
  PAYLOAD_TYPE_CUSTOM_ID = 1000,
  PAYLOAD_TYPE_EXTENDED_CHUNK = 1001,
};

// The numbering a transport-layer pixel format code belongs to.
enum class PixelFormatNamespaceID : int32_t {
  KESTRAVON_PIXELFORMAT_NAMESPACE_UNKNOWN = 0,
  KESTRAVON_PIXELFORMAT_NAMESPACE_GEV = 1,
  KESTRAVON_PIXELFORMAT_NAMESPACE_IIDC = 2,
  KESTRAVON_PIXELFORMAT_NAMESPACE_PFNC_16BIT = 3,
  KESTRAVON_PIXELFORMAT_NAMESPACE_PFNC_32BIT = 4,
  KESTRAVON_PIXELFORMAT_NAMESPACE_CUSTOM_ID = 1000,
};

}  // namespace Kestravon
