/*
 * Gathers the named inputs of a formula while a node is configured, compiles the formula against
 * them, and reads the bound nodes at evaluation. Each name becomes an index into bindings_, and
 * that index is what the compiled program hands to NodeVariables. Bindings are therefore only
 * appended, never moved or removed. The pVariables a formula uses must be configured before
 * Compile, which looks names up as they stand at that moment.
 */
#include "genapi/FormulaInputs.h"

#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/IEnumEntry.h>
#include <Kestravon/GenApi/IEnumeration.h>

#include "genapi/LoadContext.h"
#include "genapi/NodeMapImpl.h"

#include <algorithm>
#include <utility>

namespace Kestravon::GenApi::Detail {

namespace {

struct FacetName {
  std::string_view suffix;
  Facet facet;
};

// Caller is left out so that no suffix can select it. Names with "Entry." are handled in
// ResolveSuffix, as they need the entry's name as well.
constexpr FacetName kFacets[] = {
    {"Value", Facet::Value},
    {"Min", Facet::Min},
    {"Max", Facet::Max},
    {"Inc", Facet::Inc},
    {"AccessMode", Facet::AccessMode},
    {"Visibility", Facet::Visibility},
    {"CachingMode", Facet::CachingMode},
};

std::optional<Facet> FindFacet(std::string_view suffix) {
  for (const FacetName& f : kFacets)
    if (f.suffix == suffix) return f.facet;
  return std::nullopt;
}

}  // namespace

bool FormulaInputs::Configure(const XmlElement& e, LoadContext& context) {
  switch (e.id) {
    case ElementId::pVariable: {
      if (e.name.empty()) context.Fail(e, "pVariable needs a Name");
      Node* node = context.Resolve(e, kCapIntegerLike | kCapFloat, kLinkRead | kLinkValue);
      // A Name like "X.Max" binds that facet under the whole name.
      const size_t dot = e.name.find('.');
      // The suffix starts after the first dot: "X.Max" gives Max, while "X" and a name with an
      // unknown suffix such as "X.Foo" fall back to Value.
      const std::optional<Facet> facet =
          dot == std::string_view::npos ? std::nullopt : FindFacet(e.name.substr(dot + 1));
      // named_ and names_ grow together; position k in both belongs to the same pVariable.
      named_.push_back(Bind(node, facet.value_or(Facet::Value)));
      names_.emplace_back(e.name);
      return true;
    }
    case ElementId::Constant:
      if (e.name.empty()) context.Fail(e, "Constant needs a Name");
      // Name and text are copied because the element holds only views, and the loader drops its
      // tree before nodes finish.
      definitions_.constants.emplace_back(std::string(e.name), std::string(e.text));
      return true;
    case ElementId::Expression:
      if (e.name.empty()) context.Fail(e, "Expression needs a Name");
      definitions_.expressions.emplace_back(std::string(e.name), std::string(e.text));
      return true;
    default:
      return false;
  }
}

// Returns the index of an equal binding if there is one, so two variables on the same node and
// facet share an index. Indices already given out stay valid as the list grows.
uint32_t FormulaInputs::Bind(Node* node, Facet facet) {
  for (uint32_t k = 0; k < bindings_.size(); ++k)
    if (bindings_[k].node == node && bindings_[k].facet == facet) return k;
  bindings_.push_back(VariableBinding{node, facet});
  return static_cast<uint32_t>(bindings_.size() - 1);
}

// Handles a suffix written in the formula: with a pVariable "X", the name "X.Max" splits into "X"
// and "Max" and is bound to that node's maximum. An unknown variable or facet gives an empty
// result, a bad entry reference throws.
std::optional<Formula::NameMeaning> FormulaInputs::ResolveSuffix(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view variable = name.substr(0, dot);
  const std::string_view suffix = name.substr(dot + 1);
  const auto found = std::find(names_.begin(), names_.end(), variable);
  if (found == names_.end()) return std::nullopt;
  Node* node = bindings_[named_[static_cast<size_t>(found - names_.begin())]].node;
  Formula::NameMeaning meaning;
  if (suffix.starts_with("Entry.")) {
    // Six is the length of "Entry.", so "X.Entry.Fast" leaves "Fast".
    const std::string_view entryName = suffix.substr(6);
    auto* enumeration = dynamic_cast<IEnumeration*>(node);
    if (!enumeration || (node->Caps() & kCapEnumeration) == 0)
      KESTRAVON_THROW(GENICAM_ERR_PROPERTY,
                      ("'" + std::string(name) + "': " + node->Name() + " is not an enumeration").c_str());
    NodeList_t entries;
    enumeration->GetEntries(entries);
    for (INode* entry : entries) {
      auto* value = dynamic_cast<IEnumEntry*>(entry);
      if (!value) continue;
      // An entry matches by its node name, built by the loader as "EnumEntry_X_Fast" for an
      // enumeration X, or by its short name "Fast".
      if (std::string_view(entry->GetName().c_str()) == entryName ||
          std::string_view(value->GetSymbolic().c_str()) == entryName) {
        meaning.isLiteral = true;
        meaning.literal = Formula::Value::Int(value->GetValue());
        return meaning;
      }
    }
    KESTRAVON_THROW(
        GENICAM_ERR_PROPERTY,
        ("'" + std::string(name) + "': " + node->Name() + " has no entry '" + std::string(entryName) + "'").c_str());
  }
  const std::optional<Facet> facet = FindFacet(suffix);
  if (!facet) return std::nullopt;
  meaning.variable = Bind(node, *facet);
  return meaning;
}

Formula::Program FormulaInputs::Compile(LoadContext& context, ElementId element, ptrdiff_t sourceOffset,
                                        std::string_view formula, Formula::Mode mode, const char* extra) {
  // The names of the pVariables, in their order, then extra, stand for their
  // bindings: the program's variable indices are those of the bindings.
  struct Scope {
    FormulaInputs& inputs;
    const char* extra;
    // The 0 is a mere filler when there is no extra name; the resolver tests extra before it uses
    // the index.
    uint32_t extraIndex;
  } scope{*this, extra, extra ? Bind(nullptr, Facet::Caller) : 0};
  struct Resolving {
    Formula::Definitions& definitions;
    // The resolver refers to the local scope object, so it must be cleared on every way out,
    // exceptions included, or definitions_ would keep a dangling reference.
    ~Resolving() { definitions.resolve = nullptr; }
  } resolving{definitions_};
  // Whole names come first: a pVariable actually named "X.Max" takes precedence over the maximum
  // of a pVariable "X", and a pVariable with the same name as extra hides the caller's value.
  definitions_.resolve = [&scope](std::string_view name) -> std::optional<Formula::NameMeaning> {
    const FormulaInputs& inputs = scope.inputs;
    for (size_t k = 0; k < inputs.names_.size(); ++k)
      if (inputs.names_[k] == name) return Formula::NameMeaning{false, inputs.named_[k], {}};
    if (scope.extra && name == scope.extra) return Formula::NameMeaning{false, scope.extraIndex, {}};
    return scope.inputs.ResolveSuffix(name);
  };
  try {
    Formula::Program program = Formula::Program::Compile(formula, definitions_, mode);
    // The loader allocates the shared scratch space once, after all nodes have finished, so each
    // program has to register its needs before then.
    context.Map().formulaScratch_.Reserve(program);
    return program;
  } catch (const Exception& error) {
    // FailAt always throws, turning the compile error into a fault of the formula's element; no
    // path leaves without a program or an exception.
    context.FailAt(element, sourceOffset, error.GetErrorMessage());
  }
}

// Needs a binding with a node: the Caller binding has a null one, and Read answers it before
// coming here.
Formula::Value NodeVariables::ReadFacet(const VariableBinding& binding) {
  Node& node = *binding.node;
  const bool isFloat = (node.Caps() & kCapFloat) != 0;
  switch (binding.facet) {
    case Facet::Min:
      return isFloat ? Formula::Value::Float(node.FloatMin()) : Formula::Value::Int(node.IntMin());
    case Facet::Max:
      return isFloat ? Formula::Value::Float(node.FloatMax()) : Formula::Value::Int(node.IntMax());
    case Facet::Inc:
      // A float node without an increment yields 0.0, so the formula still gets a number.
      if (isFloat) return Formula::Value::Float(node.FloatHasInc() ? node.FloatInc() : 0.0);
      return Formula::Value::Int(node.IntInc());
    case Facet::AccessMode:
      return Formula::Value::Int(node.Access());
    case Facet::Visibility:
      return Formula::Value::Int(node.GetVisibility());
    case Facet::CachingMode:
      return Formula::Value::Int(node.GetCachingMode());
    // Read deals with both of these itself; the cases only complete the switch.
    case Facet::Value:
    case Facet::Caller:
      break;
  }
  return {};
}

}  // namespace Kestravon::GenApi::Detail
