/*
 * Finds the text or name of an error code by linear search in a table the preprocessor builds from
 * ErrorCodes.def.
 */
#include <Kestravon/Error.h>

namespace Kestravon {

namespace {
struct CodeRow {
  int32_t number;
  const char* name;
  const char* text;
};

constexpr CodeRow kCodes[] = {
#define KESTRAVON_ERROR_CODE(name, number, text) {number, #name, text},
#include <Kestravon/ErrorCodes.def>
#undef KESTRAVON_ERROR_CODE
};

const CodeRow* Find(int32_t code) {
  for (const CodeRow& row : kCodes)
    if (row.number == code) return &row;
  return nullptr;
}
}  // namespace

const char* GetErrorDescription(int32_t code) {
  const CodeRow* row = Find(code);
  return row ? row->text : "Unknown error";
}

// An unknown code gives null here, unlike the description, so callers must check before using the
// result as a string.
const char* GetErrorName(int32_t code) {
  const CodeRow* row = Find(code);
  return row ? row->name : nullptr;
}

}  // namespace Kestravon
