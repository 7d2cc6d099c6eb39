#include "genapi/formula/Diagnostics.h"

#include <cstdio>

namespace Kestravon::GenApi::Formula {

namespace {
constexpr size_t kQuotedFormula = 80;
constexpr size_t kQuotedToken = 32;
}  // namespace

std::string Quote(std::string_view text) {
  if (text.size() <= kQuotedFormula) return "\"" + std::string(text) + "\"";
  return "\"" + std::string(text.substr(0, kQuotedFormula)) + "...\"";
}

std::string QuoteToken(std::string_view token) {
  if (token.size() == 1 &&
      (static_cast<unsigned char>(token[0]) < 0x20 || static_cast<unsigned char>(token[0]) > 0x7E)) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(token[0])));
    return hex;
  }
  if (token.size() <= kQuotedToken) return "'" + std::string(token) + "'";
  return "'" + std::string(token.substr(0, kQuotedToken)) + "...'";
}

std::string Describe(std::string_view formula, const SourceList& sources, Origin where, std::string_view what) {
  std::string message = "Formula " + Quote(formula) + ": " + std::string(what) + " (position " +
                        std::to_string(static_cast<uint64_t>(where.offset) + 1);
  if (where.source != 0 && where.source <= sources.size()) {
    const auto& [name, text] = sources[where.source - 1];
    message += " of Expression " + Quote(name) + " " + Quote(text);
  }
  return message + ")";
}

}  // namespace Kestravon::GenApi::Formula
