#include <KestravonNET/Runtime/Parse.h>

#include <KestravonNET/Runtime/Exceptions.h>

#include <cstddef>
#include <limits>

namespace KestravonNET::Runtime {

namespace {

// The white space the runtime's parsers skip: tab, line feed, vertical tab,
// form feed, carriage return and space. Independent of the C locale.
bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsWhiteSpace(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsWhiteSpace(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

bool EqualsIgnoreCase(std::string_view text, std::string_view lowerCaseWord) {
  if (text.size() != lowerCaseWord.size()) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = (text[i] >= 'A' && text[i] <= 'Z') ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lowerCaseWord[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool ParseBoolean(std::string_view text) {
  const std::string_view word = Trim(text);
  if (EqualsIgnoreCase(word, "true")) {
    return true;
  }
  if (EqualsIgnoreCase(word, "false")) {
    return false;
  }
  throw FormatException("String '" + std::string(text) + "' was not recognized as a valid Boolean.");
}

int32_t ParseInt32(std::string_view text) {
  std::string_view digits = Trim(text);
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) {
    throw FormatException("Input string was not in a correct format.");
  }

  // Accumulate the magnitude in 64 bits; once it passes 2^31 the value is out
  // of range whatever follows, but the rest must still be digits for the
  // input to be a number at all.
  constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') {
      throw FormatException("Input string was not in a correct format.");
    }
    if (magnitude <= limit) {
      magnitude = magnitude * 10 + (c - '0');
    }
  }
  if (magnitude > limit || (!negative && magnitude == limit)) {
    throw FormatException("Value was either too large or too small for an Int32.");
  }
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

std::string ToString(bool value) { return value ? "True" : "False"; }

}  // namespace KestravonNET::Runtime
