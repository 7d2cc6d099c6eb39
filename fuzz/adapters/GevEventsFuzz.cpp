// GigE Vision event and event-data messages, as the adapter gets them off the wire (see AdapterFuzz.h).
#include "AdapterFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return AdapterFuzz::FuzzEvents(AdapterFuzz::Get().gevEvents, data, size);
}
