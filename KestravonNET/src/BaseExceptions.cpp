/*
 * Defines an exception that can carry a native file and line as data entries, and generates
 * further exception classes by expanding one macro over Exceptions.def.
 */
#include <KestravonNET/Base/Exceptions.h>

namespace KestravonNET::Base {

GenericException::GenericException() = default;

GenericException::GenericException(std::string message) : Runtime::Exception(std::move(message)) {}

GenericException::GenericException(std::string message, std::string fileName, int32_t line)
    : Runtime::Exception(std::move(message)) {
  // The line is stored under "Native.FileLine", whereas KestravonException uses
  // "Native.LineNumber".
  Data().Set("Native.Filename", std::move(fileName));
  Data().Set("Native.FileLine", line);
}

KESTRAVON_EXCEPTION_DEFINE(GenericException, "KestravonNET.Base.GenericException")
#define KESTRAVON_BASE_EXCEPTION(Class) KESTRAVON_EXCEPTION_DEFINE(Class, "KestravonNET.Base." #Class)
#include <KestravonNET/Base/Exceptions.def>
#undef KESTRAVON_BASE_EXCEPTION

}  // namespace KestravonNET::Base
