#include <KestravonNET/ManagedLoggingEventData.h>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace KestravonNET {

namespace {

// The name of the effective user, or its number when it has no entry.
std::string LookUpUserName(uid_t uid) {
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 1024);
  struct passwd entry {};
  struct passwd* found = nullptr;
  // A buffer too small is the only error worth a retry; 1 MiB is far past any real entry.
  while (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  if (found && found->pw_name) return found->pw_name;
  return std::to_string(uid);
}

// Looked up again only when the process's effective user has changed since
// this thread's last record: a user database lookup may read files.
std::string CurrentUserName() {
  thread_local uid_t cachedUid = static_cast<uid_t>(-1);
  thread_local std::string cachedName;
  const uid_t uid = ::geteuid();
  if (uid != cachedUid || cachedName.empty()) {
    cachedName = LookUpUserName(uid);
    cachedUid = uid;
  }
  return cachedName;
}

}  // namespace

ManagedLoggingEventData::ManagedLoggingEventData(std::string message, std::string logger, ManagedLoggingLevel level,
                                                 std::shared_ptr<const Runtime::LocalDateTime> timestamp,
                                                 std::string threadName, Runtime::StackTrace stackTrace,
                                                 std::string domain,
                                                 std::shared_ptr<const Runtime::Exception> exceptionObject)
    : m_exceptionObject(std::move(exceptionObject)),
      m_domain(std::move(domain)),
      m_level(level),
      m_stackTrace(std::move(stackTrace)),
      m_logger(std::move(logger)),
      m_message(std::move(message)),
      m_threadName(std::move(threadName)),
      m_timestamp(std::move(timestamp)),
      m_userName(CurrentUserName()) {}

std::shared_ptr<const Runtime::Exception> ManagedLoggingEventData::ExceptionObject() const { return m_exceptionObject; }
std::string ManagedLoggingEventData::Domain() const { return m_domain; }
ManagedLoggingLevel ManagedLoggingEventData::Level() const { return m_level; }
Runtime::StackTrace ManagedLoggingEventData::StackTrace() const { return m_stackTrace; }
std::string ManagedLoggingEventData::Logger() const { return m_logger; }
std::string ManagedLoggingEventData::Message() const { return m_message; }
std::string ManagedLoggingEventData::TheadName() const { return m_threadName; }
std::shared_ptr<const Runtime::LocalDateTime> ManagedLoggingEventData::Timestamp() const { return m_timestamp; }
std::string ManagedLoggingEventData::UserName() const { return m_userName; }

void ManagedLoggingEventData::Dispose() {}

}  // namespace KestravonNET
