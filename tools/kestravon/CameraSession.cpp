#include "CameraSession.h"

#include <charconv>

#include "NodeText.h"
#include "Tool.h"

namespace KestravonTool {

namespace {

std::string StringOf(const std::shared_ptr<GenApi::INodeMap>& map, const char* name) {
  if (map == nullptr) return "";
  const auto node = (*map)[name];
  if (node == nullptr || !node->IsReadable()) return "";
  return ValueText(*node).value_or("");
}

std::optional<size_t> IndexOf(const std::string& address) {
  size_t index = 0;
  const auto [end, error] = std::from_chars(address.data(), address.data() + address.size(), index);
  if (error != std::errc() || end != address.data() + address.size()) return std::nullopt;
  return index;
}

}  // namespace

CameraIdentity IdentityOf(KestravonNET::IManagedCamera& camera) {
  const auto map = camera.GetTLDeviceNodeMap();
  return CameraIdentity{StringOf(map, "DeviceModelName"), StringOf(map, "DeviceVendorName"),
                        StringOf(map, "DeviceSerialNumber"), StringOf(map, "DeviceUserID"),
                        StringOf(map, "DeviceType")};
}

std::string Describe(const CameraIdentity& identity) { return identity.model + " (serial " + identity.serial + ")"; }

CameraSession::CameraSession(const std::string& address) : system_(std::make_unique<KestravonNET::ManagedSystem>()) {
  cameras_ = system_->GetCameras();
  if (cameras_.empty()) throw ToolError("no camera found");
  if (address.empty()) {
    camera_ = cameras_.front();
  } else {
    // Serial numbers first, then user IDs, then the index.
    std::vector<CameraIdentity> identities;
    for (const auto& camera : cameras_) identities.push_back(IdentityOf(*camera));
    for (size_t i = 0; i < cameras_.size() && camera_ == nullptr; ++i)
      if (identities[i].serial == address) camera_ = cameras_[i];
    for (size_t i = 0; i < cameras_.size() && camera_ == nullptr; ++i)
      if (!identities[i].userId.empty() && identities[i].userId == address) camera_ = cameras_[i];
    if (camera_ == nullptr) {
      const auto index = IndexOf(address);
      if (index && *index < cameras_.size()) camera_ = cameras_[*index];
    }
    if (camera_ == nullptr)
      throw ToolError("no camera " + address + " (a serial number, user ID or index of `kestravon list`; " +
                      std::to_string(cameras_.size()) + " cameras found)");
  }
  identity_ = IdentityOf(*camera_);
  nodeMap_ = camera_->Init();
}

CameraSession::~CameraSession() {
  // Destructors never throw: every step is tried on its own.
  try {
    if (acquiring_) camera_->EndAcquisition();
  } catch (...) {
  }
  try {
    if (camera_ != nullptr && camera_->IsInitialized()) camera_->DeInit();
  } catch (...) {
  }
  nodeMap_.reset();
  for (const auto& camera : cameras_) {
    try {
      camera->Dispose();
    } catch (...) {
    }
  }
  camera_.reset();
  cameras_.clear();
  try {
    system_->Dispose();
  } catch (...) {
  }
}

void CameraSession::BeginAcquisition() {
  camera_->BeginAcquisition();
  acquiring_ = true;
}

void CameraSession::EndAcquisition() {
  if (!acquiring_) return;
  acquiring_ = false;
  camera_->EndAcquisition();
}

}  // namespace KestravonTool
