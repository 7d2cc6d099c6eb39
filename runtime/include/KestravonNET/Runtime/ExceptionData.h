#pragma once
// The user data attached to an exception: an insertion-ordered dictionary from
// a text key to a text or 32-bit integer value.

#include <KestravonNET/Runtime/Export.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace KestravonNET::Runtime {

using ExceptionDataValue = std::variant<std::string, int32_t>;

// Entries stay in the order their keys were first added; replacing the value
// of a key keeps its position. An exception carries a handful of entries, so a
// vector with a linear search is both the simplest and the fastest layout.
class KESTRAVONNET_API ExceptionData {
 public:
  using value_type = std::pair<std::string, ExceptionDataValue>;
  using const_iterator = std::vector<value_type>::const_iterator;

  int32_t Count() const;
  bool Contains(std::string_view key) const;

  // Appends a new key; throws DuplicateKeyException if the key exists (the
  // existing value is kept).
  void Add(std::string key, ExceptionDataValue value);

  // Replaces the value of an existing key in place, or appends a new key.
  void Set(std::string key, ExceptionDataValue value);

  // Throws KeyNotFoundException for a missing key.
  const ExceptionDataValue& Get(std::string_view key) const;

  // Returns whether the key was present.
  bool Remove(std::string_view key);
  void Clear();

  // The value of an existing key, or of a newly appended key holding an empty
  // string, so that `data["key"] = value` replaces or inserts.
  ExceptionDataValue& operator[](std::string_view key);
  // Same as Get.
  const ExceptionDataValue& operator[](std::string_view key) const;

  const_iterator begin() const;
  const_iterator end() const;

 private:
  const value_type* Find(std::string_view key) const;
  value_type* Find(std::string_view key);

  std::vector<value_type> entries_;
};

}  // namespace KestravonNET::Runtime
