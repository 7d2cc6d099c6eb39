#pragma once
// The cameras KESTRAVON_VIRTUAL_CAMERAS asks for, parsed (the syntax is in
// Kestravon/VirtualCameras.h).

#include "producers/virtual/Scene.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace Kestravon::Virtual {

// When a camera comes and goes. Untimed: there from the start, for good.
struct CameraSchedule {
  using Duration = std::chrono::milliseconds;
  bool timed = false;
  Duration arrival{0};           // after the producer starts
  std::optional<Duration> stay;  // after arriving, until it leaves (none: stays)
  std::optional<Duration> away;  // after leaving, until it comes back (none: stays away)
  bool operator==(const CameraSchedule&) const = default;
};

struct CameraPlan {
  ModelKind model;
  CameraSchedule schedule;
  bool operator==(const CameraPlan&) const = default;
};

struct InterfacePlan {
  std::vector<CameraPlan> cameras;
};

// The plan of a value (nullptr: unset, the default); nullopt with the reason
// in error when the value is malformed.
std::optional<std::vector<InterfacePlan>> ParseCameraPlan(const char* value, std::string& error);

}  // namespace Kestravon::Virtual
