// One round of Aravis used the way ours is, in a process of its own: the
// camera opened through Aravis, its frame rate set through Aravis's engine,
// and each filled buffer popped on the application's thread (not in Aravis's
// receiving thread, as arv-camera-test does it) and pushed back. Prints what
// arv-camera-test prints, under the same names.
#include "AravisPull.h"

#include <arv.h>

#include <chrono>
#include <cstdio>

namespace Bench {

int AcquireWithAravisPull(const std::string& deviceId, double seconds, double rate, int buffers) {
  arv_disable_interface("USB3Vision");
  arv_enable_interface("GigEVision");
  GError* error = nullptr;
  ArvDevice* device = arv_open_device(deviceId.c_str(), &error);
  if (!device) {
    std::fprintf(stderr, "cannot open %s: %s\n", deviceId.c_str(), error ? error->message : "no reason given");
    return 1;
  }
  arv_device_set_float_feature_value(device, "AcquisitionFrameRate", rate, nullptr);
  const gint64 payload = arv_device_get_integer_feature_value(device, "PayloadSize", nullptr);
  ArvStream* stream = arv_device_create_stream(device, nullptr, nullptr, &error);
  if (!stream) {
    std::fprintf(stderr, "no stream: %s\n", error ? error->message : "no reason given");
    return 1;
  }
  for (int i = 0; i < buffers; ++i)
    arv_stream_push_buffer(stream, arv_buffer_new_allocate(static_cast<size_t>(payload)));
  arv_device_execute_command(device, "AcquisitionStart", nullptr);
  long complete = 0, incomplete = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    ArvBuffer* buffer = arv_stream_timeout_pop_buffer(stream, 1000000);
    if (!buffer) continue;
    ++(arv_buffer_get_status(buffer) == ARV_BUFFER_STATUS_SUCCESS ? complete : incomplete);
    arv_stream_push_buffer(stream, buffer);
  }
  arv_device_execute_command(device, "AcquisitionStop", nullptr);
  std::printf("n_completed_buffers = %ld\nn_failures = %ld\n", complete, incomplete);
  for (const char* name : {"n_underruns", "n_received_packets", "n_missing_packets", "n_resent_packets"})
    std::printf("%s = %llu\n", name, static_cast<unsigned long long>(arv_stream_get_info_uint64_by_name(stream, name)));
  g_object_unref(stream);
  g_object_unref(device);
  arv_shutdown();
  return 0;
}

}  // namespace Bench
