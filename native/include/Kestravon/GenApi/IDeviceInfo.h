#pragma once
// What a node map's description file says about the device, and the version
// of the engine that loaded it.

#include <Kestravon/Export.h>
#include <Kestravon/GCString.h>
#include <Kestravon/GenApi/IObject.h>
#include <Kestravon/GenApi/Types.h>

#include <cstdint>

namespace Kestravon::GenApi {

struct KESTRAVON_API IDeviceInfo : virtual IObject {
  virtual GenICam::gcstring GetModelName() = 0;
  virtual GenICam::gcstring GetVendorName() = 0;
  virtual GenICam::gcstring GetToolTip() = 0;
  // "None", "IIDC", "GEV", "CL" or "USB" as written in the file.
  virtual GenICam::gcstring GetStandardNameSpace() = 0;
  // The version and build number of this engine.
  virtual void GetGenApiVersion(Version_t& Version, uint16_t& Build) = 0;
  virtual void GetSchemaVersion(Version_t& Version) = 0;
  virtual void GetDeviceVersion(Version_t& Version) = 0;
  virtual GenICam::gcstring GetProductGuid() = 0;
  virtual GenICam::gcstring GetVersionGuid() = 0;
};

}  // namespace Kestravon::GenApi
