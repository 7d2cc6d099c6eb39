#pragma once
// Builds a node map from the bytes of a description file.
//
// Pass one walks the document (groups flattened, enumeration entries and the
// entries of StructRegs made into nodes of their own) and creates every node
// under its name. Pass two hands each node its elements, so references are
// resolved and type-checked at once. Then every node finishes (checks what
// it requires) and the link graph is built.

#include "genapi/Element.h"
#include "genapi/LoadContext.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Kestravon::GenApi::Detail {

class NodeMapImpl;
class Node;

class Loader {
 public:
  explicit Loader(NodeMapImpl& map);

  // The buffer is parsed in place; utf8 forces UTF-8, otherwise the encoding
  // is detected as XML prescribes.
  void Load(std::string buffer, bool utf8);

 private:
  friend class LoadContext;

  struct PlanItem {
    Node* node;
    pugi::xml_node element;
    pugi::xml_node shared;  // the StructReg of a struct entry
  };
  struct PendingLink {
    Node* owner;
    Node* target;
    uint16_t kinds;
  };
  struct Record {
    ElementId id;
    const char* value;      // in the map's arena
    const char* attribute;  // likewise
  };

  void CheckDepth(const pugi::xml_document& document);
  void ReadDeviceInformation(pugi::xml_node root);
  void CreateNodes(pugi::xml_node root);
  Node* CreateNode(pugi::xml_node element, std::string_view kind);
  Node* NewNode(std::string_view kind, const char* name, pugi::xml_node element);
  void AddToIndex(Node* node, pugi::xml_node element, const std::string& what);
  void CreateEnumEntries(Node* enumeration, pugi::xml_node element);
  void CreateStructEntries(pugi::xml_node structReg);
  void ConfigureNode(const PlanItem& item);
  void ConfigureChildren(Node* node, pugi::xml_node parent, bool shared);
  XmlElement MakeElement(pugi::xml_node child, ElementId id);
  // All text and CDATA pieces of the element, joined.
  std::string_view TextOf(pugi::xml_node element);
  // Offsets in buffer_: the end of the markup closed by `closer` at or after
  // start, the start of the white space that ends at end; kNowhere when unknown.
  size_t EndOf(size_t start, const char* closer) const;
  size_t BlanksBefore(size_t end) const;
  void AppendBlanks(std::string& text, size_t from, size_t to) const;
  static constexpr size_t kNowhere = static_cast<size_t>(-1);
  void StoreRecords(Node* node);
  Node* BuildInlineSwissKnife(pugi::xml_node element);
  void BuildGraph();
  // A file whose nodes refer to each other in a cycle cannot be used: reading
  // or walking them never ends.
  void RefuseCycles();
  void ComputeCaching();
  bool ValueCacheable(Node* node, uint32_t depth);
  bool AccessCacheable(Node* node, uint32_t depth);
  size_t LineOf(ptrdiff_t offset) const;
  std::string Where(pugi::xml_node element) const;
  // A Windows-1252 copy of UTF-8 text in the map's arena.
  const char* StoreAnsi(std::string_view utf8);
  void LogOnce(const std::string& key, const std::string& message);
  [[noreturn]] void Fail(pugi::xml_node element, const std::string& message) const;

  NodeMapImpl& map_;
  LoadContext context_;
  std::string buffer_;
  bool sameBuffer_ = false;
  std::deque<std::string> joined_;  // texts of more than one piece, for the load
  std::vector<PlanItem> plan_;
  std::vector<PendingLink> links_;
  std::vector<std::vector<Node*>> structGroups_;
  std::unordered_map<const void*, Node*> entryOf_;
  std::unordered_map<const Node*, pugi::xml_node> elementOf_;
  std::vector<Record> records_;
  std::unordered_set<std::string> logged_;
  std::vector<uint8_t> valueState_, accessState_;
  Node* current_ = nullptr;
  pugi::xml_node currentChild_;
  uint32_t inlineCount_ = 0;
};

}  // namespace Kestravon::GenApi::Detail
