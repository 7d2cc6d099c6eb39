#pragma once
// Owners of GLib and Aravis objects, Aravis's errors as our exceptions, and
// the process-wide use count that decides when Aravis is shut down.

#include <Kestravon/Error.h>

#include <arv.h>

#include <memory>
#include <string>

namespace Kestravon::Aravis {

struct ObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
// Owns one reference of a GObject.
template <class T>
using Object = std::unique_ptr<T, ObjectUnref>;

// The code of an Aravis error (ARV_DEVICE_ERROR, GIO and the rest); a null
// error is KESTRAVON_ERR_ERROR.
Error CodeOf(const GError* error);

// Throws Kestravon::Exception with the error's code and "<what>: <Aravis's
// message>", and frees the error.
[[noreturn]] void Throw(GError* error, const std::string& what);

// Aravis keeps process-wide interface objects; they are released (arv_shutdown)
// when the last user lets go, so that nothing of Aravis outlives the producers
// and their devices.
class AravisUse {
 public:
  AravisUse();
  ~AravisUse();
  AravisUse(const AravisUse&) = delete;
  AravisUse& operator=(const AravisUse&) = delete;
};

}  // namespace Kestravon::Aravis
