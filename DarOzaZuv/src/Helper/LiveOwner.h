#pragma once
// The object a native bridge calls into, or a native refusal reported at the
// entry's site (KESTRAVON_ERR_INVALID_HANDLE) when it is disposed or gone.

#include <Kestravon/Exception.h>
#include <KestravonNET/Detail/Guard.h>

#include <memory>

namespace KestravonNET::GenApi::Helper {

template <class Owner>
std::shared_ptr<Owner> LiveOwner(const std::weak_ptr<Owner>& owner, const KestravonNET::Detail::CallbackSite& site,
                                 const char* refusal) {
  std::shared_ptr<Owner> live = owner.lock();
  if (!live || live->Handle() == nullptr) {
    throw ::Kestravon::Exception(site.line, site.fileLabel, "", "", "", refusal,
                                 ::Kestravon::KESTRAVON_ERR_INVALID_HANDLE);
  }
  return live;
}

}  // namespace KestravonNET::GenApi::Helper
