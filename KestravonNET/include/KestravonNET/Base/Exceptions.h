#pragma once
// An exception family for callers: no error code, and not KestravonExceptions.
// The file-and-line constructor records "Native.Filename" and "Native.FileLine".

#include <KestravonNET/Runtime/Exception.h>
#include <KestravonNET/Runtime/Export.h>

#include <cstdint>
#include <string>

namespace KestravonNET::Base {

class KESTRAVONNET_API GenericException : public Runtime::Exception {
 public:
  GenericException();
  explicit GenericException(std::string message);
  GenericException(std::string message, std::string fileName, int32_t line);
  KESTRAVON_EXCEPTION_MEMBERS(GenericException)
};

#define KESTRAVON_BASE_EXCEPTION(Class)                                           \
  class KESTRAVONNET_API Class : public GenericException {                        \
   public:                                                                        \
    Class() = default;                                                            \
    explicit Class(std::string message) : GenericException(std::move(message)) {} \
    Class(std::string message, std::string fileName, int32_t line)                \
        : GenericException(std::move(message), std::move(fileName), line) {}      \
    KESTRAVON_EXCEPTION_MEMBERS(Class)                                            \
  };
#include <KestravonNET/Base/Exceptions.def>
#undef KESTRAVON_BASE_EXCEPTION

}  // namespace KestravonNET::Base
