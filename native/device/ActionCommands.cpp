/*
 * Sends an action command through one interface's producer and appends the answers to the caller's
 * array. ActionCommandCapacity checks that array first, and its result bounds SendActionCommandOn.
 * The returned count can be passed back as written, so that a further interface continues the same
 * array.
 */
#include "device/ActionCommands.h"

#include <Kestravon/Exception.h>
#include <Kestravon/Limits.h>

#include "device/InterfaceState.h"
#include "device/NativeLog.h"

#include <algorithm>

namespace Kestravon::Detail {

uint32_t ActionCommandCapacity(const uint32_t* pResultSize, const ActionCommandResult* results) {
  const uint32_t capacity = pResultSize ? *pResultSize : 0;
  if (capacity > 0 && !results)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER, "Action command results array is null but its size is not 0");
  return capacity;
}

uint32_t SendActionCommandOn(InterfaceState& state, uint32_t deviceKey, uint32_t groupKey, uint32_t groupMask,
                             uint64_t actionTime, uint32_t capacity, uint32_t written, ActionCommandResult* results) {
  const Producers::ActionCommandRequest request{deviceKey, groupKey, groupMask, actionTime};
  // The min keeps the unsigned subtraction from wrapping: capacity 4 with 6 written leaves 0, not
  // a huge number. With no room the command is still sent, asking for 0 answers.
  const uint32_t room = capacity - std::min(capacity, written);
  const uint32_t ask = std::min(room, Limits::kMaxActionCommandResults);
  const auto answers =
      state.producer->Call([&](Producers::IProducer& p) { return p.SendActionCommand(state.info.id, request, ask); });
  // A producer that answers more than it was asked for is cut off here.
  const size_t take = std::min<size_t>(answers.size(), ask);
  // With capacity 0 results may be null; take is then 0 and the pointer stays unused.
  if (take > 0) std::copy_n(answers.begin(), take, results + written);
  Log(LOG_LEVEL_DEBUG,
      "[SendActionCommand] interface '" + state.info.id + "': " + std::to_string(answers.size()) + " answer(s)");
  return written + static_cast<uint32_t>(take);
}

}  // namespace Kestravon::Detail
