#pragma once
// The runtime's error types. Every one has a default message; those without
// further members are generated from Exceptions.def.

#include <KestravonNET/Runtime/Exception.h>
#include <KestravonNET/Runtime/Export.h>

#include <memory>
#include <string>

namespace KestravonNET::Runtime {

#define KESTRAVON_RUNTIME_EXCEPTION(Name, DefaultMessage)                       \
  class KESTRAVONNET_API Name : public Exception {                              \
   public:                                                                      \
    Name();                                                                     \
    explicit Name(std::string message);                                         \
    Name(std::string message, std::shared_ptr<const Exception> innerException); \
    KESTRAVON_EXCEPTION_MEMBERS(Name)                                           \
  };
#include <KestravonNET/Runtime/Exceptions.def>
#undef KESTRAVON_RUNTIME_EXCEPTION

// Use of an object after Dispose. Message() is the message followed, when an
// object name is known, by "\nObject name: '<name>'.".
class KESTRAVONNET_API ObjectDisposedException : public Exception {
 public:
  ObjectDisposedException();
  explicit ObjectDisposedException(std::string objectName);
  ObjectDisposedException(std::string objectName, std::string message);
  ObjectDisposedException(std::string message, std::shared_ptr<const Exception> innerException);

  const std::string& ObjectName() const;
  std::string Message() const override;
  KESTRAVON_EXCEPTION_MEMBERS(ObjectDisposedException)

 private:
  std::string objectName_;
};

// A bad argument. Message() is the message followed, when a parameter name is
// known, by " (Parameter '<name>')".
class KESTRAVONNET_API ArgumentException : public Exception {
 public:
  ArgumentException();
  explicit ArgumentException(std::string message);
  ArgumentException(std::string message, std::shared_ptr<const Exception> innerException);
  ArgumentException(std::string message, std::string paramName);
  ArgumentException(std::string message, std::string paramName, std::shared_ptr<const Exception> innerException);

  const std::string& ParamName() const;
  std::string Message() const override;
  KESTRAVON_EXCEPTION_MEMBERS(ArgumentException)

 private:
  std::string paramName_;
};

// Adding a key that a dictionary already holds.
class KESTRAVONNET_API DuplicateKeyException : public ArgumentException {
 public:
  DuplicateKeyException();
  explicit DuplicateKeyException(std::string message);
  DuplicateKeyException(std::string message, std::shared_ptr<const Exception> innerException);
  DuplicateKeyException(std::string message, std::string paramName);

  KESTRAVON_EXCEPTION_MEMBERS(DuplicateKeyException)
};

}  // namespace KestravonNET::Runtime
