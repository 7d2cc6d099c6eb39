/*
 * Opens the system, chooses and initialises one camera, and takes all of it down again in the
 * destructor. The acquiring_ flag tells the destructor whether a stream is still to be ended.
 */
#include "CameraSession.h"

namespace KestravonTool {

CameraSession::CameraSession(const std::string& address) : system_(std::make_unique<KestravonNET::ManagedSystem>()) {
  cameras_ = system_->GetCameras();
  camera_ = ChooseCamera(cameras_, address);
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
  // This covers the chosen camera too, which is an element of the list.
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
  // Set only after the call succeeded, so a failed start is not ended later.
  acquiring_ = true;
}

void CameraSession::EndAcquisition() {
  if (!acquiring_) return;
  // Cleared first, so that if the camera throws here the destructor does not try a second time.
  acquiring_ = false;
  camera_->EndAcquisition();
}

}  // namespace KestravonTool
