/*
 * Describes the host's IPv4 interfaces, finds the local address the kernel would use to reach a
 * peer, and converts addresses to and from text. HostInterfaces joins the entries of getifaddrs
 * with the routing table by interface name. Addresses are passed around in host order and
 * converted where they meet the socket API. A failed system call shows as an empty list or
 * nullopt, not as an exception.
 */
#include "producers/aravis/HostNetwork.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace Kestravon::Aravis {

namespace {

// Returns 0 for a missing or non-IPv4 address, which covers entries that carry no netmask.
uint32_t HostOrder(const sockaddr* address) {
  if (!address || address->sa_family != AF_INET) return 0;
  return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

// Default gateways by interface name, from the kernel's IPv4 routing table.
std::map<std::string, uint32_t> DefaultGateways() {
  std::map<std::string, uint32_t> gateways;
  std::ifstream table("/proc/net/route");
  std::string line;
  std::getline(table, line);  // the column titles
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string name, destination, gateway, flags;
    if (!(fields >> name >> destination >> gateway >> flags)) continue;
    // The table prints each address as the hexadecimal of its bytes in memory order.
    const unsigned long flagBits = std::strtoul(flags.c_str(), nullptr, 16);
    // Keeps routes to destination 0 that go through a gateway; the first one listed for an
    // interface wins.
    if (destination != "00000000" || !(flagBits & RTF_GATEWAY) || gateways.count(name)) continue;
    gateways[name] = ntohl(static_cast<uint32_t>(std::strtoul(gateway.c_str(), nullptr, 16)));
  }
  return gateways;
}

}  // namespace

std::vector<HostInterface> HostInterfaces() {
  std::vector<HostInterface> found;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  // getifaddrs lists an interface once per address, with its MAC in an entry apart from the IPv4
  // one. MACs are collected here and joined after the loop, so the order of the entries does not
  // matter.
  std::map<std::string, uint64_t> macs;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || !(entry->ifa_flags & IFF_UP)) continue;
    if (entry->ifa_addr->sa_family == AF_PACKET) {
      const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
      uint64_t mac = 0;
      // Puts the first byte highest, in the low 48 bits, as FormatMac expects. The limit of 6
      // keeps longer link addresses from shifting bytes out of that range.
      for (int i = 0; i < std::min<int>(link->sll_halen, 6); ++i) mac = mac << 8 | link->sll_addr[i];
      macs[entry->ifa_name] = mac;
      continue;
    }
    if (entry->ifa_addr->sa_family != AF_INET) continue;
    // An interface with several IPv4 addresses is reported once, with the first.
    if (std::any_of(found.begin(), found.end(), [&](const HostInterface& i) { return i.name == entry->ifa_name; }))
      continue;
    HostInterface iface;
    iface.name = entry->ifa_name;
    iface.address = HostOrder(entry->ifa_addr);
    iface.netmask = HostOrder(entry->ifa_netmask);
    // On Linux this field shares its storage with the peer address of a point-to-point link, so it
    // is a broadcast address only when the flag says so.
    if (entry->ifa_flags & IFF_BROADCAST) iface.broadcast = HostOrder(entry->ifa_broadaddr);
    found.push_back(iface);
  }
  freeifaddrs(list);
  const std::map<std::string, uint32_t> gateways = DefaultGateways();
  for (HostInterface& iface : found) {
    if (auto it = macs.find(iface.name); it != macs.end()) iface.mac = it->second;
    if (auto it = gateways.find(iface.name); it != gateways.end()) iface.gateway = it->second;
  }
  return found;
}

std::optional<uint32_t> SourceAddressFor(uint32_t address) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(3956);
  peer.sin_addr.s_addr = htonl(address);
  // Stays empty if connect or getsockname fails, and both cases still reach the close below.
  std::optional<uint32_t> source;
  // Connecting a datagram socket only picks the route.
  if (connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0) source = ntohl(local.sin_addr.s_addr);
  }
  close(fd);
  return source;
}

std::string FormatIPv4(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                address & 0xFF);
  return text;
}

std::optional<uint32_t> ParseIPv4(const std::string& text) {
  in_addr parsed{};
  // inet_pton takes only the full dotted form, so "10.0.1" gives nullopt, as do host names.
  if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) return std::nullopt;
  return ntohl(parsed.s_addr);
}

std::string FormatMac(uint64_t mac) {
  // Six pairs of digits, five colons and the NUL make 18. Bits of mac above the low 48 are not
  // printed.
  char text[18];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", unsigned(mac >> 40) & 0xFF,
                unsigned(mac >> 32) & 0xFF, unsigned(mac >> 24) & 0xFF, unsigned(mac >> 16) & 0xFF,
                unsigned(mac >> 8) & 0xFF, unsigned(mac) & 0xFF);
  return text;
}

}  // namespace Kestravon::Aravis
