#pragma once
// The built-in virtual cameras, and what tests and demos can do with them.
//
// The producer "virtual" (loaded by default, see Kestravon/Producer.h) offers
// interfaces of simulated cameras that behave like GenICam cameras: a mono
// camera, a Bayer colour camera and a polarisation camera, 2448 x 2048 each,
// with their own serial numbers, a rich set of standard features, chunk data,
// device events, triggers and action commands.
//
// KESTRAVON_VIRTUAL_CAMERAS chooses them when the system is created:
//
//   value     = interface { ";" interface }
//   interface = [ item { "," item } ]
//   item      = model [ ":" count ] [ "@" arrival [ "+" stay [ "+" away ] ] ]
//               model: mono, color or polarized; count: 0 to 64, default 1
//   arrival, stay, away = digits ( "ms" | "s" ), at most 3600 s;
//               stay and away at least 1 ms
//
// for example "mono,color" (the default: one interface with one mono and one
// colour camera), "mono:4" or "mono:2;color,polarized" (two interfaces). White
// space around the parts is ignored. A malformed value is refused: the error
// is logged and the producer offers no interface.
//
// A camera with "@" is not there when the system is created: it arrives
// arrival later, leaves stay after arriving (without stay it stays), and with
// away comes back away after leaving, and so on while the system runs. Each
// arrival and departure is reported on the producer's thread, as PlugCamera
// and UnplugCamera report theirs. Such a camera keeps its serial number
// (each model's cameras are numbered in the order of the value, timed or
// not) and comes back with its factory settings. "mono,color@2s+5s": the
// colour camera arrives two seconds after the start and leaves five seconds
// later; "mono@500ms+1s+1s" comes and goes every two seconds.
//
// The functions below act on the virtual producer of the current system and
// fail with KESTRAVON_ERR_NOT_AVAILABLE when none is loaded, and with
// KESTRAVON_ERR_INVALID_ID for a serial number no plugged camera has. Faults
// affect the next frames (or accesses) of the camera, in the order injected.

#include <Kestravon/Error.h>
#include <Kestravon/Export.h>
#include <Kestravon/ImageDefs.h>

#include <cstdint>
#include <vector>

namespace Kestravon::VirtualCameras {

enum class Model : uint32_t { Mono = 0, Color = 1, Polarized = 2 };

// Plugs a new camera into an interface (by its index) and returns its serial
// number once the arrival has been reported, on the producer's thread, to the
// interface events. Not to be called from an interface event.
KESTRAVON_API uint64_t PlugCamera(Model model, uint32_t interfaceIndex = 0);
// Unplugs a camera: its acquisition ends, its registers stop answering and
// the removal is reported like the arrival.
KESTRAVON_API void UnplugCamera(uint64_t serialNumber);

// The next frame arrives incomplete with this status.
KESTRAVON_API void InjectIncompleteImage(uint64_t serialNumber, ImageStatus status);
// The next frame loses its last packets: incomplete, IMAGE_MISSING_PACKETS,
// those bytes zero, the stream's failed-packet count raised.
KESTRAVON_API void InjectMissingPackets(uint64_t serialNumber, uint32_t packets);
// The next frame's CRC chunk does not match its data.
KESTRAVON_API void InjectCrcFailure(uint64_t serialNumber);
// The camera sends a device event with this ID and data.
KESTRAVON_API void InjectDeviceEvent(uint64_t serialNumber, uint16_t eventId, const std::vector<uint8_t>& data = {});
// The next count register accesses (at address, or at any address) fail with code.
inline constexpr uint64_t kAnyAddress = ~uint64_t{0};
KESTRAVON_API void InjectRegisterFailure(uint64_t serialNumber, Error code, uint64_t address = kAnyAddress,
                                         uint32_t count = 1);
// The next frames never arrive: whoever waits for them runs into its timeout.
KESTRAVON_API void InjectTimeout(uint64_t serialNumber, uint32_t frames = 1);

}  // namespace Kestravon::VirtualCameras
