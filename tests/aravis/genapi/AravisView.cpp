// Aravis's side of the comparison: its own engine's reading of every feature.
#include "FeatureView.h"

#include <Kestravon/Limits.h>

#include <arv.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace Kestravon::Testing {

namespace {

// Runs one Aravis read; a GError becomes "!<message>".
template <typename Read, typename Format>
std::string Get(Read read, Format format) {
  // GLib wants the error pointer null before the call. When it comes back set, the value is
  // ignored and `format` never runs, so a failed read turns into text that is compared like any
  // other value.
  GError* error = nullptr;
  auto value = read(&error);
  if (error != nullptr) {
    std::string text = std::string("!") + error->message;
    g_error_free(error);
    return text;
  }
  return format(value);
}

// Building a std::string from null is undefined, so null becomes empty here. An absent text and an
// empty one therefore read the same.
std::string Str(const char* text) { return text != nullptr ? text : ""; }

// "!<step>: <Aravis's message>" for a failed step.
std::string Failed(const char* step, GError* error) {
  std::string text = std::string("!") + step + ": " + error->message;
  g_error_free(error);
  return text;
}

// The checks run from the strongest reason to the weakest: a feature that is not implemented is NI
// whatever its lock says. Each failure returns at once, which also keeps `error` null for the next
// call.
std::string AccessMode(ArvGcFeatureNode* feature) {
  GError* error = nullptr;
  const bool implemented = arv_gc_feature_node_is_implemented(feature, &error);
  if (error != nullptr) return Failed("is-implemented", error);
  if (!implemented) return "NI";
  const bool available = arv_gc_feature_node_is_available(feature, &error);
  if (error != nullptr) return Failed("is-available", error);
  if (!available) return "NA";
  const bool locked = arv_gc_feature_node_is_locked(feature, &error);
  if (error != nullptr) return Failed("is-locked", error);
  // A lock takes away writing only. RW drops to RO, WO has nothing left and becomes NA, and RO
  // stays as it is.
  switch (arv_gc_feature_node_get_actual_access_mode(feature)) {
    case ARV_GC_ACCESS_MODE_RO:
      return "RO";
    case ARV_GC_ACCESS_MODE_WO:
      return locked ? "NA" : "WO";
    case ARV_GC_ACCESS_MODE_RW:
      return locked ? "RO" : "RW";
    default:
      return "undefined";
  }
}

// In the numbering both engines share, Linear 0 to MACAddress 6.
std::string Representation(ArvGcRepresentation representation) {
  return representation == ARV_GC_REPRESENTATION_UNDEFINED ? "undefined" : Text(static_cast<long long>(representation));
}

// Every field is read on its own, so a failing minimum leaves its message in "min" while the value
// and the other fields still get compared. The cast in `num` picks the long long form of Text
// whatever type gint64 is on the platform.
void ReadInteger(ArvGcInteger* node, FeatureView& view) {
  const auto num = [](gint64 v) { return Text(static_cast<long long>(v)); };
  view["value"] = Get([&](GError** e) { return arv_gc_integer_get_value(node, e); }, num);
  view["min"] = Get([&](GError** e) { return arv_gc_integer_get_min(node, e); }, num);
  view["max"] = Get([&](GError** e) { return arv_gc_integer_get_max(node, e); }, num);
  view["inc"] = Get([&](GError** e) { return arv_gc_integer_get_inc(node, e); }, num);
  view["unit"] = Str(arv_gc_integer_get_unit(node));
  view["representation"] = Representation(arv_gc_integer_get_representation(node));
}

void ReadFloat(ArvGcFloat* node, FeatureView& view) {
  const auto num = [](double v) { return Text(v); };
  view["value"] = Get([&](GError** e) { return arv_gc_float_get_value(node, e); }, num);
  view["min"] = Get([&](GError** e) { return arv_gc_float_get_min(node, e); }, num);
  view["max"] = Get([&](GError** e) { return arv_gc_float_get_max(node, e); }, num);
  view["inc"] = Get([&](GError** e) { return arv_gc_float_get_inc(node, e); }, num);
  view["unit"] = Str(arv_gc_float_get_unit(node));
  view["representation"] = Representation(arv_gc_float_get_representation(node));
}

// The current entry is recorded both by name and by number, so a mismatch between the two shows up
// as a difference of its own.
void ReadEnumeration(ArvGcEnumeration* node, FeatureView& view) {
  view["value"] = Get([&](GError** e) { return arv_gc_enumeration_get_string_value(node, e); }, Str);
  view["int"] = Get([&](GError** e) { return arv_gc_enumeration_get_int_value(node, e); },
                    [](gint64 v) { return Text(static_cast<long long>(v)); });
  std::vector<std::string> entries;
  for (const GSList* item = arv_gc_enumeration_get_entries(node); item != nullptr; item = item->next) {
    auto* entry = ARV_GC_ENUM_ENTRY(item->data);
    // An entry whose value cannot be read stays in the list as "Name=!message" and does not hide
    // the others.
    entries.push_back(Str(arv_gc_feature_node_get_name(ARV_GC_FEATURE_NODE(entry))) + "=" +
                      Get([&](GError** e) { return arv_gc_enum_entry_get_value(entry, e); },
                          [](gint64 v) { return Text(static_cast<long long>(v)); }));
  }
  // Aravis lists entries last first; both views sort them (the symbolics keep
  // document order).
  std::sort(entries.begin(), entries.end());
  view["entries"] = Join(entries);
  guint count = 0;
  GError* error = nullptr;
  // The call allocates the array but not the strings in it, which belong to the nodes. Hence the
  // names are copied into `names` and only the array is freed below; g_free accepts null, so the
  // failed case needs no branch.
  const char** symbolics = arv_gc_enumeration_dup_available_string_values(node, &count, &error);
  if (error != nullptr) {
    view["symbolics"] = std::string("!") + error->message;
    g_error_free(error);
  } else {
    std::vector<std::string> names;
    for (guint i = 0; i < count; ++i) names.push_back(Str(symbolics[i]));
    view["symbolics"] = Join(names);
  }
  g_free(symbolics);
}

void ReadRegister(ArvGcRegister* node, FeatureView& view) {
  const auto num = [](guint64 v) { return Text(static_cast<long long>(v)); };
  view["address"] = Get([&](GError** e) { return arv_gc_register_get_address(node, e); }, num);
  view["length"] = Get([&](GError** e) { return arv_gc_register_get_length(node, e); }, num);
}

std::string Visibility(ArvGcVisibility visibility) {
  switch (visibility) {
    case ARV_GC_VISIBILITY_BEGINNER:
      return "Beginner";
    case ARV_GC_VISIBILITY_EXPERT:
      return "Expert";
    case ARV_GC_VISIBILITY_GURU:
      return "Guru";
    case ARV_GC_VISIBILITY_INVISIBLE:
      return "Invisible";
    default:
      return "undefined";
  }
}

std::string NameSpace(ArvGcNameSpace nameSpace) {
  switch (nameSpace) {
    case ARV_GC_NAME_SPACE_STANDARD:
      return "Standard";
    case ARV_GC_NAME_SPACE_CUSTOM:
      return "Custom";
    default:
      return "undefined";
  }
}

void ReadDescriptive(ArvGcFeatureNode* feature, FeatureView& view) {
  // Aravis answers null where the element is absent; the display name is
  // then the node's name, the texts are empty.
  const char* displayName = arv_gc_feature_node_get_display_name(feature);
  // Only null falls back to the node's name; a display name that is present but empty stays empty.
  view["displayname"] = displayName != nullptr ? displayName : Str(arv_gc_feature_node_get_name(feature));
  view["tooltip"] = Str(arv_gc_feature_node_get_tooltip(feature));
  view["description"] = Str(arv_gc_feature_node_get_description(feature));
  view["visibility"] = Visibility(arv_gc_feature_node_get_visibility(feature));
  view["namespace"] = NameSpace(arv_gc_feature_node_get_name_space(feature));
}

// The first matching type decides the kind, so the order matters. An Aravis enumeration also
// implements the integer interface and would be reported as Integer if that test came first.
// Register is tested late for the same reason: an integer stored in a register is an Integer here.
FeatureView ReadFeature(ArvGcFeatureNode* feature) {
  FeatureView view;
  view["access"] = AccessMode(feature);
  ReadDescriptive(feature, view);
  if (ARV_IS_GC_ENUMERATION(feature)) {
    view["kind"] = "Enumeration";
    ReadEnumeration(ARV_GC_ENUMERATION(feature), view);
  } else if (ARV_IS_GC_BOOLEAN(feature)) {
    view["kind"] = "Boolean";
    view["value"] = Get([&](GError** e) { return arv_gc_boolean_get_value(ARV_GC_BOOLEAN(feature), e); },
                        [](gboolean v) { return std::string(v ? "true" : "false"); });
  } else if (ARV_IS_GC_COMMAND(feature)) {
    view["kind"] = "Command";
  } else if (ARV_IS_GC_CATEGORY(feature)) {
    view["kind"] = "Category";
    // The names keep the order in which Aravis lists them, unlike the enumeration entries, so a
    // category with reordered features counts as different.
    std::vector<std::string> names;
    for (const GSList* item = arv_gc_category_get_features(ARV_GC_CATEGORY(feature)); item != nullptr;
         item = item->next)
      names.push_back(Str(static_cast<const char*>(item->data)));
    view["features"] = Join(names);
  } else if (ARV_IS_GC_INTEGER(feature)) {
    view["kind"] = "Integer";
    ReadInteger(ARV_GC_INTEGER(feature), view);
  } else if (ARV_IS_GC_FLOAT(feature)) {
    view["kind"] = "Float";
    ReadFloat(ARV_GC_FLOAT(feature), view);
  } else if (ARV_IS_GC_STRING(feature)) {
    view["kind"] = "String";
    // Aravis allocates a string register's whole length before it reads: a
    // length read from memory can be gigabytes. Beyond our engine's register
    // limit, which refuses such a read, the string is not read (Aravis gives a
    // string of its own value no limit and reads it).
    GError* error = nullptr;
    // This length only decides whether the string may be read. Its error is dropped because
    // "maxlength" below asks again and records the message.
    const gint64 length = arv_gc_string_get_max_length(ARV_GC_STRING(feature), &error);
    if (error != nullptr) g_clear_error(&error);
    // A length exactly at the limit is still read; a negative one is not. G_MAXINT64 is the answer
    // for a string without a limit and is let through.
    if (length >= 0 && (static_cast<uint64_t>(length) <= Kestravon::Limits::kMaxRegisterBytes || length == G_MAXINT64))
      view["value"] = Get([&](GError** e) { return arv_gc_string_get_value(ARV_GC_STRING(feature), e); }, Str);
    else
      view["value"] = "!not read: the length is beyond the register limit";
    view["maxlength"] = Get([&](GError** e) { return arv_gc_string_get_max_length(ARV_GC_STRING(feature), e); },
                            [](gint64 v) { return Text(static_cast<long long>(v)); });
  } else if (ARV_IS_GC_PORT(feature)) {
    view["kind"] = "Port";
  } else if (ARV_IS_GC_REGISTER(feature)) {
    view["kind"] = "Register";
  } else {
    view["kind"] = "Node";
  }
  // Stands outside the chain above so that an Integer, Float or String backed by a register gets
  // its address and length as well as its typed fields.
  if (ARV_IS_GC_REGISTER(feature)) ReadRegister(ARV_GC_REGISTER(feature), view);
  return view;
}

// Visits the tree depth first, going down through nodes that are not features too, since features
// may sit inside them. The snapshot is keyed by name, so of two nodes with the same name the one
// visited later remains.
void Walk(ArvDomNode* parent, Snapshot& snapshot) {
  for (ArvDomNode* node = arv_dom_node_get_first_child(parent); node != nullptr;
       node = arv_dom_node_get_next_sibling(node)) {
    // Skips the entry and everything below it; entries are already reported in the "entries" field
    // of their enumeration.
    if (ARV_IS_GC_ENUM_ENTRY(node)) continue;
    if (ARV_IS_GC_FEATURE_NODE(node)) {
      const char* name = arv_gc_feature_node_get_name(ARV_GC_FEATURE_NODE(node));
      // A feature without a name has no key to be compared under and is left out, but its children
      // are still walked.
      if (name != nullptr) snapshot[name] = ReadFeature(ARV_GC_FEATURE_NODE(node));
    }
    // Struct entries sit inside their StructReg.
    Walk(node, snapshot);
  }
}

}  // namespace

// A document without a root element gives an empty snapshot, not an error.
Snapshot ReadAravis(ArvGc* genicam) {
  Snapshot snapshot;
  ArvDomElement* root = arv_dom_document_get_document_element(ARV_DOM_DOCUMENT(genicam));
  if (root != nullptr) Walk(ARV_DOM_NODE(root), snapshot);
  return snapshot;
}

// Returns an empty string when Aravis accepted the write and a message otherwise; callers tell
// success by emptiness alone. Commands, categories and plain registers have no typed write and are
// refused before the device is touched.
std::string WriteAravis(ArvGc* genicam, const std::string& feature, const std::string& value) {
  ArvGcNode* node = arv_gc_get_node(genicam, feature.c_str());
  if (node == nullptr) return "Aravis has no feature " + feature;
  GError* error = nullptr;
  // Enumeration comes before Integer, as in ReadFeature, so that the value is taken as an entry
  // name. For a Boolean only "true" writes true; "1" writes false. Integers are parsed with base
  // 0, so "0x10" is 16 and "010" is 8, and text that is no number becomes 0.
  if (ARV_IS_GC_ENUMERATION(node))
    arv_gc_enumeration_set_string_value(ARV_GC_ENUMERATION(node), value.c_str(), &error);
  else if (ARV_IS_GC_BOOLEAN(node))
    arv_gc_boolean_set_value(ARV_GC_BOOLEAN(node), value == "true", &error);
  else if (ARV_IS_GC_INTEGER(node))
    arv_gc_integer_set_value(ARV_GC_INTEGER(node), std::strtoll(value.c_str(), nullptr, 0), &error);
  else if (ARV_IS_GC_FLOAT(node))
    arv_gc_float_set_value(ARV_GC_FLOAT(node), std::strtod(value.c_str(), nullptr), &error);
  else if (ARV_IS_GC_STRING(node))
    arv_gc_string_set_value(ARV_GC_STRING(node), value.c_str(), &error);
  else
    return "no typed write for " + feature;
  if (error == nullptr) return {};
  std::string message = error->message;
  g_error_free(error);
  // An error with an empty message must not look like success, so it is given a text.
  return message.empty() ? "failed" : message;
}

}  // namespace Kestravon::Testing
