// Enumeration: an integer value node shown as one of its entries.

#include <Kestravon/GenApi/IEnumeration.h>

#include "genapi/EnumEntry.h"
#include "genapi/NodeFactories.h"
#include "genapi/ValueSource.h"

#include <algorithm>
#include <vector>

namespace Kestravon::GenApi::Detail {

namespace {

// SetIntValue, GetIntValue, ToString and FromString check access inside Run and then use ReadInt,
// WriteInt, ReadText and WriteText, which make no access check of their own. Both kinds of lookup,
// by number and by name, go through Find.
class Enumeration final : public Node, public virtual IEnumeration {
 public:
  Enumeration(NodeMapImpl& map, const char* name) : Node(map, name, kCapEnumeration) {}
  const char* KindName() const override { return "Enumeration"; }

  bool Configure(const XmlElement& e, LoadContext& context) override {
    // The value source is offered each element first; what it does not take is an entry or an
    // element common to all nodes.
    if (source_.Configure(e, context)) return true;
    if (e.id == ElementId::EnumEntry) {
      Node* entry = context.EntryNode(e);
      // kLinkEntry keeps this link out of the loader's cycle check, but a fault of the entry still
      // spreads to the enumeration.
      context.LinkTo(entry, kLinkEntry | kLinkRead);
      // The cast relies on the loader filling its entry table only with nodes from
      // CreateEnumEntry. The map owns the entry; this list just points to it.
      entries_.push_back(static_cast<EnumEntry*>(entry));
      return true;
    }
    return Node::Configure(e, context);
  }
  void Finish(LoadContext& context) override {
    source_.Finish(context, *this);
    // With no entries IntMin would return its seed INT64_MAX and IntMax INT64_MIN, a reversed
    // range.
    if (entries_.empty()) context.FailNode(*this, "The enumeration has no entries");
  }

  int64_t ReadInt(bool verify, bool ignoreCache) override {
    EvalGuard guard(Map(), this);
    return source_.Read(*this, verify, ignoreCache);
  }
  void WriteInt(int64_t value, bool verify) override {
    EvalGuard guard(Map(), this);
    source_.Write(*this, value, verify);
  }
  // As an integer: the range of the entries' values.
  int64_t IntMin() override {
    // Entries 0, 2 and 5 give 0 here and 5 in IntMax. Entries that are not offered at the moment
    // count too.
    int64_t min = INT64_MAX;
    for (EnumEntry* entry : entries_) min = std::min(min, entry->Value());
    return min;
  }
  int64_t IntMax() override {
    int64_t max = INT64_MIN;
    for (EnumEntry* entry : entries_) max = std::max(max, entry->Value());
    return max;
  }
  int64_t IntInc() override { return 1; }
  GenICam::gcstring ReadText(bool verify, bool ignoreCache) override {
    const int64_t value = ReadInt(verify, ignoreCache);
    EnumEntry* entry = Find(value);
    // Thrown even when verify is off, because there is no text to return: reading 7 where the
    // entries are 0, 2 and 5 ends here.
    if (!entry) GENAPI_THROW(this, GENICAM_ERR_OUT_OF_RANGE, "Value " + std::to_string(value) + " matches no entry");
    return entry->Symbolic();
  }
  void WriteText(const GenICam::gcstring& value, bool verify) override {
    // Name and availability are checked whatever verify says; an unknown name and an entry that is
    // not offered give different error codes.
    EnumEntry* entry = Find(value.c_str());
    if (!entry) GENAPI_THROW(this, GENICAM_ERR_INVALID_ARGUMENT, "'" + value.str() + "' is no entry");
    if (!entry->Offered()) GENAPI_THROW(this, GENICAM_ERR_ACCESS, "Entry '" + value.str() + "' is not available");
    WriteInt(entry->Value(), verify);
  }
  // A target node answers for its own cache. Without one, only a value held by this node itself
  // counts as valid.
  bool ValueCacheValid() const override {
    if (Node* target = source_.Target()) return target->ValueCacheValid();
    return source_.IsOwn();
  }

  // IEnumeration.
  void GetSymbolics(StringList_t& Symbolics) override {
    Run([&] {
      // The caller's old content goes first, then the offered entries follow in the order of the
      // description. GetEntries, by contrast, returns every entry.
      Symbolics.clear();
      for (EnumEntry* entry : entries_)
        if (entry->Offered()) Symbolics.emplace_back(entry->Symbolic());
    });
  }
  void GetEntries(NodeList_t& Entries) override { Entries.assign(entries_.begin(), entries_.end()); }
  void SetIntValue(int64_t Value, bool Verify = true) override {
    Run([&] {
      CheckWritable();
      // Without Verify a number that belongs to no entry is passed on to the source as well.
      if (Verify) {
        EnumEntry* entry = Find(Value);
        if (!entry || !entry->Offered())
          GENAPI_THROW(this, GENICAM_ERR_OUT_OF_RANGE, "Value " + std::to_string(Value) + " is no available entry");
      }
      WriteInt(Value, Verify);
      Map().Changed(this, false);
      // The read-back bypasses the cache and its result is dropped. A node that can be written but
      // not read skips it.
      if (Verify && Access() == RW) ReadInt(false, true);
    });
  }
  int64_t GetIntValue(bool Verify = false, bool IgnoreCache = false) override {
    return Run([&] {
      CheckReadable();
      const int64_t value = ReadInt(Verify, IgnoreCache);
      // Without Verify an unmatched number is returned as it is.
      if (Verify && !Find(value))
        GENAPI_THROW(this, GENICAM_ERR_OUT_OF_RANGE, "Value " + std::to_string(value) + " matches no entry");
      return value;
    });
  }
  IEnumEntry* GetEntryByName(const GenICam::gcstring& Symbolic) override { return Find(Symbolic.c_str()); }
  IEnumEntry* GetEntry(int64_t IntValue) override { return Find(IntValue); }
  // Null if the value matches no entry and Verify is off; with Verify on, GetIntValue throws
  // before the lookup.
  IEnumEntry* GetCurrentEntry(bool Verify = false, bool IgnoreCache = false) override {
    return Find(GetIntValue(Verify, IgnoreCache));
  }

  INode* GetNode() override { return this; }
  GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) override {
    return Run([&] {
      CheckReadable();
      return ReadText(Verify, IgnoreCache);
    });
  }
  void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) override {
    Run([&] {
      CheckWritable();
      WriteText(ValueStr, Verify);
      Map().Changed(this, false);
      if (Verify && Access() == RW) ReadInt(false, true);
    });
  }
  bool IsValueCacheValid() const override {
    return Run([&] { return ValueCacheValid(); });
  }

 protected:
  EAccessMode BaseAccess() override { return source_.Access(*this); }

 private:
  EnumEntry* Find(int64_t value) const {
    for (EnumEntry* entry : entries_)
      if (entry->Value() == value) return entry;
    return nullptr;
  }
  // Exact, case-sensitive comparison; the first match in description order wins, and null means no
  // match.
  EnumEntry* Find(std::string_view symbolic) const {
    for (EnumEntry* entry : entries_)
      if (symbolic == entry->Symbolic()) return entry;
    return nullptr;
  }

  ValueSource<int64_t> source_;
  std::vector<EnumEntry*> entries_;
};

}  // namespace

Node* CreateEnumeration(NodeMapImpl& map, const char* name) { return new (map) Enumeration(map, name); }

}  // namespace Kestravon::GenApi::Detail
