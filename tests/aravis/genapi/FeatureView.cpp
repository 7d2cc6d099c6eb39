/*
 * Compares two snapshots feature by feature and field by field, as text. Both engines' views use
 * the same number formatting and joining from here, so equal readings give equal strings.
 */
#include "FeatureView.h"

#include <cstdio>
#include <set>

namespace Kestravon::Testing {

std::string Text(long long value) { return std::to_string(value); }

// Seventeen significant digits tell any two different doubles apart; 0.1 becomes
// "0.10000000000000001". The longest result is far shorter than 40 characters.
std::string Text(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// {"a", "b"} gives "a,b". The comma depends on the text so far, so empty items at the front leave
// no trace.
std::string Join(const std::vector<std::string>& items) {
  std::string text;
  for (const auto& item : items) text += (text.empty() ? "" : ",") + item;
  return text;
}

namespace {

bool Same(const std::string& a, const std::string& b) {
  if (!a.empty() && !b.empty() && a[0] == '!' && b[0] == '!') return true;
  return a == b;
}

}  // namespace

std::vector<Difference> Compare(const Snapshot& ours, const Snapshot& aravis) {
  std::vector<Difference> differences;
  std::set<std::string> names;
  for (const auto& [name, view] : ours) names.insert(name);
  for (const auto& [name, view] : aravis) names.insert(name);
  for (const auto& name : names) {
    const auto o = ours.find(name);
    const auto a = aravis.find(name);
    if (o == ours.end() || a == aravis.end()) {
      differences.push_back({name, "present", o != ours.end() ? "yes" : "no", a != aravis.end() ? "yes" : "no"});
      continue;
    }
    // The union of both field sets, so a field that one side lacks is compared too, as "(not
    // read)".
    std::set<std::string> fields;
    for (const auto& [field, text] : o->second) fields.insert(field);
    for (const auto& [field, text] : a->second) fields.insert(field);
    for (const auto& field : fields) {
      const auto of = o->second.find(field);
      const auto af = a->second.find(field);
      const std::string ot = of != o->second.end() ? of->second : "(not read)";
      const std::string at = af != a->second.end() ? af->second : "(not read)";
      if (!Same(ot, at)) differences.push_back({name, field, ot, at});
    }
  }
  return differences;
}

}  // namespace Kestravon::Testing
