#pragma once
// The producer of the virtual cameras (see Kestravon/VirtualCameras.h).

#include <Kestravon/Producer.h>

#include "producers/virtual/CameraPlan.h"
#include "producers/virtual/Scene.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kestravon::Virtual {

class Camera;

// The description file of every virtual camera, embedded at build time.
const std::string& CameraXml();

std::unique_ptr<Producers::IProducer> MakeProducer();

// The plugged camera of a serial number in the current virtual producer:
// KESTRAVON_ERR_NOT_AVAILABLE without one, KESTRAVON_ERR_INVALID_ID when no
// camera has the number.
std::shared_ptr<Camera> FindCamera(uint64_t serialNumber);
uint64_t Plug(ModelKind model, uint32_t interfaceIndex);
void Unplug(uint64_t serialNumber);

}  // namespace Kestravon::Virtual
