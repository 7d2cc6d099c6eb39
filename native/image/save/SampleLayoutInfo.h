/*
 * Describes every sample layout in one constant table and answers questions about layouts from it.
 * InfoOf indexes the table directly with the enum value, which works only because a compile-time
 * check ties each entry's position to its number. MakeLayout goes the other way, from properties
 * to a layout. Values from outside should pass IsKnownLayout first, since InfoOf and BytesPerPixel
 * do not check the range.
 */
#pragma once
// What each sample layout holds: one table, indexed by the layout's number.

#include "image/save/ImageFileWriter.h"

#include <cstdint>

namespace Kestravon::Detail {

struct SampleLayoutInfo {
  SampleLayout layout;
  const char* name;
  // Includes alpha, so RGBa8 has 4.
  uint32_t channels;
  uint32_t bytesPerSample;
  bool color;
  bool alpha;
  bool bgr;  // colour samples stored blue first
};

// A new entry belongs at the position of its enum value, and its mix of properties must be unique,
// because MakeLayout returns the first match.
inline constexpr SampleLayoutInfo kSampleLayouts[] = {
    {SampleLayout::Mono8, "Mono8", 1, 1, false, false, false},
    {SampleLayout::Mono16, "Mono16", 1, 2, false, false, false},
    {SampleLayout::RGB8, "RGB8", 3, 1, true, false, false},
    {SampleLayout::BGR8, "BGR8", 3, 1, true, false, true},
    {SampleLayout::RGBa8, "RGBa8", 4, 1, true, true, false},
    {SampleLayout::BGRa8, "BGRa8", 4, 1, true, true, true},
    {SampleLayout::RGB16, "RGB16", 3, 2, true, false, false},
    {SampleLayout::BGR16, "BGR16", 3, 2, true, false, true},
    {SampleLayout::RGBa16, "RGBa16", 4, 2, true, true, false},
    {SampleLayout::BGRa16, "BGRa16", 4, 2, true, true, true},
};
inline constexpr uint32_t kSampleLayoutCount = sizeof(kSampleLayouts) / sizeof(kSampleLayouts[0]);

// Checks the entries that are present; an enum value beyond the end of the table is not noticed
// here but is rejected by IsKnownLayout.
constexpr bool TableIsInOrder() {
  for (uint32_t i = 0; i < kSampleLayoutCount; ++i) {
    if (static_cast<uint32_t>(kSampleLayouts[i].layout) != i) return false;
  }
  return true;
}
static_assert(TableIsInOrder(), "kSampleLayouts must list the layouts in their enum order");

inline bool IsKnownLayout(SampleLayout layout) { return static_cast<uint32_t>(layout) < kSampleLayoutCount; }

// The caller has checked IsKnownLayout.
inline const SampleLayoutInfo& InfoOf(SampleLayout layout) { return kSampleLayouts[static_cast<uint32_t>(layout)]; }

// BGRa16 gives 4 * 2 = 8. The layout must be a known one.
inline uint32_t BytesPerPixel(SampleLayout layout) {
  const SampleLayoutInfo& info = InfoOf(layout);
  return info.channels * info.bytesPerSample;
}

// The layout with these properties; grey ignores alpha and bgr.
inline SampleLayout MakeLayout(bool color, bool alpha, bool sixteenBits, bool bgr) {
  // Grey is settled before the search, which matches only colour entries.
  if (!color) return sixteenBits ? SampleLayout::Mono16 : SampleLayout::Mono8;
  for (const SampleLayoutInfo& info : kSampleLayouts) {
    if (info.color && info.alpha == alpha && info.bgr == bgr && (info.bytesPerSample == 2) == sixteenBits) {
      return info.layout;
    }
  }
  return SampleLayout::RGB8;  // unreachable: every combination is in the table
}

}  // namespace Kestravon::Detail
