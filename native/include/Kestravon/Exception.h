#pragma once
// The one exception type of the native library.

#include <Kestravon/Error.h>
#include <Kestravon/Export.h>

#include <cstdint>
#include <exception>
#include <string>

namespace Kestravon {

// Every failure of the native library is raised as this type. It carries an
// error code and where it happened: source file, function, line, and the
// library's build date and time. Texts are narrow strings in the default
// code page (Windows-1252).
class KESTRAVON_API Exception : public std::exception {
 public:
  Exception();
  // All fields given; any text may be null (stored as empty).
  Exception(int64_t line, const char* fileName, const char* funcName, const char* buildDate, const char* buildTime,
            const char* errorMessage, Error error);
  // Build date and time are the library's own.
  Exception(int64_t line, const char* fileName, const char* funcName, const char* errorMessage, Error error);
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;
  ~Exception() override = default;

  // The full description: "Kestravon: <message> [<code>]".
  const char* what() const noexcept override;
  const char* GetFullErrorMessage() const;
  // The message alone, without decoration.
  const char* GetErrorMessage() const;
  const char* GetFileName() const;
  const char* GetFunctionName() const;
  const char* GetBuildDate() const;
  const char* GetBuildTime() const;
  int64_t GetLineNumber() const;
  Error GetError() const;

 private:
  void BuildDescription();

  int64_t line_ = 0;
  std::string fileName_;
  std::string funcName_;
  std::string buildDate_;
  std::string buildTime_;
  std::string errorMessage_;
  std::string description_;
  Error error_ = KESTRAVON_ERR_ERROR;
};

// The library's build date and time, as every native exception reports them.
KESTRAVON_API const char* GetBuildDate();
KESTRAVON_API const char* GetBuildTime();

}  // namespace Kestravon

// Raises a Kestravon::Exception at the current source location.
#define KESTRAVON_THROW(code, message) throw ::Kestravon::Exception(__LINE__, __FILE__, __func__, (message), (code))
