#include "producers/aravis/AravisStream.h"

#include <Kestravon/Exception.h>

#include "device/NativeLog.h"
#include "producers/aravis/FrameFacts.h"

#include <cstring>
#include <string_view>

namespace Kestravon::Aravis {

namespace {

// How long the thread waits for a filled buffer before it looks for freed
// buffers again: briefly while Aravis has none to fill, else only to notice Stop.
constexpr guint64 kStarvedWaitUs = 1000;
constexpr guint64 kWaitUs = 20000;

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
  GError* error = nullptr;
  {
    std::lock_guard<std::mutex> lock(link_->mutex);
    stream_.reset(arv_device_create_stream(link_->device.get(), nullptr, nullptr, &error));
  }
  if (!stream_) Throw(error, "Cannot open the stream of " + link_->name);
  for (guint i = 0; i < arv_stream_get_n_infos(stream_.get()); ++i) {
    const std::string_view name = arv_stream_get_info_name(stream_.get(), i);
    Counter* counter = name == "n_received_packets"  ? &received_
                       : name == "n_missing_packets" ? &missing_
                       : name == "n_resent_packets"  ? &resent_
                       : name == "n_underruns"       ? &underruns_
                       : name == "n_missing_frames"  ? &missingFrames_
                                                     : nullptr;
    if (counter && arv_stream_get_info_type(stream_.get(), i) == G_TYPE_UINT64) *counter = {static_cast<int>(i), 0};
  }
  sink_ = &sink;
  stop_ = false;
  Lend();
  thread_ = std::thread([this] { Run(); });
}

void AravisStream::Stop() {
  if (!stream_) return;
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  // The last reference: Aravis joins its thread and drops its wrappers of the
  // buffers it still has, which go back unused.
  stream_.reset();
  for (Producers::Buffer* buffer : lent_) sink_->Discard(buffer);
  lent_.clear();
  sink_ = nullptr;
}

uint64_t AravisStream::Growth(Counter& counter) {
  if (counter.id < 0) return 0;
  const uint64_t now = arv_stream_get_info_uint64(stream_.get(), static_cast<guint>(counter.id));
  const uint64_t growth = now >= counter.seen ? now - counter.seen : 0;
  counter.seen = now;
  return growth;
}

void AravisStream::Lend() {
  while (Producers::Buffer* buffer = sink_->AcquireBuffer()) {
    ArvBuffer* wrapper = arv_buffer_new_full(buffer->size, buffer->data, buffer, nullptr);
    lent_.insert(buffer);
    arv_stream_push_buffer(stream_.get(), wrapper);  // Aravis takes the reference
  }
}

void AravisStream::Run() {
  try {
    while (!stop_) {
      Lend();
      ArvBuffer* filled = arv_stream_timeout_pop_buffer(stream_.get(), lent_.empty() ? kStarvedWaitUs : kWaitUs);
      for (uint64_t lost = Growth(underruns_) + Growth(missingFrames_); lost > 0; --lost) sink_->FrameLost();
      if (filled) Deliver(filled);
    }
  } catch (const std::exception& e) {
    Detail::Log(LOG_LEVEL_ERROR, "[Aravis::Stream] the stream of " + link_->name + " ended: " + e.what());
  } catch (...) {
    Detail::Log(LOG_LEVEL_ERROR, "[Aravis::Stream] the stream of " + link_->name + " ended");
  }
}

void AravisStream::Deliver(ArvBuffer* filled) {
  Object<ArvBuffer> owner(filled);
  auto* buffer = static_cast<Producers::Buffer*>(const_cast<void*>(arv_buffer_get_user_data(filled)));
  if (!buffer || !lent_.erase(buffer)) return;  // not one of ours
  BufferFacts facts;
  facts.status = arv_buffer_get_status(filled);
  facts.payloadType = arv_buffer_get_payload_type(filled);
  facts.frameId = arv_buffer_get_frame_id(filled);
  facts.timestamp = arv_buffer_get_timestamp(filled);
  size_t received = 0;
  const void* data = arv_buffer_get_data(filled, &received);
  facts.received = received;
  facts.capacity = buffer->size;
  facts.bigEndianChunks = link_->transport == Transport::GigEVision;
  // Aravis describes the image of a complete frame only. An incomplete one
  // has the geometry of the last complete frame: the device's geometry
  // cannot change while it streams (TLParamsLocked).
  if (facts.status == ARV_BUFFER_STATUS_SUCCESS && HasImage(filled)) {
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
    geometry_ = facts;
    facts.hasChunks = arv_buffer_has_chunks(filled);
    size_t imageSize = 0;
    const auto* image = static_cast<const uint8_t*>(arv_buffer_get_image_data(filled, &imageSize));
    const auto* start = static_cast<const uint8_t*>(data);
    // The image is read from the buffer's start: data placed behind something else moves there.
    if (image && start && image > start && image + imageSize <= start + received) {
      std::memmove(buffer->data, image, imageSize);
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
  buffer->info = DescribeFrame(facts);
  buffer->info.packets = Growth(received_);
  buffer->info.missingPackets = Growth(missing_);
  buffer->info.resentPackets = Growth(resent_);
  sink_->Deliver(buffer);
}

}  // namespace Kestravon::Aravis
