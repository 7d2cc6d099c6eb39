/*
 * Turns the camera plan text into a list of interfaces with their cameras, or into an error
 * message. Semicolons separate interfaces, commas separate items, and an item is a model with an
 * optional ":count" and "@times". ParseCameraPlan splits the text from the outside in and hands
 * the times to ParseSchedule, which reads each through ParseDuration. The first malformed item
 * ends the parse, so no partial plan is returned.
 */
#include "producers/virtual/CameraPlan.h"

#include "producers/virtual/VirtualCamera.h"

namespace Kestravon::Virtual {

namespace {

constexpr uint32_t kMaxCamerasPerItem = 64;
constexpr const char* kDefaultPlan = "mono,color";
constexpr CameraSchedule::Duration kMaxDuration = std::chrono::hours(1);

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Gives at least one part and keeps empty ones: "a,,b" gives three.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(Trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A whole number of ms or s, up to an hour.
std::optional<CameraSchedule::Duration> ParseDuration(const std::string& text) {
  // Tested before "s", as "ms" ends in s too.
  const bool ms = text.size() > 2 && text.compare(text.size() - 2, 2, "ms") == 0;
  const bool s = !ms && text.size() > 1 && text.back() == 's';
  if (!ms && !s) return std::nullopt;
  const std::string digits = Trim(text.substr(0, text.size() - (ms ? 2 : 1)));
  // The digit limit keeps stoul from throwing on a huge number; an hour is 3600000 ms, seven
  // digits.
  if (!AllDigits(digits) || digits.size() > 7) return std::nullopt;
  const auto value = CameraSchedule::Duration(std::stoul(digits) * (ms ? 1 : 1000));
  if (value > kMaxDuration) return std::nullopt;
  return value;
}

// "arrival[+stay[+away]]"; the reason in error when malformed.
std::optional<CameraSchedule> ParseSchedule(const std::string& text, const std::string& item, std::string& error) {
  const std::vector<std::string> parts = Split(text, '+');
  CameraSchedule schedule;
  schedule.timed = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::optional<CameraSchedule::Duration> duration = ParseDuration(parts[i]);
    if (parts.size() > 3 || !duration) {
      error = "the times of '" + item + "' are no arrival[+stay[+away]] of whole ms or s up to 3600 s";
      return std::nullopt;
    }
    // Only the arrival may be zero: "0s+500ms+1s" is valid, "1s+0s" is not.
    if (i > 0 && duration->count() == 0) {
      error = "the stay and away times of '" + item + "' are at least 1 ms";
      return std::nullopt;
    }
    if (i == 0)
      schedule.arrival = *duration;
    else if (i == 1)
      schedule.stay = duration;
    else
      schedule.away = duration;
  }
  return schedule;
}

}  // namespace

std::optional<std::vector<InterfacePlan>> ParseCameraPlan(const char* value, std::string& error) {
  const std::string text = value ? value : kDefaultPlan;
  std::vector<InterfacePlan> plan;
  for (const std::string& part : Split(text, ';')) {
    InterfacePlan iface;
    // An empty part still adds an interface, just without cameras: "mono;" gives two interfaces.
    if (!part.empty()) {
      for (const std::string& item : Split(part, ',')) {
        const size_t at = item.find('@');
        // Without an '@' the position is npos, so head is the whole item. The colon below works
        // alike.
        const std::string head = item.substr(0, at);
        const size_t colon = head.find(':');
        const std::string token = Trim(head.substr(0, colon));
        const ModelInfo* model = FindModel(token);
        if (!model) {
          error = "unknown camera model '" + token + "' (mono, color or polarized)";
          return std::nullopt;
        }
        uint32_t count = 1;
        if (colon != std::string::npos) {
          const std::string digits = Trim(head.substr(colon + 1));
          // The length is checked before stoul, so the conversion cannot overflow. Zero is
          // accepted and adds no camera.
          if (!AllDigits(digits) || digits.size() > 2 || std::stoul(digits) > kMaxCamerasPerItem) {
            error = "the count of '" + item + "' is no number from 0 to " + std::to_string(kMaxCamerasPerItem);
            return std::nullopt;
          }
          count = static_cast<uint32_t>(std::stoul(digits));
        }
        CameraSchedule schedule;
        if (at != std::string::npos) {
          std::optional<CameraSchedule> timed = ParseSchedule(item.substr(at + 1), item, error);
          if (!timed) return std::nullopt;
          schedule = *timed;
        }
        // All cameras of an item share its schedule: "mono:2@1s" adds two that arrive after one
        // second.
        iface.cameras.insert(iface.cameras.end(), count, CameraPlan{model->kind, schedule});
      }
    }
    plan.push_back(iface);
  }
  return plan;
}

}  // namespace Kestravon::Virtual
