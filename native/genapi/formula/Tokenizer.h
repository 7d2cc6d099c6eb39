#pragma once
// Splits a formula into tokens: numbers, names, operators, parentheses and
// commas. Whitespace separates tokens and is otherwise ignored.

#include <cstdint>
#include <string_view>

namespace Kestravon::GenApi::Formula {

enum class TokenKind : uint8_t { End, Number, Name, Operator, LeftParen, RightParen, Comma, Invalid };

struct Token {
  TokenKind kind = TokenKind::End;
  uint32_t offset = 0;            // byte offset of the token in its text
  std::string_view text;          // the token's characters (an operator's spelling)
  const char* problem = nullptr;  // for Invalid: what is wrong
};

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : text_(text) {}

  Token Next();
  // Whether the next token is "(" (a name before it is a function call).
  bool NextIsLeftParen();
  std::string_view Text() const { return text_; }

 private:
  void SkipSpace();
  Token Make(TokenKind kind, size_t begin, const char* problem = nullptr);
  Token Number();
  Token NameOrNumber();
  Token Operator();

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace Kestravon::GenApi::Formula
