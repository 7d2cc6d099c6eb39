#pragma once
// What SwissKnife, IntSwissKnife, Converter and IntConverter share: the
// formula's variables (pVariable), Constants and Expressions, compiled once
// at load, and the variable source that reads the variable nodes.
//
// A variable reads its node's value, or another facet of it when its name in
// the formula carries a suffix: X.Value, X.Min, X.Max, X.Inc, X.AccessMode,
// X.Visibility, X.CachingMode, or for an enumeration X.Entry.NAME (the value
// of its entry NAME, fixed at load). The suffix may also be part of the
// pVariable's own Name.

#include "genapi/Node.h"
#include "genapi/formula/Formula.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kestravon::GenApi::Detail {

class LoadContext;

// What a variable reads of its node; Caller is the caller's own value (TO or FROM).
enum class Facet : uint8_t { Value, Min, Max, Inc, AccessMode, Visibility, CachingMode, Caller };

struct VariableBinding {
  Node* node;
  Facet facet;
};

class FormulaInputs {
 public:
  // Takes pVariable, Constant and Expression; false for other elements.
  bool Configure(const XmlElement& element, LoadContext& context);
  // Compiles a formula, the text of the element that starts at sourceOffset;
  // extra names a variable the caller supplies itself (TO or FROM). Errors are
  // faults of that element.
  Formula::Program Compile(LoadContext& context, ElementId element, ptrdiff_t sourceOffset, std::string_view formula,
                           Formula::Mode mode, const char* extra);
  const std::vector<VariableBinding>& Bindings() const { return bindings_; }

 private:
  // The variable or fixed value a suffixed name stands for.
  std::optional<Formula::NameMeaning> ResolveSuffix(std::string_view name);
  uint32_t Bind(Node* node, Facet facet);

  // Constants and Expressions; no variables: a compile resolves the names of
  // the pVariables (and of the caller's variable) to their bindings.
  Formula::Definitions definitions_;
  std::vector<VariableBinding> bindings_;  // by variable index
  // The Name of each pVariable and the index of its binding, in their order.
  std::vector<std::string> names_;
  std::vector<uint32_t> named_;
};

// Reads the variables of one evaluation.
class NodeVariables final : public Formula::IVariableSource {
 public:
  NodeVariables(const std::vector<VariableBinding>& bindings, bool ignoreCache, Formula::Value extra = {})
      : bindings_(bindings), extra_(extra), ignoreCache_(ignoreCache) {}
  Formula::Value Read(uint32_t index) override {
    const VariableBinding& binding = bindings_[index];
    if (binding.facet == Facet::Value) [[likely]] {
      Node& node = *binding.node;
      if ((node.Caps() & kCapFloat) != 0) return Formula::Value::Float(node.ReadFloat(false, ignoreCache_));
      return Formula::Value::Int(node.ReadInt(false, ignoreCache_));
    }
    if (binding.facet == Facet::Caller) return extra_;
    return ReadFacet(binding);
  }

 private:
  static Formula::Value ReadFacet(const VariableBinding& binding);

  const std::vector<VariableBinding>& bindings_;
  Formula::Value extra_;
  bool ignoreCache_;
};

}  // namespace Kestravon::GenApi::Detail
