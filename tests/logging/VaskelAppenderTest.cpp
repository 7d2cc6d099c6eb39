/*
 * Drives the appender directly with hand-made events and observes them through a callback
 * registered with the logger. The callback stores each message in a global vector, which the test
 * clears first and compares at the end.
 */
#include <CPPLogger/Logger.h>
#include <CPPLogger/VaskelAppender.h>

#include <gtest/gtest.h>
#include <log4cpp/LoggingEvent.hh>
#include <log4cpp/SimpleLayout.hh>

#include <memory>
#include <string>
#include <vector>

namespace {
std::vector<std::string> g_messages;
void Collect(const log4cpp::LoggingEvent& event) { g_messages.push_back(event.message); }
}  // namespace

TEST(VaskelAppender, PassesEventsWithinItsThresholdToTheCallbacks) {
  CPPLogger::VaskelAppender appender;
  EXPECT_EQ("VaskelAppender", appender.getName());
  EXPECT_TRUE(appender.requiresLayout());
  EXPECT_TRUE(appender.reopen());
  appender.close();
  {
    auto layout = std::make_unique<log4cpp::SimpleLayout>();
    appender.setLayout(layout.get());  // kept, not owned: freeing it here must be safe
  }
  appender.setThreshold(700);
  EXPECT_EQ(700, appender.getThreshold());

  g_messages.clear();
  CPPLogger::Logger::AddLogCallback(Collect);
  // A larger number means a less severe event: 700 equals the threshold and passes, 800 exceeds it
  // and is dropped.
  appender.doAppend(log4cpp::LoggingEvent("c", "within", "", 700));
  appender.doAppend(log4cpp::LoggingEvent("c", "above the threshold", "", 800));
  CPPLogger::Logger::ClearLogCallbacks();
  // 300 is within the threshold, so its absence from g_messages comes from the cleared callbacks
  // alone.
  appender.doAppend(log4cpp::LoggingEvent("c", "no callbacks", "", 300));
  EXPECT_EQ(std::vector<std::string>{"within"}, g_messages);
}
