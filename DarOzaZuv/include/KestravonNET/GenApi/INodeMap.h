#pragma once
// A node map seen as a read-only dictionary from qualified node name to node,
// with ports, invalidation and polling.

#include <KestravonNET/GenApi/INode.h>
#include <KestravonNET/Runtime/Collections.h>
#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/Runtime/Export.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace KestravonNET::GenApi {

class Port;

using NodePair = std::pair<std::string, std::shared_ptr<INode>>;

class KESTRAVONNET_API INodeMap : public virtual Runtime::IDictionary<std::string, std::shared_ptr<INode>> {
 public:
  virtual void Connect(const std::shared_ptr<Port>& port, const std::string& name) = 0;
  virtual void Connect(const std::shared_ptr<Port>& port) = 0;
  // The indexer's node as T: null stays null, a node of another type fails
  // with InvalidCastException.
  template <class T>
  std::shared_ptr<T> GetNode(const std::string& name) {
    static_assert(std::is_base_of_v<INode, T>, "GetNode needs a node type");
    const std::shared_ptr<INode> node = (*this)[name];
    if (!node) return nullptr;
    std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(node);
    if (!typed) throw Runtime::InvalidCastException();
    return typed;
  }
  virtual void InvalidateNodes() = 0;
  virtual void Poll(int64_t elapsedTime) = 0;

  // The collection view of the dictionary.
  virtual bool Contains(const NodePair& pair) const = 0;
  virtual void CopyTo(std::vector<NodePair>& array, int32_t index) const = 0;
  virtual void Add(const NodePair& pair) = 0;
  virtual bool Remove(const NodePair& pair) = 0;
  // The indexer's setter.
  virtual void SetItem(const std::string& name, const std::shared_ptr<INode>& node) = 0;
  using Runtime::IDictionary<std::string, std::shared_ptr<INode>>::Add;
  using Runtime::IDictionary<std::string, std::shared_ptr<INode>>::Remove;
};

}  // namespace KestravonNET::GenApi
