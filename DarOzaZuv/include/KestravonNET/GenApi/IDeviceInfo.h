#pragma once
// What a node map's description says about its device.

#include <KestravonNET/GenApi/Version.h>
#include <KestravonNET/Runtime/Export.h>

#include <cstdint>
#include <string>

namespace KestravonNET::GenApi {

class KESTRAVONNET_API IDeviceInfo {
 public:
  virtual ~IDeviceInfo() = default;
  virtual std::string ModelName() const = 0;
  virtual std::string VendorName() const = 0;
  virtual std::string ToolTip() const = 0;
  virtual std::string StandardNameSpace() const = 0;
  virtual GenApi::Version GenApiVersion() const = 0;
  virtual int16_t GenApiBuild() const = 0;
  virtual GenApi::Version SchemaVersion() const = 0;
  virtual GenApi::Version DeviceVersion() const = 0;
  virtual std::string ProductGuid() const = 0;
  virtual std::string VersionGuid() const = 0;
};

}  // namespace KestravonNET::GenApi
