#pragma once
// Where the value of an Integer, Float, Boolean, Command or Enumeration node
// comes from: a value of its own (Value, kept in memory and writable), another
// node (pValue, whose writes are copied to every pValueCopy), or an entry
// chosen by the current value of an index node (pIndex with ValueIndexed /
// pValueIndexed and ValueDefault / pValueDefault). Also the operands of Min,
// Max and Inc, which are a constant or a node.

#include "genapi/LoadContext.h"
#include "genapi/NodeMapImpl.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace Kestravon::GenApi::Detail {

template <class T>
T ReadNumber(Node& node, bool verify, bool ignoreCache) {
  if constexpr (std::is_same_v<T, int64_t>)
    return node.ReadInt(verify, ignoreCache);
  else
    return node.ReadFloat(verify, ignoreCache);
}

template <class T>
void WriteNumber(Node& node, T value, bool verify) {
  if constexpr (std::is_same_v<T, int64_t>)
    node.WriteInt(value, verify);
  else
    node.WriteFloat(value, verify);
}

template <class T>
T ParseNumber(LoadContext& context, const XmlElement& element) {
  if constexpr (std::is_same_v<T, int64_t>)
    return context.ParseInt(element);
  else
    return context.ParseFloat(element);
}

// The nodes a number may be read from.
template <class T>
inline constexpr uint16_t kNumberCaps = std::is_same_v<T, int64_t> ? uint16_t(kCapIntegerLike)
                                                                   : uint16_t(kCapIntegerLike | kCapFloat);

// Min, Max or Inc: a constant, or a node (pMin, pMax, pInc).
template <class T>
struct Operand {
  Node* node = nullptr;
  T value{};
  bool present = false;

  void SetConstant(T v) {
    value = v;
    node = nullptr;
    present = true;
  }
  void SetNode(Node* n) {
    node = n;
    present = true;
  }
  T Read() const { return node ? ReadNumber<T>(*node, false, false) : value; }
};

template <class T>
class ValueSource {
 public:
  // Takes the elements that say where the value is; false for others.
  bool Configure(const XmlElement& e, LoadContext& context, uint16_t caps = kNumberCaps<T>) {
    switch (e.id) {
      case ElementId::Value:
        own_ = ParseNumber<T>(context, e);
        kind_ = Kind::Own;
        return true;
      case ElementId::pValue:
        target_ = context.Resolve(e, caps, kLinkRead | kLinkWrite | kLinkValue);
        kind_ = Kind::Target;
        return true;
      case ElementId::pValueCopy:
        copies_.push_back(context.Resolve(e, caps, kLinkWrite));
        return true;
      case ElementId::pIndex:
        index_ = context.Resolve(e, kCapIntegerLike, kLinkRead | kLinkValue);
        return true;
      case ElementId::ValueIndexed:
      case ElementId::pValueIndexed: {
        Entry entry;
        entry.index = context.ParseInt(e, e.index);
        if (e.id == ElementId::ValueIndexed)
          entry.value = ParseNumber<T>(context, e);
        else
          entry.node = context.Resolve(e, caps, kLinkRead | kLinkWrite | kLinkValue);
        table_.push_back(entry);
        return true;
      }
      case ElementId::ValueDefault:
        default_.value = ParseNumber<T>(context, e);
        hasDefault_ = true;
        return true;
      case ElementId::pValueDefault:
        default_.node = context.Resolve(e, caps, kLinkRead | kLinkWrite | kLinkValue);
        hasDefault_ = true;
        return true;
      default:
        return false;
    }
  }

  // Checks that exactly one form was given.
  void Finish(LoadContext& context, const Node& owner) {
    if (index_ != nullptr) {
      if (kind_ != Kind::None) context.FailNode(owner, "pIndex cannot be combined with Value or pValue");
      if (table_.empty() && !hasDefault_) context.FailNode(owner, "pIndex needs ValueIndexed or pValueIndexed entries");
      kind_ = Kind::Indexed;
    } else if (!table_.empty()) {
      context.FailNode(owner, "ValueIndexed needs pIndex");
    }
    if (kind_ == Kind::None) context.FailNode(owner, "The node needs Value, pValue or pIndex");
  }

  Node* Target() const { return kind_ == Kind::Target ? target_ : nullptr; }
  bool IsOwn() const { return kind_ == Kind::Own; }

  T Read(Node& owner, bool verify, bool ignoreCache) {
    switch (kind_) {
      case Kind::Own:
        return own_;
      case Kind::Target:
        return ReadNumber<T>(*target_, verify, ignoreCache);
      case Kind::Indexed: {
        const Entry& entry = Select(owner, ignoreCache);
        return entry.node ? ReadNumber<T>(*entry.node, verify, ignoreCache) : entry.value;
      }
      case Kind::None:
        break;
    }
    GENAPI_THROW(&owner, GENICAM_ERR_LOGICAL, "The node has no value");
  }

  void Write(Node& owner, T value, bool verify) {
    switch (kind_) {
      case Kind::Own:
        own_ = value;
        break;
      case Kind::Target:
        WriteNumber<T>(*target_, value, verify);
        break;
      case Kind::Indexed: {
        const Entry& entry = Select(owner, false);
        if (!entry.node) GENAPI_THROW(&owner, GENICAM_ERR_ACCESS, "The selected entry is a constant");
        WriteNumber<T>(*entry.node, value, verify);
        break;
      }
      case Kind::None:
        GENAPI_THROW(&owner, GENICAM_ERR_LOGICAL, "The node has no value");
    }
    for (Node* copy : copies_) WriteNumber<T>(*copy, value, false);
  }

  // The access the source allows: RW for a value of its own, the target's
  // mode, or that of the selected entry (RO for a constant one).
  EAccessMode Access(Node& owner) {
    switch (kind_) {
      case Kind::Own:
        return RW;
      case Kind::Target:
        return target_->Access();
      case Kind::Indexed: {
        const Entry& entry = Select(owner, false);
        return entry.node ? entry.node->Access() : RO;
      }
      case Kind::None:
        break;
    }
    return NI;
  }

 private:
  enum class Kind : uint8_t { None, Own, Target, Indexed };
  struct Entry {
    int64_t index = 0;
    Node* node = nullptr;
    T value{};
  };

  const Entry& Select(Node& owner, bool ignoreCache) {
    const int64_t index = index_->ReadInt(false, ignoreCache);
    for (const Entry& entry : table_)
      if (entry.index == index) return entry;
    if (!hasDefault_) GENAPI_THROW(&owner, GENICAM_ERR_OUT_OF_RANGE, "No entry for index " + std::to_string(index));
    return default_;
  }

  Kind kind_ = Kind::None;
  T own_{};
  Node* target_ = nullptr;
  Node* index_ = nullptr;
  std::vector<Node*> copies_;
  std::vector<Entry> table_;
  Entry default_;
  bool hasDefault_ = false;
};

}  // namespace Kestravon::GenApi::Detail
