#pragma once
// A compact, read-only tree of an XML document, made for loading description
// files: elements with their attributes, and inside elements the text,
// CDATA, comment and processing-instruction nodes. Names and texts are views
// into the document's bytes, which the caller keeps alive; only texts that
// needed decoding (entities, line ends, white space in attribute values) are
// copied, into the document's own store. Parsing is iterative, so no nesting
// exhausts the stack, and reports the first fault with its offset.
//
// What the tree holds follows the common reading of XML: a UTF-8 byte order
// mark is skipped; text of white space alone is dropped; the text an element
// starts with is the element's value rather than a node of its own; text, and
// nodes other than elements, outside the document element are dropped, as
// are the XML declaration and the document type declaration; line ends read
// as "\n", and white space in attribute values as spaces; the five named
// entities and character references are decoded, unknown ones kept as they
// are written.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Kestravon::GenApi::Detail {

enum class XmlType : uint8_t { Document, Element, Text, Cdata, Comment, Pi };

class XmlDocument;

class XmlNode {
 public:
  XmlNode() = default;
  explicit operator bool() const { return doc_ != nullptr; }
  bool operator==(const XmlNode& other) const { return doc_ == other.doc_ && index_ == other.index_; }

  XmlType Type() const;
  // Of elements and processing instructions.
  std::string_view Name() const;
  // Of elements, the text they start with (empty when they start otherwise);
  // of the others, their content.
  std::string_view Value() const;
  // The attribute's value; empty when the element has no such attribute.
  std::string_view Attribute(std::string_view name) const;
  // Byte offset of the name (elements, processing instructions) or of the
  // content (text, CDATA, comments) in the document's bytes.
  ptrdiff_t Offset() const;
  // Identifies the node within its document.
  const void* Id() const;
  // Its place in the document's list of nodes (XmlDocument::At gives it back).
  uint32_t Index() const { return index_; }

  XmlNode FirstChild() const;
  XmlNode NextSibling() const;

  struct AttributeView {
    std::string_view name, value;
  };
  class Attributes;
  Attributes AttributeList() const;

  // The children, or the child elements of one name.
  class Children;
  Children ChildNodes() const;
  Children ChildElements(std::string_view name) const;

 private:
  friend class XmlDocument;
  XmlNode(const XmlDocument* doc, uint32_t index) : doc_(doc), index_(index) {}

  const XmlDocument* doc_ = nullptr;
  uint32_t index_ = 0;
};

struct XmlParseResult {
  const char* error = nullptr;  // what was wrong, null when the document is well-formed
  size_t offset = 0;            // where, in the document's bytes
  explicit operator bool() const { return error == nullptr; }
};

class XmlDocument {
 public:
  // Reads the bytes as UTF-8 (utf8), or in the encoding their byte order mark,
  // their first characters or their XML declaration name: UTF-8, UTF-16 or
  // UTF-32 of either byte order, or Latin-1. Bytes in UTF-8 are used where
  // they are and must outlive the document; others are converted first.
  XmlParseResult Parse(std::string_view bytes, bool utf8);

  // Counts, while parsing, the attributes of this name (set before Parse).
  void CountAttributes(std::string_view name) { countedName_ = name; }
  size_t CountedAttributes() const { return counted_; }

  // The bytes the offsets refer to: the caller's, or their conversion.
  std::string_view Bytes() const { return bytes_; }
  // Whether those are the caller's bytes.
  bool SameBytes() const { return converted_.empty(); }
  // The first element outside any other; null when there is none.
  XmlNode DocumentElement() const;
  // The node of an index XmlNode::Index gave, while the tree stands.
  XmlNode At(uint32_t index) const { return {this, index}; }
  // The name that starts at offset in bytes: what an element's or
  // instruction's Offset() points at, still readable once the tree is gone.
  static std::string_view NameAt(std::string_view bytes, size_t offset);
  // Frees the tree; Bytes() stay.
  void DropTree() {
    std::vector<Node>().swap(nodes_);
    std::vector<Attr>().swap(attrs_);
    std::string().swap(store_);
  }
  // The deepest level of the tree: the document element and whatever stands
  // outside it are level 0, what is inside them one more; an element's value
  // counts as a level below it.
  uint32_t Depth() const { return depth_; }

 private:
  friend class XmlNode;
  static constexpr uint32_t kNone = UINT32_MAX;
  // Texts: an offset into bytes_, or, with kStored set, into store_.
  static constexpr uint32_t kStored = 0x80000000u;
  struct Text {
    uint32_t at = 0, size = 0;
  };
  // 28 bytes. The offset of an element or instruction is that of its name;
  // nodes without a name keep their offset in the name's place, size 0.
  // Nodes stand in document order, so a node's first child, where it has
  // one, is the node after it.
  struct Node {
    Text name, value;
    uint32_t next = kNone;
    uint32_t firstAttribute = 0;
    // The attribute count in the low 24 bits, the XmlType above it, and
    // kHasChildren.
    uint32_t attributesAndType = 0;
    XmlType Type() const { return static_cast<XmlType>((attributesAndType >> 24) & 0x7F); }
    uint32_t Attributes() const { return attributesAndType & kMaxAttributes; }
    bool HasChildren() const { return (attributesAndType & kHasChildren) != 0; }
  };
  static constexpr uint32_t kMaxAttributes = 0xFFFFFF;
  static constexpr uint32_t kHasChildren = 0x80000000u;
  struct Attr {
    Text name, value;
  };
  class Parser;

  std::string_view View(Text text) const {
    return (text.at & kStored) ? std::string_view(store_).substr(text.at & ~kStored, text.size)
                               : bytes_.substr(text.at, text.size);
  }

  std::string_view bytes_;
  std::string converted_;  // the bytes in UTF-8 where they came otherwise
  std::string store_;      // decoded texts
  std::vector<Node> nodes_;
  std::vector<Attr> attrs_;
  uint32_t depth_ = 0;
  std::string_view countedName_;
  size_t counted_ = 0;
};

class XmlNode::Attributes {
 public:
  class Iterator {
   public:
    Iterator(const XmlDocument* doc, uint32_t at) : doc_(doc), at_(at) {}
    AttributeView operator*() const;
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    const XmlDocument* doc_;
    uint32_t at_;
  };
  Iterator begin() const { return {doc_, first_}; }
  Iterator end() const { return {doc_, first_ + count_}; }

 private:
  friend class XmlNode;
  Attributes(const XmlDocument* doc, uint32_t first, uint32_t count) : doc_(doc), first_(first), count_(count) {}
  const XmlDocument* doc_;
  uint32_t first_, count_;
};

class XmlNode::Children {
 public:
  class Iterator {
   public:
    Iterator(XmlNode node, std::string_view name) : node_(node), name_(name) { Skip(); }
    XmlNode operator*() const { return node_; }
    Iterator& operator++() {
      node_ = node_.NextSibling();
      Skip();
      return *this;
    }
    bool operator!=(const Iterator& other) const { return !(node_ == other.node_); }

   private:
    void Skip() {
      if (name_.empty()) return;
      while (node_ && (node_.Type() != XmlType::Element || node_.Name() != name_)) node_ = node_.NextSibling();
    }
    XmlNode node_;
    std::string_view name_;
  };
  Iterator begin() const { return {first_, name_}; }
  Iterator end() const { return {XmlNode(), name_}; }

 private:
  friend class XmlNode;
  Children(XmlNode first, std::string_view name) : first_(first), name_(name) {}
  XmlNode first_;
  std::string_view name_;  // empty: every child
};

inline XmlType XmlNode::Type() const { return doc_->nodes_[index_].Type(); }
inline std::string_view XmlNode::Name() const { return doc_->View(doc_->nodes_[index_].name); }
inline std::string_view XmlNode::Value() const { return doc_->View(doc_->nodes_[index_].value); }
inline ptrdiff_t XmlNode::Offset() const { return static_cast<ptrdiff_t>(doc_->nodes_[index_].name.at); }
inline const void* XmlNode::Id() const { return &doc_->nodes_[index_]; }

inline XmlNode XmlNode::FirstChild() const {
  return doc_->nodes_[index_].HasChildren() ? XmlNode(doc_, index_ + 1) : XmlNode();
}

inline XmlNode XmlNode::NextSibling() const {
  const uint32_t next = doc_->nodes_[index_].next;
  return next == XmlDocument::kNone ? XmlNode() : XmlNode(doc_, next);
}

inline XmlNode::Attributes XmlNode::AttributeList() const {
  const XmlDocument::Node& node = doc_->nodes_[index_];
  return {doc_, node.firstAttribute, node.Attributes()};
}

inline std::string_view XmlNode::Attribute(std::string_view name) const {
  for (const AttributeView attribute : AttributeList())
    if (attribute.name == name) return attribute.value;
  return {};
}

inline XmlNode::AttributeView XmlNode::Attributes::Iterator::operator*() const {
  const XmlDocument::Attr& attribute = doc_->attrs_[at_];
  return {doc_->View(attribute.name), doc_->View(attribute.value)};
}

inline XmlNode::Children XmlNode::ChildNodes() const { return {FirstChild(), {}}; }
inline XmlNode::Children XmlNode::ChildElements(std::string_view name) const { return {FirstChild(), name}; }

}  // namespace Kestravon::GenApi::Detail
