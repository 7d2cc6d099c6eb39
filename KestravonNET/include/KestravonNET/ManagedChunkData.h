#pragma once
// The chunk values that travel with an image (exposure, gain, counters, time
// stamps, 3-D scan coordinates): a view of the native image's chunk data
// record, made anew by every read of ManagedImage::ChunkData. Each property
// is one read of the record, returned unchanged; a value the camera did not
// send reads 0.
//
// The view holds its own handle to the native image, so the record it reads
// lives as long as the view: after the image object is released or disposed
// the view still reads what the record holds. Its disposal does nothing. The
// native reads are not translated.

#include <Kestravon/BasePtr.h>
#include <KestravonNET/Runtime/Export.h>
#include <KestravonNET/Runtime/IDisposable.h>

#include <cstdint>

namespace Kestravon {
class ChunkData;
}

namespace KestravonNET {

class KESTRAVONNET_API ManagedChunkData : public Runtime::IDisposable {
 public:
  // A view of the chunk data of the native image; ManagedImage makes them.
  explicit ManagedChunkData(const Kestravon::ImagePtr& image);

#define KESTRAVON_CHUNK_VALUE(type, name) type name() const;
#include <Kestravon/ChunkData.def>
#undef KESTRAVON_CHUNK_VALUE

  void Dispose() override {}

 private:
  Kestravon::ImagePtr image_;  // keeps the record alive
  const Kestravon::ChunkData* m_NativeChunkData;
};

}  // namespace KestravonNET
