// The loader's XML tree reads documents as pugixml reads them with the
// options the loader used before it had a tree of its own (comments and
// processing instructions kept, the text an element starts with as its
// value): the same elements, attributes, texts and offsets, and a refusal
// where pugixml refuses.

#include "CameraFiles.h"
#include "XmlTreeComparison.h"
#include "genapi/XmlDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Kestravon::GenApi::Detail {
namespace {

// The result is empty when both parsers agree, which includes both refusing the document. That is
// why the tests for readable and for refused input share this one check.
std::string Compare(const std::string& bytes, bool utf8 = false) {
  return Testing::CompareWithPugixml<XmlDocument>(bytes, utf8);
}

// Binary mode keeps line ends as they are in the file, which matters because texts and offsets are
// compared. The stream buffer iterators skip no white space. A file that cannot be opened gives an
// empty string.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes a byte order mark and then each character as two bytes, so "<" becomes 3C 00 in little
// endian and 00 3C in big endian. Setting the high byte to zero is right for ASCII only.
std::string Utf16(const std::string& ascii, bool littleEndian) {
  std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (const char c : ascii) {
    out += littleEndian ? c : '\0';
    out += littleEndian ? '\0' : c;
  }
  return out;
}

// The documents cover what a small parser easily gets wrong: entities that are unknown or
// malformed, line ends in text and in attributes, text broken up by comments and CDATA, nested
// DOCTYPE sections, and text or a second element outside the root.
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
      "<a><?xml version='1.0'?>t<?XmL?><?pi x?></a>",
      "<?xml<!-- not blank -->?><a/>",
      "<!DOCTYPE a [ <![IGNORE[ <!ELEMENT a > ]]> ]]> <?pi > ?> <!ATTLIST a b CDATA 'q>'> ]><a>d</a>",
      "<!DOCTYPE a [ ] ] [ <!ENTITY x \"]>\"> ]><a>d</a>",
  };
  for (const std::string& document : documents) EXPECT_EQ("", Compare(document)) << document;
  EXPECT_EQ("", Compare("<a>forced</a>", true));
  EXPECT_EQ("", Compare(Utf16("<a b='1'>wide</a>", true)));
  EXPECT_EQ("", Compare(Utf16("<a b='1'>wide</a>", false)));
  // The byte E9 is a whole character in ISO-8859-1, but before a "<" it is not valid UTF-8. The
  // same byte therefore shows, here and in the declarations below, which encoding was applied.
  EXPECT_EQ("", Compare("<?xml version='1.0' encoding='ISO-8859-1'?><a v='\xE9'>caf\xE9</a>"));
  // Where pugixml finds no encoding in the declaration, the bytes are UTF-8.
  for (const char* declaration : {"<?xml v='?' encoding='ISO-8859-1'?>", "<?xml enc encoding='latin1'?>",
                                  "<?xml encoding='latin1 '?>", "<?xml encoding=\"latin1'?>"})
    EXPECT_EQ("", Compare(std::string(declaration) + "<a>caf\xE9</a>")) << declaration;
}

// Each document breaks the syntax in one place, such as an end tag that does not match, an
// attribute without quotes, or a comment, CDATA section or processing instruction left open. Input
// without any element is included: empty, plain text, or only a comment.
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
      "<!DOCTYPE a [ <!E</p>LEMENT a> ]><a/>",
      "<!DOCTYPE a [ <!-x> ]><a/>",
      "<!DOCTYPE a [ <![IGNORE[ ]><a/>",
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
  // Corpus files need not be well formed, since a refusal by both parsers counts as agreement. A
  // missing directory makes the iterator throw.
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    EXPECT_EQ("", Compare(ReadBytes(entry.path()))) << entry.path().filename();
    ++files;
  }
  // Without this the test would pass when no file at all was found and nothing had been compared.
  EXPECT_GT(files, 0u);
}

// The document element itself is level 0, and text and comments count as levels just as elements
// do: <a>t</a> is 1 deep and <a><b>t</b></a> is 2.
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
