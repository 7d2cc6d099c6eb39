#include "genapi/Loader.h"

#include <Kestravon/CodePage.h>
#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/IValue.h>
#include <Kestravon/Limits.h>

#include "device/NativeLog.h"
#include "genapi/EnumTexts.h"
#include "genapi/NodeFactories.h"
#include "genapi/NodeMapImpl.h"
#include "genapi/Port.h"
#include "genapi/TextParse.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <typeinfo>

namespace Kestravon::GenApi::Detail {

namespace {

using Factory = Node* (*)(NodeMapImpl&, const char*);

struct KindRow {
  std::string_view kind;
  Factory factory;     // null for the rare kinds
  const char* reason;  // why a rare kind is a placeholder
};

// The definition list is expanded once with both macros: ordinary kinds get a factory, rare ones a
// null factory and a reason. NewNode tells them apart by that null.
constexpr KindRow kKinds[] = {
#define GENAPI_NODE_KIND(kind) {#kind, &Create##kind, nullptr},
#define GENAPI_RARE_NODE_KIND(kind, reason) {#kind, nullptr, reason},
#include "genapi/NodeKinds.def"
#undef GENAPI_RARE_NODE_KIND
#undef GENAPI_NODE_KIND
};

const KindRow* FindKind(std::string_view kind) {
  for (const KindRow& row : kKinds)
    if (row.kind == kind) return &row;
  return nullptr;
}

bool IsAscii(std::string_view text) {
  // Eight bytes a step: the high bits of all of them at once.
  const char* bytes = text.data();
  const size_t size = text.size();
  uint64_t high = 0;
  size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    high |= word;
  }
  for (; at < size; ++at) high |= static_cast<unsigned char>(bytes[at]);
  return (high & 0x8080808080808080ull) == 0;
}

// Description files are nearly all ASCII, which is the same in both encodings.
std::string ToAnsi(std::string_view utf8) { return IsAscii(utf8) ? std::string(utf8) : CodePage::Utf8ToAnsi(utf8); }

uint16_t ParseVersionPart(XmlNode root, const char* attribute) {
  const auto value = ParseInteger(root.Attribute(attribute));
  return value && *value >= 0 && *value <= 0xFFFF ? static_cast<uint16_t>(*value) : 0;
}

}  // namespace

Loader::Loader(NodeMapImpl& map, LoadOptions options) : map_(map), options_(options), context_(*this) {}

namespace {

// The line feeds among the bytes, eight bytes a step: each byte of a word
// becomes 1 where it is a line feed, and up to 255 words add up in the bytes
// of a counter before they are summed.
size_t CountLineFeeds(const char* bytes, size_t size) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kLow7 = 0x7F7F7F7F7F7F7F7Full;
  size_t count = 0, at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    while (at + 8 <= size) {
      uint64_t lanes = 0;
      for (const size_t end = std::min(size, at + 255 * 8); at + 8 <= end; at += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + at, 8);
        const uint64_t x = word ^ (kOnes * '\n');  // line feeds become zero bytes
        lanes += (~(((x & kLow7) + kLow7) | x) >> 7) & kOnes;
      }
      const uint64_t pairs = (lanes & 0x00FF00FF00FF00FFull) + ((lanes >> 8) & 0x00FF00FF00FF00FFull);
      count += static_cast<size_t>((pairs * 0x0001000100010001ull) >> 48);
    }
  }
  for (; at < size; ++at) count += bytes[at] == '\n';
  return count;
}

}  // namespace

size_t Loader::LineOf(ptrdiff_t offset) const {
  if (offset < 0) return 0;
  if (lineStarts_.empty() && linesCounted_ < kCountedLines) {
    ++linesCounted_;
    const size_t at = std::min(static_cast<size_t>(offset), buffer_.size());
    if (at >= countedOffset_)
      lineFeedsBefore_ += CountLineFeeds(buffer_.data() + countedOffset_, at - countedOffset_);
    else
      lineFeedsBefore_ -= CountLineFeeds(buffer_.data() + at, countedOffset_ - at);
    countedOffset_ = at;
    return lineFeedsBefore_ + 1;
  }
  if (lineStarts_.empty()) {
    // Eight bytes a step: a word without a line feed (most of them) costs a
    // few operations, where a search from each line to the next paid a call
    // a line.
    const char* bytes = buffer_.data();
    const size_t size = buffer_.size();
    lineStarts_.reserve(size / 32 + 1);
    lineStarts_.push_back(0);
    size_t at = 0;
    if constexpr (std::endian::native == std::endian::little) {
      constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;
      for (; at + 8 <= size; at += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + at, 8);
        const uint64_t x = word ^ 0x0A0A0A0A0A0A0A0Aull;  // line feeds become zero bytes
        for (uint64_t found = ~(((x & kLow7) + kLow7) | x) & kHigh; found != 0; found &= found - 1)
          lineStarts_.push_back(static_cast<uint32_t>(at + static_cast<size_t>(std::countr_zero(found)) / 8 + 1));
      }
    }
    for (; at < size; ++at)
      if (bytes[at] == '\n') lineStarts_.push_back(static_cast<uint32_t>(at + 1));
  }
  const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), static_cast<uint64_t>(offset));
  return static_cast<size_t>(after - lineStarts_.begin());
}

std::string Loader::Where(const Place& element) const {
  std::string text = "<";
  text += ToAnsi(element.name);
  text += "> at line ";
  text += std::to_string(LineOf(element.offset));
  return text;
}

void Loader::Fail(const Place& element, const std::string& message) const {
  const std::string text = element ? Where(element) + ": " + message : message;
  KESTRAVON_THROW(GENICAM_ERR_PROPERTY, text.c_str());
}

void Loader::LogOnce(const std::string& key, const std::string& message) {
  // The insertion succeeds just for a new key, so a kind or element repeated thousands of times
  // gives one log line per load.
  if (logged_.insert(key).second) Kestravon::Detail::Log(LOG_LEVEL_INFO, "[GenApi::Loader] " + message);
}

void Loader::Load(std::string_view buffer, bool utf8) {
  try {
    LoadDocument(buffer, utf8);
  } catch (const NodeFault& fault) {
    // Raised where no node was being loaded: the file is at fault.
    Report();
    KESTRAVON_THROW(GENICAM_ERR_PROPERTY, fault.message.c_str());
  } catch (...) {
    Report();
    throw;
  }
  Report();
  if (options_.strict && !deviations_.empty()) {
    std::string message = "The description departs from the schema in " + std::to_string(deviations_.size()) +
                          (deviations_.size() == 1 ? " place:" : " places:");
    for (const LoadDeviation& deviation : deviations_) message += "\n" + deviation.Message.str();
    KESTRAVON_THROW(GENICAM_ERR_PROPERTY, message.c_str());
  }
}

void Loader::Report() {
  std::stable_sort(deviations_.begin(), deviations_.end(),
                   [](const LoadDeviation& a, const LoadDeviation& b) { return a.Line < b.Line; });
  if (unlisted_ != 0) {
    LoadDeviation more;
    more.Message = GenICam::gcstring(std::to_string(unlisted_) + " more deviations are not listed");
    Kestravon::Detail::Log(LOG_LEVEL_WARN, "[GenApi::Loader] " + more.Message.str());
    deviations_.push_back(std::move(more));
    unlisted_ = 0;
  }
  if (options_.deviations) *options_.deviations = deviations_;
}

void Loader::Deviate(const Node* node, std::string_view element, size_t line, const std::string& what) {
  if (deviations_.size() >= Limits::kMaxListedDeviations) {
    ++unlisted_;
    return;
  }
  LoadDeviation deviation;
  const std::string name = node ? NameOf(node) : std::string();
  const std::string elementName = ToAnsi(element);
  std::string text = name.empty() ? std::string() : name + ": ";
  text += "<" + elementName + "> at line " + std::to_string(line) + ": " + what;
  Kestravon::Detail::Log(LOG_LEVEL_WARN, "[GenApi::Loader] " + text);
  deviation.NodeName = GenICam::gcstring(name);
  deviation.ElementName = GenICam::gcstring(elementName);
  deviation.Line = static_cast<uint32_t>(line);
  deviation.Message = GenICam::gcstring(std::move(text));
  deviations_.push_back(std::move(deviation));
}

std::string Loader::NameOf(const Node* node) const {
  const Node* owner = ownerOf_.Find(node);
  return owner ? NameOf(owner) : std::string(node->Name());
}

void Loader::Tolerate(Node* node, const NodeFault& fault) {
  const std::string element = fault.wholeNode ? node->KindName() : ElementName(fault.element);
  if (!fault.wholeNode && FaultTakesDefault(fault.element)) {
    Deviate(node, element, fault.line, fault.message + "; the element takes its default");
    return;
  }
  Deviate(node, element, fault.line, fault.message + "; the node cannot be used");
  MarkUnusable(node, "<" + element + "> at line " + std::to_string(fault.line) + ": " + fault.message);
}

void Loader::MarkUnusable(Node* node, std::string text) {
  // The first fault of a node is the one it reports when used.
  if (node->faulted_) return;
  node->faulted_ = true;
  map_.faults_.emplace(node, NodeMapImpl::Fault{node, std::move(text)});
}

void Loader::LoadDocument(std::string_view buffer, bool utf8) {
  if (buffer.size() > Limits::kMaxXmlBytes)
    KESTRAVON_THROW(GENICAM_ERR_INVALID_ARGUMENT, "The description is larger than 64 MiB");
  // The tree holds views into the caller's buffer, which serves line numbers
  // too (or into its conversion to UTF-8, where it came in another encoding).
  XmlDocument& document = document_;
  // Every node of the index comes from an element with a Name (so do the
  // formulas' variables), and description files hold a node for every 250
  // bytes or more: the smaller of the two, so the files whose elements are
  // long get no index for a count they never reach.
  document.CountAttributes("Name");
  const XmlParseResult result = document.Parse(buffer, utf8);
  map_.index_.Reserve(std::min(document.CountedAttributes(), buffer.size() / 250) + 8);
  buffer_ = document.Bytes();
  sameBuffer_ = true;
  if (!result) {
    const std::string message = std::string("The description is not well-formed XML: ") + result.error + " at line " +
                                std::to_string(LineOf(static_cast<ptrdiff_t>(result.offset)));
    KESTRAVON_THROW(GENICAM_ERR_PROPERTY, message.c_str());
  }
  CheckDepth(document);
  const XmlNode root = document.DocumentElement();
  if (root.Name() != "RegisterDescription") Fail(root, "The root element must be RegisterDescription");
  ReadDeviceInformation(root);
  CreateNodes(root);
  for (const PlanItem& item : plan_) ConfigureNode(item);
  // The tree has served (nodes keep copies of what they read); what follows
  // needs only the places of the elements.
  std::vector<PlanItem>().swap(plan_);
  joined_.clear();
  currentChild_ = {};
  document_.DropTree();
  for (auto& node : map_.nodes_) FinishNode(node.get());
  // Inline nodes made while configuring finish too; Finish may make none.
  for (size_t i = 0; i < map_.hidden_.size(); ++i) FinishNode(map_.hidden_[i].get());
  current_ = nullptr;
  BuildGraph();
  RefuseCycles();
  SpreadFaults();
  std::vector<PendingLink>().swap(links_);
  ComputeCaching();
  map_.formulaScratch_.Allocate();
  map_.loaded_ = true;
}

void Loader::CheckDepth(const XmlDocument& document) {
  if (document.Depth() >= Limits::kMaxNestingDepth)
    KESTRAVON_THROW(GENICAM_ERR_PROPERTY, ("Elements of the description nest deeper than " +
                                           std::to_string(Limits::kMaxNestingDepth) + " levels")
                                              .c_str());
}

void Loader::ReadDeviceInformation(XmlNode root) {
  DeviceInformation& info = map_.info_;
  info.modelName = ToAnsi(root.Attribute("ModelName"));
  info.vendorName = ToAnsi(root.Attribute("VendorName"));
  info.toolTip = ToAnsi(root.Attribute("ToolTip"));
  info.standardNameSpace = ToAnsi(root.Attribute("StandardNameSpace"));
  info.productGuid = ToAnsi(root.Attribute("ProductGuid"));
  info.versionGuid = ToAnsi(root.Attribute("VersionGuid"));
  info.schemaVersion = {ParseVersionPart(root, "SchemaMajorVersion"), ParseVersionPart(root, "SchemaMinorVersion"),
                        ParseVersionPart(root, "SchemaSubMinorVersion")};
  info.deviceVersion = {ParseVersionPart(root, "MajorVersion"), ParseVersionPart(root, "MinorVersion"),
                        ParseVersionPart(root, "SubMinorVersion")};
}

// ---- Pass one: nodes and names.

void Loader::CreateNodes(XmlNode root) {
  // Groups are flattened with an explicit stack of siblings still to visit.
  std::vector<XmlNode> stack;
  const auto pushChildren = [&stack](XmlNode parent) {
    const size_t first = stack.size();
    for (XmlNode child : parent.ChildNodes()) stack.push_back(child);
    std::reverse(stack.begin() + static_cast<ptrdiff_t>(first), stack.end());
  };
  pushChildren(root);
  while (!stack.empty()) {
    const XmlNode element = stack.back();
    stack.pop_back();
    if (element.Type() != XmlType::Element) continue;
    const std::string_view kind = element.Name();
    if (kind == "Group") {
      pushChildren(element);
      continue;
    }
    if (kind == "StructReg") {
      CreateStructEntries(element);
      continue;
    }
    if (kind == "Extension") continue;
    Node* node = CreateNode(element, kind);
    if (node && kind == "Enumeration") CreateEnumEntries(node, element);
    // Only registers take formulas inside them (address terms).
    if (node && (kind == "Register" || kind.ends_with("Reg"))) CreateInlineNodes(element);
  }
}

void Loader::CreateInlineNodes(XmlNode element) {
  for (XmlNode child : element.ChildElements("IntSwissKnife")) {
    const std::string_view name = child.Attribute("Name");
    if (name.empty()) continue;
    Node* node = NewNode("IntSwissKnife", StoreAnsi(name), child);
    AddToIndex(node, child);
    inlineOf_.Set(child.Id(), node);
    plan_.push_back({node, child.Index(), 0});
  }
}

void Loader::Remember(Node* node, XmlNode element) {
  // Nodes are numbered as they are made: those of the list in pass one, the
  // hidden ones in pass two, so the numbers are those the graph gives them.
  node->ordinal_ = static_cast<uint32_t>(elements_.size());
  elements_.push_back(element ? static_cast<uint32_t>(element.Offset()) : kNoElement);
}

Node* Loader::NewNode(std::string_view kind, const char* name, XmlNode element) {
  const KindRow* row = FindKind(kind);
  if (row == nullptr) {
    Deviate(nullptr, kind, LineOf(element), "unknown node kind; the element is skipped");
    return nullptr;
  }
  Node* node;
  if (row->factory) {
    node = row->factory(map_, name);
  } else {
    LogOnce("kind:" + std::string(kind),
            "Nodes of kind " + std::string(kind) + " load as placeholders (not implemented): " + row->reason);
    node = CreateUnsupported(map_, name, row->kind.data());
  }
  map_.nodes_.emplace_back(node);
  Remember(node, element);
  return node;
}

void Loader::AddToIndex(Node* node, XmlNode element, const char* entry, const Node* enumeration) {
  if (Node* earlier = map_.index_.Insert(node)) {
    // The message is made only here: most loads never need it.
    const std::string what =
        entry ? "Entry " + std::string(entry) + " of " + enumeration->Name() + " named" : std::string("Node");
    const Place other = ElementOf(earlier);
    Fail(element, what + " '" + node->Name() + "' has the name of the " + earlier->KindName() + " node " +
                      (other ? Where(other) : std::string("")));
  }
}

Node* Loader::CreateNode(XmlNode element, std::string_view kind) {
  const std::string_view name = element.Attribute("Name");
  if (name.empty() && FindKind(kind)) {
    Deviate(nullptr, kind, LineOf(element), "the node has no Name; it is skipped");
    return nullptr;
  }
  Node* node = NewNode(kind, StoreAnsi(name), element);
  if (!node) return nullptr;
  AddToIndex(node, element);
  plan_.push_back({node, element.Index(), 0});
  return node;
}

void Loader::CreateEnumEntries(Node* enumeration, XmlNode element) {
  for (XmlNode child : element.ChildElements("EnumEntry")) {
    const std::string_view name = child.Attribute("Name");
    if (name.empty()) {
      Deviate(enumeration, "EnumEntry", LineOf(child), "the entry has no Name; it is skipped");
      continue;
    }
    const char* symbolic = StoreAnsi(name);
    joinedName_.assign("EnumEntry_").append(enumeration->Name()).append("_").append(symbolic);
    const char* nodeName = map_.arena_.Store(joinedName_);
    Node* entry = CreateEnumEntry(map_, nodeName, symbolic);
    map_.nodes_.emplace_back(entry);
    Remember(entry, child);
    AddToIndex(entry, child, symbolic, enumeration);
    entryOf_.Set(child.Id(), entry);
    plan_.push_back({entry, child.Index(), 0});
  }
}

void Loader::CreateStructEntries(XmlNode structReg) {
  std::vector<Node*> group;
  for (XmlNode child : structReg.ChildElements("StructEntry")) {
    const std::string_view name = child.Attribute("Name");
    if (name.empty()) {
      Deviate(nullptr, "StructEntry", LineOf(child), "the entry has no Name; it is skipped");
      continue;
    }
    Node* node = NewNode("MaskedIntReg", StoreAnsi(name), child);
    AddToIndex(node, child);
    plan_.push_back({node, child.Index(), structReg.Index()});
    group.push_back(node);
  }
  CreateInlineNodes(structReg);
  if (group.size() > 1) structGroups_.push_back(std::move(group));
}

// ---- Pass two: elements.

XmlElement Loader::MakeElement(XmlNode child, ElementId id) {
  XmlElement e;
  e.id = id;
  // Free texts are xs:string, whose white space is part of the value; every
  // other element is a name, number or keyword and is trimmed.
  const bool freeText = id == ElementId::ToolTip || id == ElementId::Description || id == ElementId::DisplayName;
  const std::string_view text = TextOf(child);
  e.text = freeText ? text : Trim(text);
  e.name = child.Attribute("Name");
  e.index = child.Attribute("Index");
  e.offset = child.Attribute("Offset");
  e.pOffset = child.Attribute("pOffset");
  e.sourceOffset = child.Offset();
  e.handle = child.Id();
  return e;
}

namespace {

bool IsText(XmlNode node) { return node.Type() == XmlType::Text || node.Type() == XmlType::Cdata; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string_view Loader::TextOf(XmlNode element) {
  // Nearly every element has one text piece or none. The element's value is
  // the text it starts with, where that is character data.
  const std::string_view leading = element.Value();
  const XmlNode first = element.FirstChild();
  if (!first) return leading;
  if (leading.empty() && !first.NextSibling())
    return IsText(first) ? std::string_view(first.Value()) : std::string_view();
  // Comments, processing instructions and CDATA sections split the text into
  // pieces; a piece of white space alone beside them is not in the tree, so it
  // is taken from the document itself.
  std::string& text = joined_.emplace_front(leading);
  size_t cursor = kNowhere;  // where white space beside the last such section would start
  for (XmlNode child = first; child; child = child.NextSibling()) {
    const XmlType type = child.Type();
    const ptrdiff_t offset = child.Offset();
    if (type == XmlType::Text || type == XmlType::Element || offset < 0) {
      if (type == XmlType::Text) text += child.Value();
      cursor = kNowhere;
      continue;
    }
    // The section's own start: its value (or name) follows the opening markup.
    const size_t opener = type == XmlType::Cdata ? 9 : type == XmlType::Comment ? 4 : 2;
    const size_t begin = static_cast<size_t>(offset) >= opener ? static_cast<size_t>(offset) - opener : 0;
    if (child == first && leading.empty()) cursor = BlanksBefore(begin);
    AppendBlanks(text, cursor, begin);
    if (type == XmlType::Cdata) text += child.Value();
    cursor = EndOf(static_cast<size_t>(offset), type == XmlType::Cdata     ? "]]>"
                                                : type == XmlType::Comment ? "-->"
                                                                           : "?>");
  }
  AppendBlanks(text, cursor, buffer_.size());
  return text;
}

size_t Loader::EndOf(size_t start, const char* closer) const {
  if (!sameBuffer_) return kNowhere;
  const size_t at = buffer_.find(closer, start);
  return at == std::string::npos ? kNowhere : at + std::strlen(closer);
}

size_t Loader::BlanksBefore(size_t end) const {
  if (!sameBuffer_ || end > buffer_.size()) return kNowhere;
  while (end > 0 && IsBlank(buffer_[end - 1])) --end;
  return end;
}

void Loader::AppendBlanks(std::string& text, size_t from, size_t to) const {
  // The white space from `from` on, up to `to` at most, with line ends as XML
  // reads them.
  if (from == kNowhere) return;
  for (size_t i = from; i < std::min(to, buffer_.size()) && IsBlank(buffer_[i]); ++i) {
    if (buffer_[i] != '\r')
      text += buffer_[i];
    else if (i + 1 >= buffer_.size() || buffer_[i + 1] != '\n')
      text += '\n';
  }
}

void Loader::ConfigureNode(const PlanItem& plan) {
  const XmlNode element = document_.At(plan.element);
  current_ = plan.node;
  records_.clear();
  // The node's attributes first, then its elements; struct entries take the
  // StructReg's elements before their own.
  for (XmlNode::AttributeView attribute : element.AttributeList()) {
    const auto id = FindAttribute(attribute.name);
    if (!id) continue;
    if (*id == ElementId::NameSpace) {
      const auto space = ParseEnumText(EnumTable::NameSpace, attribute.value);
      if (space)
        plan.node->SetNameSpace(static_cast<ENameSpace>(*space));
      else
        Deviate(plan.node, ToAnsi(element.Name()), LineOf(element),
                "'" + ToAnsi(attribute.value) + "' is not a valid NameSpace; the attribute takes its default");
    }
    records_.push_back({*id, false, StoreAnsi(attribute.value)});
  }
  if (plan.shared != 0) ConfigureChildren(plan.node, document_.At(plan.shared), true);
  ConfigureChildren(plan.node, element, false);
  StoreRecords(plan.node);
  current_ = nullptr;
}

void Loader::ConfigureChildren(Node* node, XmlNode parent, bool shared) {
  for (XmlNode child : parent.ChildNodes()) {
    if (child.Type() != XmlType::Element) continue;
    const std::string_view name = child.Name();
    if (shared && name == "StructEntry") continue;
    if (name == "Extension") continue;
    const auto id = FindElement(name);
    if (!id) {
      Deviate(node, name, LineOf(child), "unknown element; it is ignored");
      continue;
    }
    // The entries of an enumeration are nodes of their own; the element links them.
    const XmlElement e = MakeElement(child, *id);
    currentChild_ = child;
    bool used = true;
    try {
      used = node->Configure(e, context_);
    } catch (const NodeFault& fault) {
      Tolerate(node, fault);
    }
    if (!used)
      LogOnce(std::string(node->KindName()) + ":" + std::string(name),
              "Ignored element <" + ToAnsi(name) + "> of " + node->KindName() + " nodes");
    if (*id == ElementId::EnumEntry || *id == ElementId::IntSwissKnife) continue;
    const std::string_view attribute = !e.name.empty()     ? e.name
                                       : !e.index.empty()  ? e.index
                                       : !e.offset.empty() ? e.offset
                                                           : e.pOffset;
    records_.push_back(
        {*id, !attribute.empty(), attribute.empty() ? StoreAnsi(e.text) : StoreAnsiPair(e.text, attribute)});
  }
}

void Loader::FinishNode(Node* node) {
  // A node already unusable is not checked for completeness: what it lacks
  // follows from the fault it has.
  if (node->faulted_) return;
  current_ = node;
  try {
    node->Finish(context_);
  } catch (const NodeFault& fault) {
    Tolerate(node, fault);
  }
}

void Loader::StoreRecords(Node* node) {
  if (records_.empty()) return;
  if (records_.size() > UINT16_MAX) Fail(ElementOf(node), "The node has more than 65535 elements");
  auto* records = map_.arena_.Allocate<PropertyRecord>(records_.size());
  for (size_t i = 0; i < records_.size(); ++i)
    records[i] = {records_[i].id, records_[i].hasAttribute, records_[i].value};
  node->properties_ = records;
  node->propertyCount_ = static_cast<uint16_t>(records_.size());
}

Node* Loader::BuildInlineSwissKnife(XmlNode element) {
  // One node per element: a named one made in pass one, and one that the
  // entries of a StructReg share.
  if (Node* found = inlineOf_.Find(element.Id())) return found;
  Node* owner = current_;
  const std::string name = std::string(owner->Name()) + "_IntSwissKnife_" + std::to_string(++inlineCount_);
  Node* knife = CreateIntSwissKnife(map_, map_.arena_.Store(name));
  map_.hidden_.emplace_back(knife);
  knife->hidden_ = true;
  Remember(knife, element);
  inlineOf_.Set(element.Id(), knife);
  ownerOf_.Set(knife, owner);
  // The knife's own elements; the owner's records and position are restored after.
  std::vector<Record> saved = std::move(records_);
  records_.clear();
  const XmlNode savedChild = currentChild_;
  current_ = knife;
  ConfigureChildren(knife, element, false);
  StoreRecords(knife);
  current_ = owner;
  currentChild_ = savedChild;
  records_ = std::move(saved);
  return knife;
}

// ---- The graph.

void Loader::BuildGraph() {
  std::vector<Node*>& all = byNumber_;
  all.reserve(map_.nodes_.size() + map_.hidden_.size() + structGroups_.size());
  for (auto& node : map_.nodes_) all.push_back(node.get());
  for (auto& node : map_.hidden_) all.push_back(node.get());
  // The numbers Remember gave, which the pending links use, are these positions.
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i]->ordinal_ != i) KESTRAVON_THROW(GENICAM_ERR_LOGICAL, "Nodes were numbered out of order while loading");

  // The entries of one StructReg share a register: a write of one drops the
  // others' caches, through one hidden node so the links grow linearly.
  for (const auto& group : structGroups_) {
    Node* hub = Detail::CreateNode(map_, map_.arena_.Store(std::string(group.front()->Name()) + "_Struct"));
    map_.hidden_.emplace_back(hub);
    hub->hidden_ = true;
    hub->ordinal_ = static_cast<uint32_t>(all.size());
    all.push_back(hub);
    for (Node* entry : group) {
      links_.push_back({hub->ordinal_, entry->ordinal_, kLinkInvalidator});
      links_.push_back({entry->ordinal_, hub->ordinal_, kLinkInvalidator});
    }
  }

  std::vector<uint32_t> linkCount(all.size()), dependentCount(all.size());
  for (const PendingLink& link : links_) {
    ++linkCount[link.owner];
    if (link.kinds & kLinkDependency) ++dependentCount[link.target];
    if (link.kinds & kLinkSelected) ++dependentCount[link.owner];
  }
  for (Node* node : all) {
    node->links_ = map_.arena_.Allocate<Link>(linkCount[node->ordinal_]);
    node->dependents_ = map_.arena_.Allocate<Node*>(dependentCount[node->ordinal_]);
  }
  for (const PendingLink& link : links_) {
    Node* owner = all[link.owner];
    Node* target = all[link.target];
    owner->links_[owner->linkCount_++] = {target, link.kinds};
    if (link.kinds & kLinkDependency) target->dependents_[target->dependentCount_++] = owner;
    if (link.kinds & kLinkSelected) owner->dependents_[owner->dependentCount_++] = target;
  }

  // Whether a node is a feature depends on its class alone: asked once per class.
  std::vector<std::pair<const std::type_info*, bool>> features;
  for (Node* node : all) {
    if (node->Caps() & kCapPort) map_.ports_.push_back(static_cast<PortNode*>(node));
    if (node->pollingTime_ >= 0) map_.pollers_.push_back({node, node->blockPolling_, 0});
    const std::type_info* type = &typeid(*node);
    auto known = std::find_if(features.begin(), features.end(), [&](const auto& f) { return *f.first == *type; });
    if (known == features.end()) known = features.insert(known, {type, dynamic_cast<IValue*>(node) != nullptr});
    node->feature_ = known->second;
  }
}

namespace {

// Links that an evaluation or a walk of the category tree follows: a cycle of
// them never ends. An enumeration's entries are no such link (its value does
// not read them), nor are invalidators, selections and aliases.
bool FollowedLink(uint16_t kinds) {
  constexpr uint16_t kFollowed =
      kLinkRead | kLinkWrite | kLinkValue | kLinkPredicate | kLinkRange | kLinkPort | kLinkFeature;
  return (kinds & kFollowed) != 0 && (kinds & kLinkEntry) == 0;
}

}  // namespace

void Loader::SpreadFaults() {
  if (map_.faults_.empty()) return;
  // A node fails when one it reads, writes or is governed by fails; a category
  // still lists an unusable feature, and invalidators and selections read
  // nothing.
  constexpr uint16_t kUses = kLinkRead | kLinkWrite | kLinkValue | kLinkPredicate | kLinkRange | kLinkPort | kLinkEntry;
  std::vector<std::vector<Node*>> users(map_.nodes_.size() + map_.hidden_.size());
  for (const PendingLink& link : links_)
    if ((link.kinds & kUses) != 0 && (link.kinds & kLinkFeature) == 0)
      users[link.target].push_back(byNumber_[link.owner]);
  std::vector<Node*> work;
  for (auto& node : map_.nodes_)
    if (node->faulted_) work.push_back(node.get());
  for (auto& node : map_.hidden_)
    if (node->faulted_) work.push_back(node.get());
  while (!work.empty()) {
    Node* node = work.back();
    work.pop_back();
    const NodeMapImpl::Fault& from = map_.faults_.at(node);
    // A faulty formula inside a register is the register's own fault.
    const bool inner = node->hidden_ && from.cause == node;
    const Node* cause = from.cause;
    const std::string text = inner ? from.text : std::string();
    for (Node* user : users[node->ordinal_]) {
      if (user->faulted_) continue;
      user->faulted_ = true;
      map_.faults_.emplace(user, NodeMapImpl::Fault{inner ? user : cause, text});
      work.push_back(user);
    }
  }
  std::erase_if(map_.pollers_, [](const Poller& poller) { return poller.node->faulted_; });
}

void Loader::RefuseCycles() {
  // Depth first with an explicit stack; a link to a node still on the stack
  // closes a cycle.
  enum : uint8_t { kNew = 0, kOnStack, kDone };
  const size_t count = map_.nodes_.size() + map_.hidden_.size();
  std::vector<uint8_t> state(count, kNew);
  struct Frame {
    Node* node;
    uint32_t next;
  };
  std::vector<Frame> stack;
  auto visit = [&](Node* root) {
    if (state[root->ordinal_] != kNew) return;
    state[root->ordinal_] = kOnStack;
    stack.push_back({root, 0});
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.next == frame.node->linkCount_) {
        state[frame.node->ordinal_] = kDone;
        stack.pop_back();
        continue;
      }
      const Link& link = frame.node->links_[frame.next++];
      if (!FollowedLink(link.kinds)) continue;
      Node* target = link.node;
      if (state[target->ordinal_] == kOnStack) {
        std::string path;
        size_t i = stack.size();
        while (stack[i - 1].node != target) --i;
        for (; i <= stack.size(); ++i) path += std::string(stack[i - 1].node->Name()) + " > ";
        path += target->Name();
        Fail(ElementOf(target), "The nodes refer to each other in a cycle: " + path);
      }
      if (state[target->ordinal_] == kNew) {
        state[target->ordinal_] = kOnStack;
        stack.push_back({target, 0});
      }
    }
  };
  for (auto& node : map_.nodes_) visit(node.get());
  for (auto& node : map_.hidden_) visit(node.get());
}

namespace {
enum : uint8_t { kUnknown = 0, kBusy, kYes, kNo };
}

bool Loader::ValueCacheable(Node* node, uint32_t depth) {
  uint8_t& state = valueState_[node->ordinal_];
  if (state == kYes || state == kNo) return state == kYes;
  // A reference cycle is not cacheable; reading it fails at the depth limit.
  if (state == kBusy) return false;
  if (depth >= Limits::kMaxReferenceDepth)
    Fail(ElementOf(node),
         std::string("References nest deeper than ") + std::to_string(Limits::kMaxReferenceDepth) + " levels");
  state = kBusy;
  bool cacheable = node->OwnCachingMode() != NoCache;
  for (uint32_t i = 0; i < node->linkCount_; ++i)
    if (node->links_[i].kinds & (kLinkValue | kLinkPort))
      cacheable = ValueCacheable(node->links_[i].node, depth + 1) && cacheable;
  valueState_[node->ordinal_] = cacheable ? kYes : kNo;
  return cacheable;
}

bool Loader::AccessCacheable(Node* node, uint32_t depth) {
  uint8_t& state = accessState_[node->ordinal_];
  if (state == kYes || state == kNo) return state == kYes;
  if (state == kBusy) return false;
  if (depth >= Limits::kMaxReferenceDepth)
    Fail(ElementOf(node),
         std::string("References nest deeper than ") + std::to_string(Limits::kMaxReferenceDepth) + " levels");
  state = kBusy;
  bool cacheable = true;
  for (uint32_t i = 0; i < node->linkCount_; ++i) {
    if (!(node->links_[i].kinds & (kLinkValue | kLinkPort | kLinkPredicate))) continue;
    Node* child = node->links_[i].node;
    cacheable = AccessCacheable(child, depth + 1) && ValueCacheable(child, 0) && cacheable;
  }
  accessState_[node->ordinal_] = cacheable ? kYes : kNo;
  return cacheable;
}

// Needs BuildGraph to have run: it supplies the links to follow and the ordinals that index both
// state arrays.
void Loader::ComputeCaching() {
  const size_t count = map_.nodes_.size() + map_.hidden_.size();
  valueState_.assign(count, kUnknown);
  accessState_.assign(count, kUnknown);
  auto visit = [&](Node* node) {
    node->valueCacheable_ = ValueCacheable(node, 0);
    node->accessCacheable_ = AccessCacheable(node, 0);
  };
  for (auto& node : map_.nodes_) visit(node.get());
  for (auto& node : map_.hidden_) visit(node.get());
}

// ---- What nodes see of the loader.

NodeMapImpl& LoadContext::Map() const { return loader_.map_; }
Node* LoadContext::Current() const { return loader_.current_; }

Node* LoadContext::ResolveName(const XmlElement& element, std::string_view name, uint16_t caps, uint16_t linkKinds) {
  const std::string_view trimmed = Trim(name);
  std::string converted;
  if (!IsAscii(trimmed)) converted = CodePage::Utf8ToAnsi(trimmed);
  const std::string_view ansi = converted.empty() ? trimmed : converted;
  Node* target = loader_.map_.index_.Find(ansi);
  if (target == nullptr) Fail(element, "Unknown node '" + std::string(ansi) + "'");
  if ((target->Caps() & caps) == 0) {
    // Where an integer is wanted, a float is read through its integer view.
    if ((caps & kCapInteger) == 0 || (target->Caps() & kCapFloat) == 0)
      Fail(element, "'" + std::string(ansi) + "' is a " + target->KindName() + " node, which cannot be used here");
    Accept(element, "'" + std::string(ansi) + "' is a " + target->KindName() +
                        " node, whose value is a float; it is read as an integer, rounded to the nearest");
  }
  LinkTo(target, linkKinds);
  return target;
}

Node* LoadContext::Resolve(const XmlElement& element, uint16_t caps, uint16_t linkKinds) {
  return ResolveName(element, element.text, caps, linkKinds);
}

void LoadContext::LinkTo(Node* target, uint16_t linkKinds) {
  loader_.links_.push_back({loader_.current_->ordinal_, target->ordinal_, linkKinds});
}

// Uses the child being configured instead of its argument, so it works just during Configure of
// that element.
Node* LoadContext::InlineSwissKnife(const XmlElement&) { return loader_.BuildInlineSwissKnife(loader_.currentChild_); }

Node* LoadContext::EntryNode(const XmlElement& element) {
  Node* entry = loader_.entryOf_.Find(element.handle);
  if (entry == nullptr) Fail(element, "The entry belongs to no enumeration");
  return entry;
}

int64_t LoadContext::ParseInt(const XmlElement& element) { return ParseInt(element, element.text); }

int64_t LoadContext::ParseInt(const XmlElement& element, std::string_view text) {
  const auto value = ParseInteger(text);
  if (!value) Fail(element, "'" + ToAnsi(text) + "' is not an integer");
  return *value;
}

double LoadContext::ParseFloat(const XmlElement& element) {
  // Qualified to reach the free function, which the member of the same name hides.
  const auto value = Detail::ParseFloat(element.text);
  if (!value) Fail(element, "'" + ToAnsi(element.text) + "' is not a number");
  return *value;
}

int32_t LoadContext::ParseEnum(const XmlElement& element, EnumTable table) {
  const auto value = ParseEnumText(table, element.text);
  if (!value) Fail(element, "'" + ToAnsi(element.text) + "' is not a valid " + ElementName(element.id));
  return *value;
}

const char* LoadContext::StoreText(const XmlElement& element) { return StoreText(element.text); }
const char* LoadContext::StoreText(std::string_view utf8) { return loader_.StoreAnsi(utf8); }

const char* Loader::StoreAnsi(std::string_view utf8) {
  // ASCII text skips the conversion and its temporary string; either way the result lives in the
  // arena, not in the document.
  if (IsAscii(utf8)) return map_.arena_.Store(utf8);
  return map_.arena_.Store(CodePage::Utf8ToAnsi(utf8));
}

const char* Loader::StoreAnsiPair(std::string_view first, std::string_view second) {
  const auto append = [this](std::string_view utf8) {
    const size_t from = pair_.size();
    if (IsAscii(utf8))
      pair_ += utf8;
    else
      pair_ += CodePage::Utf8ToAnsi(utf8);
    // A text is read up to its first NUL.
    const size_t nul = pair_.find('\0', from);
    if (nul != std::string::npos) pair_.resize(nul);
  };
  pair_.clear();
  append(first);
  pair_ += '\0';
  append(second);
  return map_.arena_.Store(pair_);
}

void LoadContext::Fail(const XmlElement& element, std::string_view message) const {
  FailAt(element.id, element.sourceOffset, message);
}

void LoadContext::FailAt(ElementId element, ptrdiff_t sourceOffset, std::string_view message) const {
  throw NodeFault{element, false, loader_.LineOf(sourceOffset), std::string(message)};
}

void LoadContext::FailNode(const Node& node, std::string_view message) const {
  const Loader::Place element = loader_.ElementOf(&node);
  throw NodeFault{ElementId::Count, true, element ? loader_.LineOf(element) : 0, std::string(message)};
}

void LoadContext::Accept(const XmlElement& element, std::string_view message) {
  loader_.Deviate(loader_.current_, ElementName(element.id), loader_.LineOf(element.sourceOffset),
                  std::string(message));
}

}  // namespace Kestravon::GenApi::Detail
