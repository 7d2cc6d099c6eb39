#pragma once
// Conversion of an image into another pixel format.
//
// Which pairs convert comes from one table (kConversions in ImageConverter.cpp):
// every Mono, Bayer, colour (interleaved and planar), YUV/YCbCr, polarised
// and raw source format converts to each of the destinations of
// MakeRowEncoder. The algorithm matters for colour filter array sources only:
// it picks the demosaic algorithm, and NO_COLOR_PROCESSING passes the samples
// through as grey. Polarised and raw data convert as grey.

#include <Kestravon/ImageDefs.h>

#include "image/ImageState.h"

namespace Kestravon::Detail {

// The algorithm that runs for a requested one: DEFAULT is the process
// default, IPP is HQ_LINEAR (no such library is part of this build).
// Unknown numbers fail with KESTRAVON_ERR_INVALID_PARAMETER.
ColorProcessingAlgorithm ResolveAlgorithm(ColorProcessingAlgorithm algorithm);

// Whether a (source, destination) pair is in the conversion table.
bool IsConversionSupported(PixelFormatEnums source, PixelFormatEnums destination);

// Converts source into destination, which must be another image; the
// destination owns its memory afterwards and carries the source's metadata.
// KESTRAVON_ERR_IM_NOT_SUPPORTED for a pair outside the table,
// KESTRAVON_ERR_INVALID_BUFFER for a source whose buffer is shorter than its geometry.
void ConvertImage(const ImageState& source, ImageState& destination, PixelFormatEnums format,
                  ColorProcessingAlgorithm algorithm);

// Worker threads a conversion may use (1: the caller's thread only, the default).
void SetConversionThreads(unsigned threads);

}  // namespace Kestravon::Detail
