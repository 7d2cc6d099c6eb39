#pragma once
// Lists of interface and camera handles, returned by value.

#include <Kestravon/BasePtr.h>
#include <Kestravon/Export.h>

#include <cstdint>
#include <vector>

namespace Kestravon {

template <class Ptr>
class KESTRAVON_API HandleList {
 public:
  HandleList() = default;
  explicit HandleList(std::vector<Ptr> items) : items_(std::move(items)) {}

  uint32_t GetSize() const { return static_cast<uint32_t>(items_.size()); }
  // The handle at an index; KESTRAVON_ERR_INVALID_INDEX past the end.
  Ptr GetByIndex(uint32_t index) const {
    if (index >= items_.size()) KESTRAVON_THROW(KESTRAVON_ERR_INVALID_INDEX, "List index out of range");
    return items_[index];
  }
  Ptr operator[](uint32_t index) const { return GetByIndex(index); }
  void Append(Ptr item) { items_.push_back(std::move(item)); }
  void Clear() { items_.clear(); }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<Ptr> items_;
};

using InterfaceList = HandleList<InterfacePtr>;
using CameraList = HandleList<CameraPtr>;

}  // namespace Kestravon
