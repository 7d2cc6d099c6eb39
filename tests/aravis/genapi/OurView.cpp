// Our side of the comparison: the engine's reading of every feature, through
// the public interfaces only.
#include "FeatureView.h"

#include <Kestravon/CodePage.h>
#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/GenApi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace Kestravon::Testing {

using namespace Kestravon::GenApi;

namespace {

// Reading and formatting both happen inside the try, so an engine error in either becomes the "!"
// text of this one field and the other fields are still read. Exceptions of other types pass
// through and end the test.
template <typename Read, typename Format>
std::string Get(Read read, Format format) {
  try {
    return format(read());
  } catch (const Kestravon::Exception& e) {
    return std::string("!") + e.GetErrorMessage();
  }
}

// Takes the stored size, so a zero byte inside the text does not cut it short.
std::string Str(const GenICam::gcstring& text) { return std::string(text.c_str(), text.size()); }
// Our texts from the description are Windows-1252, Aravis's UTF-8.
std::string XmlText(const GenICam::gcstring& text) {
  // The degree sign, for one, is the byte B0 here and the two bytes C2 B0 in UTF-8; without the
  // conversion a unit such as °C would count as a difference.
  return CodePage::AnsiToUtf8(std::string_view(text.c_str(), text.size()));
}
// The cast picks the overload: where int64_t is long, a call of Text would be ambiguous between
// long long and double.
std::string Num(int64_t value) { return Text(static_cast<long long>(value)); }
std::string Dbl(double value) { return Text(value); }

// The rows of the comparison rank and compare these very texts, so a changed spelling would leave
// access differences unexplained.
std::string AccessText(EAccessMode mode) {
  switch (mode) {
    case NI:
      return "NI";
    case NA:
      return "NA";
    case WO:
      return "WO";
    case RO:
      return "RO";
    case RW:
      return "RW";
    default:
      return "undefined";
  }
}

// Every field has a Get of its own: a value that matches no entry fails "value" and still leaves
// the entries to be compared.
void ReadEnumeration(IEnumeration& node, FeatureView& view) {
  view["value"] = Get([&] { return node.ToString(); }, Str);
  view["int"] = Get([&] { return node.GetIntValue(); }, Num);
  view["entries"] = Get(
      [&] {
        NodeList_t entries;
        node.GetEntries(entries);
        std::vector<std::string> texts;
        for (INode* entry : entries) {
          auto* e = dynamic_cast<IEnumEntry*>(entry);
          texts.push_back(e == nullptr ? "?" : Str(e->GetSymbolic()) + "=" + Num(e->GetValue()));
        }
        // Sorted, so that the order in which an engine lists its entries makes no difference. The
        // symbolics below are not sorted, so their order is compared too.
        std::sort(texts.begin(), texts.end());
        return texts;
      },
      Join);
  view["symbolics"] = Get(
      [&] {
        StringList_t symbolics;
        node.GetSymbolics(symbolics);
        std::vector<std::string> texts;
        for (const auto& s : symbolics) texts.push_back(Str(s));
        return texts;
      },
      Join);
}

std::string RepresentationText(ERepresentation representation) {
  // A defined representation goes in as the number of its enumerator, so the other view has to use
  // the same numbering.
  return representation == _UndefinedRepresentation ? "undefined" : Num(representation);
}

std::string VisibilityText(EVisibility visibility) {
  switch (visibility) {
    case Beginner:
      return "Beginner";
    case Expert:
      return "Expert";
    case Guru:
      return "Guru";
    case Invisible:
      return "Invisible";
    default:
      return "undefined";
  }
}

// Fields that do not belong to the node's kind stay out of the view altogether.
FeatureView ReadFeature(INode& node) {
  FeatureView view;
  view["access"] = Get([&] { return node.GetAccessMode(); }, AccessText);
  view["displayname"] = XmlText(node.GetDisplayName());
  view["tooltip"] = XmlText(node.GetToolTip());
  view["description"] = XmlText(node.GetDescription());
  view["visibility"] = VisibilityText(node.GetVisibility());
  view["namespace"] = node.GetNameSpace() == Standard ? "Standard"
                      : node.GetNameSpace() == Custom ? "Custom"
                                                      : "undefined";
  // A node can have several of these interfaces, and the first match decides its kind, so the
  // order matters. An integer held in a register is an Integer here; Register remains for nodes
  // with none of the kinds above it.
  if (auto* e = dynamic_cast<IEnumeration*>(&node)) {
    view["kind"] = "Enumeration";
    ReadEnumeration(*e, view);
  } else if (auto* b = dynamic_cast<IBoolean*>(&node)) {
    view["kind"] = "Boolean";
    view["value"] = Get([&] { return b->GetValue(); }, [](bool v) { return std::string(v ? "true" : "false"); });
  } else if (dynamic_cast<ICommand*>(&node) != nullptr) {
    view["kind"] = "Command";
  } else if (auto* c = dynamic_cast<ICategory*>(&node)) {
    view["kind"] = "Category";
    view["features"] = Get(
        [&] {
          FeatureList_t features;
          c->GetFeatures(features);
          std::vector<std::string> names;
          for (IValue* f : features) names.push_back(f->GetNode() != nullptr ? Str(f->GetNode()->GetName()) : "?");
          return names;
        },
        Join);
  } else if (auto* i = dynamic_cast<IInteger*>(&node)) {
    view["kind"] = "Integer";
    // Value and limits are read one by one, so a minimum that fails does not hide the maximum.
    view["value"] = Get([&] { return i->GetValue(); }, Num);
    view["min"] = Get([&] { return i->GetMin(); }, Num);
    view["max"] = Get([&] { return i->GetMax(); }, Num);
    view["inc"] = Get([&] { return i->GetInc(); }, Num);
    view["unit"] = XmlText(i->GetUnit());
    view["representation"] = Get([&] { return i->GetRepresentation(); }, RepresentationText);
  } else if (auto* f = dynamic_cast<IFloat*>(&node)) {
    view["kind"] = "Float";
    view["value"] = Get([&] { return f->GetValue(); }, Dbl);
    view["min"] = Get([&] { return f->GetMin(); }, Dbl);
    view["max"] = Get([&] { return f->GetMax(); }, Dbl);
    // HasInc is asked inside the read, so that its failure is caught as well. The result is
    // already text, hence the formatter that passes it on; "none" is the word the comparison's row
    // on missing increments looks for.
    view["inc"] = Get([&] { return f->HasInc() ? Dbl(f->GetInc()) : std::string("none"); },
                      [](const std::string& s) { return s; });
    view["unit"] = XmlText(f->GetUnit());
    view["representation"] = Get([&] { return f->GetRepresentation(); }, RepresentationText);
  } else if (auto* s = dynamic_cast<IString*>(&node)) {
    view["kind"] = "String";
    view["value"] = Get([&] { return s->GetValue(); }, Str);
    view["maxlength"] = Get([&] { return s->GetMaxLength(); }, Num);
  } else if (dynamic_cast<IPort*>(&node) != nullptr) {
    view["kind"] = "Port";
  } else if (dynamic_cast<IRegister*>(&node) != nullptr) {
    view["kind"] = "Register";
  } else {
    view["kind"] = "Node";
  }
  // Asked again apart from the kind, so that an Integer, Float or String that lives in a register
  // also shows its address and length.
  if (auto* r = dynamic_cast<IRegister*>(&node)) {
    view["address"] = Get([&] { return r->GetAddress(); }, Num);
    view["length"] = Get([&] { return r->GetLength(); }, Num);
  }
  return view;
}

}  // namespace

Snapshot ReadOurs(NodeMap& map) {
  Snapshot snapshot;
  NodeList_t nodes;
  map.GetNodes(nodes);
  for (INode* node : nodes) {
    // An entry that became a feature of its own would be reported as missing from Aravis's
    // snapshot, where entries appear inside their enumeration only.
    if (dynamic_cast<IEnumEntry*>(node) != nullptr) continue;
    snapshot[Str(node->GetName())] = ReadFeature(*node);
  }
  return snapshot;
}

// Nothing is thrown for an unknown feature, a kind without a typed write or a refusal by the
// engine: each comes back as a message.
std::string WriteOurs(NodeMap& map, const std::string& feature, const std::string& value) {
  INode* node = map.GetNode(feature.c_str());
  if (node == nullptr) return "we have no feature " + feature;
  try {
    // The casts follow the order of ReadFeature, so a node is written as the kind it was read as.
    // Any Boolean text other than "true" writes false. Integers are parsed with base 0: "0x10" is
    // 16, and "010" is octal 8.
    if (auto* e = dynamic_cast<IEnumeration*>(node))
      e->FromString(value.c_str());
    else if (auto* b = dynamic_cast<IBoolean*>(node))
      b->SetValue(value == "true");
    else if (auto* i = dynamic_cast<IInteger*>(node))
      i->SetValue(std::strtoll(value.c_str(), nullptr, 0));
    else if (auto* f = dynamic_cast<IFloat*>(node))
      f->SetValue(std::strtod(value.c_str(), nullptr));
    else if (auto* s = dynamic_cast<IString*>(node))
      s->SetValue(value.c_str());
    else
      return "no typed write for " + feature;
  } catch (const Kestravon::Exception& e) {
    std::string message = e.GetErrorMessage();
    // An empty text means success to the caller, so an error without a message gets a word of its
    // own.
    return message.empty() ? "failed" : message;
  }
  return {};
}

}  // namespace Kestravon::Testing
