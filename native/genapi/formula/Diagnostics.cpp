/*
 * Builds the text of a formula error by appending to one string: the quoted formula, what went
 * wrong, a position counted from 1 and, for an origin inside an Expression, its name and text.
 */
#include "genapi/formula/Diagnostics.h"

#include <cstdio>

namespace Kestravon::GenApi::Formula {

namespace {
constexpr size_t kQuotedFormula = 80;
constexpr size_t kQuotedToken = 32;

// Appending rather than "literal" + string: the latter trips a false -Wrestrict of g++ 12.
std::string Enclose(char mark, std::string_view text, size_t limit) {
  // The limit counts bytes of the text alone: 100 bytes cut at 80 give 85, with the three dots and
  // two marks.
  std::string quoted(1, mark);
  quoted.append(text.substr(0, limit));
  if (text.size() > limit) quoted.append("...");
  quoted.push_back(mark);
  return quoted;
}
}  // namespace

std::string Quote(std::string_view text) { return Enclose('"', text, kQuotedFormula); }

std::string QuoteToken(std::string_view token) {
  // The casts keep a byte such as 0xE9 from turning negative where char is signed.
  if (token.size() == 1 &&
      (static_cast<unsigned char>(token[0]) < 0x20 || static_cast<unsigned char>(token[0]) > 0x7E)) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(token[0])));
    return hex;
  }
  return Enclose('\'', token, kQuotedToken);
}

std::string Describe(std::string_view formula, const SourceList& sources, Origin where, std::string_view what) {
  std::string message = "Formula ";
  message.append(Quote(formula)).append(": ").append(what).append(" (position ");
  // Widened before the addition, so the largest offset does not wrap to position 0.
  message.append(std::to_string(static_cast<uint64_t>(where.offset) + 1));
  if (where.source != 0 && where.source <= sources.size()) {
    const auto& [name, text] = sources[where.source - 1];
    message.append(" of Expression ").append(Quote(name)).append(" ").append(Quote(text));
  }
  return message.append(")");
}

}  // namespace Kestravon::GenApi::Formula
