/*
 * Translates between GenApi nodes and the text the tool prints or is given. Each function finds a
 * node's kind by dynamic_cast to the GenApi interfaces, in a fixed order where the first match
 * decides. Reading goes through ValueText. WriteValue checks access, parses the text for the kind,
 * checks the limits, writes, and then reads back through ValueText. Text that cannot be used ends
 * in a ToolError that names the node.
 */
#include "NodeText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "Tool.h"

namespace KestravonTool {

namespace {

// Null when the node does not implement T, so the result serves as both test and pointer.
template <class T>
const T* Is(const GenApi::INode& node) {
  return dynamic_cast<const T*>(&node);
}

std::string Lower(std::string text) {
  // tolower is undefined for negative char values, hence the unsigned char parameter.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Up to ten significant digits without trailing zeros: 12345.678901 becomes 12345.6789.
std::string FloatText(double value) {
  std::ostringstream text;
  text.precision(10);
  text << value;
  return text.str();
}

// Decimal, or hexadecimal after 0x; nothing else.
std::optional<int64_t> ParseInteger(const std::string& raw) {
  const std::string text = Trim(raw);
  int64_t value = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  bool negative = false;
  // One sign at most is taken here. The digits are then parsed as unsigned, which accepts no
  // minus, so "--5" is refused.
  if (begin != end && (*begin == '-' || *begin == '+')) negative = *begin++ == '-';
  int base = 10;
  // At least one character must follow the prefix. A bare "0x" stays decimal, stops at the x and
  // is refused below.
  if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
    begin += 2;
    base = 16;
  }
  if (begin == end) return std::nullopt;
  uint64_t magnitude = 0;
  const auto [stop, error] = std::from_chars(begin, end, magnitude, base);
  if (error != std::errc() || stop != end) return std::nullopt;
  // The negative side reaches one further, so that -9223372036854775808 is accepted while the same
  // number without the sign is not.
  if (magnitude > static_cast<uint64_t>(INT64_MAX) + (negative ? 1 : 0)) return std::nullopt;
  // Negated while still unsigned, because the magnitude of INT64_MIN does not fit in int64_t.
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return value;
}

std::optional<double> ParseFloat(const std::string& raw) {
  const std::string text = Trim(raw);
  if (text.empty()) return std::nullopt;
  char* stop = nullptr;
  const double value = std::strtod(text.c_str(), &stop);
  // The whole text must be consumed, which refuses "1.5ms". The finite test refuses "nan" and
  // "inf", which strtod accepts, and overflow such as "1e999".
  if (stop != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<bool> ParseBool(const std::string& raw) {
  const std::string text = Lower(Trim(raw));
  if (text == "true" || text == "1" || text == "on" || text == "yes") return true;
  if (text == "false" || text == "0" || text == "off" || text == "no") return false;
  return std::nullopt;
}

std::vector<std::string> AvailableEntries(const GenApi::IEnum& enumeration) {
  std::vector<std::string> names;
  const auto entries = enumeration.Entries();
  // No entry list is treated as no choices.
  if (!entries) return names;
  for (const auto& entry : *entries)
    if (entry->IsAvailable()) names.push_back(entry->Symbolic());
  return names;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// "an Integer", "a Float".
std::string KindWithArticle(const GenApi::INode& node) {
  const std::string kind = KindOf(node);
  return (std::string("AEIOU").find(kind.front()) != std::string::npos ? "an " : "a ") + kind;
}

// Being noreturn, it lets callers use the parsed optional right after the check. A message reads
// "Width is an Integer: 'abc' is not an integer".
[[noreturn]] void WrongKind(const GenApi::INode& node, const std::string& text, const char* wanted) {
  throw ToolError(node.Name() + " is " + KindWithArticle(node) + ": '" + text + "' is not " + wanted);
}

}  // namespace

// The order matters for a node with several interfaces: one that is both IEnum and IInteger is
// reported as Enumeration.
std::string KindOf(const GenApi::INode& node) {
  if (Is<GenApi::ICategory>(node)) return "Category";
  if (Is<GenApi::ICommand>(node)) return "Command";
  if (Is<GenApi::IEnum>(node)) return "Enumeration";
  if (Is<GenApi::IBool>(node)) return "Boolean";
  if (Is<GenApi::IInteger>(node)) return "Integer";
  if (Is<GenApi::IFloat>(node)) return "Float";
  if (Is<GenApi::IString>(node)) return "String";
  if (Is<GenApi::IEnumEntry>(node)) return "EnumEntry";
  if (Is<GenApi::IRegister>(node)) return "Register";
  if (Is<GenApi::PortNode>(node)) return "Port";
  return "Node";
}

std::string AccessText(GenApi::AccessMode mode) {
  switch (mode) {
    case GenApi::AccessMode::RW:
      return "RW";
    case GenApi::AccessMode::RO:
      return "RO";
    case GenApi::AccessMode::WO:
      return "WO";
    case GenApi::AccessMode::NA:
      return "NA";
    case GenApi::AccessMode::NI:
      return "NI";
  }
  // Reached only by a value outside the enumerators, which is then shown as not implemented.
  return "NI";
}

std::optional<GenApi::Visibility> ParseVisibility(const std::string& word) {
  const std::string w = Lower(word);
  if (w == "beginner") return GenApi::Visibility::Beginner;
  if (w == "expert") return GenApi::Visibility::Expert;
  if (w == "guru") return GenApi::Visibility::Guru;
  if (w == "invisible") return GenApi::Visibility::Invisible;
  return std::nullopt;
}

std::optional<std::string> ValueText(const GenApi::INode& node) {
  if (Is<GenApi::ICategory>(node) || Is<GenApi::ICommand>(node) || !node.IsReadable()) return std::nullopt;
  if (const auto* f = Is<GenApi::IFloat>(node)) {
    const std::string unit = f->Unit();
    return FloatText(f->Value()) + (unit.empty() ? "" : " " + unit);
  }
  // An enumeration that is also an IInteger is passed over here, so that it reaches ToString below
  // instead of printing its number.
  if (const auto* i = Is<GenApi::IInteger>(node); i != nullptr && !Is<GenApi::IEnum>(node)) {
    if (i->Representation() == GenApi::Representation::HexNumber) {
      std::ostringstream hex;
      // std::hex prints the bits as unsigned: 255 gives 0xff and -1 gives 0xffffffffffffffff.
      hex << "0x" << std::hex << i->Value();
      return hex.str();
    }
    return std::to_string(i->Value());
  }
  if (const auto* b = Is<GenApi::IBool>(node)) return b->Value() ? "true" : "false";
  if (const auto* v = Is<GenApi::IValue>(node)) return v->ToString();
  return std::nullopt;
}

std::string RangeText(const GenApi::INode& node) {
  // Only what can be written has a range worth showing.
  if (!node.IsWritable()) return "";
  try {
    // Tested before IInteger, so an enumeration lists its choices and not numeric limits.
    if (const auto* e = Is<GenApi::IEnum>(node)) return "{" + Joined(AvailableEntries(*e)) + "}";
    if (const auto* i = Is<GenApi::IInteger>(node)) {
      std::string text = "[" + std::to_string(i->Min()) + ".." + std::to_string(i->Max());
      if (i->Increment() > 1) text += " step " + std::to_string(i->Increment());
      return text + "]";
    }
    if (const auto* f = Is<GenApi::IFloat>(node)) return "[" + FloatText(f->Min()) + ".." + FloatText(f->Max()) + "]";
  } catch (const std::exception&) {
    // A range the node cannot give is left out of the listing.
  }
  return "";
}

// The result is never null, so callers can use it without a check.
std::shared_ptr<GenApi::INode> FindNode(GenApi::INodeMap& map, const std::string& name) {
  auto node = map[name];
  if (node == nullptr) throw ToolError("no feature " + name);
  return node;
}

// The access check comes before any parsing, so a read-only node reports its access mode even when
// the text is wrong too.
std::string WriteValue(GenApi::INode& node, const std::string& text) {
  if (Is<GenApi::ICategory>(node)) throw ToolError(node.Name() + " is a Category: it has no value to set");
  if (!node.IsWritable())
    throw ToolError(node.Name() + " is not writable (access " + AccessText(node.AccessMode()) + ")");
  // The text is ignored for a command; writing to one means executing it.
  if (auto* c = dynamic_cast<GenApi::ICommand*>(&node)) {
    c->Execute();
    return "done";
  }
  if (auto* e = dynamic_cast<GenApi::IEnum*>(&node)) {
    const std::string name = Trim(text);
    const auto entry = e->GetEntryByName(name);
    // An entry that exists but is not available now is refused as well, and the message lists only
    // the available ones.
    if (entry == nullptr || !entry->IsAvailable())
      throw ToolError(node.Name() + " has no entry '" + name + "' (choices: " + Joined(AvailableEntries(*e)) + ")");
    e->FromString(name);
  } else if (auto* b = dynamic_cast<GenApi::IBool*>(&node)) {
    const auto value = ParseBool(text);
    if (!value) WrongKind(node, text, "true or false");
    b->Value(*value);
  } else if (auto* i = dynamic_cast<GenApi::IInteger*>(&node)) {
    const auto value = ParseInteger(text);
    if (!value) WrongKind(node, text, "an integer");
    // The limits are read at each write, so the check uses what the node reports at that moment.
    const int64_t min = i->Min(), max = i->Max(), inc = i->Increment();
    if (*value < min || *value > max)
      throw ToolError(node.Name() + ": " + std::to_string(*value) + " is out of range " + std::to_string(min) + ".." +
                      std::to_string(max));
    // Steps count from the minimum, not from zero. With minimum 16 and step 4, 24 passes (8 % 4 =
    // 0) and 22 fails (6 % 4 = 2). Testing inc > 1 first also avoids a modulo by zero.
    if (inc > 1 && (*value - min) % inc != 0)
      throw ToolError(node.Name() + ": " + std::to_string(*value) + " is not " + std::to_string(min) +
                      " plus a multiple of " + std::to_string(inc));
    i->Value(*value);
  } else if (auto* f = dynamic_cast<GenApi::IFloat*>(&node)) {
    const auto value = ParseFloat(text);
    if (!value) WrongKind(node, text, "a number");
    const double min = f->Min(), max = f->Max();
    if (*value < min || *value > max)
      throw ToolError(node.Name() + ": " + FloatText(*value) + " is out of range " + FloatText(min) + ".." +
                      FloatText(max));
    f->Value(*value);
  } else if (auto* s = dynamic_cast<GenApi::IString*>(&node)) {
    // Strings are written untrimmed, since spaces may belong to the value.
    s->Value(text);
  } else if (auto* v = dynamic_cast<GenApi::IValue*>(&node)) {
    v->FromString(text);
  } else {
    throw ToolError(node.Name() + " is " + KindWithArticle(node) + ": it cannot be set");
  }
  // Read back from the node, so the caller sees what it now holds, with a float's unit. A node
  // that can be written but not read gives an empty text.
  return ValueText(node).value_or("");
}

// Missing facts become an empty text instead of the ToolError of FindNode, so a listing goes on
// without them.
std::string FeatureText(const std::shared_ptr<GenApi::INodeMap>& map, const char* name) {
  if (map == nullptr) return "";
  const auto node = (*map)[name];
  if (node == nullptr || !node->IsReadable()) return "";
  return ValueText(*node).value_or("");
}

}  // namespace KestravonTool
