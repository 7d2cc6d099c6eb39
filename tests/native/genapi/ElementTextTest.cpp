// The text of an element is all its text and CDATA pieces joined: a comment,
// a processing instruction or a CDATA section inside it takes nothing away,
// whatever the element (names, numbers, keywords, formulas, free texts).

#include "GenApiFixture.h"

#include <functional>
#include <map>

namespace Kestravon::GenApi::Testing {
namespace {

// Every kind of element text the loader reads, each in a node that uses it.
const char* const kNodes = R"(
<Category Name="Root"><pFeature>Width</pFeature><pFeature>Mode</pFeature></Category>
<Integer Name="Width" NameSpace="Standard"><ToolTip>Width of the image</ToolTip>
  <Description>The width, in pixels, of the image area</Description><DisplayName>Image Width</DisplayName>
  <Visibility>Expert</Visibility><DocuURL>http://example.com/width</DocuURL><IsDeprecated>No</IsDeprecated>
  <EventID>4E21</EventID><ImposedAccessMode>RW</ImposedAccessMode><pIsAvailable>Enabled</pIsAvailable>
  <Streamable>Yes</Streamable><pValue>WidthReg</pValue><Min>16</Min><Max>4096</Max><Inc>16</Inc>
  <Unit>px</Unit><Representation>Linear</Representation><pSelected>Mode</pSelected></Integer>
<IntReg Name="WidthReg"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Cachable>WriteThrough</Cachable><PollingTime>1000</PollingTime><Sign>Unsigned</Sign>
  <Endianess>LittleEndian</Endianess><pInvalidator>Mode</pInvalidator></IntReg>
<Integer Name="Enabled"><Value>1</Value></Integer>
<Integer Name="Indexed"><pIndex>Enabled</pIndex><ValueIndexed Index="0">5</ValueIndexed>
  <ValueIndexed Index="1">7</ValueIndexed><ValueDefault>9</ValueDefault><ValidValueSet>5;7;9</ValidValueSet></Integer>
<MaskedIntReg Name="Bits"><Address>0x14</Address><Length>4</Length><pPort>Device</pPort><LSB>3</LSB><MSB>9</MSB>
  <Sign>Signed</Sign></MaskedIntReg>
<Register Name="Block"><Address>0x20</Address><IntSwissKnife><pVariable Name="IDX">Enabled</pVariable>
  <Formula>IDX * 4</Formula></IntSwissKnife><pIndex Offset="8">Enabled</pIndex><Length>4</Length>
  <pPort>Device</pPort></Register>
<Float Name="Gain"><Value>1.5</Value><Min>0.25</Min><Max>12.5</Max><Inc>0.25</Inc><Unit>dB</Unit>
  <DisplayNotation>Fixed</DisplayNotation><DisplayPrecision>3</DisplayPrecision></Float>
<FloatReg Name="GainReg"><Address>0x30</Address><Length>8</Length><AccessMode>RW</AccessMode>
  <pPort>Device</pPort><Endianess>BigEndian</Endianess></FloatReg>
<StringReg Name="Label"><Address>0x40</Address><Length>16</Length><AccessMode>RW</AccessMode>
  <pPort>Device</pPort></StringReg>
<String Name="Text"><Value>Hello camera world</Value></String>
<Boolean Name="Flag"><pValue>Enabled</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>
<Command Name="Go"><pValue>WidthReg</pValue><CommandValue>0x40</CommandValue></Command>
<Enumeration Name="Mode"><EnumEntry Name="Slow"><Value>0</Value><NumericValue>0.5</NumericValue>
  <Symbolic>SlowMode</Symbolic></EnumEntry><EnumEntry Name="Fast"><Value>1</Value><IsSelfClearing>Yes</IsSelfClearing>
  </EnumEntry><Value>1</Value></Enumeration>
<SwissKnife Name="Knife"><pVariable Name="W">Width</pVariable><pVariable Name="G">Gain</pVariable>
  <Constant Name="HALF">0.5</Constant><Expression Name="TWICE">W * 2</Expression>
  <Formula>TWICE + G * HALF - (W &gt; 100 ? 1 : 0)</Formula></SwissKnife>
<Converter Name="GainDb"><pVariable Name="OFS">Enabled</pVariable><FormulaTo>(FROM - OFS) / 2</FormulaTo>
  <FormulaFrom>TO * 2 + OFS</FormulaFrom><pValue>Gain</pValue><Slope>Increasing</Slope></Converter>
<IntConverter Name="WidthHalf"><FormulaTo>FROM * 2</FormulaTo><FormulaFrom>TO / 2</FormulaFrom>
  <pValue>Width</pValue></IntConverter>
<IntSwissKnife Name="Logic"><pVariable Name="A">Enabled</pVariable><pVariable Name="B">Width</pVariable>
  <Formula>(A &amp;&amp; (B &lt;&gt; 0)) ? 1 : 0</Formula></IntSwissKnife>
)";

// What one map says of each node: every property, the texts and the value.
std::map<std::string, std::string> Read(const std::string& nodes) {
  Loaded loaded(nodes);
  // 640 lies between Width's Min 16 and Max 4096 and is 40 times its Inc 16, so Width has a valid
  // value to show. It is set before the first read because WidthReg is cached from then on.
  loaded.port.SetU32(0x10, 640);
  std::map<std::string, std::string> view;
  NodeList_t list;
  loaded.map->GetNodes(list);
  for (INode* node : list) {
    std::string& text = view[node->GetName().str()];
    gcstring_vector names;
    node->GetPropertyNames(names);
    for (const auto& name : names) {
      GenICam::gcstring value, attribute;
      node->GetProperty(name, value, attribute);
      text += name.str() + "=" + value.str() + "|" + attribute.str() + "\n";
    }
    text += "tip=" + node->GetToolTip().str() + "\ndescription=" + node->GetDescription().str() +
            "\ndisplay=" + node->GetDisplayName().str() + "\n";
    if (auto* reg = dynamic_cast<IRegister*>(node)) text += "address=" + std::to_string(reg->GetAddress()) + "\n";
    if (auto* value = dynamic_cast<IValue*>(node)) {
      try {
        text += "value=" + value->ToString().str() + "\n";
      } catch (const Kestravon::Exception& error) {
        // An error is recorded like a value: a node that cannot be read must fail with the same
        // message in both views, and it does not stop the reading of the nodes after it.
        text += std::string("error=") + error.GetErrorMessage() + "\n";
      }
    }
  }
  return view;
}

// Rewrites the text of every element that holds text only.
std::string SplitTexts(const std::string& nodes, const std::function<std::string(const std::string&)>& split) {
  std::string out;
  size_t tag = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    out += nodes[i];
    if (nodes[i] == '<') tag = i;
    // Goes on only after an opening tag: a '/' before '>' ends an empty element, and '/', '!' or
    // '?' after '<' marks another kind of tag. A '>' inside an attribute value would be taken for
    // a tag end, so the nodes must not contain one.
    if (nodes[i] != '>' || nodes[i - 1] == '/' || std::string("/!?").find(nodes[tag + 1]) != std::string::npos)
      continue;
    // In well-formed input another '<' follows an opening tag, at the latest that of its closing
    // tag, so next is a real position; compare below would throw on npos.
    const size_t next = nodes.find('<', i + 1);
    const std::string text = nodes.substr(i + 1, next - i - 1);
    // An element with children is left alone, since the next tag after it opens a child: in the
    // node Enabled, Integer is passed over and the 1 of Value is split. Blank or empty text is
    // left too.
    if (nodes.compare(next, 2, "</") != 0 || text.find_first_not_of(" \n") == std::string::npos) continue;
    out += split(text);
    // The loop's ++i then lands on the '<' of the closing tag, so the original text is not copied
    // a second time.
    i = next - 1;
  }
  return out;
}

// Puts between at half the length of the text; a text of one character gets it in front, as 1 / 2
// is 0.
std::string Middle(const std::string& text, const std::string& between) {
  // Never inside an entity such as &amp;.
  size_t at = text.size() / 2;
  // If the last '&' up to the middle has its ';' at or after the middle, the cut would fall inside
  // the entity and moves in front of it. For a&lt;b the middle is 3, '&' is at 1 and ';' at 4, so
  // the cut goes to 1.
  const size_t amp = text.rfind('&', at);
  if (amp != std::string::npos && text.find(';', amp) >= at) at = amp;
  return text.substr(0, at) + between + text.substr(at);
}

TEST(ElementText, PiecesAroundCommentsInstructionsAndCdataAreJoined) {
  struct Case {
    const char* label;
    std::function<std::string(const std::string&)> split;
  } cases[] = {
      {"comment", [](const std::string& t) { return Middle(t, "<!-- A &amp;&amp; B -->"); }},
      {"comment first and last", [](const std::string& t) { return "<!--a-->" + t + "<!--b-->"; }},
      {"instruction", [](const std::string& t) { return Middle(t, "<?note x?>"); }},
      {"CDATA",
       [](const std::string& t) {
         // Entities stay outside the section, where they are decoded.
         const size_t amp = t.find('&');
         return amp == std::string::npos ? "<![CDATA[" + t + "]]>" : t.substr(0, amp) + t.substr(amp);
       }},
      {"CDATA after text",
       [](const std::string& t) {
         // Inside CDATA an entity would stay as literal characters, so a text with one is returned
         // unchanged, as is one too short to leave a character on both sides. The unit px becomes
         // p followed by a section holding x.
         return t.find('&') != std::string::npos || t.size() < 2 ? t
                                                                 : t.substr(0, 1) + "<![CDATA[" + t.substr(1) + "]]>";
       }},
      {"white space alone between comments",
       [](const std::string& t) {
         // The first blank becomes a piece of its own between two comments: a reader that drops
         // pieces of white space alone would turn Image Width into ImageWidth. Without a blank,
         // two adjacent comments go into the middle.
         const size_t blank = t.find(' ');
         return blank == std::string::npos ? Middle(t, "<!--x--><!--y-->")
                                           : t.substr(0, blank) + "<!--x--> <!--y-->" + t.substr(blank + 1);
       }},
  };
  const auto plain = Read(kNodes);
  for (const Case& c : cases) {
    const std::string split = SplitTexts(kNodes, c.split);
    // A split that changed nothing would make the comparison below pass without testing anything.
    ASSERT_NE(split, kNodes) << c.label;
    const auto read = Read(split);
    for (const auto& [name, text] : plain) EXPECT_EQ(read.at(name), text) << c.label << ": " << name;
  }
}

TEST(ElementText, AFormulaWithACommentInsideEvaluatesAsWritten) {
  // As a camera maker shipped it: the comment takes out a term of the formula.
  Loaded loaded(R"(<Integer Name="USER"><Value>2</Value></Integer>
    <IntSwissKnife Name="K"><pVariable Name="USER">USER</pVariable>
      <Formula>(((<!-- ABSCTRL &amp;&amp; -->USER )) )? 1 : 0</Formula></IntSwissKnife>
    <String Name="S"><Value>  two<!-- c --> <![CDATA[<pieces>]]>  </Value></String>
    <Integer Name="N"><ToolTip> a<!-- c --> <!-- d --> b </ToolTip><Value>1</Value></Integer>)"
                "<Integer Name=\"M\"><Description><!-- c -->\r\n<!-- d -->\r<![CDATA[x]]>\r\n</Description>"
                "<Value>1</Value></Integer>");
  // Without its comment the formula is (((USER )) )? 1 : 0, and USER is 2, which counts as true.
  // Had the text been cut at the comment, only the opening brackets would be left.
  EXPECT_EQ(loaded.Get<IInteger>("K")->GetValue(), 1);
  // The joined value is trimmed at its outer ends, while the blank between the comment and the
  // section stays. The angle brackets in the section are plain characters.
  EXPECT_EQ(loaded.Get<IString>("S")->GetValue().str(), "two <pieces>");
  // A tool tip is not trimmed: the pieces ' a', ' ' and ' b ' give two blanks between the letters.
  EXPECT_EQ(loaded.map->GetNode("N")->GetToolTip().str(), " a  b ");
  // Line ends in white space between pieces read as XML reads them.
  EXPECT_EQ(loaded.map->GetNode("M")->GetDescription().str(), "\n\nx\n");
  // The same from bytes that start with a byte order mark.
  const std::string bytes =
      "\xEF\xBB\xBF" + Describe("<Integer Name=\"B\"><ToolTip>a<!--c--> <!--d-->b</ToolTip><Value>1</Value></Integer>");
  NodeMap map;
  map.LoadXMLFromBuffer(bytes.data(), bytes.size());
  EXPECT_EQ(map.GetNode("B")->GetToolTip().str(), "a b");
}

}  // namespace
}  // namespace Kestravon::GenApi::Testing
