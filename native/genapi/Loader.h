#pragma once
// Builds a node map from the bytes of a description file.
//
// Pass one walks the document (groups flattened, enumeration entries, the
// entries of StructRegs and named formulas inside registers made into nodes of
// their own) and creates every node under its name. Pass two hands each node
// its elements, so references are resolved and type-checked at once. Then
// every node finishes (checks what it requires) and the link graph is built.
//
// A fault in one node's description (NodeFault) is tolerated: the loader logs
// and lists it as a deviation, and either the element takes its default or the
// node is marked unusable (Elements.def says which); after the graph is built,
// every node that reads an unusable one is marked too. A strict load fails at
// the end if there was any deviation. What leaves the whole file unusable
// (not XML, no RegisterDescription, duplicate names, a cycle, a limit) is an
// exception at once.

#include <Kestravon/GenApi/NodeMap.h>

#include "genapi/Element.h"
#include "genapi/LoadContext.h"
#include "genapi/PointerMap.h"
#include "genapi/XmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <forward_list>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Kestravon::GenApi::Detail {

class NodeMapImpl;
class Node;

struct LoadOptions {
  bool strict = false;
  LoadDeviationList_t* deviations = nullptr;  // receives the deviations, also when the load fails
};

class Loader {
 public:
  explicit Loader(NodeMapImpl& map, LoadOptions options = {});

  // The buffer stays the caller's and must outlive the call; utf8 forces
  // UTF-8, otherwise the encoding is detected as XML prescribes.
  void Load(std::string_view buffer, bool utf8);

 private:
  friend class LoadContext;

  // Elements by their index in the tree (XmlNode::Index): 16 bytes.
  struct PlanItem {
    Node* node;
    uint32_t element;
    uint32_t shared;  // the StructReg of a struct entry; 0 (the document itself) for none
  };
  // A link by the numbers of its nodes (Remember gives them): 12 bytes.
  struct PendingLink {
    uint32_t owner;
    uint32_t target;
    uint16_t kinds;
  };
  struct Record {
    ElementId id;
    bool hasAttribute;
    const char* value;  // in the map's arena, the attribute after it
  };

  void LoadDocument(std::string_view buffer, bool utf8);
  void CheckDepth(const XmlDocument& document);
  void ReadDeviceInformation(XmlNode root);
  void CreateNodes(XmlNode root);
  Node* CreateNode(XmlNode element, std::string_view kind);
  Node* NewNode(std::string_view kind, const char* name, XmlNode element);
  // Named IntSwissKnife elements inside the node's element are nodes too.
  void CreateInlineNodes(XmlNode element);
  // Files the node by name; a name taken already fails the load (entry and
  // enumeration name an enumeration's entry in the message).
  void AddToIndex(Node* node, XmlNode element, const char* entry = nullptr, const Node* enumeration = nullptr);
  void CreateEnumEntries(Node* enumeration, XmlNode element);
  void CreateStructEntries(XmlNode structReg);
  void ConfigureNode(const PlanItem& item);
  void ConfigureChildren(Node* node, XmlNode parent, bool shared);
  void FinishNode(Node* node);
  XmlElement MakeElement(XmlNode child, ElementId id);
  // All text and CDATA pieces of the element, joined.
  std::string_view TextOf(XmlNode element);
  // Offsets in buffer_: the end of the markup closed by `closer` at or after
  // start, the start of the white space that ends at end; kNowhere when unknown.
  size_t EndOf(size_t start, const char* closer) const;
  size_t BlanksBefore(size_t end) const;
  void AppendBlanks(std::string& text, size_t from, size_t to) const;
  static constexpr size_t kNowhere = static_cast<size_t>(-1);
  void StoreRecords(Node* node);
  Node* BuildInlineSwissKnife(XmlNode element);
  void BuildGraph();
  // A file whose nodes refer to each other in a cycle cannot be used: reading
  // or walking them never ends.
  void RefuseCycles();
  // Marks every node that reads an unusable node unusable too.
  void SpreadFaults();
  void ComputeCaching();
  bool ValueCacheable(Node* node, uint32_t depth);
  bool AccessCacheable(Node* node, uint32_t depth);
  // Where an element stands, for messages: still known once the tree is gone
  // (element names are views of the document's bytes).
  struct Place {
    std::string_view name;
    ptrdiff_t offset = -1;
    Place() = default;
    Place(XmlNode element) : name(element ? element.Name() : ""), offset(element ? element.Offset() : -1) {}
    explicit operator bool() const { return offset >= 0; }
  };
  size_t LineOf(ptrdiff_t offset) const;
  size_t LineOf(const Place& element) const { return LineOf(element.offset); }
  std::string Where(const Place& element) const;
  // Deviations: each one logged and listed; node may be null.
  void Deviate(const Node* node, std::string_view element, size_t line, const std::string& what);
  void Tolerate(Node* node, const NodeFault& fault);
  void MarkUnusable(Node* node, std::string text);
  void Report();
  // A hidden node is named by the node whose element holds it.
  std::string NameOf(const Node* node) const;
  // A Windows-1252 copy of UTF-8 text in the map's arena.
  const char* StoreAnsi(std::string_view utf8);
  // Windows-1252 copies of both texts, one after the other (each up to a
  // NUL, as it is read); the first.
  const char* StoreAnsiPair(std::string_view first, std::string_view second);
  void LogOnce(const std::string& key, const std::string& message);
  [[noreturn]] void Fail(const Place& element, const std::string& message) const;

  NodeMapImpl& map_;
  LoadOptions options_;
  LoadContext context_;
  LoadDeviationList_t deviations_;
  size_t unlisted_ = 0;
  // The first lines asked for are counted from the last one (most loads name
  // a few, in the order of the file); past kCountedLines a table of the
  // offsets of the lines of buffer_ (at most 64 MiB) is made.
  static constexpr unsigned kCountedLines = 16;
  mutable unsigned linesCounted_ = 0;
  mutable size_t countedOffset_ = 0, lineFeedsBefore_ = 0;  // line feeds before countedOffset_
  mutable std::vector<uint32_t> lineStarts_;
  // The tree, dropped once every node is configured; its bytes (the caller's,
  // or their conversion) stay for messages.
  XmlDocument document_;
  std::string_view buffer_;
  bool sameBuffer_ = false;
  std::forward_list<std::string> joined_;  // texts of more than one piece, for the load
  std::string joinedName_;                 // an entry's node name while it is made
  std::vector<PlanItem> plan_;
  std::vector<PendingLink> links_;
  std::vector<Node*> byNumber_;  // every node by its number, made with the graph
  std::vector<std::vector<Node*>> structGroups_;
  PointerMap entryOf_;   // the entry node of each EnumEntry element
  PointerMap inlineOf_;  // IntSwissKnife elements inside registers
  PointerMap ownerOf_;   // of hidden nodes
  // The offset of each node's element by the node's ordinal (hidden nodes
  // after the others, as the graph numbers them), kNoElement for the nodes
  // made for the graph; the element's name is read at that offset.
  static constexpr uint32_t kNoElement = UINT32_MAX;
  std::vector<uint32_t> elements_;
  Place ElementOf(const Node* node) const {
    if (node->ordinal_ >= elements_.size() || elements_[node->ordinal_] == kNoElement) return Place();
    Place place;
    place.offset = elements_[node->ordinal_];
    place.name = XmlDocument::NameAt(buffer_, elements_[node->ordinal_]);
    return place;
  }
  void Remember(Node* node, XmlNode element);
  std::vector<Record> records_;
  std::string pair_;  // StoreAnsiPair's scratch
  std::unordered_set<std::string> logged_;
  std::vector<uint8_t> valueState_, accessState_;
  Node* current_ = nullptr;
  XmlNode currentChild_;
  uint32_t inlineCount_ = 0;
};

}  // namespace Kestravon::GenApi::Detail
