/*
 * Maps option text to pixel formats and colour processing algorithms. Format names are not written
 * out here: BuildFormatTable asks an image of each format for its name, once, and
 * PixelFormatFromName looks names up in the result. Algorithm names come from the fixed table
 * kAlgorithms, which serves both the lookup and the list of choices. An unknown name gives
 * nullopt, so reporting it is left to the caller.
 */
#include "PixelFormats.h"

#include <KestravonNET/ManagedImage.h>

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace KestravonTool {

namespace {

using KestravonNET::ColorProcessingAlgorithm;

// The object layer names formats through images: an empty image of each
// format says its name.
std::unordered_map<std::string, KestravonNET::PixelFormatEnums> BuildFormatTable() {
  std::unordered_map<std::string, KestravonNET::PixelFormatEnums> table;
  // The loop relies on the enumerators running from 0 up to NUM_PIXELFORMAT.
  const auto count = static_cast<int32_t>(KestravonNET::PixelFormatEnums::NUM_PIXELFORMAT);
  for (int32_t number = 0; number < count; ++number) {
    const auto format = static_cast<KestravonNET::PixelFormatEnums>(number);
    // Left out so that no name can resolve to the unknown format.
    if (format == KestravonNET::PixelFormatEnums::UNKNOWN_PIXELFORMAT) continue;
    try {
      KestravonNET::ManagedImage image(0, 0, 0, 0, format, nullptr);
      // emplace keeps the first entry, so if two formats share a name the lower number wins.
      table.emplace(image.PixelFormatName(), format);
    } catch (const std::exception&) {
      // A format the image type cannot hold is no conversion target either.
    }
  }
  return table;
}

struct AlgorithmName {
  const char* name;
  ColorProcessingAlgorithm algorithm;
};

// Names must be in upper case here, because AlgorithmFromName compares them with upper-cased
// input.
constexpr AlgorithmName kAlgorithms[] = {
    {"DEFAULT", ColorProcessingAlgorithm::DEFAULT},
    {"NO_COLOR_PROCESSING", ColorProcessingAlgorithm::NO_COLOR_PROCESSING},
    {"NEAREST_NEIGHBOR", ColorProcessingAlgorithm::NEAREST_NEIGHBOR},
    {"EDGE_SENSING", ColorProcessingAlgorithm::EDGE_SENSING},
    {"HQ_LINEAR", ColorProcessingAlgorithm::HQ_LINEAR},
    {"RIGOROUS", ColorProcessingAlgorithm::RIGOROUS},
    {"IPP", ColorProcessingAlgorithm::IPP},
    {"DIRECTIONAL_FILTER", ColorProcessingAlgorithm::DIRECTIONAL_FILTER},
    {"WEIGHTED_DIRECTIONAL_FILTER", ColorProcessingAlgorithm::WEIGHTED_DIRECTIONAL_FILTER},
};

}  // namespace

std::optional<KestravonNET::PixelFormatEnums> PixelFormatFromName(const std::string& name) {
  // Built at the first call and kept for later ones; the language makes this initialisation happen
  // once even with several threads.
  static const auto table = BuildFormatTable();
  const auto found = table.find(name);
  if (found == table.end()) return std::nullopt;
  return found->second;
}

std::optional<ColorProcessingAlgorithm> AlgorithmFromName(const std::string& name) {
  std::string upper = name;
  // "hq_linear" matches HQ_LINEAR, but the underscores are required.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  for (const AlgorithmName& entry : kAlgorithms)
    if (upper == entry.name) return entry.algorithm;
  return std::nullopt;
}

std::string AlgorithmNames() {
  std::string names;
  for (const AlgorithmName& entry : kAlgorithms) names += (names.empty() ? "" : ", ") + std::string(entry.name);
  return names;
}

}  // namespace KestravonTool
