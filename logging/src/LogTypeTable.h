#pragma once
// The per-type table of the logging service, from LogTypes.def.

#include <CPPLogger/LogType.h>

#include <cstddef>
#include <iterator>

namespace CPPLogger::Detail {

struct LogTypeRow {
  LogType type;
  const char* propertyFile;
  const char* forwardingCategory;
  const char* fileCategory;
};

inline constexpr LogTypeRow kLogTypeRows[] = {
#define CPPLOGGER_LOG_TYPE(type, propertyFile, forwarding, file) {LogType::type, propertyFile, forwarding, file},
#include "LogTypes.def"
#undef CPPLOGGER_LOG_TYPE
};

inline constexpr size_t kLogTypeCount = std::size(kLogTypeRows);

// The position of type's row, or -1 for a type without one.
constexpr int RowIndex(LogType type) {
  for (size_t i = 0; i < kLogTypeCount; ++i)
    if (kLogTypeRows[i].type == type) return static_cast<int>(i);
  return -1;
}

// The property file of type; the empty name for a type without a row.
constexpr const char* PropertyFileOf(LogType type) {
  const int index = RowIndex(type);
  return index < 0 ? "" : kLogTypeRows[index].propertyFile;
}

}  // namespace CPPLogger::Detail
