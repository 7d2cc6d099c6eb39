#include <KestravonNET/Runtime/Collections.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

namespace KestravonNET::Runtime {
namespace {

using Entry = std::pair<std::string, int>;

// A test-only dictionary over a vector, in insertion order.
class VectorDictionary : public IDictionary<std::string, int> {
 public:
  explicit VectorDictionary(std::vector<Entry> entries) : entries_(std::move(entries)) {}

  std::unique_ptr<IEnumerator<Entry>> GetEnumerator() const override { return std::make_unique<Enumerator>(entries_); }

  int32_t Count() const override { return static_cast<int32_t>(entries_.size()); }
  bool ContainsKey(const std::string& key) const override { return Find(key) != entries_.end(); }
  bool TryGetValue(const std::string& key, int& value) const override {
    const auto entry = Find(key);
    if (entry == entries_.end()) {
      return false;
    }
    value = entry->second;
    return true;
  }
  int operator[](const std::string& key) const override {
    const auto entry = Find(key);
    if (entry == entries_.end()) {
      throw KeyNotFoundException();
    }
    return entry->second;
  }
  std::vector<std::string> Keys() const override {
    std::vector<std::string> keys;
    for (const Entry& e : entries_) {
      keys.push_back(e.first);
    }
    return keys;
  }
  std::vector<int> Values() const override {
    std::vector<int> values;
    for (const Entry& e : entries_) {
      values.push_back(e.second);
    }
    return values;
  }
  void Add(const std::string&, const int&) override { throw NotSupportedException(); }
  bool Remove(const std::string&) override { throw NotSupportedException(); }
  void Clear() override { throw NotSupportedException(); }
  bool IsReadOnly() const override { return true; }

 private:
  class Enumerator : public IEnumerator<Entry> {
   public:
    explicit Enumerator(const std::vector<Entry>& entries) : entries_(entries) {}
    bool MoveNext() override { return ++index_ < entries_.size(); }
    Entry Current() const override { return entries_.at(index_); }
    void Reset() override { index_ = npos; }

   private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    const std::vector<Entry>& entries_;
    std::size_t index_ = npos;
  };

  std::vector<Entry>::const_iterator Find(const std::string& key) const {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
  }

  std::vector<Entry> entries_;
};

class NullEnumerable : public IEnumerable<int> {
 public:
  std::unique_ptr<IEnumerator<int>> GetEnumerator() const override { return nullptr; }
};

std::vector<Entry> Collect(const IEnumerable<Entry>& sequence) {
  std::vector<Entry> result;
  for (const Entry& entry : sequence) {
    result.push_back(entry);
  }
  return result;
}

TEST(IEnumerableIteration, RangeForWalksTheEnumeratorInOrder) {
  const std::vector<Entry> entries = {{"Width", 640}, {"Height", 480}, {"OffsetX", 0}};
  const VectorDictionary dictionary(entries);

  EXPECT_EQ(Collect(dictionary), entries);
  EXPECT_EQ(Collect(dictionary), entries);  // every begin() starts over
  EXPECT_TRUE(Collect(VectorDictionary({})).empty());

  std::vector<std::string> keys;
  const IDictionary<std::string, int>& asDictionary = dictionary;
  for (const auto& [key, value] : asDictionary) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, asDictionary.Keys());
}

TEST(IEnumerableIteration, IsAnInputRangeForTheRangesAlgorithms) {
  const VectorDictionary dictionary({{"Width", 640}, {"Height", 480}});
  const IEnumerable<Entry>& sequence = dictionary;
  static_assert(std::ranges::input_range<const IEnumerable<Entry>&>);

  const auto found = std::ranges::find_if(sequence, [](const Entry& e) { return e.second == 480; });
  ASSERT_NE(found, std::ranges::end(sequence));
  EXPECT_EQ(found->first, "Height");
}

TEST(IEnumerableIteration, MissingEnumeratorThrowsNullReference) {
  const NullEnumerable sequence;
  EXPECT_THROW(
      {
        for (int value : sequence) {
          (void)value;
        }
      },
      NullReferenceException);
}

}  // namespace
}  // namespace KestravonNET::Runtime
