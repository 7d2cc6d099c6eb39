#pragma once
// The loader's XML tree beside pugixml, read with the options the loader used
// before it had a tree of its own (comments and processing instructions kept,
// the text an element starts with as its value): the first difference in the
// elements, attributes, texts and offsets, or in whether a document is
// refused. For the tree's tests and its differential fuzz target, which pass
// the tree's document type (genapi/XmlDocument.h, which they reach through the
// library's static build): CompareWithPugixml<XmlDocument>(bytes, utf8).

#include <pugixml.hpp>

#include <string>
#include <utility>
#include <vector>

namespace Kestravon::Testing {

inline constexpr unsigned kPugiOptions =
    pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_embed_pcdata;

template <class XmlType>
XmlType TypeOf(pugi::xml_node node) {
  switch (node.type()) {
    case pugi::node_element:
      return XmlType::Element;
    case pugi::node_pcdata:
      return XmlType::Text;
    case pugi::node_cdata:
      return XmlType::Cdata;
    case pugi::node_comment:
      return XmlType::Comment;
    case pugi::node_pi:
      return XmlType::Pi;
    default:
      return XmlType::Document;
  }
}

// Walks both trees in step; the first difference, or empty.
template <class XmlNode>
std::string Difference(pugi::xml_node expected, XmlNode actual, bool offsets) {
  using XmlType = decltype(actual.Type());
  struct Pair {
    pugi::xml_node expected;
    XmlNode actual;
  };
  std::vector<Pair> stack{{expected, actual}};
  while (!stack.empty()) {
    const Pair pair = stack.back();
    stack.pop_back();
    const pugi::xml_node e = pair.expected;
    const XmlNode a = pair.actual;
    const std::string where = std::string("<") + e.name() + "> at " + std::to_string(e.offset_debug());
    if (TypeOf<XmlType>(e) != a.Type()) return where + ": type";
    if (a.Type() == XmlType::Element || a.Type() == XmlType::Pi) {
      if (a.Name() != e.name()) return where + ": name " + std::string(a.Name());
    }
    if (a.Type() != XmlType::Comment && a.Type() != XmlType::Pi && a.Value() != e.value())
      return where + ": value '" + std::string(a.Value()) + "' for '" + e.value() + "'";
    if (offsets && a.Type() != XmlType::Text && a.Offset() != e.offset_debug())
      return where + ": offset " + std::to_string(a.Offset());
    std::vector<typename XmlNode::AttributeView> attributes;
    for (const auto attribute : a.AttributeList()) attributes.push_back(attribute);
    size_t i = 0;
    for (pugi::xml_attribute attribute : e.attributes()) {
      if (i >= attributes.size() || attributes[i].name != attribute.name() || attributes[i].value != attribute.value())
        return where + ": attribute " + attribute.name();
      ++i;
    }
    if (i != attributes.size()) return where + ": more attributes";
    std::vector<Pair> children;
    XmlNode child = a.FirstChild();
    for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling(), child = child.NextSibling()) {
      if (!child) return where + ": fewer children";
      children.push_back({c, child});
    }
    if (child) return where + ": more children";
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  return {};
}

// Empty when both read the bytes alike.
template <class XmlDocument>
std::string CompareWithPugixml(const std::string& bytes, bool utf8) {
  pugi::xml_document expected;
  const pugi::xml_parse_result pugiResult =
      expected.load_buffer(bytes.data(), bytes.size(), kPugiOptions, utf8 ? pugi::encoding_utf8 : pugi::encoding_auto);
  XmlDocument actual;
  const auto result = actual.Parse(bytes, utf8);
  if (!pugiResult || !expected.document_element()) {
    return result ? std::string("accepted what pugixml refuses: ") + pugiResult.description() : "";
  }
  if (!result) return std::string("refused: ") + result.error + " at " + std::to_string(result.offset);
  return Difference(expected.document_element(), actual.DocumentElement(), pugiResult.encoding == pugi::encoding_utf8);
}

}  // namespace Kestravon::Testing
