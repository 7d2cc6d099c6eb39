#pragma once
// Configuring log4cpp from a property file.

#include <string>

namespace CPPLogger::Detail {

// Reads the property file line by line, expands every line that is neither
// empty nor a comment ("#" first), prepares the log file each expanded line
// names (clearing the process's log-file-usable flag for one that cannot be
// opened for reading and writing) and configures log4cpp from the resulting
// text.
// - A file that cannot be opened or read configures nothing and reports nothing.
// - A configuration failure, from log4cpp or from a log directory that cannot
//   be created, writes "Configure Problem!!! " and its description to standard
//   output; reading stops at the failing line and nothing is configured.
// - A missing environment variable, or a filesystem error while probing a log
//   file, is raised to the caller with nothing configured.
void ConfigureFromPropertyFile(const std::string& fileName);

// Hands the text to log4cpp's property configurator. Throws
// log4cpp::ConfigureFailure.
void ApplyConfiguration(const std::string& text);

}  // namespace CPPLogger::Detail
