#pragma once
// Enumeration and dictionary interfaces.

#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/Runtime/Export.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace KestravonNET::Runtime {

// A cursor over a sequence. It starts before the first element: MoveNext
// advances and returns whether there is a current element.
template <class T>
class KESTRAVONNET_API IEnumerator {
 public:
  virtual ~IEnumerator() = default;

  virtual bool MoveNext() = 0;
  // Valid only after MoveNext returned true.
  virtual T Current() const = 0;
  // Goes back to before the first element.
  virtual void Reset() = 0;
};

// Adapts an enumerator to a single-pass C++ input iterator; compares equal to
// std::default_sentinel once the enumerator is exhausted.
template <class T>
class KESTRAVONNET_API EnumeratorIterator {
 public:
  using value_type = T;
  using difference_type = std::ptrdiff_t;
  using iterator_concept = std::input_iterator_tag;

  EnumeratorIterator() = default;
  explicit EnumeratorIterator(std::unique_ptr<IEnumerator<T>> enumerator) : enumerator_(std::move(enumerator)) {
    Advance();
  }

  const T& operator*() const { return *current_; }
  const T* operator->() const { return &*current_; }

  EnumeratorIterator& operator++() {
    Advance();
    return *this;
  }
  void operator++(int) { Advance(); }

  friend bool operator==(const EnumeratorIterator& it, std::default_sentinel_t) { return !it.current_.has_value(); }

 private:
  void Advance() {
    if (enumerator_ && enumerator_->MoveNext()) {
      current_.emplace(enumerator_->Current());
    } else {
      current_.reset();
    }
  }

  std::unique_ptr<IEnumerator<T>> enumerator_;
  std::optional<T> current_;
};

// A sequence that hands out enumerators. begin()/end() let a range-for (and
// the std::ranges algorithms for input ranges) walk any implementation; each
// begin() starts a new enumeration.
template <class T>
class KESTRAVONNET_API IEnumerable {
 public:
  virtual ~IEnumerable() = default;

  virtual std::unique_ptr<IEnumerator<T>> GetEnumerator() const = 0;

  EnumeratorIterator<T> begin() const {
    std::unique_ptr<IEnumerator<T>> enumerator = GetEnumerator();
    if (!enumerator) {
      throw NullReferenceException("GetEnumerator returned no enumerator.");
    }
    return EnumeratorIterator<T>(std::move(enumerator));
  }

  std::default_sentinel_t end() const { return std::default_sentinel; }
};

// A dictionary; enumerating it yields its key and value pairs.
template <class K, class V>
class KESTRAVONNET_API IDictionary : public virtual IEnumerable<std::pair<K, V>> {
 public:
  virtual int32_t Count() const = 0;
  virtual bool ContainsKey(const K& key) const = 0;
  // Sets value and returns true when the key is present; otherwise leaves
  // value unchanged and returns false.
  virtual bool TryGetValue(const K& key, V& value) const = 0;
  // Throws KeyNotFoundException for a missing key.
  virtual V operator[](const K& key) const = 0;
  virtual std::vector<K> Keys() const = 0;
  virtual std::vector<V> Values() const = 0;

  // Add throws DuplicateKeyException for a present key; a read-only
  // dictionary throws NotSupportedException from Add, Remove and Clear.
  virtual void Add(const K& key, const V& value) = 0;
  // Returns whether the key was present.
  virtual bool Remove(const K& key) = 0;
  virtual void Clear() = 0;
  virtual bool IsReadOnly() const = 0;
};

}  // namespace KestravonNET::Runtime
