// The loader's XML tree reads documents as pugixml reads them with the
// options the loader used before it had a tree of its own (comments and
// processing instructions kept, the text an element starts with as its
// value): the same elements, attributes, texts and offsets, and a refusal
// where pugixml refuses.

#include "CameraFiles.h"
#include "genapi/XmlDocument.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Kestravon::GenApi::Detail {
namespace {

constexpr unsigned kPugiOptions =
    pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_embed_pcdata;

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
std::string Difference(pugi::xml_node expected, XmlNode actual, bool offsets) {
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
    if (TypeOf(e) != a.Type()) return where + ": type";
    if (a.Type() == XmlType::Element || a.Type() == XmlType::Pi) {
      if (a.Name() != e.name()) return where + ": name " + std::string(a.Name());
    }
    if (a.Type() != XmlType::Comment && a.Type() != XmlType::Pi && a.Value() != e.value())
      return where + ": value '" + std::string(a.Value()) + "' for '" + e.value() + "'";
    if (offsets && a.Type() != XmlType::Text && a.Offset() != e.offset_debug())
      return where + ": offset " + std::to_string(a.Offset());
    std::vector<XmlNode::AttributeView> attributes;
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

std::string Compare(const std::string& bytes, bool utf8 = false) {
  pugi::xml_document expected;
  const pugi::xml_parse_result pugiResult =
      expected.load_buffer(bytes.data(), bytes.size(), kPugiOptions, utf8 ? pugi::encoding_utf8 : pugi::encoding_auto);
  XmlDocument actual;
  const XmlParseResult result = actual.Parse(bytes, utf8);
  if (!pugiResult || !expected.document_element()) {
    return result ? std::string("accepted what pugixml refuses: ") + pugiResult.description() : "";
  }
  if (!result) return std::string("refused: ") + result.error + " at " + std::to_string(result.offset);
  return Difference(expected.document_element(), actual.DocumentElement(), pugiResult.encoding == pugi::encoding_utf8);
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Utf16(const std::string& ascii, bool littleEndian) {
  std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (const char c : ascii) {
    out += littleEndian ? c : '\0';
    out += littleEndian ? '\0' : c;
  }
  return out;
}

TEST(XmlDocument, ReadsDocumentsAsPugixmlDoes) {
  const std::string root = "<RegisterDescription a=\"1\">";
  const std::vector<std::string> documents = {
      "<a/>",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- top -->\n<a x='1' y = \"2\"><b>text</b><c/></a>\n<!-- end -->",
      "\xEF\xBB\xBF<a>bom</a>",
      "<a>&lt;&gt;&amp;&apos;&quot; &#65;&#x42;&#x20AC; &unknown; &#xZZ; & &#;</a>",
      "<a v='&lt;x&gt; &amp; &#65;' w=\"tab\there\nline\r\nnext\rend\"/>",
      "<a>line\r\nnext\rend\n</a>",
      "<a>  lead<!--c-->mid<?pi  data ?>tail <![CDATA[ <raw> &amp; \r\n ]]> after</a>",
      "<a><!--first-->  text  <b/>  </a>",
      "<a>\n  <b>1</b>\n  <c>  2  </c>\n</a>",
      "<a><![CDATA[only]]></a>",
      "<!DOCTYPE a SYSTEM \"x.dtd\" [ <!ENTITY e \"v\"> <!-- ] > --> <!ELEMENT a (#PCDATA)> ]>\n<a>d</a>",
      "stray <a>in</a> after",
      "<a>1</a><b>second root</b>",
      "<a:b xmlns:a='u' _c.d-e='1'>ns</a:b>",
      "<a>caf\xC3\xA9 \xE2\x82\xAC</a>",
      root + "<Integer Name=\"W\"><Value>  640 </Value><pValue>X</pValue></Integer></RegisterDescription>",
      "<a>x</a>\0<junk",
  };
  for (const std::string& document : documents) EXPECT_EQ("", Compare(document)) << document;
  EXPECT_EQ("", Compare("<a>forced</a>", true));
  EXPECT_EQ("", Compare(Utf16("<a b='1'>wide</a>", true)));
  EXPECT_EQ("", Compare(Utf16("<a b='1'>wide</a>", false)));
  EXPECT_EQ("", Compare("<?xml version='1.0' encoding='ISO-8859-1'?><a v='\xE9'>caf\xE9</a>"));
}

TEST(XmlDocument, RefusesWhatIsNotWellFormed) {
  const std::vector<std::string> documents = {
      "",
      "just text",
      "<a>",
      "<a></b>",
      "<a><b></a></b>",
      "</a>",
      "<a b></a>",
      "<a b=1></a>",
      "<a b='1></a>",
      "<a b='1'c='2'></a>",
      "<a><!-- open</a>",
      "<a><![CDATA[ open</a>",
      "<a><?pi open</a>",
      "<a><!DOCTYPE x></a>",
      "<a>< b/></a>",
      "<a/ >",
      "<!-- only a comment -->",
  };
  for (const std::string& document : documents) EXPECT_EQ("", Compare(document)) << document;
}

TEST(XmlDocument, ReadsTheCameraFilesAndTheFuzzCorpusAsPugixmlDoes) {
  size_t files = 0;
  for (const Testing::CameraFile& file : Testing::CameraFiles()) {
    EXPECT_EQ("", Compare(file.bytes)) << file.name;
    ++files;
  }
  const std::filesystem::path corpus =
      std::filesystem::path(KESTRAVON_TEST_DATA_DIR) / "../../fuzz/corpus/genapi_loader";
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    EXPECT_EQ("", Compare(ReadBytes(entry.path()))) << entry.path().filename();
    ++files;
  }
  EXPECT_GT(files, 0u);
}

TEST(XmlDocument, CountsNestingAsLevelsBelowTheDocumentElement) {
  const struct {
    std::string document;
    uint32_t depth;
  } cases[] = {{"<a/>", 0}, {"<a>t</a>", 1}, {"<a><b/></a>", 1}, {"<a><b>t</b></a>", 2}, {"<a><!--c--></a>", 1}};
  for (const auto& c : cases) {
    XmlDocument document;
    ASSERT_TRUE(document.Parse(c.document, false)) << c.document;
    EXPECT_EQ(c.depth, document.Depth()) << c.document;
  }
}

}  // namespace
}  // namespace Kestravon::GenApi::Detail
