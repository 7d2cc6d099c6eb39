// The object layer's logger over the real logging service, configured from a
// property file in a temporary current directory. The service is configured
// once per process, so each test runs its body in a child process.

#include <KestravonNET/KestravonNET.h>
#include <KestravonNET/ManagedLogger.h>

#include "LoggingTestSupport.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace KestravonNET;
using KestravonTest::ChildResult;
using KestravonTest::ReadFile;
using KestravonTest::RunInChild;
using KestravonTest::TempDir;
using KestravonTest::WriteFile;
using Level = ManagedLoggingLevel;

namespace {

// Keeps the text of each record, which is all that is compared; the tests print it from the child
// process.
class Recorder : public ManagedLoggingEvent {
 public:
  void OnLogEvent(std::shared_ptr<ManagedLoggingEventData> loggingEvent) override {
    messages.push_back(loggingEvent->Message());
  }
  std::vector<std::string> messages;
};

// The object layer's file category to app.log in logDirectory, as "<category>|<priority>|<message>" lines.
std::string AppLogProperties(const std::string& logDirectory) {
  // The directory goes into the file name unexpanded when a test passes a $(NAME) placeholder, so
  // it is resolved when the service is configured. The first line names an undefined variable
  // inside a comment, which must not make that step fail.
  const std::string a = "log4cpp.appender.app";
  return "# $(KESTRAVON_TEST_UNDEFINED) in a comment is left alone\n"
         "log4cpp.rootCategory=DEBUG\n"
         "log4cpp.category.KestravonNETCategory=DEBUG, app\n" +
         a + "=org.apache.log4j.FileAppender\n" + a + ".fileName=" + logDirectory + "/app.log\n" + a +
         ".layout=org.apache.log4j.PatternLayout\n" + a + ".layout.ConversionPattern=%c|%p|%m%n\n";
}

// The recorder lives in the child process, so its contents reach the parent as output. Two
// messages print as "subscriber: [a] [b]", and none as "subscriber:".
void PrintMessages(const char* label, const Recorder& recorder) {
  std::cout << label << ":";
  for (const std::string& message : recorder.messages) std::cout << " [" << message << "]";
  std::cout << "\n";
}

}  // namespace

TEST(ManagedLoggingService, EveryRecordReachesTheConfiguredFileWhateverTheThreshold) {
  TempDir dir;
  WriteFile(dir / "log4cpp.kestravonnet.property", AppLogProperties("$(KESTRAVON_TEST_LOGS)"));
  const ChildResult child = RunInChild(dir.path(), [&] {
    ::setenv("KESTRAVON_TEST_LOGS", dir.path().c_str(), 1);
    auto recorder = std::make_shared<Recorder>();
    ManagedLogger& logger = ManagedLogger::Instance();
    logger.RegisterLoggingEvent(recorder);
    logger.log(Level::LOG_LEVEL_INFO, ManagedLogType::KESTRAVONNET, "caf\xC3\xA9");
    // Cuts off subscribers from here on. The two records that follow must therefore appear in the
    // file but not in the printed list.
    logger.SetLoggingCallbackPriority(Level::LOG_LEVEL_OFF);
    logger.log(Level::LOG_LEVEL_FATAL, ManagedLogType::KESTRAVONNET, "off for subscribers");
    logger.log(Level::LOG_LEVEL_ERROR, ManagedLogType::KESTRAVONNET, 42u);
    PrintMessages("subscriber", *recorder);
    return 0;
  });
  EXPECT_EQ(0, child.exitCode) << child.out << child.err;
  EXPECT_EQ("subscriber: [caf\xC3\xA9]\n", child.out);
  // The two UTF-8 bytes C3 A9 arrive in the file as the single byte E9, while the subscriber above
  // gets the text unchanged.
  EXPECT_EQ(
      "KestravonNETCategory|INFO|caf\xE9\n"
      "KestravonNETCategory|FATAL|off for subscribers\n"
      "KestravonNETCategory|ERROR|42\n",
      ReadFile(dir / "app.log"))
      << "the file gets every record, in the native code page";
}

TEST(ManagedLoggingService, AServiceThatCannotBeConfiguredFailsTheCallBeforeAnySubscriber) {
  TempDir dir;
  // The same property file as in the test above, but the child removes the variable it names, so
  // configuration fails at the first record.
  WriteFile(dir / "log4cpp.kestravonnet.property", AppLogProperties("$(KESTRAVON_TEST_LOGS)"));
  const ChildResult child = RunInChild(dir.path(), [&] {
    ::unsetenv("KESTRAVON_TEST_LOGS");
    auto recorder = std::make_shared<Recorder>();
    ManagedLogger& logger = ManagedLogger::Instance();
    logger.RegisterLoggingEvent(recorder);
    try {
      logger.log(Level::LOG_LEVEL_ERROR, ManagedLogType::KESTRAVONNET, "lost");
      std::cout << "no error\n";
    } catch (const std::runtime_error& e) {
      std::cout << "error: " << e.what() << "\n";
    }
    PrintMessages("subscriber", *recorder);
    ::setenv("KESTRAVON_TEST_LOGS", dir.path().c_str(), 1);
    // Same process and same logger, now with the variable set: the earlier failure is not
    // remembered, and the configuration is tried again.
    logger.log(Level::LOG_LEVEL_ERROR, ManagedLogType::KESTRAVONNET, "after the retry");
    PrintMessages("subscriber", *recorder);
    return 0;
  });
  EXPECT_EQ(0, child.exitCode) << child.out << child.err;
  // The record "lost" shows up in neither the subscriber's list nor the file, so it is not queued
  // and delivered later.
  EXPECT_EQ("error: Environment variable not found.\nsubscriber:\nsubscriber: [after the retry]\n", child.out);
  EXPECT_EQ("KestravonNETCategory|ERROR|after the retry\n", ReadFile(dir / "app.log"));
}

TEST(ManagedLoggingService, ARecordNamesTheUserTheProcessRunsAsWhenItIsBuilt) {
  struct NameRecorder : ManagedLoggingEvent {
    // Prints at once, so the order of the output lines is the order of the records.
    void OnLogEvent(std::shared_ptr<ManagedLoggingEventData> loggingEvent) override {
      std::cout << loggingEvent->UserName() << "\n";
    }
  };
  TempDir dir;
  const ChildResult child = RunInChild(dir.path(), [&] {
    ManagedLogger& logger = ManagedLogger::Instance();
    logger.RegisterLoggingEvent(std::make_shared<NameRecorder>());
    logger.log(Level::LOG_LEVEL_DEBUG, ManagedLogType::KESTRAVONNET, "as the test's user");
    // The group has to go first, because after setuid the process may no longer change it. Where
    // either call is refused, for instance without the privilege, the child exits with 2 and the
    // exit code check fails.
    if (::setgid(KestravonTest::kNobody) != 0 || ::setuid(KestravonTest::kNobody) != 0) return 2;
    ::prctl(PR_SET_DUMPABLE, 1);  // keeps the leak checker working at exit
    logger.log(Level::LOG_LEVEL_DEBUG, ManagedLogType::KESTRAVONNET, "as nobody");
    return 0;
  });
  EXPECT_EQ(0, child.exitCode) << child.out << child.err;
  // The parent never changed its user, so its effective user is the one the child started with and
  // names the first line.
  const struct passwd* user = ::getpwuid(::geteuid());
  ASSERT_NE(nullptr, user);
  EXPECT_EQ(std::string(user->pw_name) + "\nnobody\n", child.out);
}
