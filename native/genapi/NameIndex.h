#pragma once
// The nodes of a map by name: an open-addressed table of node pointers keyed
// by a hash of the name (the names are the nodes' own, in the map's arena).
// One pointer per slot, at most half of them used: no allocation per node.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Kestravon::GenApi::Detail {

class Node;

class NameIndex {
 public:
  // Room for count nodes without growing.
  void Reserve(size_t count);
  // Files the node under its name; the node filed under that name before
  // (the node is then not filed), or null.
  Node* Insert(Node* node);
  Node* Find(std::string_view name) const;
  size_t Size() const { return count_; }

 private:
  static uint32_t Hash(std::string_view name);
  void Rehash(size_t slots);

  std::vector<Node*> slots_;  // a power of two in size, or empty
  size_t count_ = 0;
};

}  // namespace Kestravon::GenApi::Detail
