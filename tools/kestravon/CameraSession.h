#pragma once
// The camera a command works on: the system object, the cameras it found
// and the one --camera chose (ChooseCamera), initialised while the session
// lives. The session ends what it started in reverse order (acquisition,
// events, initialisation) and disposes everything, also when a command fails.

#include <KestravonNET/KestravonNET.h>

#include <memory>
#include <string>

#include "CameraChoice.h"

namespace KestravonTool {

class CameraSession {
 public:
  // Finds and initialises the camera; ToolError when there is none or none
  // fits the address.
  explicit CameraSession(const std::string& address);
  ~CameraSession();
  CameraSession(const CameraSession&) = delete;
  CameraSession& operator=(const CameraSession&) = delete;

  KestravonNET::ManagedSystem& System() { return *system_; }
  KestravonNET::IManagedCamera& Camera() { return *camera_; }
  KestravonNET::GenApi::INodeMap& NodeMap() { return *nodeMap_; }
  const CameraIdentity& Identity() const { return identity_; }

  // Acquisition that the session ends if the command does not.
  void BeginAcquisition();
  void EndAcquisition();

 private:
  std::unique_ptr<KestravonNET::ManagedSystem> system_;
  KestravonNET::CameraList cameras_;
  std::shared_ptr<KestravonNET::IManagedCamera> camera_;
  std::shared_ptr<KestravonNET::GenApi::INodeMap> nodeMap_;
  CameraIdentity identity_;
  bool acquiring_ = false;
};

}  // namespace KestravonTool
