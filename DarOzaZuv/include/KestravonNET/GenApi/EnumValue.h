#pragma once
// An enumeration's value by name, by number, or both.

#include <KestravonNET/Runtime/Export.h>

#include <cstdint>
#include <optional>
#include <string>

namespace KestravonNET::GenApi {

class KESTRAVONNET_API EnumValue {
 public:
  // Neither form set.
  EnumValue() = default;
  EnumValue(const std::string& stringValue, int64_t intValue);
  EnumValue(int64_t value);             // NOLINT: converts like the integer it holds
  EnumValue(const std::string& value);  // NOLINT
  EnumValue(const char* value);         // NOLINT: a literal is a name

  // InvalidOperationException "System::String value not set." without a name.
  const std::string& String() const;
  // Storing nullopt clears the name form.
  void String(std::optional<std::string> value) { stringValue_ = std::move(value); }
  // InvalidOperationException "Integer value not set." without a number.
  int64_t Int() const;
  void Int(int64_t value) {
    intValue_ = value;
    intValueSet_ = true;
  }

  operator std::string() const { return String(); }  // NOLINT
  operator int64_t() const { return Int(); }         // NOLINT

 private:
  std::optional<std::string> stringValue_;
  int64_t intValue_ = 0;
  bool intValueSet_ = false;
};

}  // namespace KestravonNET::GenApi
