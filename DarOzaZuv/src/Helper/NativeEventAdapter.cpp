#include "Helper/NativeEventAdapter.h"

#include <Kestravon/Exception.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/EventAdapter.h>

#include "Helper/LiveOwner.h"

namespace KestravonNET::GenApi::Helper {

using KestravonNET::Detail::CallbackCall;
namespace Sites = KestravonNET::Detail::CallbackSites;

void NativeEventAdapter::DeliverMessage(const uint8_t msg[], uint32_t numBytes) {
  const std::shared_ptr<EventAdapter> adapter =
      LiveOwner(owner_, Sites::AdapterDeliverMessage, "The event adapter has been disposed");
  CallbackCall(Sites::AdapterDeliverMessage,
               [&] { adapter->DeliverMessage(static_cast<const void*>(msg), static_cast<int32_t>(numBytes)); });
}

}  // namespace KestravonNET::GenApi::Helper
