#pragma once
// The loader's lookups by pointer (an element of the document, a node): an
// open-addressed table in one array, at most half full, so that filing an
// entry allocates nothing of its own. Keys are never null.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Kestravon::GenApi::Detail {

class Node;

class PointerMap {
 public:
  // The node filed under key, or null.
  Node* Find(const void* key) const {
    if (slots_.empty()) return nullptr;
    for (size_t i = Start(key);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].key == key) return slots_[i].value;
      if (slots_[i].key == nullptr) return nullptr;
    }
  }
  // Files value under key, in place of what was filed under it.
  void Set(const void* key, Node* value) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    for (size_t i = Start(key);; i = (i + 1) & (slots_.size() - 1)) {
      Slot& slot = slots_[i];
      if (slot.key == nullptr) ++count_;
      if (slot.key == nullptr || slot.key == key) {
        slot = {key, value};
        return;
      }
    }
  }

 private:
  struct Slot {
    const void* key = nullptr;
    Node* value = nullptr;
  };
  // The top bits of the address times 2^64 / golden ratio: neighbouring
  // addresses spread over the table.
  size_t Start(const void* key) const {
    return static_cast<size_t>((static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull) >>
                               shift_);
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    const size_t size = old.empty() ? 16 : old.size() * 2;
    slots_.assign(size, Slot{});
    shift_ = 64;
    for (size_t s = size; s > 1; s >>= 1) --shift_;
    count_ = 0;
    for (const Slot& slot : old)
      if (slot.key != nullptr) Set(slot.key, slot.value);
  }

  std::vector<Slot> slots_;  // a power of two in size, or empty
  size_t count_ = 0;
  unsigned shift_ = 64;  // 64 - log2(slots_.size())
};

}  // namespace Kestravon::GenApi::Detail
