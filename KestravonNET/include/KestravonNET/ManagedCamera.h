#pragma once
// A camera found by the native library: owns its native camera handle and a
// handle to the native system, and carries the typed feature properties
// (CameraFeatures.def), bound by Init.
//
// Camera objects are made by interfaces (and so by the system's
// GetCameras): every enumeration makes new ones, each with handles of its
// own; two camera objects of one camera share nothing here.
//
// Typed features. Null until the first Init, which binds every property in
// binding order to a new node wrapper of its class over the node of the
// same name in the node map it returns, or to null (an absent node, one of
// another kind, any failure; GevSCPDirection is never looked up). DeInit
// and Dispose leave the properties as they are; the objects bound by the
// last Init then report themselves disposed ("Node has been disposed"),
// since their node map was disposed with the de-initialisation. A second
// Init binds every property again, to new objects.
//
// Disposal drops the two handles and nothing else: the camera is not
// de-initialised, acquisition is not ended and events stay registered.

#include <Kestravon/BasePtr.h>
#include <KestravonNET/CameraFeatures.h>
#include <KestravonNET/IManagedCamera.h>
#include <KestravonNET/ManagedCameraBase.h>
#include <KestravonNET/Runtime/Export.h>

#include <memory>

namespace KestravonNET {

class KESTRAVONNET_API ManagedCamera : public ManagedCameraBase, public virtual IManagedCamera {
 public:
  // Shares the native camera of the handle (an empty handle makes an object
  // that behaves as disposed). An error of the attachment, such as the
  // failure of a node map's table fill, ends the construction.
  explicit ManagedCamera(const Kestravon::CameraPtr& nativeCamera);
  ~ManagedCamera() override;

  // InitBase, then the binding of the typed features; returns the node map
  // they were bound over.
  std::shared_ptr<GenApi::INodeMap> Init() override;
  // DeInitBase.
  void DeInit() override;
  // The native camera handle, null after disposal.
  Kestravon::CameraPtr* GetNativeCameraPtr() override;

  using ManagedCameraBase::Dispose;

#define KESTRAVON_FEATURE KESTRAVON_CAMERA_FEATURE_ACCESSORS
#include <KestravonNET/CameraFeatures.def>

 protected:
  void Dispose(bool disposing) override;

 private:
  std::unique_ptr<Kestravon::CameraPtr> m_pNativeCameraPtr;
  std::unique_ptr<Kestravon::SystemPtr> m_pNativeSystemPtr;

#define KESTRAVON_FEATURE KESTRAVON_CAMERA_FEATURE_FIELD
#include <KestravonNET/CameraFeatures.def>
};

}  // namespace KestravonNET
