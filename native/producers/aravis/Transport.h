#pragma once
// The transports the Aravis producer offers.

namespace Kestravon::Aravis {

enum class Transport { GigEVision, USB3Vision };

}  // namespace Kestravon::Aravis
