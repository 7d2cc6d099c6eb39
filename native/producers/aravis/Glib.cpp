/*
 * Maps GLib errors to the library's codes, throws them as exceptions, and counts the users of
 * Aravis in the process. Throw takes its code from CodeOf, which looks Aravis's own errors up in a
 * table and sorts the others by domain. The count is shared by all AravisUse objects, and the last
 * one destroyed shuts Aravis down.
 */
#include "producers/aravis/Glib.h"

#include <Kestravon/Exception.h>

#include <mutex>

namespace Kestravon::Aravis {

namespace {

struct DeviceErrorCode {
  ArvDeviceError error;
  Error code;
};

// Aravis's device errors and ours.
constexpr DeviceErrorCode kDeviceErrors[] = {
    {ARV_DEVICE_ERROR_WRONG_FEATURE, KESTRAVON_ERR_INVALID_PARAMETER},
    {ARV_DEVICE_ERROR_FEATURE_NOT_FOUND, KESTRAVON_ERR_NOT_AVAILABLE},
    {ARV_DEVICE_ERROR_NOT_CONNECTED, KESTRAVON_ERR_NOT_AVAILABLE},
    {ARV_DEVICE_ERROR_PROTOCOL_ERROR, KESTRAVON_ERR_IO},
    {ARV_DEVICE_ERROR_TRANSFER_ERROR, KESTRAVON_ERR_IO},
    {ARV_DEVICE_ERROR_TIMEOUT, KESTRAVON_ERR_TIMEOUT},
    {ARV_DEVICE_ERROR_NOT_FOUND, KESTRAVON_ERR_NOT_AVAILABLE},
    {ARV_DEVICE_ERROR_INVALID_PARAMETER, KESTRAVON_ERR_INVALID_PARAMETER},
    {ARV_DEVICE_ERROR_GENICAM_NOT_FOUND, KESTRAVON_ERR_NOT_AVAILABLE},
    {ARV_DEVICE_ERROR_NO_STREAM_CHANNEL, KESTRAVON_ERR_NOT_AVAILABLE},
    {ARV_DEVICE_ERROR_NOT_CONTROLLER, KESTRAVON_ERR_ACCESS_DENIED},
    {ARV_DEVICE_ERROR_UNKNOWN, KESTRAVON_ERR_ERROR},
    {ARV_DEVICE_ERROR_PROTOCOL_ERROR_NOT_IMPLEMENTED, KESTRAVON_ERR_NOT_IMPLEMENTED},
    {ARV_DEVICE_ERROR_PROTOCOL_ERROR_INVALID_PARAMETER, KESTRAVON_ERR_INVALID_PARAMETER},
    {ARV_DEVICE_ERROR_PROTOCOL_ERROR_INVALID_ADDRESS, KESTRAVON_ERR_INVALID_ADDRESS},
    {ARV_DEVICE_ERROR_PROTOCOL_ERROR_WRITE_PROTECT, KESTRAVON_ERR_ACCESS_DENIED},
    {ARV_DEVICE_ERROR_PROTOCOL_ERROR_BAD_ALIGNMENT, KESTRAVON_ERR_INVALID_ADDRESS},
    {ARV_DEVICE_ERROR_PROTOCOL_ERROR_ACCESS_DENIED, KESTRAVON_ERR_ACCESS_DENIED},
    {ARV_DEVICE_ERROR_PROTOCOL_ERROR_BUSY, KESTRAVON_ERR_BUSY},
};

// Guards gUsers and stays held during arv_shutdown, so a new AravisUse waits until a shutdown in
// progress has finished.
std::mutex gUseMutex;
int gUsers = 0;

}  // namespace

Error CodeOf(const GError* error) {
  if (!error) return KESTRAVON_ERR_ERROR;
  // The domain is tested first because GLib error numbers are unique only within their domain.
  // Aravis errors the table lacks become the general error.
  if (error->domain == ARV_DEVICE_ERROR) {
    for (const DeviceErrorCode& entry : kDeviceErrors)
      if (error->code == entry.error) return entry.code;
    return KESTRAVON_ERR_ERROR;
  }
  // Outside Aravis's domain only a GIO timeout keeps its meaning; the rest count as I/O errors.
  if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_TIMED_OUT) return KESTRAVON_ERR_TIMEOUT;
  return KESTRAVON_ERR_IO;
}

// Takes ownership of error. Its code and text are copied before it is freed, and the free comes
// before the throw because nothing after the throw runs. With a null error the message is just
// what.
void Throw(GError* error, const std::string& what) {
  const Error code = CodeOf(error);
  std::string message = what;
  if (error) {
    message += std::string(": ") + (error->message ? error->message : "no reason given");
    g_error_free(error);
  }
  KESTRAVON_THROW(code, message.c_str());
}

AravisUse::AravisUse() {
  std::lock_guard<std::mutex> lock(gUseMutex);
  ++gUsers;
}

AravisUse::~AravisUse() {
  std::lock_guard<std::mutex> lock(gUseMutex);
  // With two users the first to go leaves a count of 1 and Aravis running; the second brings it to
  // 0.
  if (--gUsers == 0) arv_shutdown();
}

}  // namespace Kestravon::Aravis
