#pragma once
// The service's own log4cpp appender: hands each event that passes its
// threshold and filter to the registered native callbacks, in registration
// order. It formats nothing, so the layout it is given is kept but never used
// and never owned.

#include <CPPLogger/Export.h>

#include <log4cpp/AppenderSkeleton.hh>

#include <string>

namespace CPPLogger {

class CPPLOGGER_API VaskelAppender : public log4cpp::AppenderSkeleton {
 public:
  explicit VaskelAppender(const std::string& name = "VaskelAppender");
  ~VaskelAppender() override;

  // Nothing to close: the appender holds no resource.
  void close() override;
  bool requiresLayout() const override;
  void setLayout(log4cpp::Layout* layout) override;

 protected:
  void _append(const log4cpp::LoggingEvent& event) override;

 private:
  log4cpp::Layout* layout_ = nullptr;
};

}  // namespace CPPLogger
