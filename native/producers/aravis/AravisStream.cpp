#include "producers/aravis/AravisStream.h"

#include <Kestravon/Exception.h>

#include "device/NativeLog.h"
#include "producers/aravis/FrameFacts.h"

#include <chrono>
#include <cstring>
#include <string_view>

namespace Kestravon::Aravis {

namespace {

// How long the stream waits at most for freed buffers while Aravis has none
// (so that it notices Stop).
constexpr uint64_t kStarvedWaitUs = 20000;
// Buffers lent to Aravis at most: enough for the frames in flight. The
// others wait in the library, so that a buffer handling mode that
// overwrites waiting frames takes one only when Aravis runs short.
constexpr size_t kLentToAravis = 4;

// Whether the buffer's first part is an image Aravis can describe: only
// image payloads have their geometry in the leader (and a frame whose
// leader never came has none).
bool HasImage(ArvBuffer* buffer) {
  switch (arv_buffer_get_payload_type(buffer)) {
    case ARV_BUFFER_PAYLOAD_TYPE_IMAGE:
    case ARV_BUFFER_PAYLOAD_TYPE_EXTENDED_CHUNK_DATA:
    case ARV_BUFFER_PAYLOAD_TYPE_MULTIPART:
      break;
    default:
      return false;
  }
  if (arv_buffer_get_n_parts(buffer) == 0) return false;
  switch (arv_buffer_get_part_data_type(buffer, 0)) {
    case ARV_BUFFER_PART_DATA_TYPE_2D_IMAGE:
    case ARV_BUFFER_PART_DATA_TYPE_2D_PLANE_BIPLANAR:
    case ARV_BUFFER_PART_DATA_TYPE_2D_PLANE_TRIPLANAR:
    case ARV_BUFFER_PART_DATA_TYPE_2D_PLANE_QUADPLANAR:
    case ARV_BUFFER_PART_DATA_TYPE_3D_IMAGE:
    case ARV_BUFFER_PART_DATA_TYPE_3D_PLANE_BIPLANAR:
    case ARV_BUFFER_PART_DATA_TYPE_3D_PLANE_TRIPLANAR:
    case ARV_BUFFER_PART_DATA_TYPE_3D_PLANE_QUADPLANAR:
    case ARV_BUFFER_PART_DATA_TYPE_CONFIDENCE_MAP:
      return true;
    default:
      return false;
  }
}

}  // namespace

AravisStream::AravisStream(std::shared_ptr<DeviceLink> link) : link_(std::move(link)) {}

AravisStream::~AravisStream() {
  try {
    Stop();
  } catch (...) {
    // Stop logs what fails; destructors never throw.
  }
}

void AravisStream::Start(Producers::IFrameSink& sink) {
  if (stream_) KESTRAVON_THROW(KESTRAVON_ERR_BUSY, ("Camera " + link_->name + " streams already").c_str());
  sink_ = &sink;
  stop_ = false;
  GError* error = nullptr;
  {
    std::lock_guard<std::mutex> lock(link_->mutex);
    stream_ = arv_device_create_stream(link_->device.get(), &AravisStream::OnAravis, this, &error);
  }
  if (!stream_) Throw(error, "Cannot open the stream of " + link_->name);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (guint i = 0; i < arv_stream_get_n_infos(stream_); ++i) {
      const std::string_view name = arv_stream_get_info_name(stream_, i);
      Counter* counter = name == "n_received_packets"       ? &received_
                         : name == "n_missing_packets"      ? &missing_
                         : name == "n_resent_packets"       ? &resent_
                         : name == "n_underruns"            ? &underruns_
                         : name == "n_missing_frames"       ? &missingFrames_
                         : name == "n_size_mismatch_errors" ? &sizeMismatches_
                                                            : nullptr;
      if (counter && arv_stream_get_info_type(stream_, i) == G_TYPE_UINT64) *counter = {static_cast<int>(i), 0};
    }
  }
  rescuer_ = std::thread([this] { Rescue(); });
  if (!Lend()) {
    std::lock_guard<std::mutex> lock(mutex_);
    starving_ = true;
    starved_.notify_one();
  }
}

void AravisStream::Stop() {
  if (!stream_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  starved_.notify_one();
  if (rescuer_.joinable()) rescuer_.join();
  // The last reference: Aravis joins its thread, which calls back no more
  // (frames filled meanwhile stay lent, see Filled).
  g_object_unref(stream_);
  std::lock_guard<std::mutex> lock(mutex_);
  stream_ = nullptr;
  for (auto& [buffer, wrapper] : wrappers_) g_object_unref(wrapper.buffer);
  wrappers_.clear();
  for (Producers::Buffer* buffer : lent_) sink_->Discard(buffer);
  lent_.clear();
  geometry_.reset();
  sink_ = nullptr;
}

void AravisStream::OnAravis(void* self, ArvStreamCallbackType type, ArvBuffer* buffer) {
  if (type != ARV_STREAM_CALLBACK_TYPE_BUFFER_DONE || !buffer) return;
  auto* stream = static_cast<AravisStream*>(self);
  try {
    stream->Filled(buffer);
  } catch (const std::exception& e) {
    Detail::Log(LOG_LEVEL_ERROR, "[Aravis::Stream] a frame of " + stream->link_->name + " was dropped: " + e.what());
  } catch (...) {
    Detail::Log(LOG_LEVEL_ERROR, "[Aravis::Stream] a frame of " + stream->link_->name + " was dropped");
  }
}

uint64_t AravisStream::Growth(Counter& counter) {
  if (counter.id < 0) return 0;
  const uint64_t now = arv_stream_get_info_uint64(stream_, static_cast<guint>(counter.id));
  const uint64_t growth = now >= counter.seen ? now - counter.seen : 0;
  counter.seen = now;
  return growth;
}

void AravisStream::ReportLosses() {
  uint64_t lost = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lost = Growth(underruns_) + Growth(missingFrames_);
  }
  for (; lost > 0; --lost) sink_->FrameLost();
}

bool AravisStream::Lend() {
  std::lock_guard<std::mutex> lock(mutex_);
  return LendLocked();
}

bool AravisStream::LendLocked() {
  if (stop_) return true;
  while (lent_.size() < kLentToAravis) {
    Producers::Buffer* buffer = sink_->AcquireBuffer();
    if (!buffer) break;
    Wrapper& wrapper = wrappers_[buffer];
    if (wrapper.buffer && (wrapper.data != buffer->data || wrapper.size != buffer->size)) {
      g_object_unref(wrapper.buffer);
      wrapper = {};
    }
    if (!wrapper.buffer)
      wrapper = {arv_buffer_new_full(buffer->size, buffer->data, buffer, nullptr), buffer->data, buffer->size};
    lent_.insert(buffer);
    arv_stream_push_buffer(stream_, ARV_BUFFER(g_object_ref(wrapper.buffer)));  // the queue holds a reference
  }
  return !lent_.empty();
}

void AravisStream::Rescue() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    starved_.wait(lock, [&] { return starving_ || stop_; });
    while (!stop_ && starving_) {
      lock.unlock();
      sink_->WaitForBuffers(kStarvedWaitUs);
      const bool lent = Lend();
      ReportLosses();
      lock.lock();
      if (lent) starving_ = false;
    }
  }
}

void AravisStream::Filled(ArvBuffer* filled) {
  Producers::Buffer* buffer = nullptr;
  uint64_t lost = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Once stopping, a filled buffer stays lent and goes back unused.
    if (stop_) return;
    buffer = static_cast<Producers::Buffer*>(const_cast<void*>(arv_buffer_get_user_data(filled)));
    if (!buffer || !lent_.erase(buffer)) return;  // not one of ours
    Describe(filled, *buffer);
    lost = Growth(underruns_) + Growth(missingFrames_);
    // The buffers delivered before this one wait in Aravis's output queue;
    // their wrappers stay ours for the next time their buffers are lent.
    while (ArvBuffer* done = arv_stream_try_pop_buffer(stream_)) g_object_unref(done);
    if (!LendLocked()) {
      starving_ = true;
      starved_.notify_one();
    }
  }
  for (; lost > 0; --lost) sink_->FrameLost();
  // Last: delivering wakes the application, which may take this thread's processor.
  sink_->Deliver(buffer);
}

void AravisStream::Describe(ArvBuffer* filled, Producers::Buffer& buffer) {
  BufferFacts facts;
  facts.status = arv_buffer_get_status(filled);
  facts.payloadType = arv_buffer_get_payload_type(filled);
  facts.frameId = arv_buffer_get_frame_id(filled);
  facts.timestamp = arv_buffer_get_timestamp(filled);
  size_t received = 0;
  const void* data = arv_buffer_get_data(filled, &received);
  facts.received = received;
  facts.capacity = buffer.size;
  facts.bigEndianChunks = link_->transport == Transport::GigEVision;
  // Aravis cuts data that runs past the buffer's end and still reports the
  // frame complete; only its count of size mismatches tells.
  if (Growth(sizeMismatches_) > 0 && facts.status == ARV_BUFFER_STATUS_SUCCESS)
    facts.status = ARV_BUFFER_STATUS_SIZE_MISMATCH;
  // Aravis describes the image of a complete frame only. An incomplete one
  // has the geometry of the last sound frame: the device's geometry cannot
  // change while it streams (TLParamsLocked).
  const bool described = facts.status == ARV_BUFFER_STATUS_SUCCESS && HasImage(filled);
  if (described) {
    gint x = 0, y = 0, width = 0, height = 0, paddingX = 0, paddingY = 0;
    arv_buffer_get_image_region(filled, &x, &y, &width, &height);
    arv_buffer_get_image_padding(filled, &paddingX, &paddingY);
    facts.offsetX = static_cast<uint32_t>(x);
    facts.offsetY = static_cast<uint32_t>(y);
    facts.width = static_cast<uint32_t>(width);
    facts.height = static_cast<uint32_t>(height);
    facts.paddingX = static_cast<uint32_t>(paddingX);
    facts.paddingY = static_cast<uint32_t>(paddingY);
    facts.pixelFormat = arv_buffer_get_image_pixel_format(filled);
    facts.hasChunks = arv_buffer_has_chunks(filled);
    size_t imageSize = 0;
    const auto* image = static_cast<const uint8_t*>(arv_buffer_get_image_data(filled, &imageSize));
    const auto* start = static_cast<const uint8_t*>(data);
    // The image is read from the buffer's start: data placed behind something else moves there.
    if (image && start && image > start && image + imageSize <= start + received) {
      std::memmove(buffer.data, image, imageSize);
      facts.received = imageSize;
      facts.hasChunks = false;
    }
  } else if (geometry_) {
    facts.payloadType = ARV_BUFFER_PAYLOAD_TYPE_IMAGE;
    facts.offsetX = geometry_->offsetX;
    facts.offsetY = geometry_->offsetY;
    facts.width = geometry_->width;
    facts.height = geometry_->height;
    facts.paddingX = geometry_->paddingX;
    facts.paddingY = geometry_->paddingY;
    facts.pixelFormat = geometry_->pixelFormat;
  }
  buffer.info = DescribeFrame(facts);
  // A leader that claims more than came stands for no later frame.
  if (described && !buffer.info.incomplete) geometry_ = facts;
  buffer.info.packets = Growth(received_);
  buffer.info.missingPackets = Growth(missing_);
  buffer.info.resentPackets = Growth(resent_);
}

}  // namespace Kestravon::Aravis
