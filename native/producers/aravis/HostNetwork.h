#pragma once
// The host's IPv4 network interfaces, each a GigE Vision interface of the
// producer, and the routing facts that tie a device to one of them.
// Addresses are host-order numbers (127.0.0.1 is 0x7F000001).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kestravon::Aravis {

struct HostInterface {
  std::string name;  // "eth0", "lo"
  uint32_t address = 0;
  uint32_t netmask = 0;
  uint32_t broadcast = 0;  // 0 when the interface has none (loopback)
  uint32_t gateway = 0;    // of its default route; 0 without one
  uint64_t mac = 0;
};

// Every interface that is up and has an IPv4 address (its first), in the
// system's order.
std::vector<HostInterface> HostInterfaces();

// The host address the kernel would send from to reach address; nullopt
// without a route. No packet is sent.
std::optional<uint32_t> SourceAddressFor(uint32_t address);

std::string FormatIPv4(uint32_t address);
std::optional<uint32_t> ParseIPv4(const std::string& text);
std::string FormatMac(uint64_t mac);

}  // namespace Kestravon::Aravis
