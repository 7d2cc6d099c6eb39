// Expansion of property lines: every input line is expanded against a few
// fixed environment variables, and the value and separator helpers run on
// the result. Nothing here touches the filesystem.

#include "PropertyExpansion.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

constexpr size_t kMaxLine = 64 * 1024;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool SetUpEnvironment() {
  ::setenv("KFZ_A", "a", 1);
  ::setenv("KFZ_EMPTY", "", 1);
  ::setenv("KFZ_REF", "$(KFZ_A)", 1);  // inserted as it is, never expanded again
  ::setenv("KFZ_DIR", "logs\\sub", 1);
  ::setenv("KFZ_LONG", std::string(1000, 'x').c_str(), 1);
  return true;
}

void OneLine(const std::string& line) {
  try {
    const CPPLogger::Detail::ExpandedLine expanded = CPPLogger::Detail::ExpandLine(line, kMaxLine);
    Check(expanded.text.size() <= std::max(kMaxLine, line.size()));
    if (line.find("$(") == std::string::npos) Check(!expanded.expanded && expanded.text == line);
    const std::string portable = CPPLogger::Detail::WithPortableSeparators(expanded.text);
    Check(portable.size() == expanded.text.size());
    const size_t equals = expanded.text.rfind('=');
    if (equals == std::string::npos) {
      Check(portable == expanded.text);
      Check(!CPPLogger::Detail::PropertyValue(expanded.text));
    } else {
      Check(portable.compare(0, equals, expanded.text, 0, equals) == 0);
      Check(portable.find('\\', equals) == std::string::npos);
      const auto value = CPPLogger::Detail::PropertyValue(expanded.text);
      Check(value.has_value());
      Check(value->size() <= expanded.text.size() - equals - 1);
    }
  } catch (const std::runtime_error&) {
    // A missing variable, a name that cannot be one, or a line past the cap
    // (log4cpp::ConfigureFailure).
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUpEnvironment();
  (void)ready;
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    OneLine(text.substr(start, end - start));
    start = end + 1;
  }
  return 0;
}
