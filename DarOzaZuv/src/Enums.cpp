#include <KestravonNET/GenApi/Enums.h>

namespace KestravonNET::GenApi {

AccessMode ToAccessMode(int32_t nativeCode) {
  switch (nativeCode) {
    case 1:
      return AccessMode::NA;
    case 2:
      return AccessMode::WO;
    case 3:
      return AccessMode::RO;
    case 4:
      return AccessMode::RW;
    default:
      return AccessMode::NI;
  }
}

Visibility ToVisibility(int32_t nativeCode) {
  switch (nativeCode) {
    case 0:
      return Visibility::Beginner;
    case 1:
      return Visibility::Expert;
    case 2:
      return Visibility::Guru;
    default:
      return Visibility::Invisible;
  }
}

CachingMode ToCachingMode(int32_t nativeCode) {
  switch (nativeCode) {
    case 1:
      return CachingMode::WriteThrough;
    case 2:
      return CachingMode::WriteAround;
    default:
      return CachingMode::NoCache;
  }
}

NameSpace ToNameSpace(int32_t nativeCode) { return nativeCode == 1 ? NameSpace::Standard : NameSpace::Custom; }

Representation ToRepresentation(int32_t nativeCode) {
  switch (nativeCode) {
    case 0:
      return Representation::Linear;
    case 1:
      return Representation::Logarithmic;
    case 2:
      return Representation::Boolean;
    case 4:
      return Representation::HexNumber;
    default:
      return Representation::PureNumber;
  }
}

int32_t ToNativeCode(AccessMode mode) {
  switch (mode) {
    case AccessMode::NA:
      return 1;
    case AccessMode::WO:
      return 2;
    case AccessMode::RO:
      return 3;
    case AccessMode::RW:
      return 4;
    default:
      return 0;
  }
}

int32_t ToNativeCode(Visibility visibility) {
  switch (visibility) {
    case Visibility::Beginner:
      return 0;
    case Visibility::Expert:
      return 1;
    case Visibility::Guru:
      return 2;
    default:
      return 3;
  }
}

}  // namespace KestravonNET::GenApi
