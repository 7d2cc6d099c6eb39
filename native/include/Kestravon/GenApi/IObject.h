#pragma once
// The common root of every native GenApi object. The object layer passes
// nodes, node maps and ports around as IObject* and finds out what they are
// with dynamic_cast.

#include <Kestravon/Export.h>

namespace Kestravon::GenApi {

struct KESTRAVON_API IObject {
  virtual ~IObject() = default;
};

}  // namespace Kestravon::GenApi
