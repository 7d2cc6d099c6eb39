/*
 * Implements the base exception: its text, inner exception, user data and the lazily built what()
 * buffer. Message() and TypeName() are virtual, so the buffer takes its text from the dynamic
 * type. The mutex guards that buffer alone; the other fields are read and written without it.
 */
#include <KestravonNET/Runtime/Exception.h>

#include <utility>

namespace KestravonNET::Runtime {

Exception::Exception() = default;

Exception::Exception(std::string message) : message_(std::move(message)) {}

Exception::Exception(std::string message, std::shared_ptr<const Exception> innerException)
    : message_(std::move(message)), innerException_(std::move(innerException)) {}

Exception::Exception(const Exception& other)
    : std::exception(other), message_(other.message_), innerException_(other.innerException_), data_(other.data_) {}

Exception& Exception::operator=(const Exception& other) {
  // Self-assignment leaves the buffer alone, so pointers from what() stay valid in that case.
  if (this != &other) {
    std::exception::operator=(other);
    message_ = other.message_;
    innerException_ = other.innerException_;
    data_ = other.data_;
    std::lock_guard lock(whatMutex_);
    what_.reset();
  }
  return *this;
}

Exception::~Exception() = default;

std::string Exception::Message() const {
  if (message_) {
    return *message_;
  }
  return "Exception of type '" + TypeName() + "' was thrown.";
}

std::shared_ptr<const Exception> Exception::InnerException() const { return innerException_; }

ExceptionData& Exception::Data() { return data_; }

const ExceptionData& Exception::Data() const { return data_; }

std::string Exception::TypeName() const { return "KestravonNET.Runtime.Exception"; }

std::shared_ptr<Exception> Exception::Clone() const { return std::make_shared<Exception>(*this); }

// The throw copies the static type, here Exception, so a derived class without its own override
// would lose its type and fields.
void Exception::Rethrow() const { throw *this; }

const char* Exception::what() const noexcept {
  try {
    std::lock_guard lock(whatMutex_);
    if (!what_) {
      // Runs with whatMutex_ held, so a Message() override must not call what() on the same
      // object.
      what_ = Message();
    }
    return what_->c_str();
  } catch (...) {
    // Out of memory, or a derived Message() that threw.
    return "KestravonNET.Runtime.Exception";
  }
}

}  // namespace KestravonNET::Runtime
