#pragma once
// The base of every node wrapper: holds the native node (not owned) and the
// node map it belongs to (not owned), answers what every node has, and carries
// the Updated event. A wrapper is live until it is disposed, or until its node
// map is disposed or gone; then every checked member fails with
// InvalidOperationException "Node has been disposed".

#include <KestravonNET/GenApi/INode.h>
#include <KestravonNET/GenApi/NativeHandle.h>
#include <KestravonNET/Runtime/Export.h>
#include <KestravonNET/Runtime/IDisposable.h>

#include <memory>
#include <string>
#include <vector>

namespace Kestravon::GenApi {
struct INode;
struct ISelector;
}  // namespace Kestravon::GenApi

namespace KestravonNET::GenApi {

namespace Helper {
class NodeUpdatedHelper;

// Whether a node map wrapper is disposed or gone, shared with the node
// wrappers that belong to it so that their liveness check is a plain read.
struct KESTRAVONNET_API MapLiveness {
  bool dead = false;
};
}  // namespace Helper

class KESTRAVONNET_API Node : public virtual INode,
                              public Runtime::IDisposable,
                              public std::enable_shared_from_this<Node> {
 public:
  // A handle that is not a native node: InvalidCastException "The given
  // handle is not a valid INode object". A null map makes a wrapper without
  // an owner; its lookups (Children, Alias, ...) then yield null elements.
  Node(std::shared_ptr<GenApi::NodeMap> map, NativeHandle handle);
  ~Node() override;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // Not guarded: a native failure passes through untranslated.
  GenApi::AccessMode AccessMode() const override;
  std::string DisplayName() const override;
  std::string Name() const override;
  GenApi::NameSpace NameSpace() const override;
  std::string ToolTip() const override;
  std::string Description() const override;
  // The key under which the node map keeps this wrapper.
  std::string QualifiedName() const override;
  GenApi::Visibility Visibility() const override;
  bool IsStreamable() const override;
  bool IsCachable() const override;
  GenApi::CachingMode CachingMode() const override;
  int64_t PollingTime() const override;
  std::string EventID() const override;
  void Invalidate() override;
  void ImposeAccessMode(GenApi::AccessMode mode) override;
  void ImposeVisibility(GenApi::Visibility visibility) override;
  // The reading children, as the map's cached wrappers.
  std::vector<std::shared_ptr<INode>> Children() const override;
  std::shared_ptr<INode> Alias() const override;
  std::shared_ptr<GenApi::NodeMap> NodeMap() const override;
  bool VerifyWrite() const override { return verifyWrite_; }
  void VerifyWrite(bool value) override { verifyWrite_ = value; }
  bool VerifyRead() const override { return verifyRead_; }
  void VerifyRead(bool value) override { verifyRead_ = value; }
  // A new dictionary on every read.
  std::map<std::string, Property> Properties() const override;

  // The first subscriber registers one native callback, removing the last
  // deregisters it. Subscribing needs the wrapper to be owned by a shared_ptr.
  void add_Updated(const NodeEventHandler& handler) override;
  void remove_Updated(const NodeEventHandler& handler) override;
  void raise_Updated(const std::shared_ptr<INode>& node) override;

  bool IsAvailable() const final;
  bool IsImplemented() const final;
  bool IsReadable() const final;
  bool IsRegister() const final;
  bool IsWritable() const final;
  bool IsVisible(GenApi::Visibility reference) const final;
  bool IsSelector() const override;
  std::vector<std::shared_ptr<IValue>> SelectedFeatures() const override;
  std::vector<std::shared_ptr<IValue>> SelectingFeatures() const override;

  bool Disposed() const { return disposed_; }
  NativeHandle Handle() const;

  void Dispose() override;

 protected:
  void Disposed(bool value) { disposed_ = value; }
  // Replaces the native node when handle is one; the selector facet stays.
  void Handle(NativeHandle handle);
  // InvalidOperationException "Node has been disposed" when this wrapper or
  // its map is disposed (or the map is gone). Inline: every member runs it.
  void CheckStatus() const {
    if (disposed_ || (mapLiveness_ && mapLiveness_->dead)) ThrowDisposed();
  }
  // Typed wrappers clear their typed pointer and set Disposed first, then
  // call this.
  virtual void Dispose(bool disposing);

  // The owning map's cached wrapper of a native node (null without an owner).
  std::shared_ptr<INode> Cached(::Kestravon::GenApi::INode* node) const;

  // For the conversion constructors: the source must be a Node; reading its
  // map and handle runs its liveness check.
  static std::shared_ptr<GenApi::NodeMap> SourceMap(const std::shared_ptr<INode>& node);
  static NativeHandle SourceHandle(const std::shared_ptr<INode>& node);
  void CopyVerifyFlags(const std::shared_ptr<INode>& node);

 private:
  friend class Helper::NodeUpdatedHelper;

  [[noreturn]] static void ThrowDisposed();
  void ReleaseNative();
  std::vector<std::shared_ptr<IValue>> FeatureList(bool selected) const;

  bool verifyWrite_ = true;
  bool verifyRead_ = false;
  std::weak_ptr<GenApi::NodeMap> nodeMap_;
  // The map's disposed-or-gone flag; null without an owning map.
  std::shared_ptr<const Helper::MapLiveness> mapLiveness_;
  ::Kestravon::GenApi::INode* nodeHandle = nullptr;
  ::Kestravon::GenApi::ISelector* selectorHandle = nullptr;
  bool disposed_ = false;
  std::vector<NodeEventHandler> updatedEvent_;
  std::unique_ptr<Helper::NodeUpdatedHelper> updateHelper;
};

}  // namespace KestravonNET::GenApi
