/*
 * Gives Aravis a device without a camera behind it: reads of memory and registers are answered
 * from PatternByte, and writes fail with a protocol error. Class initialisation puts the four
 * functions into Aravis's device class, through which its engine calls them, and NewPatternDevice
 * creates the instance.
 */
#include "PatternDevice.h"

#include "NativeMemoryPort.h"

#include <arv.h>

#include <cstring>

namespace {

struct PatternDevice {
  ArvDevice parent;
};

struct PatternDeviceClass {
  ArvDeviceClass parent;
};

// The macro declares pattern_device_init and pattern_device_class_init, so the two functions below
// must keep these names.
G_DEFINE_TYPE(PatternDevice, pattern_device, ARV_TYPE_DEVICE)

gboolean ReadMemory(ArvDevice*, guint64 address, guint32 size, void* buffer, GError**) {
  auto* out = static_cast<guint8*>(buffer);
  for (guint32 i = 0; i < size; ++i) out[i] = Kestravon::GenApi::Testing::PatternByte(address + i);
  return TRUE;
}

gboolean ReadRegister(ArvDevice* device, guint64 address, guint32* value, GError** error) {
  // The four pattern bytes land in the value in address order, without any byte swapping.
  return ReadMemory(device, address, sizeof *value, value, error);
}

gboolean RefuseMemory(ArvDevice*, guint64, guint32, void*, GError** error) {
  g_set_error(error, ARV_DEVICE_ERROR, ARV_DEVICE_ERROR_PROTOCOL_ERROR, "the pattern memory is read-only");
  return FALSE;
}

gboolean RefuseRegister(ArvDevice*, guint64, guint32, GError** error) {
  g_set_error(error, ARV_DEVICE_ERROR, ARV_DEVICE_ERROR_PROTOCOL_ERROR, "the pattern memory is read-only");
  return FALSE;
}

void pattern_device_init(PatternDevice*) {}

void pattern_device_class_init(PatternDeviceClass* type) {
  ArvDeviceClass* device = ARV_DEVICE_CLASS(type);
  device->read_memory = ReadMemory;
  device->write_memory = RefuseMemory;
  device->read_register = ReadRegister;
  device->write_register = RefuseRegister;
}

}  // namespace

namespace Kestravon::Testing {

ArvDevice* NewPatternDevice() { return ARV_DEVICE(g_object_new(pattern_device_get_type(), nullptr)); }

}  // namespace Kestravon::Testing
