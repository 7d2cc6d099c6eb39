#pragma once
// What a node sees of the loader while it configures itself: reference
// resolution with type checks, number and word parsing, texts kept in the
// map's arena, and errors that name the node, the element and the line.

#include "genapi/Element.h"
#include "genapi/EnumTexts.h"
#include "genapi/Node.h"

#include <cstdint>
#include <string_view>

namespace Kestravon::GenApi::Detail {

class NodeMapImpl;
class Loader;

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

  // GENICAM_ERR_PROPERTY naming the node, the element and its line.
  [[noreturn]] void Fail(const XmlElement& element, std::string_view message) const;
  // GENICAM_ERR_PROPERTY naming the node.
  [[noreturn]] void FailNode(const Node& node, std::string_view message) const;

 private:
  Loader& loader_;
};

}  // namespace Kestravon::GenApi::Detail
