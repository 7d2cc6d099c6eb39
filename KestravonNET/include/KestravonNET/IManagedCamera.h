#pragma once
// The public interface of a camera: the life cycle of IManagedCameraBase,
// Init and DeInit with the typed feature properties they bind, and the
// native camera handle.

#include <Kestravon/BasePtr.h>
#include <KestravonNET/CameraFeatures.h>
#include <KestravonNET/IManagedCameraBase.h>
#include <KestravonNET/Runtime/Export.h>
#include <KestravonNET/Runtime/IDisposable.h>

#include <memory>

namespace KestravonNET {

class KESTRAVONNET_API IManagedCamera : public virtual IManagedCameraBase, public virtual Runtime::IDisposable {
 public:
  virtual std::shared_ptr<GenApi::INodeMap> Init() = 0;
  virtual void DeInit() = 0;
  virtual Kestravon::CameraPtr* GetNativeCameraPtr() = 0;

#define KESTRAVON_FEATURE KESTRAVON_CAMERA_FEATURE_INTERFACE
#include <KestravonNET/CameraFeatures.def>
};

}  // namespace KestravonNET
