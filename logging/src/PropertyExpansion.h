#pragma once
// Environment-variable expansion of one property line, and the preparation of
// the log file that an expanded line names.
//
// The text is handled byte for byte: an environment value's bytes are
// inserted as they are, so a UTF-8 path in a variable reaches both the
// directory creation here and the file log4cpp opens unchanged.

#include <cstddef>
#include <optional>
#include <string>

namespace CPPLogger::Detail {

struct ExpandedLine {
  std::string text;
  bool expanded = false;  // at least one reference was replaced
};

// Replaces every "$(NAME)" by the value of the environment variable NAME.
// The search resumes just after each inserted value, so values are never
// expanded themselves; a "$(" without a later ")" ends the expansion there.
// Throws std::runtime_error "Environment variable not found." for a variable
// that does not exist and "Error translating environment variable." for a
// name that cannot be one (it contains "="), and log4cpp::ConfigureFailure
// when the expanded line would grow past maxBytes.
ExpandedLine ExpandLine(const std::string& line, size_t maxBytes = std::string::npos);

// The text after the line's last "=", without the white space log4cpp trims
// from values; nullopt for a line without "=", which assigns nothing.
std::optional<std::string> PropertyValue(const std::string& line);

// The line with every backslash in its value turned into "/". A property
// file written for Windows names its log files with backslashes; on Linux
// they would otherwise end up as part of the file name log4cpp creates,
// beside the directory prepared for it.
std::string WithPortableSeparators(const std::string& line);

// For an expanded line: creates the directory of the file its value names
// (the part before the last "/" or "\"; one level only, an existing directory
// is accepted) and, if a file exists at the value's path, opens it for
// reading and writing without creating it, and closes it again. A value
// without a separator names a file in the current directory, and one whose
// directory part is empty a file in the root: neither creates a directory.
// A line without "=" names no file. Returns false when an existing file
// cannot be opened for reading and writing. Throws log4cpp::ConfigureFailure
// with the filesystem's description when the directory cannot be created;
// a filesystem error while testing whether the file exists passes as
// boost::filesystem::filesystem_error.
bool PrepareLogFile(const std::string& expandedLine);

}  // namespace CPPLogger::Detail
