/*
 * Builds the embedded camera XML into a string on first use and returns that same string
 * afterwards.
 */
#include "producers/virtual/VirtualProducer.h"

#include <cstddef>

extern const unsigned char kVirtualCameraXml[];
extern const std::size_t kVirtualCameraXmlSize;

namespace Kestravon::Virtual {

const std::string& CameraXml() {
  static const std::string xml(reinterpret_cast<const char*>(kVirtualCameraXml), kVirtualCameraXmlSize);
  return xml;
}

}  // namespace Kestravon::Virtual
