#pragma once
// The base of every node of the engine. It answers the INode queries and
// holds what all nodes share: name, namespace, visibility, the predicates of
// the access mode, the property records and the links to other nodes.
//
// Each node kind overrides the internal value operations it supports
// (ReadInt, WriteFloat, ...). They run with the map's lock held, inside one
// public operation (NodeMapImpl::Run), and never check the access mode: the
// public entry point of the outermost node does.

#include <Kestravon/GenApi/INode.h>
#include <Kestravon/GenApi/Types.h>

#include "genapi/Element.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace Kestravon::GenApi::Detail {

class NodeMapImpl;
class LoadContext;
class Node;

// What a node can be used as by other nodes (type checks at load).
enum Caps : uint16_t {
  kCapInteger = 1 << 0,  // ReadInt, WriteInt, IntMin, ...
  kCapFloat = 1 << 1,    // ReadFloat, WriteFloat, FloatMin, ...
  kCapString = 1 << 2,   // ReadText, WriteText
  kCapBoolean = 1 << 3,
  kCapCommand = 1 << 4,
  kCapEnumeration = 1 << 5,
  kCapPort = 1 << 6,
  kCapRegister = 1 << 7,
  kCapCategory = 1 << 8,
  kCapEnumEntry = 1 << 9,
  kCapAny = 0xFFFF,
};
// Nodes with an integer value: integers, and enumerations and booleans by their value.
inline constexpr uint16_t kCapIntegerLike = kCapInteger | kCapEnumeration | kCapBoolean;

// Kinds of links from a node to a node it names.
enum LinkKinds : uint16_t {
  kLinkRead = 1 << 0,         // read when computing the value (ctReadingChildren)
  kLinkWrite = 1 << 1,        // a write passes on to it (ctWritingChildren)
  kLinkValue = 1 << 2,        // the value is computed from it (ctValueChangingChildren)
  kLinkPredicate = 1 << 3,    // pIsImplemented, pIsAvailable, pIsLocked
  kLinkInvalidator = 1 << 4,  // pInvalidator: its change invalidates this node
  kLinkSelected = 1 << 5,     // pSelected: this node's change invalidates it
  kLinkAlias = 1 << 6,
  kLinkCastAlias = 1 << 7,
  kLinkFeature = 1 << 8,  // pFeature of a category
  kLinkEntry = 1 << 9,    // an entry of an enumeration
  kLinkRange = 1 << 10,   // pMin, pMax, pInc
  kLinkPort = 1 << 11,    // pPort of a register
};
// A change of the target invalidates the owner.
inline constexpr uint16_t kLinkDependency =
    kLinkValue | kLinkPredicate | kLinkInvalidator | kLinkEntry | kLinkRange | kLinkPort;

struct Link {
  Node* node;
  uint16_t kinds;
};

// One property as GetProperty reports it: its value and, where the element
// has one, its attribute, stored one after the other (16 bytes a record).
struct PropertyRecord {
  ElementId id;
  bool hasAttribute;
  const char* value;
  const char* Attribute() const { return hasAttribute ? value + std::strlen(value) + 1 : ""; }
};

struct Predicates {
  Node* implemented = nullptr;
  Node* available = nullptr;
  Node* locked = nullptr;
};

class Node : public virtual INode {
 public:
  Node(NodeMapImpl& map, const char* name, uint16_t caps);
  ~Node() override;
  // Nodes live in their map's arena: made by new (map) Kind(map, ...), and
  // delete only runs the destructor; the memory goes with the map's arena.
  static void* operator new(size_t size, NodeMapImpl& map);
  static void operator delete(void*) {}
  static void operator delete(void*, NodeMapImpl&) {}
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // INode and its bases.
  EAccessMode GetAccessMode() const override;
  bool IsSelector() const override;
  void GetSelectedFeatures(FeatureList_t& list) const override;
  void GetSelectingFeatures(FeatureList_t& list) const override;
  GenICam::gcstring GetName(bool FullQualified = false) const override;
  ENameSpace GetNameSpace() const override;
  EVisibility GetVisibility() const override;
  void InvalidateNode() override;
  bool IsCachable() const override;
  ECachingMode GetCachingMode() const override;
  int64_t GetPollingTime() const override;
  GenICam::gcstring GetToolTip() const override;
  GenICam::gcstring GetDescription() const override;
  GenICam::gcstring GetDisplayName() const override;
  GenICam::gcstring GetDocuURL() const override;
  bool IsDeprecated() const override;
  GenICam::gcstring GetDeviceName() const override;
  void GetChildren(NodeList_t& children, ELinkType linkType = ctReadingChildren) const override;
  void GetParents(NodeList_t& parents) const override;
  CallbackHandleType RegisterCallback(CNodeCallback* pCallback) override;
  bool DeregisterCallback(CallbackHandleType hCallback) override;
  INodeMap* GetNodeMap() const override;
  GenICam::gcstring GetEventID() const override;
  bool IsStreamable() const override;
  void GetPropertyNames(gcstring_vector& PropertyNames) const override;
  bool GetProperty(const GenICam::gcstring& PropertyName, GenICam::gcstring& ValueStr,
                   GenICam::gcstring& AttributeStr) const override;
  void ImposeAccessMode(EAccessMode ImposedAccessMode) override;
  void ImposeVisibility(EVisibility ImposedVisibility) override;
  INode* GetAlias() const override;
  INode* GetCastAlias() const override;
  bool IsFeature() const override;

  // Identity.
  const char* Name() const { return name_; }
  NodeMapImpl& Map() const { return *map_; }
  uint16_t Caps() const { return caps_; }
  // The element name of the node's kind ("IntReg").
  virtual const char* KindName() const = 0;

  // Loading. Configure takes one element; false when the kind has no use
  // for it. Finish runs after the last element and checks what is required.
  virtual bool Configure(const XmlElement& element, LoadContext& context);
  virtual void Finish(LoadContext& context);
  void SetNameSpace(ENameSpace nameSpace) { standard_ = nameSpace == Standard; }

  // Values, with the map's lock held. The defaults fail with
  // GENICAM_ERR_DYNAMIC_CAST; the float forms of integer nodes convert, and so
  // do the integer forms of float nodes (IntegerView).
  virtual int64_t ReadInt(bool verify, bool ignoreCache);
  virtual void WriteInt(int64_t value, bool verify);
  virtual int64_t IntMin();
  virtual int64_t IntMax();
  virtual int64_t IntInc();
  virtual double ReadFloat(bool verify, bool ignoreCache);
  virtual void WriteFloat(double value, bool verify);
  virtual double FloatMin();
  virtual double FloatMax();
  virtual bool FloatHasInc();
  virtual double FloatInc();
  virtual GenICam::gcstring ReadText(bool verify, bool ignoreCache);
  virtual void WriteText(const GenICam::gcstring& value, bool verify);
  virtual int64_t TextMaxLength() { return 0; }

  // Presentation of numbers (Representation, Unit, DisplayNotation, DisplayPrecision).
  ERepresentation Representation() const { return static_cast<ERepresentation>(representation_); }
  EDisplayNotation Notation() const { return static_cast<EDisplayNotation>(notation_); }
  int64_t Precision() const { return precision_; }
  GenICam::gcstring UnitText() const;

  // The value range checks of verified reads and writes (GENICAM_ERR_OUT_OF_RANGE).
  void VerifyInt(int64_t value);
  // The list of valid values (ValidValueSet), ascending; nullptr for none.
  virtual const std::vector<int64_t>* ValidValues() const { return nullptr; }
  void VerifyFloat(double value);

  // Runs one public operation of the node as one map operation
  // (NodeMapImpl::Run); a node that cannot be used, because its description or
  // that of a node it reads is faulty, fails instead with GENICAM_ERR_PROPERTY
  // naming the fault.
  template <class F>
  decltype(auto) Run(F&& operation) const;
  bool Unusable() const { return faulted_; }

  // Access mode, with the map's lock held; cached where that is safe.
  EAccessMode Access();
  void CheckReadable() {
    if (accessCache_ != RO && accessCache_ != RW) CheckReadableNow();
  }
  void CheckWritable() {
    if (accessCache_ != WO && accessCache_ != RW) CheckWritableNow();
  }

  // Caches, with the map's lock held.
  void DropCaches() {
    accessCache_ = kNoAccessCache;
    DropValueCache();
  }
  virtual void DropValueCache() {}
  virtual bool ValueCacheValid() const { return false; }

  // Graph, filled by the loader.
  Link* links_ = nullptr;
  Node** dependents_ = nullptr;
  uint32_t linkCount_ = 0;
  uint32_t dependentCount_ = 0;
  Predicates* predicates_ = nullptr;
  const PropertyRecord* properties_ = nullptr;
  uint16_t propertyCount_ = 0;

  // Marks of the map's graph walks and of pending notifications.
  uint32_t visit_ = 0;
  uint32_t notify_ = 0;
  uint32_t ordinal_ = 0;    // position in the map, hidden nodes last
  uint32_t callbacks_ = 0;  // registered callbacks

  // Load-time results.
  uint8_t representation_ = PureNumber;
  uint8_t notation_ = fnAutomatic;
  int16_t precision_ = 6;
  bool valueCacheable_ = true;
  bool accessCacheable_ = true;
  bool feature_ = false;
  bool hidden_ = false;  // made by the loader, not in the map's node list
  int32_t pollingTime_ = -1;
  Node* blockPolling_ = nullptr;

 protected:
  // The kind's own access mode, before predicates and impositions.
  virtual EAccessMode BaseAccess() { return RO; }

 public:
  // The register caching mode; NoCache, WriteThrough or WriteAround.
  virtual ECachingMode OwnCachingMode() const { return WriteThrough; }

 protected:
  friend class Loader;
  // The text of the first property of that element, or null.
  const char* PropertyText(ElementId id) const;

 private:
  EAccessMode ComputeAccess();
  void CheckReadableNow();
  void CheckWritableNow();
  [[noreturn]] void ThrowUnusable() const;
  void LinkedNodes(uint16_t kinds, NodeList_t& out) const;

  static constexpr uint8_t kNoAccessCache = 0xFF;

  NodeMapImpl* map_;
  const char* name_;
  uint16_t caps_;
  uint8_t accessCache_ = kNoAccessCache;
  uint8_t imposedAccess_ = RW;  // ImposedAccessMode and ImposeAccessMode, intersected
  uint8_t visibility_ = Beginner;
  uint8_t imposedVisibility_ = Beginner;
  bool standard_ = false;
  bool streamable_ = false;
  bool deprecated_ = false;
  bool faulted_ = false;  // set by the loader (NodeMapImpl::faults_)
};

// RW and RO give RO, RO and WO give NA, NI and NA absorb the rest.
EAccessMode CombineAccess(EAccessMode a, EAccessMode b);

}  // namespace Kestravon::GenApi::Detail
