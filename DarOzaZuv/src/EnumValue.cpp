/*
 * Carries an enumeration value as a name, a number or both, depending on the constructor used.
 * Asking for a form that was not given throws InvalidOperationException, which Enumeration relies
 * on to find out what it received.
 */
#include <KestravonNET/GenApi/EnumValue.h>
#include <KestravonNET/Runtime/Exceptions.h>

namespace KestravonNET::GenApi {

EnumValue::EnumValue(const std::string& stringValue, int64_t intValue)
    : stringValue_(stringValue), intValue_(intValue), intValueSet_(true) {}
EnumValue::EnumValue(int64_t value) : intValue_(value), intValueSet_(true) {}
EnumValue::EnumValue(const std::string& value) : stringValue_(value) {}
// A null pointer leaves both forms unset, so String and Int both throw.
EnumValue::EnumValue(const char* value) {
  if (value != nullptr) stringValue_ = value;
}

const std::string& EnumValue::String() const {
  if (!stringValue_) throw Runtime::InvalidOperationException("System::String value not set.");
  return *stringValue_;
}

int64_t EnumValue::Int() const {
  if (!intValueSet_) throw Runtime::InvalidOperationException("Integer value not set.");
  return intValue_;
}

}  // namespace KestravonNET::GenApi
