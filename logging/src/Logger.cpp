#include <CPPLogger/Logger.h>
#include <CPPLogger/VaskelAppender.h>

#include "LogTypeTable.h"
#include "PropertyFile.h"
#include "ServiceState.h"

#include <boost/lexical_cast.hpp>
#include <log4cpp/Category.hh>
#include <log4cpp/CategoryStream.hh>

#include <algorithm>

namespace CPPLogger {

namespace {

constexpr const char* kAppenderName = "VaskelAppender";
constexpr const char* kRootCategoryName = "rootCategory";
constexpr const char* kAccessWarning = "Problem accessing log file. Access is Denied.";
// log4cpp's DEBUG and ERROR.
constexpr int kForwardingPriority = 700;
constexpr int kErrorPriority = 300;

static_assert(Detail::kLogTypeCount == 3, "one appender, forwarding and file category per row");

}  // namespace

Logger& Logger::get_logger(LogType type) {
  // Initialisation of a local static runs once even when threads race to the
  // first call; one that throws counts as not done, so the next call retries.
  static Logger logger(type);
  return logger;
}

Logger::Logger(LogType type) {
  Detail::ConfigureFromPropertyFile(Detail::PropertyFileOf(type));

  for (auto& appender : appenders_) appender = std::make_unique<VaskelAppender>(kAppenderName);
  for (size_t i = 0; i < kTypes; ++i)
    forwarding_[i] = &log4cpp::Category::getInstance(Detail::kLogTypeRows[i].forwardingCategory);
  root_ = &log4cpp::Category::getInstance(kRootCategoryName);
  for (size_t i = 0; i < kTypes; ++i) file_[i] = &log4cpp::Category::getInstance(Detail::kLogTypeRows[i].fileCategory);

  // File categories write only where the configuration says; forwarding
  // categories only to their appender. "rootCategory" stays additive, so its
  // records also reach the appenders of log4cpp's root category.
  for (log4cpp::Category* category : file_) category->setAdditivity(false);
  for (log4cpp::Category* category : forwarding_) category->setAdditivity(false);

  for (size_t i = 0; i < kTypes; ++i) {
    forwarding_[i]->setPriority(kForwardingPriority);
    appenders_[i]->setThreshold(kForwardingPriority);
  }
  // Attached by reference: the logger keeps ownership.
  for (size_t i = 0; i < kTypes; ++i) forwarding_[i]->addAppender(*appenders_[i]);
}

Logger::~Logger() {
  Detail::State().shutDown = true;
  try {
    log4cpp::Category::shutdown();
  } catch (const std::exception& e) {
    try {
      log4cpp::Category::getRoot().log(kErrorPriority, "Problem shutting down logging service. error = '%s'", e.what());
    } catch (...) {
    }
  }
  ClearLogCallbacks();
  // Shutdown has detached the appenders; after a failed one, detach them here
  // before they are destroyed.
  for (size_t i = 0; i < kTypes; ++i) {
    try {
      forwarding_[i]->removeAppender(appenders_[i].get());
    } catch (...) {
    }
  }
}

void Logger::log(int priority, LogType type, const std::string& message) {
  Detail::ServiceState& state = Detail::State();
  if (state.shutDown) return;
  const int index = Detail::RowIndex(type);

  root_->getStream(priority) << message;
  if (index >= 0 && state.HasCallbacks()) forwarding_[index]->getStream(priority) << message;
  if (state.logFileUsable) {
    if (index >= 0) file_[index]->getStream(priority) << message;
  } else if (!state.accessWarningIssued.exchange(true)) {
    if (index >= 0) forwarding_[index]->getStream(kErrorPriority) << kAccessWarning;
  }
}

void Logger::log(int priority, LogType type, uint32_t number) {
  log(priority, type, boost::lexical_cast<std::string>(number));
}

void Logger::AddLogCallback(LogCallback callback) {
  if (!callback) return;
  Detail::ServiceState& state = Detail::State();
  std::lock_guard<std::mutex> lock(state.callbacksMutex);
  if (std::find(state.callbacks.begin(), state.callbacks.end(), callback) == state.callbacks.end())
    state.callbacks.push_back(callback);
}

void Logger::ClearLogCallbacks() {
  Detail::ServiceState& state = Detail::State();
  std::lock_guard<std::mutex> lock(state.callbacksMutex);
  state.callbacks.clear();
}

}  // namespace CPPLogger
