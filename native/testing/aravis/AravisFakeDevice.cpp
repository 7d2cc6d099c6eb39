#include <Kestravon/Exception.h>
#include <Kestravon/Testing/AravisFakeDevice.h>

#include <arv.h>

#include <limits>
#include <mutex>
#include <string>

namespace Kestravon::Testing {

namespace {

// Aravis's interface list is process-wide; it is shut down when the last
// device is closed so that leak checks see nothing of it.
std::mutex gMutex;
int gOpenDevices = 0;

void OnlyFakeInterface() {
  for (unsigned i = 0; i < arv_get_n_interfaces(); ++i) {
    const std::string id = arv_get_interface_id(i);
    if (id != "Fake") arv_disable_interface(id.c_str());
  }
  arv_enable_interface("Fake");
}

// Only the fake camera's register memory is reachable: Aravis's own bounds
// check wraps around for an access that ends past 4 GiB and then reads out of
// bounds.
[[noreturn, gnu::cold, gnu::noinline]] void RefuseRange(int64_t Address, int64_t Length) {
  if (Length < 0 || static_cast<uint64_t>(Length) > std::numeric_limits<guint32>::max())
    KESTRAVON_THROW(GENICAM_ERR_INVALID_ARGUMENT,
                    ("[AravisFakeDevice] length " + std::to_string(Length) + " out of range").c_str());
  if (Address < 0 || Address > ARV_FAKE_CAMERA_MEMORY_SIZE || Length > ARV_FAKE_CAMERA_MEMORY_SIZE - Address)
    KESTRAVON_THROW(GENICAM_ERR_INVALID_ARGUMENT, ("[AravisFakeDevice] " + std::to_string(Length) + " bytes at " +
                                                   std::to_string(Address) + " lie outside the device's memory")
                                                      .c_str());
  KESTRAVON_THROW(GENICAM_ERR_INVALID_ARGUMENT, "[AravisFakeDevice] access outside the device's memory");
}

// The range check is on the path of every register access the benchmarks
// time; what it refuses is said out of line.
inline void CheckRange(int64_t Address, int64_t Length) {
  if (static_cast<uint64_t>(Address) > ARV_FAKE_CAMERA_MEMORY_SIZE ||
      static_cast<uint64_t>(Length) > ARV_FAKE_CAMERA_MEMORY_SIZE - static_cast<uint64_t>(Address))
    RefuseRange(Address, Length);
}

[[noreturn]] void Fail(const char* what, int64_t Address, GError* error) {
  std::string message = std::string("[AravisFakeDevice] ") + what + " at " + std::to_string(Address) + " failed";
  if (error != nullptr) {
    message += ": ";
    message += error->message;
    g_error_free(error);
  }
  KESTRAVON_THROW(GENICAM_ERR_RUN_TIME, message.c_str());
}

}  // namespace

std::unique_ptr<AravisFakeDevice> AravisFakeDevice::Open(std::string& Reason) {
  std::lock_guard<std::mutex> lock(gMutex);
  OnlyFakeInterface();
  arv_update_device_list();
  GError* error = nullptr;
  ArvDevice* device = arv_open_device("Fake_1", &error);
  if (device == nullptr) {
    Reason = std::string("Aravis cannot open Fake_1: ") + (error != nullptr ? error->message : "no reason given");
    if (error != nullptr) g_error_free(error);
    if (gOpenDevices == 0) arv_shutdown();
    return nullptr;
  }
  size_t size = 0;
  const char* xml = arv_device_get_genicam_xml(device, &size);
  if (xml == nullptr || size == 0) {
    Reason = "Aravis's Fake_1 has no description file";
    g_object_unref(device);
    if (gOpenDevices == 0) arv_shutdown();
    return nullptr;
  }
  ++gOpenDevices;
  std::unique_ptr<AravisFakeDevice> result(new AravisFakeDevice(device));
  // Aravis may count a terminating NUL in the size.
  result->xml_.assign(xml, size);
  while (!result->xml_.empty() && result->xml_.back() == '\0') result->xml_.pop_back();
  arv_device_set_register_cache_policy(device, ARV_REGISTER_CACHE_POLICY_DISABLE);
  return result;
}

AravisFakeDevice::AravisFakeDevice(ArvDevice* device) : device_(device) {}

AravisFakeDevice::~AravisFakeDevice() {
  std::lock_guard<std::mutex> lock(gMutex);
  g_object_unref(device_);
  if (--gOpenDevices == 0) arv_shutdown();
}

ArvGc* AravisFakeDevice::Genicam() const { return arv_device_get_genicam(device_); }

void AravisFakeDevice::ReadMemory(void* pBuffer, int64_t Address, int64_t Length) const {
  CheckRange(Address, Length);
  GError* error = nullptr;
  if (!arv_device_read_memory(device_, static_cast<guint64>(Address), static_cast<guint32>(Length), pBuffer, &error))
    Fail("read", Address, error);
}

void AravisFakeDevice::WriteMemory(const void* pBuffer, int64_t Address, int64_t Length) const {
  CheckRange(Address, Length);
  GError* error = nullptr;
  // Aravis's signature is not const-correct; it only reads the buffer.
  if (!arv_device_write_memory(device_, static_cast<guint64>(Address), static_cast<guint32>(Length),
                               const_cast<void*>(pBuffer), &error))
    Fail("write", Address, error);
}

}  // namespace Kestravon::Testing
