/*
 * Turns raw property lines into usable configuration text and prepares the log files they name.
 * ExpandLine substitutes environment variables; PropertyValue isolates the text after the last
 * equals sign, and PrepareLogFile uses that to create a directory and probe the file.
 * PrepareLogFile expands nothing itself, so it needs a line that has already been through
 * ExpandLine. Bad variables and directory errors surface as exceptions, whereas a log file that
 * cannot be opened is reported as false.
 */
#include "PropertyExpansion.h"

#include <boost/filesystem.hpp>
#include <log4cpp/Configurator.hh>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace CPPLogger::Detail {

namespace {

constexpr const char* kVariableNotFound = "Environment variable not found.";
constexpr const char* kVariableNotTranslatable = "Error translating environment variable.";
// log4cpp trims these from both ends of a property value.
constexpr const char* kValueWhiteSpace = " \t\r\n";

std::string EnvironmentValue(const std::string& name) {
  // getenv would match "A=B" against the variable A with a value starting "B=".
  if (name.find('=') != std::string::npos) throw std::runtime_error(kVariableNotTranslatable);
  const char* value = std::getenv(name.c_str());
  // Only an unset variable fails; one set to nothing expands to the empty string.
  if (!value) throw std::runtime_error(kVariableNotFound);
  return value;
}

boost::filesystem::path FileSystemPath(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return boost::filesystem::path(text);
}

}  // namespace

ExpandedLine ExpandLine(const std::string& line, size_t maxBytes) {
  ExpandedLine result{line, false};
  std::string& text = result.text;
  size_t start = text.find("$(");
  while (start != std::string::npos) {
    const size_t close = text.find(')', start);
    if (close == std::string::npos) break;
    const std::string value = EnvironmentValue(text.substr(start + 2, close - start - 2));
    const size_t reference = close - start + 1;
    // Checked only when the text grows, so a line already over the limit still passes if its
    // values are no longer than their references.
    if (value.size() > reference && text.size() - reference + value.size() > maxBytes)
      throw log4cpp::ConfigureFailure("Expanded property line exceeds " + std::to_string(maxBytes) + " bytes");
    text.replace(start, reference, value);
    result.expanded = true;
    // Resumes behind the inserted value, so a reference inside it stays literal. With A set to
    // "ab", "f=$(A)/x" becomes "f=ab/x" and the search continues at index 4.
    start = text.find("$(", start + value.size());
  }
  return result;
}

std::optional<std::string> PropertyValue(const std::string& line) {
  // The last equals sign counts: "a=b=c" yields "c".
  const size_t equals = line.rfind('=');
  if (equals == std::string::npos) return std::nullopt;
  const std::string value = line.substr(equals + 1);
  const size_t first = value.find_first_not_of(kValueWhiteSpace);
  if (first == std::string::npos) return std::string();
  const size_t last = value.find_last_not_of(kValueWhiteSpace);
  return value.substr(first, last - first + 1);
}

std::string WithPortableSeparators(const std::string& line) {
  const size_t equals = line.rfind('=');
  if (equals == std::string::npos) return line;
  std::string result = line;
  std::replace(result.begin() + static_cast<std::ptrdiff_t>(equals), result.end(), '\\', '/');
  return result;
}

bool PrepareLogFile(const std::string& expandedLine) {
  const std::optional<std::string> value = PropertyValue(expandedLine);
  if (!value) return true;

  const size_t separator = value->find_last_of("/\\");
  // A bare file name or one directly under the root has no directory to create.
  if (separator != std::string::npos && separator > 0) {
    try {
      // Creates one level only; a missing parent ends in ConfigureFailure, an existing directory
      // is fine.
      boost::filesystem::create_directory(FileSystemPath(value->substr(0, separator)));
    } catch (const boost::filesystem::filesystem_error& e) {
      throw log4cpp::ConfigureFailure(e.what());
    }
  }

  const boost::filesystem::path file = FileSystemPath(*value);
  if (!boost::filesystem::exists(file)) return true;
  // Mode "r+" demands read and write access without truncating or creating the file.
  std::FILE* probe = std::fopen(file.c_str(), "r+");
  if (!probe) return false;
  std::fclose(probe);
  return true;
}

}  // namespace CPPLogger::Detail
