/*
 * Wraps one std::string, to which every operation forwards, so sizes, searches, comparisons and
 * hashes count all bytes, including NULs. Implicit constructors let C strings, std::string and
 * string_view be passed where a gcstring is expected, and the conversion operators lend the text
 * back without copying.
 */
#pragma once
// The native library's string type. It keeps its length, so embedded NUL
// bytes survive; the text is narrow, in the default code page (Windows-1252).

#include <Kestravon/Export.h>

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace Kestravon::GenICam {

class KESTRAVON_API gcstring {
 public:
  static constexpr size_t npos = std::string::npos;

  gcstring() = default;
  // Null gives an empty string. Text ends at its first NUL, so data with embedded NULs needs the
  // pointer and length form.
  gcstring(const char* text) : value_(text ? text : "") {}  // NOLINT: implicit like std::string
  // With null data the length is ignored and the string is empty.
  gcstring(const char* data, size_t length) : value_(data ? std::string(data, length) : std::string()) {}
  gcstring(size_t count, char ch) : value_(count, ch) {}
  gcstring(std::string value) : value_(std::move(value)) {}  // NOLINT
  gcstring(std::string_view value) : value_(value) {}        // NOLINT

  const char* c_str() const { return value_.c_str(); }
  const char* data() const { return value_.data(); }
  size_t size() const { return value_.size(); }
  size_t length() const { return value_.size(); }
  bool empty() const { return value_.empty(); }
  void clear() { value_.clear(); }
  char operator[](size_t i) const { return value_[i]; }
  char& operator[](size_t i) { return value_[i]; }

  size_t find(char ch, size_t pos = 0) const { return value_.find(ch, pos); }
  size_t find(const gcstring& s, size_t pos = 0) const { return value_.find(s.value_, pos); }
  // A pos beyond size() throws std::out_of_range, while count is clipped: on "abcd", substr(1, 9)
  // gives "bcd".
  gcstring substr(size_t pos = 0, size_t count = npos) const { return value_.substr(pos, count); }
  int compare(const gcstring& other) const { return value_.compare(other.value_); }

  gcstring& operator+=(const gcstring& other) {
    value_ += other.value_;
    return *this;
  }
  gcstring& operator+=(char ch) {
    value_ += ch;
    return *this;
  }
  gcstring& append(const char* data, size_t length) {
    value_.append(data, length);
    return *this;
  }

  const std::string& str() const { return value_; }
  // The view borrows value_, so it must not outlive this string or a change to it.
  operator std::string_view() const { return value_; }     // NOLINT
  // Callers that stop at NUL see less than size(): three bytes 'a', NUL, 'b' read as "a".
  operator const char*() const { return value_.c_str(); }  // NOLINT: as the GenICam type does

  friend gcstring operator+(gcstring a, const gcstring& b) {
    a += b;
    return a;
  }
  friend bool operator==(const gcstring& a, const gcstring& b) { return a.value_ == b.value_; }
  // This exact match keeps comparison with a literal from being ambiguous with built-in pointer
  // comparison through operator const char*. Null equals empty.
  friend bool operator==(const gcstring& a, const char* b) { return a.value_ == (b ? b : ""); }
  friend bool operator!=(const gcstring& a, const gcstring& b) { return !(a == b); }
  friend bool operator<(const gcstring& a, const gcstring& b) { return a.value_ < b.value_; }
  friend std::ostream& operator<<(std::ostream& os, const gcstring& s) { return os << s.value_; }

 private:
  std::string value_;
};

}  // namespace Kestravon::GenICam

template <>
struct std::hash<Kestravon::GenICam::gcstring> {
  // Hashes the same bytes that operator== compares, so equal keys get equal hashes.
  size_t operator()(const Kestravon::GenICam::gcstring& s) const noexcept { return std::hash<std::string>()(s.str()); }
};
