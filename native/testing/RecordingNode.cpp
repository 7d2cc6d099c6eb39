/*
 * Test doubles for GenApi nodes and ports. Their methods work on plain fields, and most first log
 * a Call with the operation name and its arguments. Logging goes through Record, which then throws
 * if a fault is set, so a failing call shows in the log but has no further effect. The integer,
 * float, boolean, string, command, category and enumeration nodes all follow this log, fail, act
 * order. Register nodes pass their bytes on to a connected port, or keep them in their own array
 * when there is none.
 */
#include <Kestravon/Exception.h>
#include <Kestravon/Testing/RecordingNode.h>
#include <Kestravon/Testing/RecordingNodeMap.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Kestravon::Testing {

// Turns the chosen fault into a throw, and returns normally only for None. The code argument
// matters for Native alone; the other kinds ignore it.
void RaiseFault(Fault fault, Error code) {
  switch (fault) {
    case Fault::None:
      return;
    case Fault::Native:
      throw Exception(7, "RecordingNode.cpp", "Record", "recorded native failure", code);
    case Fault::Standard:
      throw std::runtime_error("recorded failure");
    case Fault::Other:
      // An int does not derive from std::exception, so this gets past handlers for standard
      // exceptions and reaches only catch (int) or catch (...).
      throw 42;
  }
}

RecordingNodeBase::RecordingNodeBase(std::string nodeName, RecordingNodeMap* owner)
    : name(std::move(nodeName)), owner_(owner) {}

RecordingNodeBase::~RecordingNodeBase() {
  // The map owns its callbacks and destroys those still registered.
  for (auto& [handle, callback] : callbacks_) callback->Destroy();
}

// Appends before raising, so Count and Last also see the attempt that failed. Callers put their
// state change after this call: with a fault set, SetValue(5) adds one "SetValue" entry and leaves
// the old value. The fields of a Call are filled by position: operation, Verify, IgnoreCache,
// address, then a length or enum value, then the argument as text.
void RecordingNodeBase::Record(Call call) const {
  calls.push_back(std::move(call));
  RaiseFault(fault, faultCode);
}

int RecordingNodeBase::Count(const std::string& operation) const {
  return static_cast<int>(
      std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.operation == operation; }));
}

// Searches from the newest entry backwards and gives null if the operation was not logged. The
// pointer leads into calls itself, so it is good only while that element stays in place.
const Call* RecordingNodeBase::Last(const std::string& operation) const {
  for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
    if (it->operation == operation) return &*it;
  }
  return nullptr;
}

void RecordingNodeBase::Fire(GenApi::ECallbackType kind) {
  // A callback may deregister itself while it runs.
  std::vector<GenApi::CNodeCallback*> snapshot;
  // Erasing the element a loop stands on would invalidate its iterator, so the pointers are copied
  // first and callbacks_ is not touched while they run. Firing is not logged and does not meet the
  // fault.
  for (auto& [handle, callback] : callbacks_) snapshot.push_back(callback);
  for (GenApi::CNodeCallback* callback : snapshot) (*callback)(kind);
}

// Not logged, so name lookups by the node map leave no trace in calls and cannot hit the fault. A
// node called Gain gives "Std::Gain" in the standard namespace and "Cust::Gain" in any other.
GenICam::gcstring RecordingNodeBase::GetName(bool FullQualified) const {
  if (!FullQualified) return name;
  return (nameSpace == GenApi::Standard ? "Std::" : "Cust::") + name;
}

GenApi::EVisibility RecordingNodeBase::GetVisibility() const {
  Record({"GetVisibility"});
  return static_cast<GenApi::EVisibility>(visibility);
}

GenICam::gcstring RecordingNodeBase::GetDescription() const {
  Record({"GetDescription"});
  return description;
}

GenApi::EAccessMode RecordingNodeBase::GetAccessMode() const {
  Record({"GetAccessMode"});
  return static_cast<GenApi::EAccessMode>(accessMode);
}

// Only logged: the node's values stay as they are and no callback runs. A test that needs the
// callbacks calls Fire itself.
void RecordingNodeBase::InvalidateNode() { Record({"InvalidateNode"}); }

void RecordingNodeBase::GetChildren(GenApi::NodeList_t& list, GenApi::ELinkType linkType) const {
  // The link type goes into the log but does not filter the answer: the same children are returned
  // for each type.
  Record({"GetChildren", false, false, 0, linkType});
  list = children;
}

// From here on the node is responsible for the callback and calls Destroy on it, either on
// deregistration or in the destructor. Each registration takes the next number, so the handle of a
// removed callback is not given out again.
GenApi::CallbackHandleType RecordingNodeBase::RegisterCallback(GenApi::CNodeCallback* pCallback) {
  ++registered;
  const GenApi::CallbackHandleType handle = nextHandle_++;
  callbacks_[handle] = pCallback;
  return handle;
}

bool RecordingNodeBase::DeregisterCallback(GenApi::CallbackHandleType hCallback) {
  const auto found = callbacks_.find(hCallback);
  // An unknown or already removed handle changes nothing, and deregistered counts only removals
  // that took place.
  if (found == callbacks_.end()) return false;
  ++deregistered;
  found->second->Destroy();
  callbacks_.erase(found);
  return true;
}

GenApi::INodeMap* RecordingNodeBase::GetNodeMap() const { return owner_; }

void RecordingNodeBase::GetPropertyNames(GenApi::gcstring_vector& names) const {
  names.clear();
  for (const auto& [property, texts] : properties) names.emplace_back(property);
}

// Takes the first property with this name. On a miss both output strings keep what the caller had
// in them.
bool RecordingNodeBase::GetProperty(const GenICam::gcstring& PropertyName, GenICam::gcstring& ValueStr,
                                    GenICam::gcstring& AttributeStr) const {
  for (const auto& [property, texts] : properties) {
    if (property == PropertyName.str()) {
      ValueStr = texts.first;
      AttributeStr = texts.second;
      return true;
    }
  }
  return false;
}

// Logs the wanted mode without applying it, so GetAccessMode goes on returning the accessMode
// field. ImposeVisibility treats visibility the same way.
void RecordingNodeBase::ImposeAccessMode(GenApi::EAccessMode mode) {
  Record({"ImposeAccessMode", false, false, 0, mode});
}

void RecordingNodeBase::ImposeVisibility(GenApi::EVisibility visibility) {
  Record({"ImposeVisibility", false, false, 0, visibility});
}

GenICam::gcstring RecordingNodeBase::ToString(bool Verify, bool IgnoreCache) {
  Record({"ToString", Verify, IgnoreCache});
  return text;
}

void RecordingNodeBase::FromString(const GenICam::gcstring& ValueStr, bool Verify) {
  Record({"FromString", Verify, false, 0, 0, ValueStr.str()});
  text = ValueStr.str();
}

void RecordingInteger::SetValue(int64_t Value, bool Verify) {
  Record({"SetValue", Verify, false, 0, 0, std::to_string(Value)});
  value = Value;
}

int64_t RecordingInteger::GetValue(bool Verify, bool IgnoreCache) {
  Record({"GetValue", Verify, IgnoreCache});
  return value;
}

int64_t RecordingInteger::GetInc() {
  Record({"GetInc"});
  return inc;
}

GenApi::ERepresentation RecordingInteger::GetRepresentation() {
  Record({"GetRepresentation"});
  return static_cast<GenApi::ERepresentation>(representation);
}

void RecordingFloat::SetValue(double Value, bool Verify) {
  // std::to_string writes six decimals, so 2.5 is logged as "2.500000" and 0.0000001 as
  // "0.000000". The value field keeps the full double, so compare that when precision matters.
  Record({"SetValue", Verify, false, 0, 0, std::to_string(Value)});
  value = Value;
}

double RecordingFloat::GetValue(bool Verify, bool IgnoreCache) {
  Record({"GetValue", Verify, IgnoreCache});
  return value;
}

void RecordingBoolean::SetValue(bool Value, bool Verify) {
  Record({"SetValue", Verify, false, 0, 0, Value ? "1" : "0"});
  value = Value;
}

bool RecordingBoolean::GetValue(bool Verify, bool IgnoreCache) {
  Record({"GetValue", Verify, IgnoreCache});
  return value;
}

void RecordingString::SetValue(const GenICam::gcstring& Value, bool Verify) {
  Record({"SetValue", Verify, false, 0, 0, Value.str()});
  value = Value.str();
}

GenICam::gcstring RecordingString::GetValue(bool Verify, bool IgnoreCache) {
  Record({"GetValue", Verify, IgnoreCache});
  return value;
}

void RecordingCommand::Execute(bool Verify) { Record({"Execute", Verify}); }

// A command counts as finished as soon as it is asked, whether or not Execute was called. Without
// a fault the answer is always true.
bool RecordingCommand::IsDone(bool Verify) {
  Record({"IsDone", Verify});
  return true;
}

void RecordingCategory::GetFeatures(GenApi::FeatureList_t& list) const {
  Record({"GetFeatures"});
  list = features;
}

RecordingEnumEntry::RecordingEnumEntry(std::string nodeName, std::string entrySymbolic, int64_t entryValue,
                                       RecordingNodeMap* owner)
    : RecordingNodeBase(std::move(nodeName), owner), symbolic(std::move(entrySymbolic)), value(entryValue) {}

int64_t RecordingEnumEntry::GetValue() {
  Record({"GetValue"});
  return value;
}

// Not logged, so RecordingEnumeration::ToString can use it without adding to the entry's own
// calls.
GenICam::gcstring RecordingEnumEntry::GetSymbolic() const { return symbolic; }

void RecordingEnumeration::GetSymbolics(GenApi::StringList_t& Symbolics) {
  Record({"GetSymbolics"});
  Symbolics.clear();
  // Reads the field directly instead of calling GetSymbolic on each entry.
  for (RecordingEnumEntry* entry : entries) Symbolics.emplace_back(entry->symbolic);
}

void RecordingEnumeration::GetEntries(GenApi::NodeList_t& Entries) {
  Record({"GetEntries"});
  Entries.assign(entries.begin(), entries.end());
}

// Takes any number, even one that no entry has. GetIntValue then returns it, while GetCurrentEntry
// gives null and ToString an empty string.
void RecordingEnumeration::SetIntValue(int64_t Value, bool Verify) {
  Record({"SetIntValue", Verify, false, 0, 0, std::to_string(Value)});
  value = Value;
}

int64_t RecordingEnumeration::GetIntValue(bool Verify, bool IgnoreCache) {
  Record({"GetIntValue", Verify, IgnoreCache});
  return value;
}

GenApi::IEnumEntry* RecordingEnumeration::GetEntryByName(const GenICam::gcstring& Symbolic) {
  Record({"GetEntryByName", false, false, 0, 0, Symbolic.str()});
  for (RecordingEnumEntry* entry : entries) {
    if (entry->symbolic == Symbolic.str()) return entry;
  }
  return nullptr;
}

// Not logged, because GetCurrentEntry and ToString use it internally and would otherwise add calls
// that the code under test did not make. If two entries share a value, the first one added to the
// list is found.
GenApi::IEnumEntry* RecordingEnumeration::GetEntry(int64_t IntValue) {
  for (RecordingEnumEntry* entry : entries) {
    if (entry->value == IntValue) return entry;
  }
  return nullptr;
}

GenApi::IEnumEntry* RecordingEnumeration::GetCurrentEntry(bool, bool) { return GetEntry(value); }

GenICam::gcstring RecordingEnumeration::ToString(bool Verify, bool IgnoreCache) {
  Record({"ToString", Verify, IgnoreCache});
  GenApi::IEnumEntry* current = GetEntry(value);
  return current != nullptr ? current->GetSymbolic() : GenICam::gcstring();
}

// Text that matches no symbolic is logged but leaves the current value alone, and no exception
// reports it.
void RecordingEnumeration::FromString(const GenICam::gcstring& ValueStr, bool Verify) {
  Record({"FromString", Verify, false, 0, 0, ValueStr.str()});
  for (RecordingEnumEntry* entry : entries) {
    if (entry->symbolic == ValueStr.str()) value = entry->value;
  }
}

// With a connected port the whole transfer goes there at this register's address, and bytes stays
// unchanged. Without one, the copy is cut to the size of the register: 8 bytes written to a 4-byte
// register store the first 4.
void RegisterFacet::Set(const uint8_t* pBuffer, int64_t Length, bool Verify) {
  RecordRegister({"Set", Verify, false, address, Length});
  if (GenApi::IPort* port = ConnectedPort()) {
    port->Write(pBuffer, address, Length);
    return;
  }
  std::memcpy(bytes.data(), pBuffer, static_cast<size_t>(std::min<int64_t>(Length, bytes.size())));
}

void RegisterFacet::Get(uint8_t* pBuffer, int64_t Length, bool Verify, bool IgnoreCache) {
  RecordRegister({"Get", Verify, IgnoreCache, address, Length});
  if (GenApi::IPort* port = ConnectedPort()) {
    port->Read(pBuffer, address, Length);
    return;
  }
  // If the caller asks for more than the register holds, the rest of its buffer is left untouched:
  // asking a 4-byte register for 8 bytes fills only the first 4.
  std::memcpy(pBuffer, bytes.data(), static_cast<size_t>(std::min<int64_t>(Length, bytes.size())));
}

// The length comes from bytes even when a port serves the data, so bytes must be sized to match
// the register in both cases.
int64_t RegisterFacet::GetLength() { return static_cast<int64_t>(bytes.size()); }

// Address counts from the start of memory: Address 16 with Length 4 copies bytes 16 to 19. A fault
// thrown by Record leaves pBuffer as it was.
void RecordingPortNode::Read(void* pBuffer, int64_t Address, int64_t Length) {
  Record({"Read", false, false, Address, Length});
  std::memcpy(pBuffer, memory.data() + Address, static_cast<size_t>(Length));
}

void RecordingPortNode::Write(const void* pBuffer, int64_t Address, int64_t Length) {
  Record({"Write", false, false, Address, Length});
  std::memcpy(memory.data() + Address, pBuffer, static_cast<size_t>(Length));
}

void RecordingPort::Read(void* pBuffer, int64_t Address, int64_t Length) {
  // Logs and raises by hand, in the same order as Record: the access is in calls even when the
  // fault stops it before the copy.
  calls.push_back({"Read", false, false, Address, Length});
  RaiseFault(fault, faultCode);
  std::memcpy(pBuffer, memory.data() + Address, static_cast<size_t>(Length));
}

void RecordingPort::Write(const void* pBuffer, int64_t Address, int64_t Length) {
  calls.push_back({"Write", false, false, Address, Length});
  RaiseFault(fault, faultCode);
  std::memcpy(memory.data() + Address, pBuffer, static_cast<size_t>(Length));
}

}  // namespace Kestravon::Testing
