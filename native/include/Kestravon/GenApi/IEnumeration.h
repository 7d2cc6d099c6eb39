#pragma once
// A node that holds one of a fixed set of entries.

#include <Kestravon/Export.h>
#include <Kestravon/GCString.h>
#include <Kestravon/GenApi/IValue.h>
#include <Kestravon/GenApi/Types.h>

#include <cstdint>

namespace Kestravon::GenApi {

struct IEnumEntry;

struct KESTRAVON_API IEnumeration : virtual IValue {
  // The symbolics of the entries that are implemented and available.
  virtual void GetSymbolics(StringList_t& Symbolics) = 0;
  // Every entry node, in document order.
  virtual void GetEntries(NodeList_t& Entries) = 0;
  virtual void SetIntValue(int64_t Value, bool Verify = true) = 0;
  virtual int64_t GetIntValue(bool Verify = false, bool IgnoreCache = false) = 0;
  // By symbolic (case-sensitive); null when there is none.
  virtual IEnumEntry* GetEntryByName(const GenICam::gcstring& Symbolic) = 0;
  // By value; null when there is none.
  virtual IEnumEntry* GetEntry(int64_t IntValue) = 0;
  // The entry of the current value; null when the value matches no entry.
  virtual IEnumEntry* GetCurrentEntry(bool Verify = false, bool IgnoreCache = false) = 0;
};

}  // namespace Kestravon::GenApi
