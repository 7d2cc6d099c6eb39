/*
 * Forwards each value listed in ChunkData.def to the native getter of the same name with a Get
 * prefix, caching nothing here.
 */
#include <KestravonNET/ManagedChunkData.h>

#include <Kestravon/Image.h>

namespace KestravonNET {

ManagedChunkData::ManagedChunkData(const Kestravon::ImagePtr& image)
    : image_(image), m_NativeChunkData(&image->GetChunkData()) {}

#define KESTRAVON_CHUNK_VALUE(type, name) \
  type ManagedChunkData::name() const { return m_NativeChunkData->Get##name(); }
#include <Kestravon/ChunkData.def>
#undef KESTRAVON_CHUNK_VALUE

}  // namespace KestravonNET
