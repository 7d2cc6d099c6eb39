#pragma once
// The native logging service: one process-wide logger over log4cpp.
//
// The first get_logger call configures log4cpp from the property file of the
// log type it is given (./log4cpp.<source>.property in the current
// directory), after replacing every $(NAME) in its non-comment lines by the
// environment variable NAME and creating the directory of each log file such
// a line names. Every later call returns the same logger, whatever type it
// passes: the configuration is read once per process.
//
// Each record goes to the category "rootCategory" (a child of log4cpp's root
// that keeps its additivity), to the forwarding category of its type while
// native callbacks are registered, and to the file category of its type. If
// configuration found an existing log file that cannot be opened for reading
// and writing, file categories are bypassed for the rest of the process and
// "Problem accessing log file. Access is Denied." is logged once, at error
// priority, to the forwarding category of the next record's type.
//
// Per type (see LogTypes.def): GENTL "GenTL" / "GenTLCategory",
// KESTRAVON "Kestravon" / "KestravonCategory",
// KESTRAVONNET "KestravonNET" / "KestravonNETCategory". NONE has neither.

#include <CPPLogger/Export.h>
#include <CPPLogger/LogType.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace log4cpp {
class Category;
struct LoggingEvent;
}  // namespace log4cpp

namespace CPPLogger {

class VaskelAppender;

// Receives every record that reaches a forwarding category. Runs on the
// logging thread; an error escaping it is dropped.
using LogCallback = void (*)(const log4cpp::LoggingEvent& event);

class CPPLOGGER_API Logger {
 public:
  // The one logger of the process. The first call constructs it for type;
  // concurrent first calls wait for that one construction. A construction
  // that fails (an environment variable that a property line references is
  // missing: std::runtime_error "Environment variable not found."; a
  // filesystem error while probing a log file) reaches the caller and leaves
  // the logger unconstructed, so the next call starts again.
  static Logger& get_logger(LogType type);

  // Logs message at priority (log4cpp's numbers; a smaller one is more
  // severe) for the source type. Does nothing once the logger is shut down.
  void log(int priority, LogType type, const std::string& message);
  // The number's decimal text, as above.
  void log(int priority, LogType type, uint32_t number);

  // Native callbacks, process-wide; a callback already registered is not
  // added again, a null one is ignored.
  static void AddLogCallback(LogCallback callback);
  static void ClearLogCallbacks();

  // Shuts log4cpp down (every category drops its appenders), empties the
  // native callback list and destroys the appenders. Runs at process exit.
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

 private:
  explicit Logger(LogType type);

  static constexpr size_t kTypes = 3;  // the types with a row of their own

  std::array<std::unique_ptr<VaskelAppender>, kTypes> appenders_;
  std::array<log4cpp::Category*, kTypes> forwarding_{};
  log4cpp::Category* root_ = nullptr;
  std::array<log4cpp::Category*, kTypes> file_{};
};

}  // namespace CPPLogger
