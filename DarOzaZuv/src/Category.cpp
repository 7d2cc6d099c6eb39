#include <Kestravon/GenApi/ICategory.h>
#include <KestravonNET/Detail/Guard.h>
#include <KestravonNET/GenApi/Category.h>
#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/StringTools.h>

namespace KestravonNET::GenApi {

namespace native = ::Kestravon::GenApi;
using KestravonNET::Detail::NodeCall;

Category::Category(std::shared_ptr<GenApi::NodeMap> map, NativeHandle handle)
    : Node(std::move(map), handle), categoryHandle(dynamic_cast<native::ICategory*>(handle)) {
  if (categoryHandle == nullptr)
    throw Runtime::InvalidCastException("The given handle is not a valid ICategory object");
}

Category::Category(const std::shared_ptr<INode>& node) : Category(SourceMap(node), SourceHandle(node)) {
  CopyVerifyFlags(node);
}

std::vector<std::shared_ptr<IValue>> Category::Features() const {
  CheckStatus();
  native::FeatureList_t list;
  NodeCall([&] { categoryHandle->GetFeatures(list); });
  std::vector<std::shared_ptr<IValue>> features(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    native::INode* node = list[i] != nullptr ? list[i]->GetNode() : nullptr;
    // Position i of the result matches position i of the native list. A wrapper that is no IValue
    // becomes a null pointer instead of being left out, so callers must test each element.
    features[i] = std::dynamic_pointer_cast<IValue>(Cached(node));
  }
  return features;
}

std::string Category::ToString() const {
  CheckStatus();
  return NodeCall([&] { return ToManaged(categoryHandle->ToString(false, false)); });
}

void Category::FromString(const std::string& text) {
  CheckStatus();
  const auto nativeText = ToNative(text);
  NodeCall([&] { categoryHandle->FromString(nativeText, true); });
}

void Category::Dispose(bool disposing) {
  categoryHandle = nullptr;
  Disposed(true);
  Node::Dispose(disposing);
}

}  // namespace KestravonNET::GenApi
