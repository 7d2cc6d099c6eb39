// The simulation API of Kestravon/VirtualCameras.h.

#include <Kestravon/Exception.h>
#include <Kestravon/VirtualCameras.h>

#include "producers/virtual/VirtualCamera.h"
#include "producers/virtual/VirtualProducer.h"

namespace Kestravon::VirtualCameras {

uint64_t PlugCamera(Model model, uint32_t interfaceIndex) {
  // Checked before the cast, because the kind later indexes the model table without a bounds
  // check.
  if (model != Model::Mono && model != Model::Color && model != Model::Polarized)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "No such virtual camera model");
  return Virtual::Plug(static_cast<Virtual::ModelKind>(model), interfaceIndex);
}

void UnplugCamera(uint64_t serialNumber) { Virtual::Unplug(serialNumber); }

void InjectIncompleteImage(uint64_t serialNumber, ImageStatus status) {
  // Inject runs the lambda before it returns, so capturing the arguments by reference is fine.
  // Each call queues one more entry.
  Virtual::FindCamera(serialNumber)->Inject([&](Virtual::Faults& f) { f.incomplete.push_back(int32_t(status)); });
}

void InjectMissingPackets(uint64_t serialNumber, uint32_t packets) {
  if (packets == 0) KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "At least one packet goes missing");
  Virtual::FindCamera(serialNumber)->Inject([&](Virtual::Faults& f) { f.missingPackets.push_back(packets); });
}

void InjectCrcFailure(uint64_t serialNumber) {
  Virtual::FindCamera(serialNumber)->Inject([](Virtual::Faults& f) { ++f.crcFailures; });
}

void InjectDeviceEvent(uint64_t serialNumber, uint16_t eventId, const std::vector<uint8_t>& data) {
  // Sent directly rather than stored among the faults.
  Virtual::FindCamera(serialNumber)->SendEvent(eventId, data);
}

void InjectRegisterFailure(uint64_t serialNumber, Error code, uint64_t address, uint32_t count) {
  // The next count accesses to the address fail with code. An address of all ones matches every
  // register.
  Virtual::FindCamera(serialNumber)->Inject([&](Virtual::Faults& f) { f.registers.push_back({address, code, count}); });
}

void InjectTimeout(uint64_t serialNumber, uint32_t frames) {
  // Calls add up: 2 frames and then 3 make 5 to drop.
  Virtual::FindCamera(serialNumber)->Inject([&](Virtual::Faults& f) { f.droppedFrames += frames; });
}

}  // namespace Kestravon::VirtualCameras
