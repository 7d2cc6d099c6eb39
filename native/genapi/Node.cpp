/*
 * Implements what all node kinds share: descriptive queries, walks over the link graph, access
 * modes, range checks, and the conversions between integer and float values. The loader passes
 * each element to Configure, which sets fields or asks the load context to resolve a reference;
 * Finish comes afterwards. Later queries read those fields, the stored properties and the links
 * without the lock, while state that can change is reached through the map's Run. Node kinds
 * override the value operations they support, and the defaults here convert from the other number
 * type or throw.
 */
#include "genapi/Node.h"

#include <Kestravon/GenApi/IValue.h>

#include "genapi/EnumTexts.h"
#include "genapi/LoadContext.h"
#include "genapi/NodeFactories.h"
#include "genapi/NodeMapImpl.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <unordered_set>

namespace Kestravon::GenApi::Detail {

// The stricter of two modes, whatever their order. NI outranks NA, and RW gives way to the other
// mode. RO with WO leaves neither reading nor writing, hence NA.
EAccessMode CombineAccess(EAccessMode a, EAccessMode b) {
  if (a == NI || b == NI) return NI;
  if (a == NA || b == NA) return NA;
  if (a == RW) return b;
  if (b == RW) return a;
  return a == b ? a : NA;
}

Node::Node(NodeMapImpl& map, const char* name, uint16_t caps) : map_(&map), name_(name), caps_(caps) {}

Node::~Node() = default;

// ---- Identity and descriptive queries: fixed after loading, no lock needed.

GenICam::gcstring Node::GetName(bool FullQualified) const {
  if (!FullQualified) return GenICam::gcstring(name_);
  return GenICam::gcstring(std::string(standard_ ? "Std::" : "Cust::") + name_);
}

ENameSpace Node::GetNameSpace() const { return standard_ ? Standard : Custom; }

// Gives the first value stored for the element, or null when the node has none, so callers choose
// their own fallback. Elements that may repeat are read in full by GetProperty.
const char* Node::PropertyText(ElementId id) const {
  for (uint16_t i = 0; i < propertyCount_; ++i)
    if (properties_[i].id == id) return properties_[i].value;
  return nullptr;
}

GenICam::gcstring Node::GetToolTip() const {
  const char* text = PropertyText(ElementId::ToolTip);
  return text ? text : "";
}

GenICam::gcstring Node::GetDescription() const {
  const char* text = PropertyText(ElementId::Description);
  return text ? text : "";
}

GenICam::gcstring Node::GetDisplayName() const {
  const char* text = PropertyText(ElementId::DisplayName);
  // Unlike the other texts, a missing display name falls back to the node's name, so a caller has
  // something to show.
  return text ? text : name_;
}

GenICam::gcstring Node::GetDocuURL() const {
  const char* text = PropertyText(ElementId::DocuURL);
  return text ? text : "";
}

GenICam::gcstring Node::GetEventID() const {
  const char* text = PropertyText(ElementId::EventID);
  return text ? text : "";
}

bool Node::IsDeprecated() const { return deprecated_; }
bool Node::IsStreamable() const { return streamable_; }
bool Node::IsCachable() const { return valueCacheable_; }
// The mode from the description counts only if the value may be cached at all; otherwise NoCache
// is reported whatever the node itself asks for.
ECachingMode Node::GetCachingMode() const { return valueCacheable_ ? OwnCachingMode() : NoCache; }
int64_t Node::GetPollingTime() const { return pollingTime_; }
GenICam::gcstring Node::GetDeviceName() const { return map_->DeviceName(); }
INodeMap* Node::GetNodeMap() const { return &map_->Outer(); }
bool Node::IsFeature() const { return feature_; }

void Node::GetPropertyNames(gcstring_vector& PropertyNames) const {
  // Each name once, where it first appears; GetProperty joins the repeats.
  PropertyNames.clear();
  for (uint16_t i = 0; i < propertyCount_; ++i) {
    bool seen = false;
    // Looks back over the earlier properties only, so the first occurrence is listed and the order
    // of the properties is kept.
    for (uint16_t k = 0; k < i && !seen; ++k) seen = properties_[k].id == properties_[i].id;
    if (!seen) PropertyNames.emplace_back(ElementName(properties_[i].id));
  }
}

bool Node::GetProperty(const GenICam::gcstring& PropertyName, GenICam::gcstring& ValueStr,
                       GenICam::gcstring& AttributeStr) const {
  // Repeated elements (pVariable, pInvalidator, pFeature) are joined by tabs.
  std::string values, attributes;
  bool found = false;
  for (uint16_t i = 0; i < propertyCount_; ++i) {
    if (PropertyName != ElementName(properties_[i].id)) continue;
    // The tab goes in before every match but the first, and into both strings, so the nth value
    // and the nth attribute stay at the same position even where one of them is empty.
    if (found) {
      values += '\t';
      attributes += '\t';
    }
    found = true;
    values += properties_[i].value;
    attributes += properties_[i].Attribute();
  }
  // Both outputs are overwritten even when nothing was found; the return value tells a missing
  // property from an empty one.
  ValueStr = GenICam::gcstring(std::move(values));
  AttributeStr = GenICam::gcstring(std::move(attributes));
  return found;
}

GenICam::gcstring Node::UnitText() const {
  const char* text = PropertyText(ElementId::Unit);
  return text ? text : "";
}

// Checks a value against the range first, then against either the valid set or the increment.
// Throws on the first rule broken and changes nothing.
void Node::VerifyInt(int64_t value) {
  const int64_t min = IntMin(), max = IntMax();
  if (value < min)
    GENAPI_THROW(this, GENICAM_ERR_OUT_OF_RANGE,
                 "Value " + std::to_string(value) + " must be greater than or equal " + std::to_string(min));
  if (value > max)
    GENAPI_THROW(this, GENICAM_ERR_OUT_OF_RANGE,
                 "Value " + std::to_string(value) + " must be smaller than or equal " + std::to_string(max));
  // A set of valid values replaces the increment check. The binary search requires ValidValues to
  // be sorted in ascending order.
  if (const std::vector<int64_t>* valid = ValidValues()) {
    if (!std::binary_search(valid->begin(), valid->end(), value))
      GENAPI_THROW(this, GENICAM_ERR_OUT_OF_RANGE,
                   "Value " + std::to_string(value) + " is not in the set of valid values");
    return;
  }
  // Steps count from the minimum, not from zero: with minimum 3 and increment 4, 11 passes (8 % 4
  // is 0) and 12 fails. An increment of 1 or less sets no restriction.
  const int64_t inc = IntInc();
  // The difference is taken unsigned so that a range spanning all of int64 cannot overflow.
  if (inc > 1 && (static_cast<uint64_t>(value) - static_cast<uint64_t>(min)) % static_cast<uint64_t>(inc) != 0)
    GENAPI_THROW(this, GENICAM_ERR_OUT_OF_RANGE,
                 "Value " + std::to_string(value) + " must be a multiple of " + std::to_string(inc) + " above " +
                     std::to_string(min));
}

void Node::VerifyFloat(double value) {
  const double min = FloatMin(), max = FloatMax();
  // NaN needs its own test, since both comparisons below are false for it and would let it
  // through.
  if (std::isnan(value)) GENAPI_THROW(this, GENICAM_ERR_OUT_OF_RANGE, "Value is not a number");
  if (value < min)
    GENAPI_THROW(this, GENICAM_ERR_OUT_OF_RANGE,
                 "Value " + std::to_string(value) + " must be greater than or equal " + std::to_string(min));
  if (value > max)
    GENAPI_THROW(this, GENICAM_ERR_OUT_OF_RANGE,
                 "Value " + std::to_string(value) + " must be smaller than or equal " + std::to_string(max));
}

// ---- Links.

namespace {

// Appends the node unless the list holds it already, keeping the order of first appearance. The
// cast makes the pointer comparable with the list's INode entries.
void AddOnce(NodeList_t& out, Node* node) {
  if (std::find(out.begin(), out.end(), static_cast<INode*>(node)) == out.end()) out.push_back(node);
}

}  // namespace

// Hidden nodes (inline address formulas, the hubs of struct entries) are not
// in the map; in their place come the nodes they link to in the same way.
void Node::LinkedNodes(uint16_t kinds, NodeList_t& out) const {
  out.clear();
  for (uint32_t i = 0; i < linkCount_; ++i) {
    // One link may carry several kinds as bits; it counts if it shares at least one with the kinds
    // asked for.
    if (!(links_[i].kinds & kinds)) continue;
    Node* target = links_[i].node;
    if (!target->hidden_) {
      AddOnce(out, target);
      continue;
    }
    // Stands in for the hidden target: its own links of the wanted kinds are listed instead. A
    // link back to this node is left out, so a node is not reported as its own child.
    for (uint32_t k = 0; k < target->linkCount_; ++k)
      if ((target->links_[k].kinds & kinds) && target->links_[k].node != this) AddOnce(out, target->links_[k].node);
  }
}

void Node::GetChildren(NodeList_t& children, ELinkType linkType) const {
  switch (linkType) {
    case ctReadingChildren:
      return LinkedNodes(kLinkRead, children);
    case ctWritingChildren:
      return LinkedNodes(kLinkWrite, children);
    case ctValueChangingChildren:
      return LinkedNodes(kLinkValue, children);
    case ctInvalidatingChildren:
      return LinkedNodes(kLinkDependency, children);
    case ctParentNodes:
      return GetParents(children);
    case ctDependingNodes: {
      // Every node reached through dependents, breadth first.
      children.clear();
      std::vector<const Node*> order;
      // Starting with this node in the set keeps it out of the result and ends the walk even if
      // dependents lead back to it.
      std::unordered_set<const Node*> seen{this};
      // The vector serves as the queue: step 0 expands this node and step i expands order[i - 1].
      // With dependents A and B that have none themselves, step 1 expands A, step 2 expands B, and
      // the loop stops because 2 >= 2.
      for (size_t i = 0;; ++i) {
        const Node* from = i == 0 ? this : order[i - 1];
        for (uint32_t k = 0; k < from->dependentCount_; ++k)
          if (seen.insert(from->dependents_[k]).second) {
            order.push_back(from->dependents_[k]);
            // Hidden nodes are still queued above, so that what depends on them is reached, but
            // they are not handed to the caller.
            if (!from->dependents_[k]->hidden_) children.push_back(from->dependents_[k]);
          }
        if (i >= order.size()) break;
      }
      return;
    }
    case ctTerminalNodes: {
      // The ends of the write paths: nodes without writing children.
      children.clear();
      std::vector<const Node*> stack{this};
      std::unordered_set<const Node*> seen{this};
      while (!stack.empty()) {
        const Node* node = stack.back();
        stack.pop_back();
        bool leaf = true;
        for (uint32_t k = 0; k < node->linkCount_; ++k) {
          if (!(node->links_[k].kinds & kLinkWrite)) continue;
          // Set before the check for visited nodes: a node whose writing children were all seen on
          // another path is still not an end.
          leaf = false;
          if (seen.insert(node->links_[k].node).second) stack.push_back(node->links_[k].node);
        }
        // A node without writing children of its own yields an empty list rather than itself.
        if (leaf && node != this) children.push_back(const_cast<Node*>(node));
      }
      return;
    }
  }
  // Reached only for a link type that none of the cases handles; the caller then gets an empty
  // list instead of its old contents.
  children.clear();
}

// The same replacement as in LinkedNodes, in the other direction: a hidden dependent is
// represented by the nodes that depend on it, without this node itself.
void Node::GetParents(NodeList_t& parents) const {
  parents.clear();
  for (uint32_t i = 0; i < dependentCount_; ++i) {
    Node* parent = dependents_[i];
    if (!parent->hidden_) {
      AddOnce(parents, parent);
      continue;
    }
    for (uint32_t k = 0; k < parent->dependentCount_; ++k)
      if (parent->dependents_[k] != this) AddOnce(parents, parent->dependents_[k]);
  }
}

bool Node::IsSelector() const {
  for (uint32_t i = 0; i < linkCount_; ++i)
    if (links_[i].kinds & kLinkSelected) return true;
  return false;
}

// Selected nodes that do not implement IValue are skipped, so the list can be shorter than the
// number of selecting links.
void Node::GetSelectedFeatures(FeatureList_t& list) const {
  list.clear();
  for (uint32_t i = 0; i < linkCount_; ++i)
    if (links_[i].kinds & kLinkSelected)
      if (auto* value = dynamic_cast<IValue*>(links_[i].node)) list.push_back(value);
}

// The selection is recorded only as a link at the selecting node, so finding it from this side
// means scanning the links of all nodes in the map. The cost grows with the map, unlike
// GetSelectedFeatures, which reads just this node's links.
void Node::GetSelectingFeatures(FeatureList_t& list) const {
  list.clear();
  for (const auto& node : map_->nodes_)
    for (uint32_t i = 0; i < node->linkCount_; ++i)
      if ((node->links_[i].kinds & kLinkSelected) && node->links_[i].node == this)
        if (auto* value = dynamic_cast<IValue*>(node.get())) list.push_back(value);
}

// Configure stores no pointer for an alias; it is found again by the kind of its link. Null if
// there is none, and the first one if there are several.
INode* Node::GetAlias() const {
  for (uint32_t i = 0; i < linkCount_; ++i)
    if (links_[i].kinds & kLinkAlias) return links_[i].node;
  return nullptr;
}

INode* Node::GetCastAlias() const {
  for (uint32_t i = 0; i < linkCount_; ++i)
    if (links_[i].kinds & kLinkCastAlias) return links_[i].node;
  return nullptr;
}

// ---- State that changes: under the map's lock.

EVisibility Node::GetVisibility() const {
  // The larger value is the more restrictive one, so an imposed visibility can hide a node further
  // but cannot reveal it.
  return map_->Run([&] { return static_cast<EVisibility>(std::max(visibility_, imposedVisibility_)); });
}

void Node::ImposeVisibility(EVisibility ImposedVisibility) {
  if (ImposedVisibility < Beginner || ImposedVisibility > Invisible)
    GENAPI_THROW(this, GENICAM_ERR_INVALID_ARGUMENT, "Invalid visibility " + std::to_string(ImposedVisibility));
  // Takes the maximum with what was imposed before: after Invisible, imposing Beginner has no
  // effect.
  map_->Run(
      [&] { imposedVisibility_ = std::max<uint8_t>(imposedVisibility_, static_cast<uint8_t>(ImposedVisibility)); });
}

void Node::ImposeAccessMode(EAccessMode ImposedAccessMode) {
  if (ImposedAccessMode < NI || ImposedAccessMode > RW)
    GENAPI_THROW(this, GENICAM_ERR_INVALID_ARGUMENT, "Invalid access mode " + std::to_string(ImposedAccessMode));
  map_->Run([&] {
    // Combining instead of assigning means that a restriction can only tighten: RO followed by RW
    // stays RO, and RO followed by WO ends as NA.
    imposedAccess_ = CombineAccess(static_cast<EAccessMode>(imposedAccess_), ImposedAccessMode);
    // The access mode may now differ from what was reported before, so the map is told of the
    // change within the same locked run.
    map_->Changed(this, true);
  });
}

void Node::InvalidateNode() {
  map_->Run([&] { map_->Changed(this, true); });
}

CallbackHandleType Node::RegisterCallback(CNodeCallback* pCallback) {
  // Refused before the lock is taken, so a null callback never reaches the map's list.
  if (pCallback == nullptr) GENAPI_THROW(this, GENICAM_ERR_INVALID_ARGUMENT, "Null callback");
  return map_->Run([&] { return map_->Register(this, pCallback); });
}

bool Node::DeregisterCallback(CallbackHandleType hCallback) {
  return map_->Run([&] { return map_->Deregister(this, hCallback); });
}

EAccessMode Node::GetAccessMode() const {
  // The cast is needed because Access may fill the access cache, although the query is const for
  // the caller.
  return Run([&] { return const_cast<Node*>(this)->Access(); });
}

// Requires that the map holds a fault for this node, since at() throws its own exception
// otherwise. A node spoiled by another one names that node, and the text always comes from the
// cause's own entry.
void Node::ThrowUnusable() const {
  const NodeMapImpl::Fault& fault = map_->faults_.at(this);
  std::string message = "The node cannot be used: ";
  if (fault.cause != this) message += "it depends on " + std::string(fault.cause->Name()) + ", which cannot be used: ";
  message += map_->faults_.at(fault.cause).text;
  GENAPI_THROW(this, GENICAM_ERR_PROPERTY, message);
}

EAccessMode Node::Access() {
  // The cached mode spares the evaluation of the predicates. It is filled only for nodes marked
  // accessCacheable_; for the others every call computes the mode anew.
  if (accessCache_ != kNoAccessCache) return static_cast<EAccessMode>(accessCache_);
  const EAccessMode mode = ComputeAccess();
  if (accessCacheable_) accessCache_ = static_cast<uint8_t>(mode);
  return mode;
}

namespace {

bool Readable(EAccessMode mode) { return mode == RO || mode == RW; }

}  // namespace

EAccessMode Node::ComputeAccess() {
  EvalGuard guard(*map_, this);
  // A predicate that cannot be read (its port is not connected, say) makes
  // the node unavailable, and an unreadable lock counts as locked.
  if (predicates_ && predicates_->implemented) {
    // Two different outcomes: a predicate that cannot be read gives NA, while one that reads as 0
    // gives NI. Both return before BaseAccess is asked.
    Node* p = predicates_->implemented;
    if (!Readable(p->Access())) return NA;
    if (p->ReadInt(false, false) == 0) return NI;
  }
  if (predicates_ && predicates_->available) {
    Node* p = predicates_->available;
    // The access test must come first: the short circuit keeps ReadInt from running on a predicate
    // that is not readable.
    if (!Readable(p->Access()) || p->ReadInt(false, false) == 0) return NA;
  }
  EAccessMode mode = CombineAccess(BaseAccess(), static_cast<EAccessMode>(imposedAccess_));
  if (predicates_ && predicates_->locked) {
    Node* p = predicates_->locked;
    if (!Readable(p->Access()) || p->ReadInt(false, false) != 0) {
      // A lock takes away writing only: RW becomes RO and WO, which has nothing left, becomes NA.
      // RO, NA and NI stay as they are.
      if (mode == RW)
        mode = RO;
      else if (mode == WO)
        mode = NA;
    }
  }
  return mode;
}

namespace {
const char* AccessModeText(EAccessMode mode) {
  // Indexed by the mode itself, so the texts must stay in the order of the EAccessMode values; the
  // range check guards against other numbers.
  static constexpr const char* kTexts[] = {"NI", "NA", "WO", "RO", "RW"};
  return mode >= NI && mode <= RW ? kTexts[mode] : "?";
}
}  // namespace

void Node::CheckReadableNow() {
  const EAccessMode mode = Access();
  if (mode != RO && mode != RW)
    GENAPI_THROW(this, GENICAM_ERR_ACCESS,
                 std::string("Node is not readable (access mode ") + AccessModeText(mode) + ")");
}

void Node::CheckWritableNow() {
  const EAccessMode mode = Access();
  if (mode != WO && mode != RW)
    GENAPI_THROW(this, GENICAM_ERR_ACCESS,
                 std::string("Node is not writable (access mode ") + AccessModeText(mode) + ")");
}

// ---- Default value operations.

// The integer view of a float node, for the nodes that name one where an
// integer is wanted (the loader accepts that with a warning): the value
// rounded to the nearest integer, halves away from zero, as a float written
// to an integer node is; the range shrunk to the integers inside it; the
// increment 1, or the float's own where that is a whole number. A value
// outside the int64 range, or not a number, does not fit.
namespace {

// A double holds 2^63 exactly but not INT64_MAX, which would round up to it. Upper limits are
// therefore tested with < against this value, while -2^63 is itself a valid int64.
constexpr double kInt64End = 9223372036854775808.0;  // 2^63

int64_t Saturate(double value) {
  // Written as a negated comparison so that NaN, for which every comparison is false, ends here as
  // well and never reaches the cast, which would be undefined for it.
  if (!(value > -kInt64End)) return INT64_MIN;  // NaN too
  if (value >= kInt64End) return INT64_MAX;
  return static_cast<int64_t>(value);
}

}  // namespace

int64_t Node::ReadInt(bool verify, bool ignoreCache) {
  // This default and ReadFloat call each other, guarded by the capability bits. A kind that sets
  // kCapFloat must override the float operations, and one that sets kCapIntegerLike the integer
  // ones, or the calls would not end in a value.
  if (!(caps_ & kCapFloat))
    GENAPI_THROW(this, GENICAM_ERR_DYNAMIC_CAST, std::string(KindName()) + " has no integer value");
  const double value = ReadFloat(verify, ignoreCache);
  const double rounded = std::round(value);
  // The negated form also rejects NaN. Testing the rounded value keeps the cast below within
  // int64.
  if (!(rounded >= -kInt64End && rounded < kInt64End))
    GENAPI_THROW(this, GENICAM_ERR_OUT_OF_RANGE, "Value " + std::to_string(value) + " does not fit an integer");
  return static_cast<int64_t>(rounded);
}

void Node::WriteInt(int64_t value, bool verify) {
  if (!(caps_ & kCapFloat))
    GENAPI_THROW(this, GENICAM_ERR_DYNAMIC_CAST, std::string(KindName()) + " has no integer value");
  WriteFloat(static_cast<double>(value), verify);
}

int64_t Node::IntMin() {
  if (!(caps_ & kCapFloat))
    GENAPI_THROW(this, GENICAM_ERR_DYNAMIC_CAST, std::string(KindName()) + " has no integer value");
  // Rounds inward, as IntMax does with floor: a float range of 0.5 to 9.7 becomes 1 to 9, so no
  // integer in it lies outside the float's range. Limits beyond int64 saturate instead of
  // throwing.
  return Saturate(std::ceil(FloatMin()));
}

int64_t Node::IntMax() {
  if (!(caps_ & kCapFloat))
    GENAPI_THROW(this, GENICAM_ERR_DYNAMIC_CAST, std::string(KindName()) + " has no integer value");
  return Saturate(std::floor(FloatMax()));
}

int64_t Node::IntInc() {
  if (!(caps_ & kCapFloat))
    GENAPI_THROW(this, GENICAM_ERR_DYNAMIC_CAST, std::string(KindName()) + " has no integer value");
  if (!FloatHasInc()) return 1;
  const double inc = FloatInc();
  // An increment of 5.0 is passed on as 5, but 2.5 and 0.1 give 1, because their steps do not fall
  // on whole numbers throughout.
  return inc >= 1 && inc < kInt64End && inc == std::floor(inc) ? static_cast<int64_t>(inc) : 1;
}

double Node::ReadFloat(bool verify, bool ignoreCache) {
  // Beyond 2^53 not every integer has a double of its own, so large values arrive as a
  // neighbouring double.
  if (caps_ & kCapIntegerLike) return static_cast<double>(ReadInt(verify, ignoreCache));
  GENAPI_THROW(this, GENICAM_ERR_DYNAMIC_CAST, std::string(KindName()) + " has no floating-point value");
}

void Node::WriteFloat(double value, bool verify) {
  if (!(caps_ & kCapIntegerLike))
    GENAPI_THROW(this, GENICAM_ERR_DYNAMIC_CAST, std::string(KindName()) + " has no floating-point value");
  // Round to the nearest integer; out of the int64 range is out of range.
  const double rounded = std::round(value);
  // A value such as 2.5 is written as 3 and -2.5 as -3. NaN and values outside int64 are refused
  // here, before WriteInt can touch anything.
  if (!(rounded >= -kInt64End && rounded < kInt64End))
    GENAPI_THROW(this, GENICAM_ERR_OUT_OF_RANGE, "Value " + std::to_string(value) + " does not fit an integer");
  WriteInt(static_cast<int64_t>(rounded), verify);
}

double Node::FloatMin() {
  if (caps_ & kCapIntegerLike) return static_cast<double>(IntMin());
  GENAPI_THROW(this, GENICAM_ERR_DYNAMIC_CAST, std::string(KindName()) + " has no floating-point value");
}

double Node::FloatMax() {
  if (caps_ & kCapIntegerLike) return static_cast<double>(IntMax());
  GENAPI_THROW(this, GENICAM_ERR_DYNAMIC_CAST, std::string(KindName()) + " has no floating-point value");
}

// An integer always has an increment, so the float view of an integer-like node reports one, and
// FloatInc then returns it.
bool Node::FloatHasInc() { return (caps_ & kCapIntegerLike) != 0; }

double Node::FloatInc() {
  if (caps_ & kCapIntegerLike) return static_cast<double>(IntInc());
  GENAPI_THROW(this, GENICAM_ERR_DYNAMIC_CAST, std::string(KindName()) + " has no floating-point value");
}

GenICam::gcstring Node::ReadText(bool, bool) {
  // Text has no conversion from the number types here: a kind that offers text must override both
  // text operations.
  GENAPI_THROW(this, GENICAM_ERR_DYNAMIC_CAST, std::string(KindName()) + " has no text value");
}

void Node::WriteText(const GenICam::gcstring&, bool) {
  GENAPI_THROW(this, GENICAM_ERR_DYNAMIC_CAST, std::string(KindName()) + " has no text value");
}

// ---- Loading: the elements every node kind has.

bool Node::Configure(const XmlElement& e, LoadContext& context) {
  // Returns true when the element was dealt with and false when it is unknown here. Derived kinds
  // handle their own elements first and pass the rest down, so false reaches the caller only if no
  // level knew the element.
  switch (e.id) {
    case ElementId::ToolTip:
    case ElementId::Description:
    case ElementId::DisplayName:
    case ElementId::DocuURL:
    case ElementId::EventID:
    case ElementId::pError:
      // Kept as a property; errors are reported by exceptions.
      return true;
    case ElementId::pBlockPolling:
      // The reference must lead to an integer-like node; the read link also puts the target among
      // this node's reading children.
      blockPolling_ = context.Resolve(e, kCapIntegerLike, kLinkRead);
      return true;
    case ElementId::Unit:
      return true;
    case ElementId::Representation:
      representation_ = static_cast<uint8_t>(context.ParseEnum(e, EnumTable::Representation));
      return true;
    case ElementId::DisplayNotation:
      notation_ = static_cast<uint8_t>(context.ParseEnum(e, EnumTable::DisplayNotation));
      return true;
    case ElementId::DisplayPrecision: {
      const int64_t digits = context.ParseInt(e);
      // Checked before the cast, so the value is known to fit the 16-bit field.
      if (digits < 0 || digits > 64) context.Fail(e, "DisplayPrecision must be between 0 and 64");
      precision_ = static_cast<int16_t>(digits);
      return true;
    }
    case ElementId::Visibility:
      visibility_ = static_cast<uint8_t>(context.ParseEnum(e, EnumTable::Visibility));
      return true;
    case ElementId::IsDeprecated:
      deprecated_ = context.ParseEnum(e, EnumTable::YesNo) != 0;
      return true;
    case ElementId::Streamable:
      streamable_ = context.ParseEnum(e, EnumTable::YesNo) != 0;
      return true;
    case ElementId::ImposedAccessMode:
      // Combined with what is already there, so an element can narrow the mode but not widen it.
      imposedAccess_ = CombineAccess(static_cast<EAccessMode>(imposedAccess_),
                                     static_cast<EAccessMode>(context.ParseEnum(e, EnumTable::AccessMode)));
      return true;
    case ElementId::pIsImplemented:
    case ElementId::pIsAvailable:
    case ElementId::pIsLocked: {
      // Linked as a read as well as a predicate, because ComputeAccess reads the target's integer
      // value to find this node's access mode.
      Node* target = context.Resolve(e, kCapIntegerLike, kLinkPredicate | kLinkRead);
      // Allocated in the map's arena with the first predicate, so nodes without one carry just a
      // null pointer. ComputeAccess therefore tests the block first and then each entry.
      if (!predicates_) predicates_ = new (context.Map().arena_.Allocate<Predicates>(1)) Predicates();
      (e.id == ElementId::pIsImplemented ? predicates_->implemented
       : e.id == ElementId::pIsAvailable ? predicates_->available
                                         : predicates_->locked) = target;
      return true;
    }
    case ElementId::pAlias:
      // The returned node is not kept: the link kind is the record, and GetAlias searches for it.
      // The cast alias and the selected nodes work the same way.
      context.Resolve(e, kCapAny, kLinkAlias);
      return true;
    case ElementId::pCastAlias:
      context.Resolve(e, kCapAny, kLinkCastAlias);
      return true;
    case ElementId::pInvalidator:
      context.Resolve(e, kCapAny, kLinkInvalidator);
      return true;
    case ElementId::pSelected:
      context.Resolve(e, kCapAny, kLinkSelected);
      return true;
    case ElementId::PollingTime: {
      const int64_t ms = context.ParseInt(e);
      // The upper limit is that of the int32_t field, so the cast below cannot change the value.
      if (ms < 0 || ms > INT32_MAX) context.Fail(e, "PollingTime must be between 0 and 2147483647 ms");
      pollingTime_ = static_cast<int32_t>(ms);
      return true;
    }
    default:
      return false;
  }
}

// The common elements are all optional, so there is nothing to check here. Kinds with requirements
// override this, as MaskedIntReg does for its bit positions.
void Node::Finish(LoadContext&) {}

namespace {

// The Node kind: a placeholder with the common elements only.
class PlainNode final : public Node {
 public:
  // No capability bits, so every default value operation throws for this kind.
  PlainNode(NodeMapImpl& map, const char* name) : Node(map, name, 0) {}
  const char* KindName() const override { return "Node"; }
};

}  // namespace

void* Node::operator new(size_t size, NodeMapImpl& map) {
  // Nodes live in their map's arena and must not be used after it is gone. The size passed in is
  // that of the derived kind, and the strictest fundamental alignment suits whatever members it
  // has.
  return map.arena_.AllocateBytes(size, alignof(std::max_align_t));
}

Node* CreateNode(NodeMapImpl& map, const char* name) { return new (map) PlainNode(map, name); }

}  // namespace Kestravon::GenApi::Detail
