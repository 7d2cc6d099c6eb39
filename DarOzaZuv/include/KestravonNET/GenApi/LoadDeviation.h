#pragma once
// A place where a loaded description departs from the schema: the node and
// element concerned and the line, as the engine reports it (see
// NodeMap::LoadDeviations).

#include <KestravonNET/Runtime/Export.h>

#include <cstdint>
#include <string>

namespace KestravonNET::GenApi {

struct KESTRAVONNET_API LoadDeviation {
  std::string NodeName;     // empty where no node is concerned
  std::string ElementName;  // the element, or the node kind for a fault of the node as a whole
  uint32_t Line = 0;        // in the description, from 1
  std::string Message;      // the whole text, as logged
};

}  // namespace KestravonNET::GenApi
