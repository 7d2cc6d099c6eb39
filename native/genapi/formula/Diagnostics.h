#pragma once
// The texts of formula errors: "Formula "<text>": <what> (position <n>)", the
// position counted in bytes from 1 in the formula or in the Expression it
// names, and long texts shortened.

#include "genapi/formula/Instruction.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Kestravon::GenApi::Formula {

// The Expressions a program was built from: name and text.
using SourceList = std::vector<std::pair<std::string, std::string>>;

// `text` in double quotes, cut after a few dozen characters.
std::string Quote(std::string_view text);
// A token as messages show it: 'text' (cut short), or a byte outside printable ASCII as 0xNN.
std::string QuoteToken(std::string_view token);
// "Formula "<formula>": <what> (position <n>[ of Expression "<name>" ("<text>")])".
std::string Describe(std::string_view formula, const SourceList& sources, Origin where, std::string_view what);

}  // namespace Kestravon::GenApi::Formula
