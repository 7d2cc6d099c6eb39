#pragma once
// One log record as a subscriber sees it: a record of the object layer or of
// the native library.

#include <KestravonNET/ManagedLoggingLevel.h>
#include <KestravonNET/Runtime/Exception.h>
#include <KestravonNET/Runtime/Export.h>
#include <KestravonNET/Runtime/IDisposable.h>
#include <KestravonNET/Runtime/LocalTime.h>
#include <KestravonNET/Runtime/StackTrace.h>

#include <memory>
#include <string>

namespace KestravonNET {

class KESTRAVONNET_API ManagedLoggingEventData : public Runtime::IDisposable {
 public:
  // Stores the values and takes the process's user name.
  ManagedLoggingEventData(std::string message, std::string logger, ManagedLoggingLevel level,
                          std::shared_ptr<const Runtime::LocalDateTime> timestamp, std::string threadName,
                          Runtime::StackTrace stackTrace, std::string domain,
                          std::shared_ptr<const Runtime::Exception> exceptionObject);

  // An error the logging caller attached; null in the records the library makes.
  virtual std::shared_ptr<const Runtime::Exception> ExceptionObject() const;
  // Empty in the records the library makes.
  virtual std::string Domain() const;
  virtual ManagedLoggingLevel Level() const;
  // The stack of the thread that built the record, with source files and lines where known.
  virtual Runtime::StackTrace StackTrace() const;
  // "KestravonNET" for the object layer's records, the native category for native ones.
  virtual std::string Logger() const;
  virtual std::string Message() const;
  // The logging thread's identifier in decimal, or the thread name the native library reports.
  // Spelt "Thead" on purpose: the name is part of the public interface and stays as it is.
  virtual std::string TheadName() const;
  // The local time at which the record was built.
  virtual std::shared_ptr<const Runtime::LocalDateTime> Timestamp() const;
  // The user the process runs as, when the record was built.
  virtual std::string UserName() const;

  // Releases nothing.
  void Dispose() override;

 private:
  std::shared_ptr<const Runtime::Exception> m_exceptionObject;
  std::string m_domain;
  ManagedLoggingLevel m_level;
  Runtime::StackTrace m_stackTrace;
  std::string m_logger;
  std::string m_message;
  std::string m_threadName;
  std::shared_ptr<const Runtime::LocalDateTime> m_timestamp;
  std::string m_userName;
};

}  // namespace KestravonNET
