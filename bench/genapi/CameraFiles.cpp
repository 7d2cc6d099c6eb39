/*
 * Locates the folder of camera descriptions, lists its .xml files and reads one whole.
 */
#include "CameraFiles.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace Bench {

std::filesystem::path CameraFolder() {
  const char* folder = std::getenv("KESTRAVON_CAMERA_XML_DIR");
  // An empty variable counts as unset and falls back to the path fixed at compile time.
  return folder != nullptr && *folder != '\0' ? folder : KESTRAVON_CAMERA_XML_DIR;
}

std::vector<DescriptionFile> CameraFiles() {
  std::vector<DescriptionFile> files;
  std::error_code error;
  // With the error code an absent folder gives an empty range instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(CameraFolder(), error))
    if (entry.is_regular_file() && entry.path().extension() == ".xml")
      files.push_back({entry.path().filename().string(), entry.path()});
  // Directory order is unspecified; sorting keeps the list the same from run to run.
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.label < b.label; });
  return files;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace Bench
