/*
 * Opens a GigE Vision or USB3 Vision camera through Aravis and serves its description file,
 * registers, stream and device events. The Aravis device sits in a DeviceLink that is shared with
 * the streams, so it can outlive the AravisDevice. Loss of control sets the link's lost flag from
 * a signal handler, and the public operations that need the camera test that flag before they
 * touch it. Calls into Aravis after construction are made under the link's mutex, while a separate
 * listener mutex guards the message channel that carries events.
 */
#include "producers/aravis/AravisDevice.h"

#include <Kestravon/Exception.h>
#include <Kestravon/Limits.h>

#include "device/NativeLog.h"
#include "producers/aravis/AravisStream.h"
#include "producers/aravis/EventChannel.h"
#include "producers/aravis/Gvcp.h"
#include "producers/aravis/HostNetwork.h"

#include <limits>

namespace Kestravon::Aravis {

namespace {

Object<GInetAddress> InetAddress(uint32_t address) {
  return Object<GInetAddress>(g_inet_address_new_from_string(FormatIPv4(address).c_str()));
}

void OnControlLost(ArvDevice*, gpointer data) {
  try {
    (*static_cast<std::function<void()>*>(data))();
  } catch (...) {
    // Nothing escapes into Aravis's thread.
  }
}

// GLib calls this when the handler is disconnected or its device is destroyed, so the function
// allocated in the constructor lives exactly as long as the connection.
void FreeLostCallback(gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); }

// Must run before a length is narrowed to guint32: 0x100000001 would otherwise turn into an access
// of 1 byte. The largest length let through is 0x7FFFFFFF.
void CheckLength(uint64_t length, const std::string& device) {
  if (length > std::numeric_limits<guint32>::max() || length > Limits::kMaxPortLength)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_PARAMETER,
                    ("Register access of " + std::to_string(length) + " bytes on " + device + " is too long").c_str());
}

}  // namespace

// A camera can still vanish just after this test; the Aravis call that follows then reports the
// failure itself.
void DeviceLink::ThrowIfLost() const {
  if (lost) KESTRAVON_THROW(KESTRAVON_ERR_NOT_AVAILABLE, ("Camera " + name + " is gone").c_str());
}

AravisDevice::AravisDevice(const DeviceAddress& address, const std::string& name, Producers::DeviceAccess access,
                           std::function<void()> onLost)
    : address_(address), access_(access), link_(std::make_shared<DeviceLink>()) {
  link_->transport = address.transport;
  link_->name = name;
  GError* error = nullptr;
  if (address.transport == Transport::GigEVision) {
    Object<GInetAddress> host = InetAddress(address.host);
    Object<GInetAddress> device = InetAddress(address.device);
    link_->device.reset(arv_gv_device_new(host.get(), device.get(), &error));
  } else {
    link_->device.reset(arv_interface_open_device(arv_uv_interface_get_instance(), address.aravisId.c_str(), &error));
  }
  if (!link_->device) Throw(error, "Cannot open " + name);
  // Only our node map reads the device's features; Aravis keeps nothing of its own.
  arv_device_set_register_cache_policy(link_->device.get(), ARV_REGISTER_CACHE_POLICY_DISABLE);
  if (address.transport == Transport::GigEVision) {
    ArvGvDevice* gv = ARV_GV_DEVICE(link_->device.get());
    if (access == Producers::DeviceAccess::ReadOnly) {
      // Opening may have made this host the controller. A reader gives that up, so that another
      // host can control the camera.
      if (arv_gv_device_is_controller(gv)) arv_gv_device_leave_control(gv, nullptr);
    } else if (!arv_gv_device_is_controller(gv)) {
      // The destructor does not run when the constructor throws; the link_ member alone releases
      // the device, and no signal handler is connected yet.
      KESTRAVON_THROW(KESTRAVON_ERR_ACCESS_DENIED, ("Camera " + name + " is controlled by another host").c_str());
    }
  }
  // The handler is owned by the device and the device by the link, so a shared pointer here would
  // form a cycle and the camera would never be closed.
  std::weak_ptr<DeviceLink> weak = link_;
  auto lost = [weak, onLost = std::move(onLost)] {
    if (auto link = weak.lock()) link->lost = true;
    if (onLost) onLost();
  };
  lostHandler_ = g_signal_connect_data(link_->device.get(), "control-lost", G_CALLBACK(OnControlLost),
                                       new std::function<void()>(std::move(lost)), FreeLostCallback, GConnectFlags(0));
}

AravisDevice::~AravisDevice() {
  try {
    CloseMessageChannel();
  } catch (...) {
    // Logged where it failed; a destructor never throws.
  }
  // A stream may keep the device alive beyond this point; without the disconnect a later loss
  // would still call onLost.
  if (lostHandler_) g_signal_handler_disconnect(link_->device.get(), lostHandler_);
}

Producers::DeviceXml AravisDevice::GetXml() {
  link_->ThrowIfLost();
  std::lock_guard<std::mutex> lock(link_->mutex);
  size_t size = 0;
  // The text belongs to the Aravis device, so it is copied while the lock is held.
  const char* xml = arv_device_get_genicam_xml(link_->device.get(), &size);
  if (!xml || size == 0)
    KESTRAVON_THROW(KESTRAVON_ERR_NOT_AVAILABLE, ("Camera " + link_->name + " has no description file").c_str());
  Producers::DeviceXml result;
  // Aravis hands the file over unzipped, sometimes with its terminating NUL counted.
  result.content.assign(xml, size);
  while (!result.content.empty() && result.content.back() == '\0') result.content.pop_back();
  if (link_->transport == Transport::GigEVision) {
    std::string url(kUrlBytes, '\0');
    // The name is optional: if this read fails, fileName stays empty and the description is
    // returned all the same.
    if (arv_device_read_memory(link_->device.get(), kFirstUrlRegister, kUrlBytes, url.data(), nullptr))
      result.fileName = FileNameOfUrl(url);
  }
  return result;
}

void AravisDevice::ReadMemory(uint64_t address, void* data, uint64_t length) {
  CheckLength(length, link_->name);
  link_->ThrowIfLost();
  // An empty access succeeds without reaching the device, but only after the checks above, so on a
  // lost camera it still throws.
  if (length == 0) return;
  std::lock_guard<std::mutex> lock(link_->mutex);
  GError* error = nullptr;
  if (!arv_device_read_memory(link_->device.get(), address, static_cast<guint32>(length), data, &error))
    Throw(error, "Reading " + std::to_string(length) + " bytes at " + std::to_string(address) + " of " + link_->name);
}

void AravisDevice::WriteMemory(uint64_t address, const void* data, uint64_t length) {
  CheckLength(length, link_->name);
  // Refused here, before any traffic, because a read-only open has given up control of the camera.
  if (access_ == Producers::DeviceAccess::ReadOnly)
    KESTRAVON_THROW(KESTRAVON_ERR_ACCESS_DENIED, ("Camera " + link_->name + " is open read-only").c_str());
  link_->ThrowIfLost();
  if (length == 0) return;
  std::lock_guard<std::mutex> lock(link_->mutex);
  GError* error = nullptr;
  // Aravis only reads the buffer it is given.
  if (!arv_device_write_memory(link_->device.get(), address, static_cast<guint32>(length), const_cast<void*>(data),
                               &error))
    Throw(error, "Writing " + std::to_string(length) + " bytes at " + std::to_string(address) + " of " + link_->name);
}

std::unique_ptr<Producers::IStream> AravisDevice::OpenStream(uint32_t index) {
  if (index != 0)
    KESTRAVON_THROW(KESTRAVON_ERR_INVALID_INDEX, ("Camera " + link_->name + " streams on stream 0 only").c_str());
  if (access_ == Producers::DeviceAccess::ReadOnly)
    KESTRAVON_THROW(KESTRAVON_ERR_ACCESS_DENIED, ("Camera " + link_->name + " is open read-only").c_str());
  link_->ThrowIfLost();
  // The stream shares the link and so keeps the device open even if this object is destroyed
  // first.
  return std::make_unique<AravisStream>(link_);
}

// A second listener reuses the open channel. If the channel cannot be opened, the call still
// returns normally and no events arrive; the next call with a listener tries again.
void AravisDevice::SetEventListener(Producers::IDeviceEventListener* listener) {
  std::lock_guard<std::mutex> lock(listenerMutex_);
  if (!listener) return CloseMessageChannel();
  // USB3 Vision events do not reach us through Aravis; a read-only host is no event destination.
  if (link_->transport != Transport::GigEVision || access_ == Producers::DeviceAccess::ReadOnly) return;
  if (!channel_) OpenMessageChannel();
  if (channel_) channel_->SetListener(listener);
}

void AravisDevice::OpenMessageChannel() {
  try {
    auto channel = std::make_unique<EventChannel>(address_.host, address_.device);
    std::lock_guard<std::mutex> lock(link_->mutex);
    GError* error = nullptr;
    // The address goes first because a non-zero port is what activates the message channel; the
    // device then already knows where to send.
    if (!arv_device_write_register(link_->device.get(), kMessageChannelDestinationRegister, address_.host, &error) ||
        !arv_device_write_register(link_->device.get(), kMessageChannelPortRegister, channel->Port(), &error))
      Throw(error, "Camera " + link_->name + " takes no message channel");
    // Kept only once both registers are written; on failure the local channel is destroyed and
    // channel_ stays null.
    channel_ = std::move(channel);
  } catch (const Exception& e) {
    Detail::Log(LOG_LEVEL_WARN, std::string("[Aravis::Device] no device events: ") + e.GetErrorMessage());
  }
}

void AravisDevice::CloseMessageChannel() {
  if (!channel_) return;
  // The listener is detached first, so it gets no events during the teardown. The channel itself
  // goes last, after the device has been told to stop by writing port 0; a failure of that write
  // is ignored.
  channel_->SetListener(nullptr);
  if (!link_->lost) {
    // The device stops sending; one that is gone cannot be told.
    std::lock_guard<std::mutex> lock(link_->mutex);
    arv_device_write_register(link_->device.get(), kMessageChannelPortRegister, 0, nullptr);
  }
  channel_.reset();
}

uint32_t AravisDevice::DiscoverMaxPacketSize() {
  if (link_->transport != Transport::GigEVision) return 0;
  link_->ThrowIfLost();
  // The lock is held for the whole discovery, so register accesses from other threads wait until
  // it ends.
  std::lock_guard<std::mutex> lock(link_->mutex);
  GError* error = nullptr;
  const guint size = arv_gv_device_auto_packet_size(ARV_GV_DEVICE(link_->device.get()), &error);
  if (error) Throw(error, "Discovering the packet size of " + link_->name);
  return size;
}

}  // namespace Kestravon::Aravis
