#pragma once
// One property a native node reports about itself: its value and attribute
// strings, each split at every tab character.

#include <KestravonNET/Runtime/Export.h>

#include <string>
#include <vector>

namespace KestravonNET::GenApi {

class KESTRAVONNET_API Property {
 public:
  Property(const std::string& value, const std::string& attribute);

  // Copies: changing them leaves the property as it was.
  std::vector<std::string> Values() const { return valueList_; }
  std::vector<std::string> Attributes() const { return attrList_; }

 private:
  std::vector<std::string> valueList_;
  std::vector<std::string> attrList_;
};

}  // namespace KestravonNET::GenApi
