// What a camera hands out: images of filled buffers (to GetNextImage and to
// image events, on the camera's acquisition thread) and device events.

#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/IFloat.h>
#include <Kestravon/GenApi/IInteger.h>
#include <Kestravon/GenApi/INode.h>
#include <Kestravon/Image.h>

#include "device/CameraState.h"
#include "device/NativeLog.h"
#include "image/ImageState.h"
#include "image/PixelFormatTable.h"

namespace Kestravon::Detail {

namespace {

bool KnownStatus(int32_t status) {
  switch (status) {
#define KESTRAVON_IMAGE_STATUS(name, number, text) case number:
#include <Kestravon/ImageStatus.def>
#undef KESTRAVON_IMAGE_STATUS
    return true;
    default:
      return false;
  }
}

// The delivered length tells the layout of packed rows that are not whole
// bytes: exactly the bit stream's length means the rows run on, as PFNC's
// packed formats deliver them; any other length keeps byte-aligned rows.
void Describe(ImageState& image, const Producers::FrameInfo& info) {
  const PixelFormatInfo* format = FindPixelFormatByCode(info.pixelFormat);
  if (format && format->format != PixelFormatEnums::UNKNOWN_PIXELFORMAT) {
    try {
      image.Describe(format->format, info.width, info.height, info.offsetX, info.offsetY, info.paddingX, info.paddingY,
                     info.validPayloadSize);
      return;
    } catch (const Exception&) {
      image.status = ImageStatus::IMAGE_INFO_INCONSISTENT;
      image.incomplete = true;
    }
  }
  // A format the table does not know, or a layout the buffer cannot hold:
  // the bytes stay reachable without a geometry.
  image.offsetX = info.offsetX;
  image.offsetY = info.offsetY;
}

// Fills a value of the record from its node; a node that cannot be read
// (its chunk is not in this buffer) leaves the value absent.
void Fill(ChunkData& record, ChunkData::Value value, GenApi::INode* node) {
  try {
    switch (value) {
#define KESTRAVON_CHUNK_VALUE(type, name)                                                   \
  case ChunkData::Value::name:                                                              \
    if constexpr (std::is_floating_point_v<type>) {                                         \
      if (auto* f = dynamic_cast<GenApi::IFloat*>(node)) record.Set##name(f->GetValue());   \
    } else {                                                                                \
      if (auto* i = dynamic_cast<GenApi::IInteger*>(node)) record.Set##name(i->GetValue()); \
    }                                                                                       \
    break;
#include <Kestravon/ChunkData.def>
#undef KESTRAVON_CHUNK_VALUE
      case ChunkData::Value::Count:
        break;
    }
  } catch (const Exception&) {
  }
}

// Parses the buffer's chunks into the node map and the image's record.
void ParseChunks(CameraState& camera, StreamBuffer& buffer, ImageState& image) {
  std::lock_guard<std::mutex> lock(camera.chunkMutex);
  if (!camera.chunkAdapter) return;
  const int64_t length = static_cast<int64_t>(std::min(buffer.view.info.validPayloadSize, buffer.view.size));
  try {
    camera.chunkAdapter->AttachBuffer(buffer.memory, length);
  } catch (const Exception& e) {
    image.status = ImageStatus::IMAGE_CHUNK_DATA_INVALID;
    Log(LOG_LEVEL_WARN, "[Camera] camera " + camera.Name() + ": frame " + std::to_string(image.frameId) +
                            " has chunk data that cannot be parsed: " + e.GetErrorMessage());
    return;
  }
  for (const CameraState::ChunkNode& entry : camera.chunkNodes) Fill(image.chunkData, entry.value, entry.node);
  // Chunks the node map copies stay readable; the others must not outlive the buffer.
  camera.chunkAdapter->DetachBuffer();
}

}  // namespace

void AttachAdapters(CameraState& camera) {
  std::lock_guard<std::mutex> lock(camera.chunkMutex);
  camera.chunkAdapter = std::make_unique<GenApi::CChunkAdapterGEV>(camera.nodeMap.get());
  camera.eventAdapter = std::make_unique<GenApi::CEventAdapterGEV>(camera.nodeMap.get());
  camera.chunkNodes.clear();
#define KESTRAVON_CHUNK_VALUE(type, name)                           \
  if (GenApi::INode* node = camera.nodeMap->GetNode("Chunk" #name)) \
    camera.chunkNodes.push_back({ChunkData::Value::name, node});
#include <Kestravon/ChunkData.def>
#undef KESTRAVON_CHUNK_VALUE
}

ImagePtr MakeImage(CameraState& camera, Stream& stream, std::shared_ptr<StreamBuffer> buffer) {
  ImagePtr image = Image::Create();
  ImageState& state = ImageAccess::State(*image);
  const Producers::FrameInfo info = buffer->view.info;
  uint8_t* memory = buffer->memory;
  const uint64_t size = buffer->view.size;
  std::weak_ptr<Stream> owner = stream.weak_from_this();
  state.AdoptStreamBuffer(memory, size, [owner, buffer]() {
    if (auto live = owner.lock()) live->GiveBack(buffer);
  });
  state.incomplete = info.incomplete;
  state.status = KnownStatus(info.status) ? static_cast<ImageStatus>(info.status) : ImageStatus::IMAGE_UNKNOWN_ERROR;
  Describe(state, info);
  state.tlPixelFormat = info.pixelFormat;
  state.frameId = info.frameId;
  state.timestamp = info.timestamp;
  state.payloadType = info.payloadType;
  state.tlPayloadType = static_cast<PayloadTypeInfoIDs>(info.payloadType);
  state.validPayloadSize = std::min(info.validPayloadSize, size);
  state.chunkLayoutId = info.chunkLayoutId;
  if (info.chunkLayout == Producers::ChunkLayout::GigEVision) ParseChunks(camera, *buffer, state);
  if (stream.CrcCheckEnabled() && image->HasCRC() && !image->CheckCRC()) {
    state.status = ImageStatus::IMAGE_CRC_CHECK_FAILED;
    stream.CountFailed();
  }
  return image;
}

// ---- image events ----

namespace {
size_t ImageEventCount(CameraState& camera) {
  size_t count = 0;
  camera.events.ForEach<ImageEvent>([&](ImageEvent&) { ++count; });
  return count;
}
}  // namespace

bool UpdateImageEventRouting(CameraState& camera) {
  const bool take = ImageEventCount(camera) > 0;
  camera.imageEventsTake = take;
  for (const auto& stream : camera.streams) stream->SetEventsTakeBuffers(take);
  if (take && camera.signal) camera.signal->Notify();
  return take;
}

namespace {

// Hands every waiting buffer of every stream to the image events.
void DispatchImages(CameraState& camera, const AcquisitionSignal& signal) {
  for (size_t i = 0; i < camera.deviceStreams && i < camera.streams.size(); ++i) {
    const std::shared_ptr<Stream> stream = camera.streams[i];
    while (!signal.stop && camera.imageEventsTake) {
      // Every image event was destroyed since the last image: the waiting
      // images stay for GetNextImage.
      if (ImageEventCount(camera) == 0) {
        UpdateImageEventRouting(camera);
        return;
      }
      std::shared_ptr<StreamBuffer> buffer = stream->TryNext();
      if (!buffer) break;
      ImagePtr image = MakeImage(camera, *stream, std::move(buffer));
      size_t delivered = 0;
      camera.events.ForEach<ImageEvent>([&](ImageEvent& event) {
        ++delivered;
        try {
          event.OnImageEvent(image);
        } catch (const std::exception& e) {
          Log(LOG_LEVEL_ERROR, "[Camera] camera " + camera.Name() + ": an image event failed: " + e.what());
        } catch (...) {
          Log(LOG_LEVEL_ERROR, "[Camera] camera " + camera.Name() + ": an image event failed");
        }
      });
      // The last image event was destroyed during this image: images go to
      // GetNextImage again.
      if (delivered == 0) UpdateImageEventRouting(camera);
    }
  }
}

void AcquisitionLoop(std::weak_ptr<CameraState> weak, std::shared_ptr<AcquisitionSignal> signal) {
  try {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(signal->mutex);
        signal->wake.wait(lock, [&] { return signal->pending || signal->stop; });
        if (signal->stop) return;
        signal->pending = false;
      }
      std::shared_ptr<CameraState> camera = weak.lock();
      if (!camera) return;
      DispatchImages(*camera, *signal);
    }
  } catch (const std::exception& e) {
    Log(LOG_LEVEL_ERROR, std::string("[Camera] acquisition thread ended by an error: ") + e.what());
  } catch (...) {
    Log(LOG_LEVEL_ERROR, "[Camera] acquisition thread ended by an error");
  }
}

}  // namespace

void StartAcquisitionThread(CameraState& camera) {
  StopAcquisitionThread(camera);
  camera.signal = std::make_shared<AcquisitionSignal>();
  camera.acquisitionThread = std::thread(AcquisitionLoop, camera.weak_from_this(), camera.signal);
}

void StopAcquisitionThread(CameraState& camera) {
  if (camera.signal) camera.signal->Stop();
  if (camera.acquisitionThread.joinable()) {
    if (camera.acquisitionThread.get_id() == std::this_thread::get_id())
      camera.acquisitionThread.detach();  // an image event ended acquisition: the thread ends when it returns
    else
      camera.acquisitionThread.join();
  }
  camera.signal.reset();
}

// ---- device events ----

void DeviceEventSink::OnDeviceEvent(const Producers::DeviceEventData& data) {
  try {
    std::string name;
    {
      auto it = camera_.eventNames.find(data.eventId);
      char fallback[32];
      std::snprintf(fallback, sizeof fallback, "EventID_0x%04llX", static_cast<unsigned long long>(data.eventId));
      name = it != camera_.eventNames.end() ? it->second : fallback;
    }
    if (data.layout == Producers::EventLayout::GigEVision && camera_.eventAdapter) {
      try {
        camera_.eventAdapter->DeliverMessage(data.message.data(), static_cast<uint32_t>(data.message.size()));
      } catch (const std::exception& e) {
        Log(LOG_LEVEL_WARN, "[Camera] camera " + camera_.Name() + ": an event message was refused: " + e.what());
      }
    }
    camera_.events.ForEach<DeviceEvent>([&](DeviceEvent& event) {
      {
        std::lock_guard<std::mutex> lock(camera_.filterMutex);
        auto filter = camera_.eventFilters.find(&event);
        if (filter != camera_.eventFilters.end() && filter->second != name) return;
      }
      try {
        DeviceEventDelivery::Deliver(event, {data.eventId, name, data.payload});
      } catch (const std::exception& e) {
        Log(LOG_LEVEL_ERROR, "[Camera] camera " + camera_.Name() + ": a device event failed: " + e.what());
      } catch (...) {
        Log(LOG_LEVEL_ERROR, "[Camera] camera " + camera_.Name() + ": a device event failed");
      }
    });
  } catch (...) {
    // Nothing escapes into the producer's thread.
  }
}

}  // namespace Kestravon::Detail
