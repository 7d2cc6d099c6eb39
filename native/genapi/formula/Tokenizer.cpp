#include "genapi/formula/Tokenizer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace Kestravon::GenApi::Formula {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// A dot can start a name, so NameOrNumber has to tell ".5" from ".x" by the character after it.
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '.'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

constexpr std::string_view kSpellings[] = {
#define KESTRAVON_FORMULA_OPERATOR(name, spelling, precedence, associativity, form) spelling,
#define KESTRAVON_FORMULA_SPELLING(spelling, name, form) spelling,
#include "genapi/formula/Operators.def"
};

// For each first character, the spellings that start with it, longest first
// (indices into kSpellings; kNoSpelling ends a list).
constexpr uint8_t kNoSpelling = 0xFF;
constexpr size_t kMaxSameStart = 8;
constexpr auto kByFirst = [] {
  std::array<std::array<uint8_t, kMaxSameStart>, 128> table{};
  for (auto& list : table) list.fill(kNoSpelling);
  for (size_t longest = 3; longest >= 1; --longest)
    for (size_t i = 0; i < std::size(kSpellings); ++i) {
      const std::string_view spelling = kSpellings[i];
      if (spelling.size() != longest || static_cast<unsigned char>(spelling[0]) >= 128) continue;
      auto& list = table[static_cast<unsigned char>(spelling[0])];
      size_t at = 0;
      while (list[at] != kNoSpelling) ++at;
      list[at] = static_cast<uint8_t>(i);
    }
  return table;
}();
static_assert(std::size(kSpellings) < kNoSpelling);

}  // namespace

void Tokenizer::SkipSpace() {
  while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
}

// Call it after pos_ has moved past the token, as the text runs from begin to pos_.
Token Tokenizer::Make(TokenKind kind, size_t begin, const char* problem) {
  return Token{kind, static_cast<uint32_t>(begin), text_.substr(begin, pos_ - begin), problem};
}

// Skips whitespace but takes no token, so the following Next still returns the parenthesis.
bool Tokenizer::NextIsLeftParen() {
  SkipSpace();
  return pos_ < text_.size() && text_[pos_] == '(';
}

Token Tokenizer::Next() {
  SkipSpace();
  if (pos_ >= text_.size()) return Make(TokenKind::End, pos_);
  const size_t begin = pos_;
  const char c = text_[pos_];
  switch (c) {
    case '(':
      return ++pos_, Make(TokenKind::LeftParen, begin);
    case ')':
      return ++pos_, Make(TokenKind::RightParen, begin);
    case ',':
      return ++pos_, Make(TokenKind::Comma, begin);
    default:
      break;
  }
  if (IsDigit(c) || IsNameStart(c)) return NameOrNumber();
  return Operator();
}

Token Tokenizer::NameOrNumber() {
  const size_t begin = pos_;
  const bool number =
      IsDigit(text_[pos_]) || (text_[pos_] == '.' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1]));
  if (number) return Number();
  while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
  return Make(TokenKind::Name, begin);
}

// Decimal "12", "1.5", ".5", "5.", "1e-3", "2.5E+4" or hexadecimal "0x1F". A
// number running straight into letters, digits or dots ("0x1G", "1.2.3", "2E")
// is one malformed token rather than a number followed by a name.
Token Tokenizer::Number() {
  const size_t begin = pos_;
  // Moves pos_ over the matching characters and returns how many there were.
  auto digits = [this](bool (*is)(char)) {
    const size_t start = pos_;
    while (pos_ < text_.size() && is(text_[pos_])) ++pos_;
    return pos_ - start;
  };
  const char* problem = nullptr;
  if (text_[pos_] == '0' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == 'x' || text_[pos_ + 1] == 'X')) {
    pos_ += 2;
    if (digits(IsHexDigit) == 0) problem = "hexadecimal digits expected";
  } else {
    digits(IsDigit);
    if (pos_ < text_.size() && text_[pos_] == '.') ++pos_, digits(IsDigit);
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      // The exponent is taken only if a digit follows the optional sign. In "2E" pos_ stays at the
      // E, which the check below then reports as malformed.
      size_t exponent = pos_ + 1;
      if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-')) ++exponent;
      if (exponent < text_.size() && IsDigit(text_[exponent])) pos_ = exponent, digits(IsDigit);
    }
  }
  // The whole run is swallowed so that the message can show it: "1.2.3" stops after "1.2" and then
  // takes ".3" as well.
  if (pos_ < text_.size() && IsNameChar(text_[pos_])) {
    while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
    problem = "malformed number";
  }
  return Make(problem ? TokenKind::Invalid : TokenKind::Number, begin, problem);
}

namespace {

// Whether text starts with the spelling: spellings are a few characters, so
// a loop beats a library call.
bool StartsWith(std::string_view text, std::string_view spelling) {
  if (spelling.size() > text.size()) return false;
  for (size_t i = 0; i < spelling.size(); ++i)
    if (text[i] != spelling[i]) return false;
  return true;
}

}  // namespace

Token Tokenizer::Operator() {
  const size_t begin = pos_;
  const std::string_view rest = text_.substr(pos_);
  size_t longest = 0;
  const auto first = static_cast<unsigned char>(rest[0]);
  if (first < 128)
    for (const uint8_t i : kByFirst[first]) {
      if (i == kNoSpelling) break;
      if (StartsWith(rest, kSpellings[i])) {
        longest = kSpellings[i].size();
        break;
      }
    }
  if (longest == 0) return ++pos_, Make(TokenKind::Invalid, begin, "unexpected character");
  pos_ += longest;
  return Make(TokenKind::Operator, begin);
}

}  // namespace Kestravon::GenApi::Formula
