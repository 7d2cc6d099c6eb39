/*
 * Carries an error with its source position and build stamp, and composes the text of what() once,
 * at construction. The constructors here all end in BuildDescription. The text getters return
 * pointers into the exception's own strings, so those pointers last only as long as the object.
 */
#include <Kestravon/Exception.h>

#include "core/BuildInfo.h"

namespace Kestravon {

namespace {
// Constructing a std::string from a null pointer is undefined, so null becomes an empty string.
std::string OrEmpty(const char* text) { return text ? std::string(text) : std::string(); }
}  // namespace

Exception::Exception() { BuildDescription(); }

Exception::Exception(int64_t line, const char* fileName, const char* funcName, const char* buildDate,
                     const char* buildTime, const char* errorMessage, Error error)
    : line_(line),
      fileName_(OrEmpty(fileName)),
      funcName_(OrEmpty(funcName)),
      buildDate_(OrEmpty(buildDate)),
      buildTime_(OrEmpty(buildTime)),
      errorMessage_(OrEmpty(errorMessage)),
      error_(error) {
  BuildDescription();
}

Exception::Exception(int64_t line, const char* fileName, const char* funcName, const char* errorMessage, Error error)
    : Exception(line, fileName, funcName, Detail::BuildDate(), Detail::BuildTime(), errorMessage, error) {}

// Must run after errorMessage_ and error_ are set: the message "No data" with error value 5 gives
// "Kestravon: No data [5]".
void Exception::BuildDescription() {
  description_ = "Kestravon: " + errorMessage_ + " [" + std::to_string(static_cast<int32_t>(error_)) + "]";
}

const char* Exception::what() const noexcept { return description_.c_str(); }
const char* Exception::GetFullErrorMessage() const { return description_.c_str(); }
const char* Exception::GetErrorMessage() const { return errorMessage_.c_str(); }
const char* Exception::GetFileName() const { return fileName_.c_str(); }
const char* Exception::GetFunctionName() const { return funcName_.c_str(); }
const char* Exception::GetBuildDate() const { return buildDate_.c_str(); }
const char* Exception::GetBuildTime() const { return buildTime_.c_str(); }
int64_t Exception::GetLineNumber() const { return line_; }
Error Exception::GetError() const { return error_; }

const char* GetBuildDate() { return Detail::BuildDate(); }
const char* GetBuildTime() { return Detail::BuildTime(); }

}  // namespace Kestravon
