#include <KestravonNET/ManagedLogger.h>

#include <CPPLogger/Logger.h>
#include <KestravonNET/KestravonException.h>
#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/StringTools.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

namespace KestravonNET {

namespace {

constexpr const char* kLoggerName = "KestravonNET";
constexpr const char* kNullSubscriber = "ManagedLoggingEvent object is NULL";

// The cast carries the number over unchanged, so ManagedLogType must keep the same values as
// CPPLogger::LogType.
CPPLogger::Logger& Service(ManagedLogType logType) {
  return CPPLogger::Logger::get_logger(static_cast<CPPLogger::LogType>(logType));
}

// The kernel's thread id, which is the number system tools show, rather than the pthread handle.
std::string CurrentThreadId() { return std::to_string(static_cast<long>(::syscall(SYS_gettid))); }

}  // namespace

ManagedLogger& ManagedLogger::Instance() {
  // A function-local static is built on first use, and the language makes that safe when several
  // threads arrive at once.
  static ManagedLogger m_instance;
  return m_instance;
}

ManagedLogger::ManagedLogger(const ManagedLogger&) {
  throw Runtime::InvalidOperationException("singleton cannot be copy-constructed");
}

void ManagedLogger::log(ManagedLoggingLevel level, ManagedLogType logType, const std::string& message) {
  log(level, logType, message, nullptr);
}

void ManagedLogger::log(ManagedLoggingLevel level, ManagedLogType logType, uint32_t message) {
  Service(logType).log(static_cast<int>(level), static_cast<CPPLogger::LogType>(logType), message);
  Dispatch(level, std::to_string(message), nullptr);
}

void ManagedLogger::log(ManagedLoggingLevel level, ManagedLogType logType, const std::string& message,
                        std::shared_ptr<const Runtime::Exception> exceptionObject) {
  // Text of ASCII characters without a NUL is already the native text: it
  // goes over as it is, without a copy.
  const bool native =
      std::all_of(message.begin(), message.end(), [](char c) { return static_cast<unsigned char>(c) - 1u < 0x7Fu; });
  if (native) {
    Service(logType).log(static_cast<int>(level), static_cast<CPPLogger::LogType>(logType), message);
  } else {
    Service(logType).log(static_cast<int>(level), static_cast<CPPLogger::LogType>(logType),
                         StringTools::MarshalString(message));
  }
  Dispatch(level, message, std::move(exceptionObject));
}

void ManagedLogger::Dispatch(ManagedLoggingLevel level, const std::string& message,
                             std::shared_ptr<const Runtime::Exception> exceptionObject) {
  // The threshold OFF lets nothing through, not even a record at OFF itself.
  const auto threshold = static_cast<int32_t>(m_level.load());
  // With the threshold at WARN (400), ERROR (300) and WARN pass and NOTICE (500) is dropped.
  if (threshold < 0 || static_cast<int32_t>(level) > threshold) return;
  // Delivery works on a copy, so a hook may register or unregister without deadlocking on this
  // non-recursive mutex. The copy also keeps subscribers alive, and one removed meanwhile can
  // still receive this record.
  std::vector<std::shared_ptr<ManagedLoggingEvent>> subscribers;
  {
    std::lock_guard<std::mutex> lock(m_callbackListMutex);
    subscribers = m_callbackList;
  }
  // Nobody would see the record.
  if (subscribers.empty()) return;
  // One record is built and shared by all subscribers, after the early exits because capturing the
  // stack is costly.
  auto record = std::make_shared<ManagedLoggingEventData>(
      message, kLoggerName, level, std::make_shared<const Runtime::LocalDateTime>(Runtime::LocalNow()),
      CurrentThreadId(), Runtime::StackTrace::Capture(1), std::string(), std::move(exceptionObject));
  for (const std::shared_ptr<ManagedLoggingEvent>& subscriber : subscribers) subscriber->OnLogEvent(record);
}

void ManagedLogger::RegisterLoggingEvent(const std::shared_ptr<ManagedLoggingEvent>& loggingEvent) {
  if (!loggingEvent) throw KestravonException(kNullSubscriber);
  std::lock_guard<std::mutex> lock(m_callbackListMutex);
  // Compared by pointer, so registering the same subscriber again changes nothing and it gets each
  // record once.
  if (std::find(m_callbackList.begin(), m_callbackList.end(), loggingEvent) == m_callbackList.end())
    m_callbackList.push_back(loggingEvent);
}

void ManagedLogger::UnregisterLoggingEvent() {
  // Declared before the lock, hence destroyed after it is released: a subscriber's destructor may
  // then call back into the logger.
  std::vector<std::shared_ptr<ManagedLoggingEvent>> removed;
  std::lock_guard<std::mutex> lock(m_callbackListMutex);
  removed.swap(m_callbackList);
}

void ManagedLogger::UnregisterLoggingEvent(const std::shared_ptr<ManagedLoggingEvent>& loggingEvent) {
  if (!loggingEvent) throw KestravonException(kNullSubscriber);
  std::shared_ptr<ManagedLoggingEvent> removed;
  std::lock_guard<std::mutex> lock(m_callbackListMutex);
  auto it = std::find(m_callbackList.begin(), m_callbackList.end(), loggingEvent);
  if (it == m_callbackList.end()) return;
  // Moved out before the erase for the same reason: the last reference may be the list's, and it
  // must be dropped outside the lock.
  removed = std::move(*it);
  m_callbackList.erase(it);
}

void ManagedLogger::SetLoggingCallbackPriority(ManagedLoggingLevel level) { m_level = level; }

ManagedLoggingLevel ManagedLogger::GetLoggingCallbackPriority() const { return m_level; }

}  // namespace KestravonNET
