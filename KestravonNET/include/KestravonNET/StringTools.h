#pragma once
// Text across the native boundary. Object-layer text is UTF-8; every native
// narrow string is in the default narrow code page, Windows-1252. Characters
// the code page cannot hold, and invalid UTF-8, become '?' on the way to the
// native side, so reading the same bytes back does not restore them.

#include <Kestravon/GCString.h>
#include <KestravonNET/Runtime/Export.h>

#include <string>

namespace KestravonNET {

// A NUL-terminated native string to text; a null pointer gives the empty text.
KESTRAVONNET_API std::string ToManaged(const char* nativeText);
// A native string to text, taking exactly its stored length (embedded NULs survive).
KESTRAVONNET_API std::string ToManaged(const Kestravon::GenICam::gcstring& nativeText);

// Text to a new native string. The text goes over as a C string, so it ends
// at an embedded NUL.
KESTRAVONNET_API Kestravon::GenICam::gcstring ToNative(const std::string& text);
// As above; a null text is refused with NullReferenceException.
KESTRAVONNET_API Kestravon::GenICam::gcstring ToNative(const std::string* text);
// As ToNative, into a native string the caller keeps: its storage is reused,
// so ASCII text allocates nothing once the string has held text as long.
KESTRAVONNET_API void ToNative(const std::string& text, Kestravon::GenICam::gcstring& native);

namespace StringTools {
// Text to a standard narrow string in the default code page; as ToNative, it
// ends at an embedded NUL.
KESTRAVONNET_API std::string MarshalString(const std::string& text);
// As above; a null text is refused with NullReferenceException.
KESTRAVONNET_API std::string MarshalString(const std::string* text);
// A NUL-terminated native narrow string to text, as ToManaged. Note that a
// string literal selects this form: it is read as native text.
KESTRAVONNET_API std::string MarshalString(const char* nativeText);
}  // namespace StringTools

}  // namespace KestravonNET
