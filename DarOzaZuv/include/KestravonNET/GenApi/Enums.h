#pragma once
// The GenICam enumerations of the node layer and their mapping to and from the
// native codes. A native code without a member of its own maps to the
// fallback member, so no unchecked number ever reaches the object layer.

#include <KestravonNET/Runtime/Export.h>

#include <cstdint>

namespace KestravonNET::GenApi {

enum class AccessMode : int32_t { NI = 0, NA = 1, WO = 2, RO = 3, RW = 4 };
enum class Visibility : int32_t { Beginner = 0, Expert = 1, Guru = 2, Invisible = 3 };
enum class CachingMode : int32_t { NoCache = 0, WriteThrough = 1, WriteAround = 2 };
enum class NameSpace : int32_t { Custom = 0, Standard = 1 };
enum class Representation : int32_t { Linear = 0, Logarithmic = 1, Boolean = 2, PureNumber = 3, HexNumber = 4 };

// Native code to member; the fallbacks are NI, Invisible, NoCache, Custom and
// PureNumber.
KESTRAVONNET_API GenApi::AccessMode ToAccessMode(int32_t nativeCode);
KESTRAVONNET_API GenApi::Visibility ToVisibility(int32_t nativeCode);
KESTRAVONNET_API GenApi::CachingMode ToCachingMode(int32_t nativeCode);
KESTRAVONNET_API GenApi::NameSpace ToNameSpace(int32_t nativeCode);
KESTRAVONNET_API GenApi::Representation ToRepresentation(int32_t nativeCode);

// Member to native code: an access mode other than NA, WO, RO and RW gives 0
// (NI), a visibility other than Beginner, Expert and Guru gives 3 (Invisible).
KESTRAVONNET_API int32_t ToNativeCode(GenApi::AccessMode mode);
KESTRAVONNET_API int32_t ToNativeCode(GenApi::Visibility visibility);

}  // namespace KestravonNET::GenApi
