#pragma once
// The node interfaces: IBase (access mode), ISelector (selector relations),
// INode (what every node answers) and IValue (a node whose value converts to
// text and back).

#include <KestravonNET/GenApi/Enums.h>
#include <KestravonNET/GenApi/Property.h>
#include <KestravonNET/Runtime/Delegate.h>
#include <KestravonNET/Runtime/Export.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace KestravonNET::GenApi {

// Declared ahead because ISelector already returns lists of IValue, which is itself derived from
// ISelector by way of INode.
class INode;
class IValue;
class NodeMap;

// A subscriber of a node's Updated event; receives the node it subscribed on.
using NodeEventHandler = Runtime::Delegate<void(std::shared_ptr<INode>)>;

class KESTRAVONNET_API IBase {
 public:
  virtual ~IBase() = default;
  virtual GenApi::AccessMode AccessMode() const = 0;
};

class KESTRAVONNET_API ISelector : public virtual IBase {
 public:
  virtual bool IsSelector() const = 0;
  virtual std::vector<std::shared_ptr<IValue>> SelectedFeatures() const = 0;
  virtual std::vector<std::shared_ptr<IValue>> SelectingFeatures() const = 0;
};

// The Updated event of a node: `node.Updated() += handler` subscribes and
// `-=` unsubscribes, through the node's add_Updated and remove_Updated.
class KESTRAVONNET_API NodeUpdatedEvent {
 public:
  // Holds a plain reference and does not keep the node alive, so a stored proxy must not outlive
  // its node.
  explicit NodeUpdatedEvent(INode& node) : node_(node) {}
  NodeUpdatedEvent& operator+=(const NodeEventHandler& handler);
  NodeUpdatedEvent& operator-=(const NodeEventHandler& handler);

 private:
  INode& node_;
};

class KESTRAVONNET_API INode : public virtual ISelector {
 public:
  virtual std::string DisplayName() const = 0;
  virtual std::string Name() const = 0;
  // The GenApi:: prefix is needed here: inside the class the plain name NameSpace means this
  // method, not the enumeration. The same holds for AccessMode, Visibility, CachingMode and
  // NodeMap.
  virtual GenApi::NameSpace NameSpace() const = 0;
  virtual std::string ToolTip() const = 0;
  virtual std::string Description() const = 0;
  virtual std::string QualifiedName() const = 0;
  virtual GenApi::Visibility Visibility() const = 0;
  virtual bool IsStreamable() const = 0;
  virtual bool IsCachable() const = 0;
  virtual GenApi::CachingMode CachingMode() const = 0;
  virtual int64_t PollingTime() const = 0;
  virtual std::string EventID() const = 0;
  virtual void Invalidate() = 0;
  virtual void ImposeAccessMode(GenApi::AccessMode mode) = 0;
  virtual void ImposeVisibility(GenApi::Visibility visibility) = 0;
  virtual std::vector<std::shared_ptr<INode>> Children() const = 0;
  virtual std::shared_ptr<INode> Alias() const = 0;
  virtual std::shared_ptr<GenApi::NodeMap> NodeMap() const = 0;
  virtual bool VerifyWrite() const = 0;
  virtual void VerifyWrite(bool value) = 0;
  virtual bool VerifyRead() const = 0;
  virtual void VerifyRead(bool value) = 0;
  virtual std::map<std::string, Property> Properties() const = 0;

  // Returns a fresh proxy by value. It has no subscriber list of its own, so separate calls on one
  // node act on the same subscriptions.
  NodeUpdatedEvent Updated() { return NodeUpdatedEvent(*this); }
  virtual void add_Updated(const NodeEventHandler& handler) = 0;
  virtual void remove_Updated(const NodeEventHandler& handler) = 0;
  virtual void raise_Updated(const std::shared_ptr<INode>& node) = 0;

  virtual bool IsAvailable() const = 0;
  virtual bool IsImplemented() const = 0;
  virtual bool IsReadable() const = 0;
  virtual bool IsRegister() const = 0;
  virtual bool IsWritable() const = 0;
  virtual bool IsVisible(GenApi::Visibility reference) const = 0;
};

// Defined after INode because the call to add_Updated needs the complete class.
inline NodeUpdatedEvent& NodeUpdatedEvent::operator+=(const NodeEventHandler& handler) {
  node_.add_Updated(handler);
  return *this;
}

inline NodeUpdatedEvent& NodeUpdatedEvent::operator-=(const NodeEventHandler& handler) {
  node_.remove_Updated(handler);
  return *this;
}

class KESTRAVONNET_API IValue : public virtual INode {
 public:
  virtual void FromString(const std::string& text) = 0;
  virtual std::string ToString() const = 0;
};

}  // namespace KestravonNET::GenApi
