#pragma once
// The real cameras' description files for tests: they lie in
// ../shared/camera-xml beside the source tree (CI has them there; they are
// not part of the repository), or in the folder KESTRAVON_CAMERA_XML_DIR
// names (a worktree has none beside it). And a register space whose every
// byte is a fixed function of its address, so that any engine reads the same.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace Kestravon::Testing {

// KESTRAVON_CAMERA_XML_DIR, the folder beside the source tree, comes from the
// build (tests/native/Tests.cmake, tests/aravis/Tests.cmake).
inline std::filesystem::path CameraXmlFolder() {
  const char* folder = std::getenv("KESTRAVON_CAMERA_XML_DIR");
  if (folder != nullptr && *folder != '\0') return folder;
  return std::filesystem::path(KESTRAVON_CAMERA_XML_DIR).lexically_normal();
}

struct CameraFile {
  std::string name;
  std::string bytes;
};

// Every .xml file of the folder, by name; none when the folder is absent.
inline std::vector<CameraFile> CameraFiles() {
  std::vector<CameraFile> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(CameraXmlFolder(), error)) {
    if (entry.path().extension() != ".xml") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.push_back({entry.path().filename().string(),
                     std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
  }
  std::sort(files.begin(), files.end(), [](const CameraFile& a, const CameraFile& b) { return a.name < b.name; });
  return files;
}

}  // namespace Kestravon::Testing
