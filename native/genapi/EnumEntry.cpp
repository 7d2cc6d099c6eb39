#include "genapi/EnumEntry.h"

#include "genapi/LoadContext.h"
#include "genapi/NodeFactories.h"
#include "genapi/NodeMapImpl.h"

namespace Kestravon::GenApi {
EnumEntryNode::~EnumEntryNode() = default;
}  // namespace Kestravon::GenApi

namespace Kestravon::GenApi::Detail {

bool EnumEntry::Configure(const XmlElement& e, LoadContext& context) {
  switch (e.id) {
    case ElementId::Value:
      value_ = context.ParseInt(e);
      hasValue_ = true;
      return true;
    case ElementId::NumericValue:
      numeric_ = context.ParseFloat(e);
      hasNumeric_ = true;
      return true;
    case ElementId::IsSelfClearing:
      selfClearing_ = context.ParseEnum(e, EnumTable::YesNo) != 0;
      return true;
    case ElementId::Symbolic:
      // Replaces the symbolic given to the constructor.
      symbolic_ = context.StoreText(e);
      return true;
    default:
      return Node::Configure(e, context);
  }
}

void EnumEntry::Finish(LoadContext& context) {
  // A separate flag is needed because 0 is a legal Value and cannot mark a missing one.
  if (!hasValue_) context.FailNode(*this, "The enumeration entry needs a Value");
}

void EnumEntry::FromString(const GenICam::gcstring&, bool) {
  GENAPI_THROW(this, GENICAM_ERR_ACCESS, "An enumeration entry cannot be written");
}

Node* CreateEnumEntry(NodeMapImpl& map, const char* name, const char* symbolic) {
  return new (map) EnumEntry(map, name, symbolic);
}

}  // namespace Kestravon::GenApi::Detail
