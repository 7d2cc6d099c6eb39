#include "genapi/FormulaInputs.h"

#include <Kestravon/Exception.h>

#include "genapi/LoadContext.h"
#include "genapi/NodeMapImpl.h"

namespace Kestravon::GenApi::Detail {

bool FormulaInputs::Configure(const XmlElement& e, LoadContext& context) {
  switch (e.id) {
    case ElementId::pVariable:
      if (e.name.empty()) context.Fail(e, "pVariable needs a Name");
      nodes_.push_back(context.Resolve(e, kCapIntegerLike | kCapFloat, kLinkRead | kLinkValue));
      definitions_.variables.emplace_back(e.name);
      return true;
    case ElementId::Constant:
      if (e.name.empty()) context.Fail(e, "Constant needs a Name");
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

Formula::Program FormulaInputs::Compile(LoadContext& context, const Node& owner, std::string_view formula,
                                        Formula::Mode mode, const char* extra) const {
  Formula::Definitions definitions = definitions_;
  if (extra) definitions.variables.emplace_back(extra);
  try {
    Formula::Program program = Formula::Program::Compile(formula, definitions, mode);
    context.Map().formulaScratch_.Reserve(program);
    return program;
  } catch (const Exception& error) {
    context.FailNode(owner, error.GetErrorMessage());
  }
}

}  // namespace Kestravon::GenApi::Detail
