/*
 * Implements the dictionary over a vector of key and value pairs. Lookups go through one linear
 * search, which compares keys exactly, case included. Add, Set and the non-const operator[] append
 * only after that search finds nothing, which keeps the keys unique.
 */
#include <KestravonNET/Runtime/ExceptionData.h>

#include <KestravonNET/Runtime/Exceptions.h>

#include <algorithm>

namespace KestravonNET::Runtime {

namespace {

// Being a template lets one search serve const and mutable vectors; Remove needs the mutable
// iterator it then returns for erase.
template <class Entries>
auto FindEntry(Entries& entries, std::string_view key) {
  return std::find_if(entries.begin(), entries.end(), [key](const auto& entry) { return entry.first == key; });
}

}  // namespace

int32_t ExceptionData::Count() const { return static_cast<int32_t>(entries_.size()); }

bool ExceptionData::Contains(std::string_view key) const { return Find(key) != nullptr; }

void ExceptionData::Add(std::string key, ExceptionDataValue value) {
  if (Find(key) != nullptr) {
    // Thrown before the key or value is moved, so the dictionary is unchanged.
    throw DuplicateKeyException();
  }
  entries_.emplace_back(std::move(key), std::move(value));
}

void ExceptionData::Set(std::string key, ExceptionDataValue value) {
  if (value_type* entry = Find(key)) {
    entry->second = std::move(value);
  } else {
    entries_.emplace_back(std::move(key), std::move(value));
  }
}

const ExceptionDataValue& ExceptionData::Get(std::string_view key) const {
  if (const value_type* entry = Find(key)) {
    return entry->second;
  }
  throw KeyNotFoundException("The given key '" + std::string(key) + "' was not present in the dictionary.");
}

bool ExceptionData::Remove(std::string_view key) {
  const auto entry = FindEntry(entries_, key);
  if (entry == entries_.end()) {
    return false;
  }
  // Later entries shift down one place and keep their order, so references to them no longer name
  // the same entry.
  entries_.erase(entry);
  return true;
}

void ExceptionData::Clear() { entries_.clear(); }

ExceptionDataValue& ExceptionData::operator[](std::string_view key) {
  if (value_type* entry = Find(key)) {
    return entry->second;
  }
  // Appending can reallocate the vector, which invalidates references, pointers and iterators
  // obtained earlier.
  return entries_.emplace_back(std::string(key), std::string()).second;
}

const ExceptionDataValue& ExceptionData::operator[](std::string_view key) const { return Get(key); }

ExceptionData::const_iterator ExceptionData::begin() const { return entries_.begin(); }

ExceptionData::const_iterator ExceptionData::end() const { return entries_.end(); }

const ExceptionData::value_type* ExceptionData::Find(std::string_view key) const {
  const auto entry = FindEntry(entries_, key);
  return entry == entries_.end() ? nullptr : &*entry;
}

ExceptionData::value_type* ExceptionData::Find(std::string_view key) {
  // Dropping const is valid because this overload runs on a non-const object, whose entries are
  // themselves mutable.
  return const_cast<value_type*>(std::as_const(*this).Find(key));
}

}  // namespace KestravonNET::Runtime
