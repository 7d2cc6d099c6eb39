#pragma once
// A monotonic arena for what a node map keeps for its whole life: texts
// (names, properties) and small arrays of plain data. Nothing is freed before
// the arena itself, so pointers into it stay valid as long as the map.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Kestravon::GenApi::Detail {

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // A NUL-terminated copy of the text.
  const char* Store(std::string_view text);
  // Uninitialised storage for count objects of a trivially destructible type.
  template <class T>
  T* Allocate(size_t count) {
    static_assert(std::is_trivially_destructible_v<T>);
    if (count == 0) return nullptr;
    return static_cast<T*>(Raw(sizeof(T) * count, alignof(T)));
  }
  // Uninitialised storage for any object.
  void* AllocateBytes(size_t bytes, size_t alignment) { return Raw(bytes, alignment); }
  // A copy of the elements.
  template <class T>
  T* Copy(const T* data, size_t count) {
    T* out = Allocate<T>(count);
    for (size_t i = 0; i < count; ++i) new (out + i) T(data[i]);
    return out;
  }

 private:
  void* Raw(size_t bytes, size_t alignment);

  static constexpr size_t kChunkBytes = 16 * 1024;
  std::vector<std::unique_ptr<unsigned char[]>> chunks_;
  unsigned char* next_ = nullptr;
  size_t left_ = 0;
};

}  // namespace Kestravon::GenApi::Detail
