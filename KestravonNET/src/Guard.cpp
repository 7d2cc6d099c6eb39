/*
 * Turns failed liveness checks into object-layer exceptions, and an error caught around a callback
 * back into a native exception.
 */
#include <KestravonNET/Detail/Guard.h>

#include <KestravonNET/Runtime/Exceptions.h>

namespace KestravonNET::Detail {

void RequireLiveCamera(bool live, const char* fullTypeName) {
  if (!live) throw Runtime::ObjectDisposedException(fullTypeName);
}

void RequireLiveInterface(bool live) {
  if (!live) throw Runtime::NullReferenceException(kNullInterfaceMessage);
}

void RequireLiveImage(bool live) {
  if (!live) throw Runtime::NullReferenceException(kNullImageMessage);
}

// A KestravonException keeps its message and code; anything else becomes a fixed text with
// KESTRAVON_ERR_ERROR. The pointer must not be null.
Kestravon::Exception ToNativeException(const CallbackSite& site, const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const KestravonException& e) {
    // Held in a local so that the pointer from c_str() stays valid during construction.
    const std::string message = ToNative(e.Message()).str();
    return Kestravon::Exception(site.line, site.fileLabel, "", "", "", message.c_str(),
                                static_cast<Kestravon::Error>(e.ErrorCode()));
  } catch (...) {
    return Kestravon::Exception(site.line, site.fileLabel, "", "", "", kUnknownManagedError,
                                Kestravon::KESTRAVON_ERR_ERROR);
  }
}

}  // namespace KestravonNET::Detail
