#pragma once
// Pixel format and colour processing names, as the options of the tool take
// them ("BGR8", "HQ_LINEAR"), through the object layer's own names.

#include <KestravonNET/ImageEnums.h>
#include <KestravonNET/PixelFormatEnums.h>

#include <optional>
#include <string>

namespace KestravonTool {

// Exact names of the pixel format table.
std::optional<KestravonNET::PixelFormatEnums> PixelFormatFromName(const std::string& name);
// Case-insensitive: DEFAULT, NO_COLOR_PROCESSING, NEAREST_NEIGHBOR, EDGE_SENSING,
// HQ_LINEAR, RIGOROUS, IPP, DIRECTIONAL_FILTER, WEIGHTED_DIRECTIONAL_FILTER.
std::optional<KestravonNET::ColorProcessingAlgorithm> AlgorithmFromName(const std::string& name);
std::string AlgorithmNames();

}  // namespace KestravonTool
