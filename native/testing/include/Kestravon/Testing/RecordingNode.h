/*
 * Stands in for native GenApi nodes and ports, so that a test can set what they answer, drive them
 * through the GenApi interfaces and then read back what arrived. RecordingNodeBase holds the
 * shared part: the answers, the call log, the fault to raise and the callback table. The value
 * classes add one GenApi value interface each on top of it. WithRegister joins such a class to
 * RegisterFacet, which reaches the node's log and the map's port through two protected hooks.
 * Answers are plain public fields, so set them before the code under test asks for them.
 */
#pragma once
// Native GenApi nodes for tests of the object layer: every node records what
// reaches it (operation, verify and ignore-cache flags, addresses, lengths,
// texts) and can be told to fail with a Kestravon::Exception, a
// std::runtime_error or something else. Register forms read and write the
// port connected to their map when there is one, else their own bytes.

#include <Kestravon/Error.h>
#include <Kestravon/GenApi/EnumEntryNode.h>
#include <Kestravon/GenApi/IBoolean.h>
#include <Kestravon/GenApi/ICategory.h>
#include <Kestravon/GenApi/ICommand.h>
#include <Kestravon/GenApi/IEnumeration.h>
#include <Kestravon/GenApi/IFloat.h>
#include <Kestravon/GenApi/IInteger.h>
#include <Kestravon/GenApi/INode.h>
#include <Kestravon/GenApi/IPort.h>
#include <Kestravon/GenApi/IRegister.h>
#include <Kestravon/GenApi/IString.h>
#include <Kestravon/GenApi/IValue.h>
#include <Kestravon/GenApi/NodeCallback.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kestravon::Testing {

// A forward declaration is enough here, since only pointers to the map are used.
// RecordingNodeMap.h includes this header, so including it back would make a cycle.
class RecordingNodeMap;

// One operation that reached a recording node or port.
struct Call {
  // Everything after the operation has a default, so a call names only what it carries:
  // Call("Read", false, false, 16, 4) gives address 16, length 4 and an empty text.
  Call(std::string op, bool verifyFlag = false, bool ignoreCacheFlag = false, int64_t at = 0, int64_t count = 0,
       std::string argument = {})
      : operation(std::move(op)),
        verify(verifyFlag),
        ignoreCache(ignoreCacheFlag),
        address(at),
        length(count),
        text(std::move(argument)) {}

  std::string operation;
  // False is also what an operation without such a flag leaves here, such as a port's Read, so
  // judge the flag together with the operation. The same goes for ignoreCache, and for a zero
  // address or length.
  bool verify = false;
  bool ignoreCache = false;
  int64_t address = 0;
  int64_t length = 0;
  std::string text;  // a text argument, or a value written, in decimal
};

// The kinds differ in which handler can catch them: Other is not derived from std::exception, so a
// handler for that type misses it and only catch (...) or one for int stops it.
enum class Fault {
  None,
  Native,    // Kestravon::Exception with faultCode
  Standard,  // std::runtime_error("recorded failure")
  Other,     // an int
};

// Raises the fault, if one is set.
void RaiseFault(Fault fault, Error code);

// Both bases are virtual so that a derived class whose value interface also inherits them
// virtually has one INode and one IValue, and the overrides here serve that interface too.
class RecordingNodeBase : public virtual GenApi::INode, public virtual GenApi::IValue {
 public:
  // The owner must stay the last parameter, because RecordingNodeMap::Add passes its own address
  // after all other arguments. Without an owner the node stands alone, and a register form then
  // finds no connected port.
  explicit RecordingNodeBase(std::string nodeName, RecordingNodeMap* owner = nullptr);
  // The map holds its nodes as unique_ptr to this class, so deleting any derived node depends on
  // this destructor being virtual.
  ~RecordingNodeBase() override;

  // What the node answers.
  std::string name;
  GenApi::ENameSpace nameSpace = GenApi::Custom;
  std::string displayName, toolTip, description, eventId;
  int32_t accessMode = GenApi::RW;  // any number, to test unknown codes
  int32_t visibility = GenApi::Beginner;
  // Held as a number and cast only in GetCachingMode, so a test can also set a code that is no
  // named enumerator.
  int32_t cachingMode = GenApi::WriteThrough;
  bool cachable = true, streamable = false, selector = false;
  int64_t pollingTime = -1;
  // A vector rather than a map keeps the order given by the test and lets a name occur twice.
  std::vector<std::pair<std::string, std::pair<std::string, std::string>>> properties;
  // These lists and the alias do not own what they point to. Nodes made with RecordingNodeMap::Add
  // die with the map, so do not follow the pointers after that.
  std::vector<GenApi::INode*> children;
  std::vector<GenApi::IValue*> selected, selecting;
  GenApi::INode* alias = nullptr;
  std::string text;  // what ToString returns

  // What reached it; Fault applies to every recorded operation.
  mutable std::vector<Call> calls;
  Fault fault = Fault::None;
  Error faultCode = KESTRAVON_ERR_IO;
  int registered = 0;
  int deregistered = 0;

  // Delivers a callback kind to every registered callback.
  void Fire(GenApi::ECallbackType kind);
  size_t CallbackCount() const { return callbacks_.size(); }
  int Count(const std::string& operation) const;
  // A pointer into calls goes stale once another recorded operation makes the vector grow, so read
  // the entry before driving the node again.
  const Call* Last(const std::string& operation) const;

  // INode
  GenICam::gcstring GetName(bool FullQualified = false) const override;
  GenApi::ENameSpace GetNameSpace() const override { return nameSpace; }
  GenApi::EVisibility GetVisibility() const override;
  void InvalidateNode() override;
  bool IsCachable() const override { return cachable; }
  GenApi::ECachingMode GetCachingMode() const override { return static_cast<GenApi::ECachingMode>(cachingMode); }
  int64_t GetPollingTime() const override { return pollingTime; }
  GenICam::gcstring GetToolTip() const override { return toolTip; }
  GenICam::gcstring GetDescription() const override;
  // With name "Gain" and no displayName this answers "Gain"; once displayName is set, that text is
  // answered instead.
  GenICam::gcstring GetDisplayName() const override { return displayName.empty() ? name : displayName; }
  GenICam::gcstring GetDocuURL() const override { return ""; }
  bool IsDeprecated() const override { return false; }
  GenICam::gcstring GetDeviceName() const override { return "Device"; }
  void GetChildren(GenApi::NodeList_t& list, GenApi::ELinkType linkType) const override;
  // Clears the list so that nothing the caller left in it passes for a parent. The children field
  // of other nodes is not consulted.
  void GetParents(GenApi::NodeList_t& parents) const override { parents.clear(); }
  GenApi::CallbackHandleType RegisterCallback(GenApi::CNodeCallback* pCallback) override;
  bool DeregisterCallback(GenApi::CallbackHandleType hCallback) override;
  // Defined out of line because turning owner_ into an INodeMap pointer needs the complete
  // RecordingNodeMap, which is only declared here.
  GenApi::INodeMap* GetNodeMap() const override;
  GenICam::gcstring GetEventID() const override { return eventId; }
  bool IsStreamable() const override { return streamable; }
  void GetPropertyNames(GenApi::gcstring_vector& names) const override;
  bool GetProperty(const GenICam::gcstring& PropertyName, GenICam::gcstring& ValueStr,
                   GenICam::gcstring& AttributeStr) const override;
  void ImposeAccessMode(GenApi::EAccessMode mode) override;
  void ImposeVisibility(GenApi::EVisibility visibility) override;
  GenApi::INode* GetAlias() const override { return alias; }
  GenApi::INode* GetCastAlias() const override { return nullptr; }
  bool IsFeature() const override { return true; }
  // IBase, ISelector
  GenApi::EAccessMode GetAccessMode() const override;
  bool IsSelector() const override { return selector; }
  // Assignment replaces whatever the caller's list held instead of adding to it.
  void GetSelectedFeatures(GenApi::FeatureList_t& list) const override { list = selected; }
  void GetSelectingFeatures(GenApi::FeatureList_t& list) const override { list = selecting; }
  // IValue
  GenApi::INode* GetNode() override { return this; }
  GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) override;
  // Default arguments follow the static type of the call, not the override that runs. Keep them
  // equal to the interface's, or the recorded flags would depend on the pointer type used for the
  // call.
  void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) override;
  // Stays false even when cachable is true, so a caller that asks first is never told it may rely
  // on a cached value.
  bool IsValueCacheValid() const override { return false; }

 protected:
  // Records the call (queries of const operations count too) and raises the
  // fault, if any.
  void Record(Call call) const;

  RecordingNodeMap* owner_;

 private:
  // The pointers are raw, so erasing an entry or destroying the table deletes no callback object.
  std::map<GenApi::CallbackHandleType, GenApi::CNodeCallback*> callbacks_;
  GenApi::CallbackHandleType nextHandle_ = 1;
};

// A node with no value interface of its own.
class RecordingNode : public RecordingNodeBase {
 public:
  using RecordingNodeBase::RecordingNodeBase;
};

class RecordingInteger : public RecordingNodeBase, public virtual GenApi::IInteger {
 public:
  using RecordingNodeBase::RecordingNodeBase;
  // Assigning these fields directly leaves no entry in calls and checks nothing: value = 500 is
  // accepted with max still at 100. It does not change text either.
  int64_t value = 0, min = 0, max = 100, inc = 1;
  int32_t representation = GenApi::Linear;

  void SetValue(int64_t Value, bool Verify = true) override;
  int64_t GetValue(bool Verify = false, bool IgnoreCache = false) override;
  // Answers straight from the field without going through Record, so it leaves no entry in calls
  // and a set fault does not reach it. The other getters defined inline in these classes do the
  // same.
  int64_t GetMin() override { return min; }
  int64_t GetMax() override { return max; }
  GenApi::EIncMode GetIncMode() override { return GenApi::fixedIncrement; }
  int64_t GetInc() override;
  GenApi::ERepresentation GetRepresentation() override;
  GenICam::gcstring GetUnit() const override { return ""; }
};

class RecordingFloat : public RecordingNodeBase, public virtual GenApi::IFloat {
 public:
  using RecordingNodeBase::RecordingNodeBase;
  double value = 0, min = 0, max = 100;
  std::string unit;

  void SetValue(double Value, bool Verify = true) override;
  double GetValue(bool Verify = false, bool IgnoreCache = false) override;
  double GetMin() override { return min; }
  double GetMax() override { return max; }
  // HasInc, GetIncMode and GetInc must agree: false, noIncrement and 0 together describe a float
  // without a step. Change all three if a test needs one.
  bool HasInc() override { return false; }
  GenApi::EIncMode GetIncMode() override { return GenApi::noIncrement; }
  double GetInc() override { return 0; }
  GenApi::ERepresentation GetRepresentation() override { return GenApi::Linear; }
  GenICam::gcstring GetUnit() const override { return unit; }
  GenApi::EDisplayNotation GetDisplayNotation() const override { return GenApi::fnAutomatic; }
  int64_t GetDisplayPrecision() const override { return 6; }
};

class RecordingBoolean : public RecordingNodeBase, public virtual GenApi::IBoolean {
 public:
  using RecordingNodeBase::RecordingNodeBase;
  bool value = false;
  void SetValue(bool Value, bool Verify = true) override;
  bool GetValue(bool Verify = false, bool IgnoreCache = false) override;
};

class RecordingString : public RecordingNodeBase, public virtual GenApi::IString {
 public:
  using RecordingNodeBase::RecordingNodeBase;
  std::string value;
  void SetValue(const GenICam::gcstring& Value, bool Verify = true) override;
  GenICam::gcstring GetValue(bool Verify = false, bool IgnoreCache = false) override;
  // Fixed at 64, independent of the length of value and, in RecordingStringReg, of the size of
  // bytes, which starts at 4.
  int64_t GetMaxLength() override { return 64; }
};

class RecordingCommand : public RecordingNodeBase, public virtual GenApi::ICommand {
 public:
  using RecordingNodeBase::RecordingNodeBase;
  void Execute(bool Verify = true) override;
  bool IsDone(bool Verify = true) override;
};

class RecordingCategory : public RecordingNodeBase, public virtual GenApi::ICategory {
 public:
  using RecordingNodeBase::RecordingNodeBase;
  std::vector<GenApi::IValue*> features;
  void GetFeatures(GenApi::FeatureList_t& list) const override;
};

class RecordingEnumEntry : public GenApi::EnumEntryNode, public RecordingNodeBase {
 public:
  // Add<RecordingEnumEntry>("EnumEntry_Mode_On", "On", 1) fills the first three parameters and
  // passes the map as owner. Add alone does not put the entry into any enumeration's entries.
  RecordingEnumEntry(std::string nodeName, std::string entrySymbolic, int64_t entryValue,
                     RecordingNodeMap* owner = nullptr);
  std::string symbolic;
  int64_t value;
  int64_t GetValue() override;
  GenICam::gcstring GetSymbolic() const override;
  // The conversion is exact up to 2 to the power of 53 in magnitude; a larger value may be
  // rounded.
  double GetNumericValue() override { return static_cast<double>(value); }
  bool IsSelfClearing() override { return false; }
};

class RecordingEnumeration : public RecordingNodeBase, public virtual GenApi::IEnumeration {
 public:
  using RecordingNodeBase::RecordingNodeBase;
  std::vector<RecordingEnumEntry*> entries;  // owned by the map
  // A number rather than a pointer into entries, so a test can set one that no entry has.
  int64_t value = 0;

  void GetSymbolics(GenApi::StringList_t& Symbolics) override;
  void GetEntries(GenApi::NodeList_t& Entries) override;
  void SetIntValue(int64_t Value, bool Verify = true) override;
  int64_t GetIntValue(bool Verify = false, bool IgnoreCache = false) override;
  GenApi::IEnumEntry* GetEntryByName(const GenICam::gcstring& Symbolic) override;
  GenApi::IEnumEntry* GetEntry(int64_t IntValue) override;
  GenApi::IEnumEntry* GetCurrentEntry(bool Verify = false, bool IgnoreCache = false) override;
  // The current entry's symbolic; FromString selects an entry by symbolic.
  GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) override;
  void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) override;
};

// Register access: through the map's connected port when there is one.
class RegisterFacet : public virtual GenApi::IRegister {
 public:
  int64_t address = 0;
  // Starts as four zero bytes. The parentheses matter: with braces, {4} would make a single byte
  // of value 4.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(4);

  void Set(const uint8_t* pBuffer, int64_t Length, bool Verify = true) override;
  void Get(uint8_t* pBuffer, int64_t Length, bool Verify = false, bool IgnoreCache = false) override;
  int64_t GetLength() override;
  int64_t GetAddress() override { return address; }

 protected:
  // RegisterFacet is not derived from RecordingNodeBase and so has neither Record nor owner_. This
  // hook and the next supply them, and WithRegister implements both.
  virtual void RecordRegister(Call call) = 0;
  virtual GenApi::IPort* ConnectedPort() const = 0;
};

// Inherits the constructors of Base, so the register forms can be made by RecordingNodeMap::Add
// like the plain ones. In RecordingIntReg, value and bytes are separate fields, and assigning one
// leaves the other as it was.
template <class Base>
class WithRegister : public Base, public RegisterFacet {
 public:
  using Base::Base;

 protected:
  // Base is a template parameter, so Record is found only when qualified with this.
  void RecordRegister(Call call) override { this->Record(std::move(call)); }
  // The body is in RecordingNodeMap.h, where the map is complete, so code that creates a register
  // form must include that header. It looks up the port named "Device", or gives null when the
  // node has no owner.
  GenApi::IPort* ConnectedPort() const override;
};

using RecordingRegister = WithRegister<RecordingNode>;
using RecordingIntReg = WithRegister<RecordingInteger>;
using RecordingFloatReg = WithRegister<RecordingFloat>;
using RecordingStringReg = WithRegister<RecordingString>;

// A port node: reads and writes its own bytes.
class RecordingPortNode : public RecordingNodeBase, public virtual GenApi::IPort {
 public:
  using RecordingNodeBase::RecordingNodeBase;
  std::vector<uint8_t> memory = std::vector<uint8_t>(64);
  void Read(void* pBuffer, int64_t Address, int64_t Length) override;
  void Write(const void* pBuffer, int64_t Address, int64_t Length) override;
};

// A port that is no node: a block of memory.
class RecordingPort : public GenApi::IPort {
 public:
  std::vector<uint8_t> memory = std::vector<uint8_t>(64);
  int32_t accessMode = GenApi::RW;
  // The log and fault fields are repeated here because this port has no RecordingNodeBase to
  // inherit them from. The log need not be mutable, since Read and Write are not const.
  std::vector<Call> calls;
  Fault fault = Fault::None;
  Error faultCode = KESTRAVON_ERR_IO;

  GenApi::EAccessMode GetAccessMode() const override { return static_cast<GenApi::EAccessMode>(accessMode); }
  void Read(void* pBuffer, int64_t Address, int64_t Length) override;
  void Write(const void* pBuffer, int64_t Address, int64_t Length) override;
};

}  // namespace Kestravon::Testing
