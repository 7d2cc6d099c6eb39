#pragma once
// The guarded native call and the guarded callback.
//
// A wrapper first checks its own handle (each family raises its own error),
// then runs its native calls inside one of these guards, which decide what
// the caller sees when something is raised:
//   NativeCall  a native exception becomes a KestravonException with its code
//               and details; everything else passes unchanged (cameras,
//               interfaces, images).
//   NodeCall    as NativeCall; a standard-library exception becomes a
//               KestravonException from its text and anything else one with
//               "Unknown error in native code" (node layer, ports, adapters).
//   ListCall    as NativeCall for a native exception raised in the region
//               itself; any other error, a nested KestravonException
//               included, becomes a KestravonException with its message and
//               its own inner exception, so the code is KESTRAVON_ERR_ERROR
//               (operations that build result lists).
// CallbackCall is the mirror image, for entry points the native library calls:
// a KestravonException becomes a native exception with its message and code,
// anything else "Unknown error in managed code" (KESTRAVON_ERR_ERROR), both
// reported at the site's file label and line, with empty function name, build
// date and build time.

#include <Kestravon/Exception.h>
#include <KestravonNET/KestravonException.h>
#include <KestravonNET/StringTools.h>

#include <exception>
#include <string>

namespace KestravonNET::Detail {

inline constexpr const char* kUnknownNativeError = "Unknown error in native code";
inline constexpr const char* kNullInterfaceMessage = "Native interface pointer is null.";
inline constexpr const char* kNullImageMessage = "Native image pointer is null.";

// The pre-checks of the wrapper families, made before any native call: a
// camera reports itself disposed under its full type name
// ("KestravonNET.ManagedCamera"); interfaces and images report a null reference.
void RequireLiveCamera(bool live, const char* fullTypeName);
void RequireLiveInterface(bool live);
void RequireLiveImage(bool live);
inline constexpr const char* kUnknownManagedError = "Unknown error in managed code";

template <class F>
decltype(auto) NativeCall(F&& f) {
  try {
    return f();
  } catch (const Kestravon::Exception& e) {
    throw KestravonException(e);
  }
}

template <class F>
decltype(auto) NodeCall(F&& f) {
  try {
    return f();
  } catch (const Kestravon::Exception& e) {
    throw KestravonException(e);
  } catch (const Runtime::Exception&) {
    throw KestravonException(kUnknownNativeError);
  } catch (const std::exception& e) {
    throw KestravonException(ToManaged(e.what()));
  } catch (...) {
    throw KestravonException(kUnknownNativeError);
  }
}

template <class F>
decltype(auto) ListCall(F&& f) {
  try {
    return f();
  } catch (const Kestravon::Exception& e) {
    throw KestravonException(e);
  } catch (const Runtime::Exception& e) {
    throw KestravonException(e.Message(), e.InnerException());
  } catch (const std::exception& e) {
    throw KestravonException(ToManaged(e.what()), nullptr);
  } catch (...) {
    throw KestravonException(kUnknownNativeError, nullptr);
  }
}

struct CallbackSite {
  const char* fileLabel;
  int line;
};

namespace CallbackSites {
#define KESTRAVON_CALLBACK_SITE(entry, label, line) inline constexpr CallbackSite entry{label, line};
#include <KestravonNET/Detail/CallbackSites.def>
#undef KESTRAVON_CALLBACK_SITE
}  // namespace CallbackSites

// The native exception a callback site raises for an error of the object layer.
Kestravon::Exception ToNativeException(const CallbackSite& site, const std::exception_ptr& error);

template <class F>
decltype(auto) CallbackCall(const CallbackSite& site, F&& f) {
  try {
    return f();
  } catch (...) {
    throw ToNativeException(site, std::current_exception());
  }
}

}  // namespace KestravonNET::Detail
