#pragma once
// The value sets of the camera's Enumeration features, one per feature and
// named after it (TriggerSourceEnums for TriggerSource), generated from the
// camera feature table: the feature's entries numbered from 0 in table order,
// then NUM_<FEATURE>, the number of entries. A member's number is its place in
// the set, not the integer value of the node's entry; an entry is named by its
// text (Enumeration::FromString, GetEntryByName).

#include <KestravonNET/PixelFormatEnums.h>

#include <cstdint>

namespace KestravonNET {

#define KESTRAVON_ENUM_FEATURE(Name, NAME, ...) enum class Name##Enums : int32_t{__VA_ARGS__, NUM_##NAME};
// Defined with the image types, from the pixel format table.
#define KESTRAVON_EXTERNAL_ENUM_FEATURE(Name, NAME) \
  static_assert(static_cast<int32_t>(Name##Enums::NUM_##NAME) > 0, #Name "Enums has its count member");
#include <KestravonNET/CameraFeatures.def>

}  // namespace KestravonNET
