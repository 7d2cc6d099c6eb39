/*
 * Picks one camera from the list by serial number, user ID or index, and reads the identity texts
 * that this choice and the messages use. The texts come from the transport-layer node map, so a
 * camera need not be initialised to be considered.
 */
#include "CameraChoice.h"

#include <charconv>
#include <optional>
#include <vector>

#include "NodeText.h"
#include "Tool.h"

namespace KestravonTool {

namespace {

// Accepts the text only if all of it is a decimal number that fits size_t: "2" gives 2, while
// "2a", "-1" and an empty text give nothing.
std::optional<size_t> IndexOf(const std::string& address) {
  size_t index = 0;
  const auto [end, error] = std::from_chars(address.data(), address.data() + address.size(), index);
  if (error != std::errc() || end != address.data() + address.size()) return std::nullopt;
  return index;
}

}  // namespace

CameraIdentity IdentityOf(KestravonNET::IManagedCamera& camera) {
  const auto map = camera.GetTLDeviceNodeMap();
  return CameraIdentity{FeatureText(map, "DeviceModelName"), FeatureText(map, "DeviceVendorName"),
                        FeatureText(map, "DeviceSerialNumber"), FeatureText(map, "DeviceUserID"),
                        FeatureText(map, "DeviceType")};
}

std::string Describe(const CameraIdentity& identity) { return identity.model + " (serial " + identity.serial + ")"; }

std::shared_ptr<KestravonNET::IManagedCamera> ChooseCamera(const KestravonNET::CameraList& cameras,
                                                           const std::string& address) {
  if (cameras.empty()) throw ToolError("no camera found");
  if (address.empty()) return cameras.front();
  // Serial numbers first, then user IDs, then the index.
  std::vector<CameraIdentity> identities;
  // Identities are read only when an address was given.
  for (const auto& camera : cameras) identities.push_back(IdentityOf(*camera));
  // Each kind of address is tried on the whole list before the next kind, so address "1" takes a
  // camera with serial number 1 even if another camera has index 1. If two cameras share a user
  // ID, the first in the list wins.
  for (size_t i = 0; i < cameras.size(); ++i)
    if (identities[i].serial == address) return cameras[i];
  for (size_t i = 0; i < cameras.size(); ++i)
    if (!identities[i].userId.empty() && identities[i].userId == address) return cameras[i];
  const auto index = IndexOf(address);
  if (index && *index < cameras.size()) return cameras[*index];
  throw ToolError("no camera " + address + " (a serial number, user ID or index of `kestravon list`; " +
                  std::to_string(cameras.size()) + " cameras found)");
}

}  // namespace KestravonTool
