#include "genapi/Arena.h"

#include <cstring>

namespace Kestravon::GenApi::Detail {

const char* Arena::Store(std::string_view text) {
  char* out = static_cast<char*>(Raw(text.size() + 1, 1));
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return out;
}

void* Arena::Raw(size_t bytes, size_t alignment) {
  const size_t pad = (alignment - reinterpret_cast<uintptr_t>(next_) % alignment) % alignment;
  if (next_ == nullptr || pad + bytes > left_) {
    // Large requests get a chunk of their own so the current one keeps its room.
    const size_t size = bytes + alignment > kChunkBytes / 4 ? bytes + alignment : kChunkBytes;
    chunks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(size));
    unsigned char* base = chunks_.back().get();
    const size_t basePad = (alignment - reinterpret_cast<uintptr_t>(base) % alignment) % alignment;
    if (size != kChunkBytes) return base + basePad;
    next_ = base + basePad;
    left_ = size - basePad;
  } else {
    next_ += pad;
    left_ -= pad;
  }
  void* out = next_;
  next_ += bytes;
  left_ -= bytes;
  return out;
}

}  // namespace Kestravon::GenApi::Detail
