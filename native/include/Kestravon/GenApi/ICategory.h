#pragma once
// A node that groups features for display.

#include <Kestravon/Export.h>
#include <Kestravon/GenApi/IValue.h>
#include <Kestravon/GenApi/Types.h>

namespace Kestravon::GenApi {

struct KESTRAVON_API ICategory : virtual IValue {
  // The pFeature nodes, in document order (replaces the list's contents).
  virtual void GetFeatures(FeatureList_t& Features) const = 0;
};

}  // namespace Kestravon::GenApi
