// Expansion of property lines as the logging service reads its property
// file: every input line is expanded against a few fixed environment
// variables and the value and separator helpers run on the result; an
// expanded line that names a file inside the current directory (no absolute
// path, no "..") then has its log file prepared, as the service does, in a
// temporary directory made the current one for each input. Besides crashes
// and sanitizer reports, an exception other than std::runtime_error and a
// prepared line whose directory is missing are findings.

#include "PropertyExpansion.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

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

// A temporary directory that is the current one while the object lives; it
// goes, with everything in it, when the object does.
class TemporaryCurrentDirectory {
 public:
  TemporaryCurrentDirectory() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestravon-property-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~TemporaryCurrentDirectory() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }
  TemporaryCurrentDirectory(const TemporaryCurrentDirectory&) = delete;
  TemporaryCurrentDirectory& operator=(const TemporaryCurrentDirectory&) = delete;

 private:
  std::filesystem::path previous_, path_;
};

// Whether the path stays inside the current directory.
bool Inside(const std::string& path) {
  if (path.empty() || path[0] == '/' || path[0] == '\\') return false;
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// As the service does for an expanded line: the value's directory is made,
// an existing file probed.
void Prepare(const std::string& expandedLine) {
  const std::string line = CPPLogger::Detail::WithPortableSeparators(expandedLine);
  const auto value = CPPLogger::Detail::PropertyValue(line);
  if (!value || !Inside(*value)) return;
  CPPLogger::Detail::PrepareLogFile(line);
  const size_t separator = value->find_last_of("/\\");
  if (separator != std::string::npos && separator > 0) {
    std::string directory = value->substr(0, separator);
    std::replace(directory.begin(), directory.end(), '\\', '/');
    std::error_code error;
    Check(std::filesystem::is_directory(directory, error));
  }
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
    if (expanded.expanded) Prepare(expanded.text);
  } catch (const std::runtime_error&) {
    // A missing variable, a name that cannot be one, a line past the cap or a
    // directory that cannot be made (log4cpp::ConfigureFailure), a file that
    // cannot be probed (boost::filesystem::filesystem_error).
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUpEnvironment();
  (void)ready;
  const TemporaryCurrentDirectory directory;
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    OneLine(text.substr(start, end - start));
    start = end + 1;
  }
  return 0;
}
