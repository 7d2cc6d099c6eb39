#pragma once
// What SwissKnife, IntSwissKnife, Converter and IntConverter share: the
// formula's variables (pVariable), Constants and Expressions, compiled once
// at load, and the variable source that reads the variable nodes.

#include "genapi/Node.h"
#include "genapi/formula/Formula.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Kestravon::GenApi::Detail {

class LoadContext;

class FormulaInputs {
 public:
  // Takes pVariable, Constant and Expression; false for other elements.
  bool Configure(const XmlElement& element, LoadContext& context);
  // Compiles a formula; extra names a variable the caller supplies itself
  // (TO or FROM), which then has the last index. Errors name the node.
  Formula::Program Compile(LoadContext& context, const Node& owner, std::string_view formula, Formula::Mode mode,
                           const char* extra) const;
  const std::vector<Node*>& Nodes() const { return nodes_; }

 private:
  Formula::Definitions definitions_;
  std::vector<Node*> nodes_;
};

// Reads the variable nodes of one evaluation; the index past the nodes is the
// caller's own value.
class NodeVariables final : public Formula::IVariableSource {
 public:
  NodeVariables(const std::vector<Node*>& nodes, bool ignoreCache, Formula::Value extra = {})
      : nodes_(nodes), extra_(extra), ignoreCache_(ignoreCache) {}
  Formula::Value Read(uint32_t index) override {
    if (index >= nodes_.size()) return extra_;
    Node& node = *nodes_[index];
    if ((node.Caps() & kCapFloat) != 0) return Formula::Value::Float(node.ReadFloat(false, ignoreCache_));
    return Formula::Value::Int(node.ReadInt(false, ignoreCache_));
  }

 private:
  const std::vector<Node*>& nodes_;
  Formula::Value extra_;
  bool ignoreCache_;
};

}  // namespace Kestravon::GenApi::Detail
