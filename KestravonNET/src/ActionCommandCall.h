#pragma once
// The action command of the system and of an interface: a native answer
// array of a fixed capacity, turned into new result records.

#include <Kestravon/ActionCommand.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/IManagedSystem.h>

#include <algorithm>
#include <vector>

namespace KestravonNET::Detail {

// send(count, answers) makes the native call, with count holding the
// capacity on entry and the number of answers on return. A list-building
// operation: see ListCall.
template <class Send>
ActionCommandResultList SendActionCommand(uint32_t capacity, Send&& send) {
  return ListCall([&] {
    std::vector<Kestravon::ActionCommandResult> answers(capacity);
    uint32_t count = capacity;
    send(&count, answers.data());
    ActionCommandResultList results;
    const uint32_t n = std::min(count, capacity);
    results.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
      auto result = std::make_shared<ActionCommandResult>();
      result->DeviceAddress(answers[i].DeviceAddress);
      result->Status(static_cast<ActionCommandStatus>(answers[i].Status));
      results.push_back(std::move(result));
    }
    return results;
  });
}

}  // namespace KestravonNET::Detail
