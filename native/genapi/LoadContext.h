#pragma once
// What a node sees of the loader while it configures itself: reference
// resolution with type checks, number and word parsing, texts kept in the
// map's arena, and errors that name the node, the element and the line.

#include "genapi/Element.h"
#include "genapi/EnumTexts.h"
#include "genapi/Node.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Kestravon::GenApi::Detail {

class NodeMapImpl;
class Loader;

// A fault in the description of the node being loaded, raised by
// LoadContext::Fail and caught by the loader, which decides what it does to
// the node (the second column of Elements.def).
struct NodeFault {
  ElementId element;
  bool wholeNode;       // a fault of the node as a whole (a required element missing, say)
  size_t line;          // of the element, or of the node
  std::string message;  // what is wrong, without node, element and line
};

class LoadContext {
 public:
  explicit LoadContext(Loader& loader) : loader_(loader) {}

  NodeMapImpl& Map() const;
  Node* Current() const;

  // The node named by the element's text, which must have one of the
  // capabilities; records a link of the given kinds from the current node.
  Node* Resolve(const XmlElement& element, uint16_t caps, uint16_t linkKinds);
  // The same for a name given directly.
  Node* ResolveName(const XmlElement& element, std::string_view name, uint16_t caps, uint16_t linkKinds);
  // Records a link from the current node.
  void LinkTo(Node* target, uint16_t linkKinds);
  // Builds the hidden IntSwissKnife of a register's address element.
  Node* InlineSwissKnife(const XmlElement& element);
  // The entry node made from an EnumEntry element of the current enumeration.
  Node* EntryNode(const XmlElement& element);

  int64_t ParseInt(const XmlElement& element);
  int64_t ParseInt(const XmlElement& element, std::string_view text);
  double ParseFloat(const XmlElement& element);
  int32_t ParseEnum(const XmlElement& element, EnumTable table);
  // The element's text, converted to Windows-1252, in the map's arena.
  const char* StoreText(const XmlElement& element);
  const char* StoreText(std::string_view utf8);

  // A fault of the element (NodeFault).
  [[noreturn]] void Fail(const XmlElement& element, std::string_view message) const;
  [[noreturn]] void FailAt(ElementId element, ptrdiff_t sourceOffset, std::string_view message) const;
  // A fault of the node as a whole (NodeFault).
  [[noreturn]] void FailNode(const Node& node, std::string_view message) const;
  // A deviation that the node works around as GenICam consumers do: logged
  // and listed, the node stays usable.
  void Accept(const XmlElement& element, std::string_view message);

 private:
  Loader& loader_;
};

}  // namespace Kestravon::GenApi::Detail
