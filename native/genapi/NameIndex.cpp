/*
 * Hash table with linear probing. Insert and Find start at the slot given by the name's hash and
 * step on, wrapping at the end, until they meet the name or an empty slot. Growth keeps at least
 * half the slots empty, so each search ends.
 */
#include "genapi/NameIndex.h"

#include "genapi/Node.h"

namespace Kestravon::GenApi::Detail {

namespace {

// Whether the node's name is name: compared up to the first difference.
bool Named(const Node* node, std::string_view name) {
  const char* own = node->Name();
  size_t k = 0;
  for (; k < name.size(); ++k)
    if (own[k] != name[k]) return false;
  // Refuses a name that is only the start of the node's own, as "Gain" is of "GainRaw".
  return own[k] == '\0';
}

}  // namespace

uint32_t NameIndex::Hash(std::string_view name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (const char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

void NameIndex::Reserve(size_t count) {
  // Doubling keeps the size a power of two, which the masks need: 100 names give 256 slots.
  size_t slots = 16;
  while (slots < 2 * count) slots *= 2;
  if (slots > slots_.size()) Rehash(slots);
}

void NameIndex::Rehash(size_t slots) {
  std::vector<Node*> old(slots, nullptr);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (Node* node : old) {
    if (node == nullptr) continue;
    size_t at = Hash(node->Name()) & mask;
    while (slots_[at] != nullptr) at = (at + 1) & mask;
    slots_[at] = node;
  }
}

Node* NameIndex::Insert(Node* node) {
  // Grows before the ninth name in 16 slots, as 18 > 16.
  if (2 * (count_ + 1) > slots_.size()) Rehash(slots_.empty() ? 16 : 2 * slots_.size());
  const std::string_view name = node->Name();
  const size_t mask = slots_.size() - 1;
  size_t at = Hash(name) & mask;
  for (; slots_[at] != nullptr; at = (at + 1) & mask)
    if (Named(slots_[at], name)) return slots_[at];
  slots_[at] = node;
  ++count_;
  return nullptr;
}

Node* NameIndex::Find(std::string_view name) const {
  if (slots_.empty()) return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t at = Hash(name) & mask; slots_[at] != nullptr; at = (at + 1) & mask)
    if (Named(slots_[at], name)) return slots_[at];
  return nullptr;
}

}  // namespace Kestravon::GenApi::Detail
