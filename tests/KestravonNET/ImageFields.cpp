/*
 * Test helpers that go through ImageAccess::State to the image's own record, so a write is seen by
 * whatever reads that image next. Overwrite copies a sparse set of values into it, and StreamImage
 * uses the same access to lend an image its buffer.
 */
#include "ImageFields.h"

#include "image/ImageState.h"

namespace KestravonTest {

namespace {
template <class T, class U>
void Set(T& field, const std::optional<U>& value) {
  // An empty optional leaves the field alone, but one holding 0, false or a null pointer does
  // overwrite it.
  if (value) field = *value;
}
}  // namespace

void Overwrite(const Kestravon::ImagePtr& image, const ImageFields& f) {
  Kestravon::Detail::ImageState& s = Kestravon::Detail::ImageAccess::State(*image);
  Set(s.width, f.width);
  Set(s.height, f.height);
  Set(s.geometry.stride, f.stride);
  Set(s.offsetX, f.offsetX);
  Set(s.offsetY, f.offsetY);
  Set(s.xPadding, f.xPadding);
  Set(s.yPadding, f.yPadding);
  Set(s.bufferSize, f.bufferSize);
  Set(s.geometry.imageSize, f.imageSize);
  Set(s.frameId, f.frameId);
  Set(s.timestamp, f.timestamp);
  Set(s.payloadType, f.payloadType);
  Set(s.tlPayloadType, f.tlPayloadType);
  Set(s.tlPixelFormat, f.tlPixelFormat);
  Set(s.validPayloadSize, f.validPayloadSize);
  Set(s.chunkLayoutId, f.chunkLayoutId);
  Set(s.incomplete, f.incomplete);
  Set(s.status, f.status);
  Set(s.privateData, f.privateData);
}

Kestravon::ChunkData& MutableChunkData(const Kestravon::ImagePtr& image) {
  return Kestravon::Detail::ImageAccess::State(*image).chunkData;
}

StreamImage::StreamImage() : native(Kestravon::Image::Create()) {
  Kestravon::Detail::ImageState& s = Kestravon::Detail::ImageAccess::State(*native);
  // The image gets buffer_'s address and the callback captures this, so a copied or moved object
  // would leave both pointing at the old one.
  s.AdoptStreamBuffer(buffer_.data(), buffer_.size(), [this] { ++givenBack; });
  s.Describe(Kestravon::PixelFormatEnums::Mono8, 4, 4, 0, 0, 0, 0);
}

}  // namespace KestravonTest
