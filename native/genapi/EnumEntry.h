/*
 * Holds one entry as a node that is also a public IEnumEntry. The owning enumeration uses Value,
 * Symbolic and Offered to match, list and refuse entries, while callers see the same fields
 * through the interface methods.
 */
#pragma once
// An entry of an enumeration: a value, its symbolic and a numeric value.

#include <Kestravon/GenApi/EnumEntryNode.h>

#include "genapi/Node.h"

#include <cstdint>

namespace Kestravon::GenApi::Detail {

class EnumEntry final : public Node, public EnumEntryNode {
 public:
  EnumEntry(NodeMapImpl& map, const char* name, const char* symbolic)
      : Node(map, name, kCapEnumEntry), symbolic_(symbolic) {}
  const char* KindName() const override { return "EnumEntry"; }

  int64_t Value() const { return value_; }
  const char* Symbolic() const { return symbolic_; }
  // Implemented and available.
  bool Offered() {
    // Access is asked once, so both comparisons judge the same mode.
    const EAccessMode mode = Access();
    return mode != NI && mode != NA;
  }

  bool Configure(const XmlElement& element, LoadContext& context) override;
  void Finish(LoadContext& context) override;

  // IEnumEntry.
  int64_t GetValue() override { return value_; }
  GenICam::gcstring GetSymbolic() const override { return symbolic_; }
  // Without a NumericValue the integer stands in: Value 3 alone gives 3.0.
  double GetNumericValue() override { return hasNumeric_ ? numeric_ : static_cast<double>(value_); }
  bool IsSelfClearing() override { return selfClearing_; }
  INode* GetNode() override { return this; }
  GenICam::gcstring ToString(bool = false, bool = false) override { return symbolic_; }
  void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) override;
  bool IsValueCacheValid() const override { return true; }

 private:
  // A plain pointer that the entry neither copies nor frees, so the text must outlive it.
  const char* symbolic_;
  int64_t value_ = 0;
  double numeric_ = 0;
  bool hasValue_ = false;
  bool hasNumeric_ = false;
  bool selfClearing_ = false;
};

}  // namespace Kestravon::GenApi::Detail
