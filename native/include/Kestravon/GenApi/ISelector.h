#pragma once
// Selector relations: a selector (a node with pSelected entries) chooses which
// instance of its selected features the node map shows.

#include <Kestravon/Export.h>
#include <Kestravon/GenApi/IObject.h>
#include <Kestravon/GenApi/Types.h>

namespace Kestravon::GenApi {

struct KESTRAVON_API ISelector : virtual IObject {
  // True when the node selects other features.
  virtual bool IsSelector() const = 0;
  // The features this node selects, in document order (replaces the list's contents).
  virtual void GetSelectedFeatures(FeatureList_t& list) const = 0;
  // The features that select this node.
  virtual void GetSelectingFeatures(FeatureList_t& list) const = 0;
};

}  // namespace Kestravon::GenApi
