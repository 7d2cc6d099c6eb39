#include "Helper/NativeChunkAdapter.h"

#include <Kestravon/Exception.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/ChunkAdapter.h>

#include "Helper/LiveOwner.h"

namespace KestravonNET::GenApi::Helper {

using KestravonNET::Detail::CallbackCall;
namespace Sites = KestravonNET::Detail::CallbackSites;

bool NativeChunkAdapter::CheckBufferLayout(uint8_t* pBuffer, int64_t BufferLength) {
  const std::shared_ptr<ChunkAdapter> adapter =
      LiveOwner(owner_, Sites::AdapterCheckBufferLayout, "The chunk adapter has been disposed");
  return CallbackCall(Sites::AdapterCheckBufferLayout,
                      [&] { return adapter->CheckChunkLayout(pBuffer, static_cast<int32_t>(BufferLength)); });
}

void NativeChunkAdapter::AttachBuffer(uint8_t* pBuffer, int64_t BufferLength,
                                      ::Kestravon::GenApi::AttachStatistics_t* pAttachStatistics) {
  const std::shared_ptr<ChunkAdapter> adapter =
      LiveOwner(owner_, Sites::AdapterAttachBuffer, "The chunk adapter has been disposed");
  const auto length = static_cast<int32_t>(BufferLength);
  CallbackCall(Sites::AdapterAttachBuffer, [&] {
    if (pAttachStatistics == nullptr) {
      adapter->AttachChunk(pBuffer, length);
    } else {
      adapter->AttachChunk(pBuffer, length, pAttachStatistics->NumChunkPorts, pAttachStatistics->NumChunks,
                           pAttachStatistics->NumAttachedChunks);
    }
  });
}

}  // namespace KestravonNET::GenApi::Helper
