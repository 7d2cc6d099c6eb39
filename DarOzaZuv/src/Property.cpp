#include <KestravonNET/GenApi/Property.h>

namespace KestravonNET::GenApi {

namespace {
// Splits at every tab: no tab gives one element, an empty text one empty element.
std::vector<std::string> SplitAtTabs(const std::string& text) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type tab = text.find('\t', start);
    if (tab == std::string::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, tab - start));
    start = tab + 1;
  }
}
}  // namespace

Property::Property(const std::string& value, const std::string& attribute)
    : valueList_(SplitAtTabs(value)), attrList_(SplitAtTabs(attribute)) {}

}  // namespace KestravonNET::GenApi
