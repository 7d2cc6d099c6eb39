#pragma once
// The parser of GigE Vision event messages (see GevEventMessage.cpp).

#include "genapi/adapters/AdapterState.h"

#include <cstdint>
#include <vector>

namespace Kestravon::GenApi::Detail {

// Fills events with the message's events, in message order, pointing into
// the message. A message that is not a well-formed event message is refused
// with KESTRAVON_ERR_INVALID_BUFFER; nothing outside [message, + length) is read.
void ParseGevEventMessage(const uint8_t* message, uint32_t length, std::vector<EventSpan>& events);

}  // namespace Kestravon::GenApi::Detail
