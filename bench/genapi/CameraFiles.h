#pragma once
// The real cameras' description files: every .xml file of ../shared/camera-xml
// beside the source tree, or of the folder KESTRAVON_CAMERA_XML_DIR names
// (a worktree has none beside it).

#include <filesystem>
#include <string>
#include <vector>

namespace Bench {

struct DescriptionFile {
  std::string label;  // the file name
  std::filesystem::path path;
};

std::filesystem::path CameraFolder();
// By name; none where the folder is absent.
std::vector<DescriptionFile> CameraFiles();
// The whole file.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace Bench
