#include <CPPLogger/VaskelAppender.h>

#include "ServiceState.h"

namespace CPPLogger {

VaskelAppender::VaskelAppender(const std::string& name) : log4cpp::AppenderSkeleton(name) {}

VaskelAppender::~VaskelAppender() = default;

void VaskelAppender::close() {}

bool VaskelAppender::requiresLayout() const { return true; }

void VaskelAppender::setLayout(log4cpp::Layout* layout) { layout_ = layout; }

void VaskelAppender::_append(const log4cpp::LoggingEvent& event) {
  // Over a copy, so a callback may register or clear callbacks.
  for (LogCallback callback : Detail::State().Callbacks()) {
    try {
      callback(event);
    } catch (...) {
      // log4cpp calls appenders from functions that must not throw; the other
      // callbacks still get the record.
    }
  }
}

}  // namespace CPPLogger
