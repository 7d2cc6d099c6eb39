// Temporary stand-in until the file writers land: every operation reports
// that it is not built yet.
#include "image/save/ImageFileWriter.h"

#include <Kestravon/Exception.h>

namespace Kestravon::Detail {

ImageFileFormat FormatFromFileName(const std::string&) {
  KESTRAVON_THROW(KESTRAVON_ERR_NOT_IMPLEMENTED, "Image file writers are not built yet");
}
SampleLayout LayoutForFile(ImageFileFormat, bool, bool, uint32_t) {
  KESTRAVON_THROW(KESTRAVON_ERR_NOT_IMPLEMENTED, "Image file writers are not built yet");
}
void WriteImageFile(const std::string&, ImageFileFormat, const PixelView&, const void*) {
  KESTRAVON_THROW(KESTRAVON_ERR_NOT_IMPLEMENTED, "Image file writers are not built yet");
}
void WriteRawFile(const std::string&, const void*, uint64_t) {
  KESTRAVON_THROW(KESTRAVON_ERR_NOT_IMPLEMENTED, "Image file writers are not built yet");
}

}  // namespace Kestravon::Detail
