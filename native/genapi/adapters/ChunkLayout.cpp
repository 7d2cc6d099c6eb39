#include "genapi/adapters/ChunkLayout.h"

namespace Kestravon::GenApi::Detail {

std::string DescribeFault(const ChunkLayout& layout, const LayoutResult& result, int64_t bufferLength) {
  const std::string trailer =
      std::string("The ") + layout.name + " chunk trailer at offset " + std::to_string(result.at);
  switch (result.fault) {
    case LayoutFault::None:
      break;
    case LayoutFault::Empty:
      return std::string("The buffer holds no ") + layout.name + " chunk data (" + std::to_string(bufferLength) +
             " bytes)";
    case LayoutFault::TruncatedTrailer:
      return std::string("The first ") + std::to_string(result.at) +
             " bytes of the buffer are too few for a chunk trailer of the " + layout.name + " layout";
    case LayoutFault::ZeroLength:
      return trailer + " gives a chunk without data";
    case LayoutFault::PastStart:
      return trailer + " gives a length of " + std::to_string(result.value) +
             " bytes, which runs past the start of the buffer";
    case LayoutFault::BadComplement:
      return trailer + " gives a length of " + std::to_string(result.value) + " bytes without its complement";
  }
  return std::string("The buffer holds valid ") + layout.name + " chunk data";
}

}  // namespace Kestravon::GenApi::Detail
