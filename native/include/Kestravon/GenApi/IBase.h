#pragma once
// The access mode, which every node and every port has.

#include <Kestravon/Export.h>
#include <Kestravon/GenApi/IObject.h>
#include <Kestravon/GenApi/Types.h>

namespace Kestravon::GenApi {

struct KESTRAVON_API IBase : virtual IObject {
  // Computed from the node's own mode, the modes imposed on it and its
  // pIsImplemented, pIsAvailable and pIsLocked predicates.
  virtual EAccessMode GetAccessMode() const = 0;
};

}  // namespace Kestravon::GenApi
