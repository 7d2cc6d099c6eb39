#pragma once
// The native face of an application chunk adapter: the native library checks
// and attaches buffers through it, and it calls the adapter object inside a
// guarded callback, with the length cut to the object's 32 bits. It holds its
// adapter weakly; once the adapter is disposed (or gone) every call is
// refused with a native exception (KESTRAVON_ERR_INVALID_HANDLE).

#include <Kestravon/GenApi/ChunkAdapter.h>

#include <cstdint>
#include <memory>

namespace KestravonNET::GenApi {
class ChunkAdapter;
}

namespace KestravonNET::GenApi::Helper {

class NativeChunkAdapter final : public ::Kestravon::GenApi::CChunkAdapter {
 public:
  // No node map, an unlimited chunk cache.
  NativeChunkAdapter() : CChunkAdapter(nullptr, -1) {}

  bool Bound() const { return !owner_.expired(); }
  void Bind(std::weak_ptr<ChunkAdapter> owner) { owner_ = std::move(owner); }
  void Detach() { owner_.reset(); }

  bool CheckBufferLayout(uint8_t* pBuffer, int64_t BufferLength) override;
  void AttachBuffer(uint8_t* pBuffer, int64_t BufferLength,
                    ::Kestravon::GenApi::AttachStatistics_t* pAttachStatistics = nullptr) override;

 private:
  std::weak_ptr<ChunkAdapter> owner_;
};

}  // namespace KestravonNET::GenApi::Helper
