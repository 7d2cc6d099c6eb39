#pragma once
// The chunk values that travel with an image: exposure, gain, counters,
// time stamps, 3-D scan coordinates. Producers and chunk parsing fill the
// record; applications read it through the image. A value never filled reads
// as 0 and reports itself absent through Has().

#include <Kestravon/Export.h>

#include <cstdint>

namespace Kestravon {

class KESTRAVON_API ChunkData {
 public:
  // One number per value, in the order of ChunkData.def.
  enum class Value : uint32_t {
#define KESTRAVON_CHUNK_VALUE(type, name) name,
#include <Kestravon/ChunkData.def>
#undef KESTRAVON_CHUNK_VALUE
    Count
  };

  // Read operations, one per value.
#define KESTRAVON_CHUNK_VALUE(type, name) \
  type Get##name() const { return name##_; }
#include <Kestravon/ChunkData.def>
#undef KESTRAVON_CHUNK_VALUE

  // Fill operations, one per value; each marks its value present.
#define KESTRAVON_CHUNK_VALUE(type, name) \
  void Set##name(type value) {            \
    name##_ = value;                      \
    present_ |= Bit(Value::name);         \
  }
#include <Kestravon/ChunkData.def>
#undef KESTRAVON_CHUNK_VALUE

  // Whether a value was filled.
  bool Has(Value value) const { return (present_ & Bit(value)) != 0; }
  // Every value back to 0 and absent.
  void Clear() { *this = ChunkData(); }

 private:
  static constexpr uint64_t Bit(Value value) { return uint64_t{1} << static_cast<uint32_t>(value); }
  static_assert(static_cast<uint32_t>(Value::Count) <= 64);

#define KESTRAVON_CHUNK_VALUE(type, name) type name##_ = 0;
#include <Kestravon/ChunkData.def>
#undef KESTRAVON_CHUNK_VALUE
  uint64_t present_ = 0;
};

}  // namespace Kestravon
