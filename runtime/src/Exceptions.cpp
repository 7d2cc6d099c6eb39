/*
 * Defines the constructors, messages and type-specific overrides of the runtime's errors. The
 * plain types come from expanding a macro over Exceptions.def, and three types with extra
 * behaviour are written out. Those that carry a name store it apart from the message and join the
 * two whenever Message() is called, so copying or cloning never adds the suffix twice.
 */
#include <KestravonNET/Runtime/Exceptions.h>

#include <utility>

namespace KestravonNET::Runtime {

// Expanded once per entry of Exceptions.def. #Name turns the class name into text that joins the
// prefix, so an entry FormatException reports "KestravonNET.Runtime.FormatException".
#define KESTRAVON_RUNTIME_EXCEPTION(Name, DefaultMessage)                          \
  Name::Name() : Exception(DefaultMessage) {}                                      \
  Name::Name(std::string message) : Exception(std::move(message)) {}               \
  Name::Name(std::string message, std::shared_ptr<const Exception> innerException) \
      : Exception(std::move(message), std::move(innerException)) {}                \
  KESTRAVON_EXCEPTION_DEFINE(Name, "KestravonNET.Runtime." #Name)
#include <KestravonNET/Runtime/Exceptions.def>
#undef KESTRAVON_RUNTIME_EXCEPTION

namespace {
constexpr const char* kObjectDisposedMessage = "Cannot access a disposed object.";
constexpr const char* kArgumentMessage = "Value does not fall within the expected range.";
constexpr const char* kDuplicateKeyMessage = "An item with the same key has already been added.";
}  // namespace

ObjectDisposedException::ObjectDisposedException() : Exception(kObjectDisposedMessage) {}

// A lone string is the object name here, not the message as in the other types; the message stays
// the default.
ObjectDisposedException::ObjectDisposedException(std::string objectName)
    : Exception(kObjectDisposedMessage), objectName_(std::move(objectName)) {}

// The name comes first and the message second, the reverse of ArgumentException. Both are strings,
// so the compiler does not catch swapped arguments.
ObjectDisposedException::ObjectDisposedException(std::string objectName, std::string message)
    : Exception(std::move(message)), objectName_(std::move(objectName)) {}

ObjectDisposedException::ObjectDisposedException(std::string message, std::shared_ptr<const Exception> innerException)
    : Exception(std::move(message), std::move(innerException)) {}

const std::string& ObjectDisposedException::ObjectName() const { return objectName_; }

// With the name "Log" and the default text this gives "Cannot access a disposed object.", a line
// feed, then "Object name: 'Log'."; an empty name adds nothing.
std::string ObjectDisposedException::Message() const {
  if (objectName_.empty()) {
    return Exception::Message();
  }
  return Exception::Message() + "\nObject name: '" + objectName_ + "'.";
}

KESTRAVON_EXCEPTION_DEFINE(ObjectDisposedException, "KestravonNET.Runtime.ObjectDisposedException")

ArgumentException::ArgumentException() : Exception(kArgumentMessage) {}

ArgumentException::ArgumentException(std::string message) : Exception(std::move(message)) {}

ArgumentException::ArgumentException(std::string message, std::shared_ptr<const Exception> innerException)
    : Exception(std::move(message), std::move(innerException)) {}

ArgumentException::ArgumentException(std::string message, std::string paramName)
    : Exception(std::move(message)), paramName_(std::move(paramName)) {}

ArgumentException::ArgumentException(std::string message, std::string paramName,
                                     std::shared_ptr<const Exception> innerException)
    : Exception(std::move(message), std::move(innerException)), paramName_(std::move(paramName)) {}

const std::string& ArgumentException::ParamName() const { return paramName_; }

// The message "Bad value" with parameter "count" becomes "Bad value (Parameter 'count')". An empty
// parameter name counts as unknown.
std::string ArgumentException::Message() const {
  if (paramName_.empty()) {
    return Exception::Message();
  }
  return Exception::Message() + " (Parameter '" + paramName_ + "')";
}

KESTRAVON_EXCEPTION_DEFINE(ArgumentException, "KestravonNET.Runtime.ArgumentException")

DuplicateKeyException::DuplicateKeyException() : ArgumentException(kDuplicateKeyMessage) {}

DuplicateKeyException::DuplicateKeyException(std::string message) : ArgumentException(std::move(message)) {}

DuplicateKeyException::DuplicateKeyException(std::string message, std::shared_ptr<const Exception> innerException)
    : ArgumentException(std::move(message), std::move(innerException)) {}

// The inherited Message() adds the parameter suffix, so no override is needed here.
DuplicateKeyException::DuplicateKeyException(std::string message, std::string paramName)
    : ArgumentException(std::move(message), std::move(paramName)) {}

// Needed although the class adds no fields: with the inherited versions, Clone and Rethrow would
// produce a plain ArgumentException.
KESTRAVON_EXCEPTION_DEFINE(DuplicateKeyException, "KestravonNET.Runtime.DuplicateKeyException")

}  // namespace KestravonNET::Runtime
