// Category: a group of features (pFeature) for display.

#include <Kestravon/GenApi/ICategory.h>

#include "genapi/LoadContext.h"
#include "genapi/NodeFactories.h"
#include "genapi/NodeMapImpl.h"

namespace Kestravon::GenApi::Detail {

namespace {

// Keeps its features as links made while loading and turns them into a list on request. Configure
// resolves each pFeature with kLinkFeature, and GetFeatures later picks the links with that flag;
// the text calls of the value interface have no value to work on.
class Category final : public Node, public virtual ICategory {
 public:
  Category(NodeMapImpl& map, const char* name) : Node(map, name, kCapCategory) {}
  const char* KindName() const override { return "Category"; }

  bool Configure(const XmlElement& e, LoadContext& context) override {
    if (e.id == ElementId::pFeature) {
      context.Resolve(e, kCapAny, kLinkFeature | kLinkRead);
      return true;
    }
    return Node::Configure(e, context);
  }

  // Replaces the caller's list, in the order of links_; a linked node that is not an IValue is
  // left out.
  void GetFeatures(FeatureList_t& Features) const override {
    Features.clear();
    for (uint32_t i = 0; i < linkCount_; ++i)
      if (links_[i].kinds & kLinkFeature)
        if (auto* value = dynamic_cast<IValue*>(links_[i].node)) Features.push_back(value);
  }

  INode* GetNode() override { return this; }
  GenICam::gcstring ToString(bool = false, bool = false) override { return ""; }
  void FromString(const GenICam::gcstring&, bool = true) override {
    GENAPI_THROW(this, GENICAM_ERR_ACCESS, "A category has no value to write");
  }
  // There is no value that could go stale.
  bool IsValueCacheValid() const override { return true; }
};

}  // namespace

Node* CreateCategory(NodeMapImpl& map, const char* name) { return new (map) Category(map, name); }

}  // namespace Kestravon::GenApi::Detail
