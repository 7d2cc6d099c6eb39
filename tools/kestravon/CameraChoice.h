#pragma once
// Which camera a command works on. --camera ID: the camera whose serial
// number is ID, else the one whose device user ID is ID, else the camera with
// index ID in the order of `kestravon list` (from 0); without --camera, the
// first camera.

#include <KestravonNET/KestravonNET.h>

#include <memory>
#include <string>

namespace KestravonTool {

struct CameraIdentity {
  std::string model;
  std::string vendor;
  std::string serial;
  std::string userId;
  std::string transport;  // the device type: GigEVision, USB3Vision, Custom, ...
};

// What the transport-layer device node map says about a camera (before Init).
CameraIdentity IdentityOf(KestravonNET::IManagedCamera& camera);
// "model (serial S)", for messages.
std::string Describe(const CameraIdentity& identity);

// The camera of the list that the address names; ToolError when the list is
// empty or no camera fits the address.
std::shared_ptr<KestravonNET::IManagedCamera> ChooseCamera(const KestravonNET::CameraList& cameras,
                                                           const std::string& address);

}  // namespace KestravonTool
