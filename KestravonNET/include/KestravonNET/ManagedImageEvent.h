#pragma once
// A subscriber to the new images of a camera's stream. Applications derive
// from it, override OnImageEvent and register it with the camera's
// RegisterEvent; while one is registered, the camera hands its images to its
// image events instead of GetNextImage.

#include <Kestravon/BasePtr.h>
#include <KestravonNET/ManagedEvent.h>
#include <KestravonNET/Runtime/Delegate.h>
#include <KestravonNET/Runtime/Export.h>
#include <KestravonNET/Runtime/IDisposable.h>

#include <memory>

namespace KestravonNET {

class ManagedImage;

class KESTRAVONNET_API ManagedImageEvent : public ManagedEvent, public Runtime::IDisposable {
 public:
  // What the native redirector calls with each image.
  using OnImageEventDelegate = Runtime::Delegate<void(Kestravon::ImagePtr)>;

  ~ManagedImageEvent() override;

  // Removes the redirector from every camera it is registered with and
  // destroys it; a second call does nothing.
  void Dispose() override;

 protected:
  ManagedImageEvent();

  // Called on the camera's acquisition thread with a new image object for
  // every image; the image is the subscriber's from then on (Release gives
  // its buffer back to the stream, as dropping its last reference does). An
  // error escaping the hook is logged at error level and goes no further.
  virtual void OnImageEvent(std::shared_ptr<ManagedImage> image);

 private:
  void CallOnImageEvent(Kestravon::ImagePtr image);
};

}  // namespace KestravonNET
