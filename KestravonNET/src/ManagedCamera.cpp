#include <KestravonNET/ManagedCamera.h>

#include <Kestravon/System.h>
#include <KestravonNET/Detail/CameraFeatureBinding.h>
#include <KestravonNET/GenApi/NodeMap.h>

namespace KestravonNET {

ManagedCamera::ManagedCamera(const Kestravon::CameraPtr& nativeCamera)
    : m_pNativeCameraPtr(std::make_unique<Kestravon::CameraPtr>(nativeCamera)) {
  try {
    SetBaseCamera(m_pNativeCameraPtr->get());
    m_pNativeSystemPtr = std::make_unique<Kestravon::SystemPtr>(Kestravon::System::GetInstance());
  } catch (...) {
    // The wrappers made so far go before the handle that keeps their native maps.
    ReleaseNodeMaps();
    throw;
  }
}

ManagedCamera::~ManagedCamera() {
  try {
    Dispose(false);
  } catch (...) {
    // Destructors never throw; dropping handles does not fail in practice.
  }
}

std::shared_ptr<GenApi::INodeMap> ManagedCamera::Init() {
  InitBase();
  Detail::BindCameraFeatures(*this, m_pNodeMap);
  return m_pNodeMap;
}

void ManagedCamera::DeInit() { DeInitBase(); }

Kestravon::CameraPtr* ManagedCamera::GetNativeCameraPtr() { return m_pNativeCameraPtr.get(); }

void ManagedCamera::Dispose(bool disposing) {
  if (m_pNativeCameraPtr) {
    // Nothing made over the native camera's maps may outlive them.
    ReleaseNodeMaps();
    m_pNativeCameraPtr.reset();
    SetBaseCamera(nullptr);
  }
  m_pNativeSystemPtr.reset();
  ManagedCameraBase::Dispose(disposing);
}

}  // namespace KestravonNET
