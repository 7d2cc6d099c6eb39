#pragma once
// The root of the runtime's exception hierarchy.

#include <KestravonNET/Runtime/ExceptionData.h>
#include <KestravonNET/Runtime/Export.h>

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// Declares, inside the class body of an exception type, the three members every
// exception class overrides: TypeName, Clone and Rethrow.
#define KESTRAVON_EXCEPTION_MEMBERS(Class)                                    \
  std::string TypeName() const override;                                      \
  std::shared_ptr<::KestravonNET::Runtime::Exception> Clone() const override; \
  [[noreturn]] void Rethrow() const override;

// Defines, in a source file, the members declared by KESTRAVON_EXCEPTION_MEMBERS.
// DottedName is the full type name that appears in the default message, e.g.
// "KestravonNET.Runtime.InvalidOperationException".
#define KESTRAVON_EXCEPTION_DEFINE(Class, DottedName)                                                                 \
  std::string Class::TypeName() const { return DottedName; }                                                          \
  std::shared_ptr<::KestravonNET::Runtime::Exception> Class::Clone() const { return std::make_shared<Class>(*this); } \
  void Class::Rethrow() const { throw *this; }

namespace KestravonNET::Runtime {

class KESTRAVONNET_API Exception : public std::exception {
 public:
  // No message: Message() is "Exception of type '<TypeName()>' was thrown.",
  // built on first use so that it names the dynamic type.
  Exception();
  explicit Exception(std::string message);
  Exception(std::string message, std::shared_ptr<const Exception> innerException);

  // A copy starts without a what() buffer: the source may be of a more
  // derived type whose message differs from the copy's. Assignment drops the
  // buffer, so a pointer returned by what() before it is no longer valid.
  Exception(const Exception& other);
  Exception& operator=(const Exception& other);
  ~Exception() override;

  virtual std::string Message() const;
  std::shared_ptr<const Exception> InnerException() const;

  ExceptionData& Data();
  const ExceptionData& Data() const;

  // Full dotted name of the dynamic type.
  virtual std::string TypeName() const;

  // A copy of the dynamic type, so exceptions can be stored and re-raised
  // without knowing their type.
  virtual std::shared_ptr<Exception> Clone() const;
  // Throws a copy of the dynamic type.
  [[noreturn]] virtual void Rethrow() const;

  // Message(), computed on the first call and kept until the object is
  // destroyed or assigned to.
  const char* what() const noexcept override;

 private:
  std::optional<std::string> message_;
  std::shared_ptr<const Exception> innerException_;
  ExceptionData data_;

  // what() may be called from several threads on a shared exception.
  mutable std::mutex whatMutex_;
  mutable std::optional<std::string> what_;
};

}  // namespace KestravonNET::Runtime
