#pragma once
// The producer "aravis": GigE Vision and USB3 Vision cameras through libaravis.
//
// Interfaces. Each host network interface that is up with an IPv4 address is
// a GigE Vision interface ("GigEVision-<name>"); its devices are those the
// host reaches through it. USB3 Vision devices share one interface
// ("USB3Vision"). KESTRAVON_ARAVIS_INTERFACES chooses the transports
// (comma-separated "GigEVision" and "USB3Vision"; both when unset); an
// unknown name is logged and skipped.
//
// Discovery. Asking a transport again (update) runs Aravis's discovery, which
// for GigE Vision broadcasts on every host interface; one discovery answers
// each interface of its transport once within kDiscoveryReuseMs of it (so a
// pass over every interface costs one discovery).
// Devices that appear or vanish between two discoveries are reported as
// arriving and leaving, as is a device whose control Aravis reports lost.

#include <Kestravon/Producer.h>

#include "producers/aravis/Transport.h"

#include <memory>
#include <string>
#include <vector>

namespace Kestravon::Aravis {

inline constexpr int kDiscoveryReuseMs = 500;

// The transports a value of KESTRAVON_ARAVIS_INTERFACES names (nullptr: both);
// unknown names go to refused.
std::vector<Transport> SelectedTransports(const char* value, std::vector<std::string>& refused);

std::unique_ptr<Producers::IProducer> MakeProducer();

}  // namespace Kestravon::Aravis
