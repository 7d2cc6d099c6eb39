#pragma once
// A callable that takes one log record.

#include <KestravonNET/ManagedLoggingEventData.h>
#include <KestravonNET/Runtime/Delegate.h>

#include <memory>

namespace KestravonNET {

using ManagedLogEventCallback = Runtime::Delegate<void(std::shared_ptr<ManagedLoggingEventData>)>;

}  // namespace KestravonNET
