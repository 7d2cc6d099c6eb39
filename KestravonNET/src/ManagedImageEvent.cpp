#include <KestravonNET/ManagedImage.h>
#include <KestravonNET/ManagedImageEvent.h>

#include "EventRedirectors.h"

namespace KestravonNET {

ManagedImageEvent::ManagedImageEvent() {
  // The owner is looked up at each delivery: none is known while the
  // constructor runs, and a subscriber whose last reference is gone must not
  // be reached while it is being destroyed.
  OnImageEventDelegate dispatch([this](Kestravon::ImagePtr image) {
    if (const std::shared_ptr<ManagedEvent> self = weak_from_this().lock()) CallOnImageEvent(std::move(image));
  });
  AttachRedirector([&] { return std::make_unique<Detail::ImageEventRedirector>(std::move(dispatch)); });
}

ManagedImageEvent::~ManagedImageEvent() { Dispose(); }

void ManagedImageEvent::Dispose() { ReleaseRedirector(); }

void ManagedImageEvent::OnImageEvent(std::shared_ptr<ManagedImage> /*image*/) {}

void ManagedImageEvent::CallOnImageEvent(Kestravon::ImagePtr image) {
  if (!m_pNativeEvent) return;
  OnImageEvent(std::make_shared<ManagedImage>(image));
}

}  // namespace KestravonNET
