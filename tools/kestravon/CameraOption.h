#pragma once
// The one camera address option of every camera command.

#include <CLI/CLI.hpp>

#include <string>

namespace KestravonTool {

inline void AddCameraOption(CLI::App& app, std::string& address) {
  app.add_option("-c,--camera", address, "serial number, user ID or index of the camera (default: the first)");
}

}  // namespace KestravonTool
