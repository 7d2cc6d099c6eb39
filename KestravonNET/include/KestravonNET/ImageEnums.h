#pragma once
// The enumerations of images, conversion, polarisation, statistics, transport
// information and saving: the native library's, number for number, from the
// same tables. Translating one to the other copies the number.

#include <cstdint>

namespace KestravonNET {

// How colour filter array data becomes colour; DEFAULT stands for the process
// default (ManagedImage::SetDefaultColorProcessing).
enum class ColorProcessingAlgorithm : int32_t {
#define KESTRAVON_COLOR_PROCESSING(name, number) name = number,
#include <Kestravon/ImageEnums.def>
};

// What ManagedImage::ExtractPolarization computes.
enum class PolarizationAlgorithm : int32_t {
#define KESTRAVON_POLARIZATION_ALGORITHM(name, number) name = number,
#include <Kestravon/ImageEnums.def>
};

enum class PolarizationResolution : int32_t {
#define KESTRAVON_POLARIZATION_RESOLUTION(name, number) name = number,
#include <Kestravon/ImageEnums.def>
};

// FromFileExtension chooses the format by the file name's extension.
enum class ImageFileFormat : int32_t {
#define KESTRAVON_IMAGE_FILE_FORMAT(name, number) name = number,
#include <Kestravon/ImageEnums.def>
};

// The numbering a transport-layer pixel format code belongs to.
enum class PixelFormatNamespaceID : int32_t {
#define KESTRAVON_PIXELFORMAT_NAMESPACE(name, number) name = number,
#include <Kestravon/ImageEnums.def>
};

enum class ImageStatus : int32_t {
#define KESTRAVON_IMAGE_STATUS(name, number, text) name = number,
#include <Kestravon/ImageStatus.def>
#undef KESTRAVON_IMAGE_STATUS
};

// The channels of ManagedImageStatistics; NumberOfStatisticsChannels is the count.
enum class StatisticsChannel : int32_t {
#define KESTRAVON_STATISTICS_CHANNEL(name, number) name = number,
#include <Kestravon/ImageEnums.def>
};

// The numbers ManagedImage::TLPayloadType returns.
enum class PayloadTypeInfoIDs : int32_t {
#define KESTRAVON_PAYLOAD_TYPE(name, number) name = number,
#include <Kestravon/ImageEnums.def>
};

}  // namespace KestravonNET
