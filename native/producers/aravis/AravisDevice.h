#pragma once
// One open GigE Vision or USB3 Vision device through Aravis: register access
// of the control channel, the description file as the device holds it, one
// stream (AravisStream.h), device events of the GigE Vision message channel
// (EventChannel.h), the largest packet size, and the loss of the device.
// Features are never read or written through Aravis's GenICam engine: the
// library's own node map reaches the device through ReadMemory and WriteMemory.

#include <Kestravon/Producer.h>

#include "producers/aravis/Glib.h"
#include "producers/aravis/Transport.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Kestravon::Aravis {

class EventChannel;

// Where to find a device and what to call it.
struct DeviceAddress {
  Transport transport = Transport::GigEVision;
  std::string aravisId;  // Aravis's device ID (USB3 Vision devices open by it)
  uint32_t host = 0;     // GigE Vision: the host interface's address and the device's
  uint32_t device = 0;
};

// What the device and its stream share. Control channel accesses hold `mutex`.
struct DeviceLink {
  AravisUse use;
  Object<ArvDevice> device;
  Transport transport = Transport::GigEVision;
  std::string name;  // for messages
  std::mutex mutex;
  // Aravis reported control of the device lost: accesses fail at once
  // instead of waiting for a device that is gone.
  std::atomic<bool> lost{false};
  void ThrowIfLost() const;
};

class AravisDevice : public Producers::IDevice {
 public:
  // onLost runs (on an Aravis thread) when Aravis reports that control of
  // the device is lost; it must not close the device itself.
  AravisDevice(const DeviceAddress& address, const std::string& name, Producers::DeviceAccess access,
               std::function<void()> onLost);
  ~AravisDevice() override;

  Producers::DeviceXml GetXml() override;
  void ReadMemory(uint64_t address, void* data, uint64_t length) override;
  void WriteMemory(uint64_t address, const void* data, uint64_t length) override;
  uint32_t GetStreamCount() override { return 1; }
  std::unique_ptr<Producers::IStream> OpenStream(uint32_t index) override;
  void SetEventListener(Producers::IDeviceEventListener* listener) override;
  uint32_t DiscoverMaxPacketSize() override;

 private:
  void OpenMessageChannel();
  void CloseMessageChannel();

  DeviceAddress address_;
  Producers::DeviceAccess access_;
  std::shared_ptr<DeviceLink> link_;
  gulong lostHandler_ = 0;
  std::mutex listenerMutex_;
  std::unique_ptr<EventChannel> channel_;
};

}  // namespace Kestravon::Aravis
