#pragma once
// What one engine reads of every feature of a node map, as text, so that two
// engines can be compared field by field. A failed read is kept as "!" and the
// engine's message: two failures compare equal whatever their messages.

#include <map>
#include <string>
#include <vector>

typedef struct _ArvGc ArvGc;

namespace Kestravon::GenApi {
class NodeMap;
}

namespace Kestravon::Testing {

// Field name to value text: kind, access, value, int, min, max, inc, unit,
// entries ("Name=value", sorted), symbolics (available ones, in document
// order), maxlength, address, length, features.
using FeatureView = std::map<std::string, std::string>;
// Feature name to its fields. Enumeration entries appear inside their
// enumeration ("entries", "symbolics"), not on their own.
using Snapshot = std::map<std::string, FeatureView>;

Snapshot ReadAravis(ArvGc* genicam);
Snapshot ReadOurs(GenApi::NodeMap& map);

// Writes a feature from text through one engine, with the typed call of the
// feature's kind (integer, float, boolean "true"/"false", enumeration symbolic,
// string). Returns the error message, empty on success.
std::string WriteAravis(ArvGc* genicam, const std::string& feature, const std::string& value);
std::string WriteOurs(GenApi::NodeMap& map, const std::string& feature, const std::string& value);

struct Difference {
  std::string feature;
  std::string field;
  std::string ours;
  std::string aravis;
};

// Every field that differs, and every feature one engine has and the other has
// not (field "present").
std::vector<Difference> Compare(const Snapshot& ours, const Snapshot& aravis);

// Number formatting both views share: integers in decimal, doubles with 17 digits.
std::string Text(long long value);
std::string Text(double value);
std::string Join(const std::vector<std::string>& items);

}  // namespace Kestravon::Testing
