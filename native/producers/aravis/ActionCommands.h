#pragma once
// Action commands on a GigE Vision interface: one ACTION_CMD broadcast from
// the host interface, and the answers of the devices that act on it.

#include <Kestravon/ActionCommand.h>
#include <Kestravon/Producer.h>

#include "producers/aravis/HostNetwork.h"

#include <cstdint>
#include <vector>

namespace Kestravon::Aravis {

// Sends the command to the interface's broadcast address (255.255.255.255
// where it has none) and, when maxAnswers is not 0, asks for answers and
// collects at most that many, one per device, for kActionAnswerWindowMs.
// KESTRAVON_ERR_IO when the command cannot be sent.
inline constexpr int kActionAnswerWindowMs = 200;
std::vector<ActionCommandResult> SendActionCommand(const HostInterface& iface,
                                                   const Producers::ActionCommandRequest& request, uint32_t maxAnswers);

}  // namespace Kestravon::Aravis
