/*
 * Checks the logging service from outside, by the files, standard output and exit code that a
 * child leaves behind. The service keeps a single logger per process, configured on the first
 * get_logger call, so each scenario needs a fresh child. A test writes property files into a
 * temporary directory, passes that directory to RunInChild, logs there, and compares the results
 * after the child has ended. Callbacks collect records in g_forwarded, which the child must print
 * itself for the parent to see them.
 */
#include <CPPLogger/Logger.h>

#include "LoggingTestSupport.h"

#include <gtest/gtest.h>
#include <log4cpp/LoggingEvent.hh>

#include <sys/stat.h>

#include <cstdlib>
#include <iostream>
#include <latch>
#include <set>
#include <thread>
#include <vector>

using CPPLogger::Logger;
using CPPLogger::LogType;
using namespace KestravonTest;
namespace fs = std::filesystem;

namespace {

// The property file read when the first logger requested is of type KESTRAVONNET.
constexpr const char* kProperties = "log4cpp.kestravonnet.property";
constexpr const char* kAccessWarning = "Problem accessing log file. Access is Denied.";

// The lines of a file appender writing "<category>|<priority>|<message>" lines.
std::string FileAppender(const std::string& name, const std::string& fileName) {
  // The block ends with a newline, so several can be joined. The file name goes in as given, which
  // lets a test pass a $(VARIABLE) or a path relative to the child's directory.
  const std::string prefix = "log4cpp.appender." + name;
  return prefix + "=org.apache.log4j.FileAppender\n" + prefix + ".fileName=" + fileName + "\n" + prefix +
         ".layout=org.apache.log4j.PatternLayout\n" + prefix + ".layout.ConversionPattern=%c|%p|%m%n\n";
}

// log4cpp's root category to root.log in the log directory, and the object
// layer's file category to appLog.
std::string RootAndAppLog(const std::string& logDirectory, const std::string& appLog) {
  return "log4cpp.rootCategory=DEBUG, root\n" + FileAppender("root", logDirectory + "/root.log") +
         "log4cpp.category.KestravonNETCategory=DEBUG, app\n" + FileAppender("app", appLog);
}

// What the native callbacks of a child saw, one "<category> <priority> <message>" each.
std::vector<std::string> g_forwarded;
// The priority stays a number, in log4cpp's scale where lower is more severe: 0 is FATAL, 300
// ERROR, 400 WARN, 600 INFO and 700 DEBUG.
void Forward(const log4cpp::LoggingEvent& event) {
  g_forwarded.push_back(event.categoryName + " " + std::to_string(event.priority) + " " + event.message);
}
void Throw(const log4cpp::LoggingEvent&) { throw std::runtime_error("callback failed"); }
void PrintForwarded() {
  for (const std::string& record : g_forwarded) std::cout << record << "\n";
}

}  // namespace

TEST(LoggingService, RecordsReachTheDestinationsOfTheFirstRecordsPropertyFile) {
  TempDir dir;
  // Only logs is created here. The sub directory named in the property file, with backslashes, is
  // left for the service to create.
  fs::create_directory(dir / "logs");
  WriteFile(dir / kProperties, "# $(KESTRAVON_TEST_UNDEFINED) in a comment is left alone\n" +
                                   RootAndAppLog("$(KESTRAVON_TEST_LOGS)", "$(KESTRAVON_TEST_LOGS)\\sub\\app.log"));
  // A decoy: if the GENTL call below loaded its own configuration, gentl.log would appear.
  WriteFile(dir / "log4cpp.gentl.property", "log4cpp.rootCategory=DEBUG, g\n" + FileAppender("g", "gentl.log"));

  const ChildResult child = RunInChild(dir.path(), [&] {
    ::setenv("KESTRAVON_TEST_LOGS", (dir / "logs").c_str(), 1);
    Logger& logger = Logger::get_logger(LogType::KESTRAVONNET);
    logger.log(700, LogType::KESTRAVONNET, "first");
    Logger::get_logger(LogType::GENTL).log(600, LogType::GENTL, "from the transport layer");
    // An unsigned number is logged as its decimal text, 42.
    logger.log(300, LogType::KESTRAVONNET, 42u);
    logger.log(600, LogType::NONE, "no source");
    // Exit code 3 tells the parent that a second type got a different logger.
    return &Logger::get_logger(LogType::NONE) == &logger ? 0 : 3;
  });
  EXPECT_EQ(0, child.exitCode) << child.out << child.err;
  EXPECT_EQ("", child.out);
  EXPECT_TRUE(fs::is_directory(dir / "logs" / "sub")) << "the log file's directory is created";
  // The category's file holds only the KESTRAVONNET records. In root.log the same records appear
  // once, under rootCategory, next to those of the other sources.
  EXPECT_EQ("KestravonNETCategory|DEBUG|first\nKestravonNETCategory|ERROR|42\n", ReadFile(dir / "logs/sub/app.log"));
  EXPECT_EQ(
      "rootCategory|DEBUG|first\nrootCategory|INFO|from the transport layer\nrootCategory|ERROR|42\n"
      "rootCategory|INFO|no source\n",
      ReadFile(dir / "logs/root.log"));
  EXPECT_FALSE(fs::exists(dir / "gentl.log")) << "a later type reads no property file of its own";
}

TEST(LoggingService, TheFirstTypeChoosesThePropertyFile) {
  struct Case {
    int firstType;
    const char* logFile;  // written through the chosen configuration, or null
  };
  // Types 0 to 2 each select one file; 3 and 7 select none, and the later GENTL call does not make
  // up for it.
  const Case cases[] = {{0, "gentl.log"}, {1, "kestravon.log"}, {2, "kestravonnet.log"}, {3, nullptr}, {7, nullptr}};
  const char* sources[] = {"gentl", "kestravon", "kestravonnet"};
  for (const Case& c : cases) {
    TempDir dir;
    for (const char* source : sources)
      WriteFile(dir / (std::string("log4cpp.") + source + ".property"),
                "log4cpp.rootCategory=DEBUG, r\n" + FileAppender("r", std::string(source) + ".log"));
    const ChildResult child = RunInChild(dir.path(), [&] {
      const auto first = static_cast<LogType>(c.firstType);
      Logger::get_logger(first).log(600, first, "first");
      // A second record of another type shows whether the configuration stays put: it must land in
      // the first type's file, as WARN for 400.
      Logger::get_logger(LogType::GENTL).log(400, LogType::GENTL, "second");
      return 0;
    });
    EXPECT_EQ(0, child.exitCode) << child.out << child.err;
    // Having no property file to read is not reported as a problem.
    EXPECT_EQ("", child.out) << c.firstType;
    for (const char* source : sources) {
      const std::string name = std::string(source) + ".log";
      if (c.logFile && name == c.logFile) {
        EXPECT_EQ("rootCategory|INFO|first\nrootCategory|WARN|second\n", ReadFile(dir / name)) << c.firstType;
      } else {
        EXPECT_FALSE(fs::exists(dir / name)) << c.firstType << " " << name;
      }
    }
  }
}

TEST(LoggingService, AMissingVariableFailsConstructionUntilItExists) {
  TempDir dir;
  WriteFile(dir / kProperties,
            "log4cpp.rootCategory=DEBUG, root\n" + FileAppender("root", "$(KESTRAVON_TEST_LOGS)/root.log"));
  const ChildResult child = RunInChild(dir.path(), [&] {
    ::unsetenv("KESTRAVON_TEST_LOGS");
    try {
      Logger::get_logger(LogType::KESTRAVONNET);
    } catch (const std::runtime_error& e) {
      // Printed so that the parent can check the message. If nothing were thrown, the line would
      // be missing and the comparison would fail.
      std::cout << "first: " << e.what() << "\n";
    }
    ::setenv("KESTRAVON_TEST_LOGS", dir.path().c_str(), 1);
    // The failed call must leave no half-built logger behind: this one has to read the property
    // file again and expand the variable that now exists.
    Logger::get_logger(LogType::KESTRAVONNET).log(700, LogType::KESTRAVONNET, "after the retry");
    return 0;
  });
  EXPECT_EQ(0, child.exitCode) << child.out << child.err;
  EXPECT_EQ("first: Environment variable not found.\n", child.out);
  EXPECT_EQ("rootCategory|DEBUG|after the retry\n", ReadFile(dir / "root.log"));
}

TEST(LoggingService, ConfigurationProblemsAreReportedOnStandardOutput) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> setUp;
    std::string out;  // exact, or a prefix when it ends with "!!! "
  };
  const std::string missingDirectory = "/nonexistent-kestravon-logs";
  const Case cases[] = {
      {"no property file", [](const TempDir&) {}, ""},
      {"a directory at the property file's path", [](const TempDir& d) { fs::create_directory(d / kProperties); }, ""},
      {"an unknown appender",
       [](const TempDir& d) { WriteFile(d / kProperties, "log4cpp.rootCategory=DEBUG, nowhere\n"); },
       "Configure Problem!!! "},
      {"a log directory under a missing one",
       [&](const TempDir& d) {
         // The root appender's path is usable and only the app line fails, yet root.log must not
         // appear either. One bad line therefore discards the whole configuration.
         WriteFile(d / kProperties, RootAndAppLog(d.path().string(), "$(KESTRAVON_TEST_LOGS)\\sub\\app.log"));
       },
       "Configure Problem!!! boost::filesystem::create_directory: No such file or directory"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    c.setUp(dir);
    const ChildResult child = RunInChild(dir.path(), [&] {
      ::setenv("KESTRAVON_TEST_LOGS", missingDirectory.c_str(), 1);
      // Logging without a working configuration has to be harmless: the child must still end with
      // 0 and write nothing to standard error.
      Logger::get_logger(LogType::KESTRAVONNET).log(300, LogType::KESTRAVONNET, "logged anyway");
      return 0;
    });
    EXPECT_EQ(0, child.exitCode) << c.name << child.out << child.err;
    EXPECT_EQ("", child.err) << c.name;
    if (c.out.empty()) {
      EXPECT_EQ("", child.out) << c.name;
    } else {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      // The newline count below then rules out a second report.
      EXPECT_EQ(0u, child.out.rfind(c.out, 0)) << c.name << ": " << child.out;
      EXPECT_EQ(1, std::count(child.out.begin(), child.out.end(), '\n')) << c.name << ": one line";
    }
    EXPECT_FALSE(fs::exists(dir / "root.log")) << c.name << ": nothing is configured";
  }
}

TEST(LoggingService, AnUnusableLogFileIsBypassedWithOneWarning) {
  struct Case {
    const char* name;
    // Read-only cases run as another user because root may write to a file whatever its mode bits
    // say, which would leave the file usable.
    std::optional<uid_t> user;
    std::function<void(const fs::path&)> makeUnusable;
    bool throughVariable = true;  // only a line with an expansion has its file probed
  };
  const auto readOnly = [](const fs::path& file) {
    WriteFile(file, "old\n");
    ::chmod(file.c_str(), 0444);
  };
  const Case cases[] = {
      {"a read-only file", kNobody, readOnly},
      {"a directory at the file's path", std::nullopt, [](const fs::path& file) { fs::create_directory(file); }},
      {"a read-only file named without a variable", kNobody, readOnly, false},
  };
  for (const Case& c : cases) {
    // The directory is opened to everyone because the child may run as kNobody and still has to
    // create root.log in it. Only app.log is meant to be unusable.
    TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    const std::string logDirectory = c.throughVariable ? "$(KESTRAVON_TEST_LOGS)" : dir.path().string();
    WriteFile(dir / kProperties, RootAndAppLog(logDirectory, logDirectory + "/app.log"));
    c.makeUnusable(dir / "app.log");
    const ChildResult child = RunInChild(
        dir.path(),
        [&] {
          ::setenv("KESTRAVON_TEST_LOGS", dir.path().c_str(), 1);
          // Registered before the first get_logger call, so that a warning raised at any point of
          // construction or logging is caught.
          Logger::AddLogCallback(Forward);
          Logger& logger = Logger::get_logger(LogType::KESTRAVONNET);
          logger.log(700, LogType::KESTRAVONNET, "a");
          logger.log(600, LogType::KESTRAVONNET, "b");
          // A record of another source, to show that logging goes on past the bypassed file.
          logger.log(700, LogType::GENTL, "c");
          PrintForwarded();
          return 0;
        },
        c.user);
    EXPECT_EQ(0, child.exitCode) << c.name << child.out << child.err;
    // The warning is itself a record of priority 300, and comes only where the file was named
    // through a variable.
    const std::string warning = c.throughVariable ? "KestravonNET 300 " + std::string(kAccessWarning) + "\n" : "";
    // The order matters: "a" is forwarded first, the warning follows once, and "b" does not raise
    // it again.
    EXPECT_EQ("KestravonNET 700 a\n" + warning + "KestravonNET 600 b\nGenTL 700 c\n", child.out) << c.name;
    // The warning reaches the callbacks but not root.log, which holds just the three records
    // logged.
    EXPECT_EQ("rootCategory|DEBUG|a\nrootCategory|INFO|b\nrootCategory|DEBUG|c\n", ReadFile(dir / "root.log"))
        << c.name;
    // A user is set exactly in the read-only cases. The directory case has no old content to
    // compare.
    if (c.user) {
      EXPECT_EQ("old\n", ReadFile(dir / "app.log")) << c.name << ": the file is left as it was";
    }
  }
}

TEST(LoggingService, NativeCallbacksReceiveTheForwardingCategoriesRecords) {
  TempDir dir;
  // The service's own priority for forwarding categories wins over the configuration's.
  WriteFile(dir / "log4cpp.kestravon.property", "log4cpp.rootCategory=DEBUG\nlog4cpp.category.Kestravon=FATAL\n");
  const ChildResult child = RunInChild(dir.path(), [] {
    Logger::AddLogCallback(Throw);  // contained: the next callback still runs
    Logger::AddLogCallback(Forward);
    Logger::AddLogCallback(Forward);  // once only
    Logger::AddLogCallback(nullptr);
    Logger& logger = Logger::get_logger(LogType::KESTRAVON);
    // With the FATAL limit from the property file in force, this 700 record would be dropped.
    logger.log(700, LogType::KESTRAVON, "debug");
    logger.log(0, LogType::GENTL, "fatal");
    logger.log(800, LogType::KESTRAVONNET, "not set: above the forwarding priority");
    logger.log(300, LogType::NONE, "no forwarding category");
    // Removes the callbacks but not what they collected, so the records from before can still be
    // printed.
    Logger::ClearLogCallbacks();
    logger.log(300, LogType::KESTRAVON, "no callbacks left");
    PrintForwarded();
    return 0;
  });
  EXPECT_EQ(0, child.exitCode) << child.out << child.err;
  // Each record appears once although Forward was added twice, and the throwing and null callbacks
  // cost nothing.
  EXPECT_EQ("Kestravon 700 debug\nGenTL 0 fatal\n", child.out);
}

TEST(LoggingService, ConcurrentFirstCallsConstructOneLogger) {
  TempDir dir;
  // A configuration that fails says so once per construction.
  for (const char* source : {"gentl", "kestravon", "kestravonnet"})
    WriteFile(dir / (std::string("log4cpp.") + source + ".property"), "log4cpp.rootCategory=DEBUG, nowhere\n");
  const ChildResult child = RunInChild(dir.path(), [] {
    constexpr int kThreads = 32;
    // Holds the threads until all 32 have arrived, so that their first calls really compete.
    // Without it an early thread could finish construction alone.
    std::latch start(kThreads);
    std::vector<Logger*> loggers(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        // The index cycles through the three types, so they also compete over the property file.
        // Each thread writes only its own element, which needs no lock, and the joins below come
        // before the reading.
        loggers[i] = &Logger::get_logger(static_cast<LogType>(i % 3));
        loggers[i]->log(600, LogType::KESTRAVONNET, "from a thread");
      });
    for (std::thread& t : threads) t.join();
    std::cout << "distinct loggers: " << std::set<Logger*>(loggers.begin(), loggers.end()).size() << "\n";
    return 0;
  });
  EXPECT_EQ(0, child.exitCode) << child.out << child.err;
  EXPECT_EQ(0u, child.out.rfind("Configure Problem!!! ", 0)) << child.out;
  // The first report sits at position 0, so a search from 1 finds only a second one. All three
  // property files fail alike, so the count does not depend on which type wins.
  EXPECT_EQ(std::string::npos, child.out.find("Configure Problem!!! ", 1)) << child.out;
  EXPECT_NE(std::string::npos, child.out.find("distinct loggers: 1\n")) << child.out;
}

namespace {
// Runs as an exit handler, when the logger is already gone: both the lookup and the log call must
// still work, and drop the record.
void LogAfterShutdown() { Logger::get_logger(LogType::KESTRAVONNET).log(300, LogType::KESTRAVONNET, "after"); }
}  // namespace

TEST(LoggingService, ShutsDownAtExitAndIgnoresLaterRecords) {
  TempDir dir;
  WriteFile(dir / kProperties, "log4cpp.rootCategory=DEBUG, root\n" + FileAppender("root", "root.log"));
  const ChildResult child = RunInChild(dir.path(), [] {
    // Exit handlers run in reverse order of registration: this one runs
    // after the logger, constructed later, has been destroyed.
    std::atexit(LogAfterShutdown);
    // Registered after LogAfterShutdown but before the logger exists, so it runs between the
    // logger's destruction and that late record. g_forwarded is set up before main and is still
    // alive then.
    std::atexit(PrintForwarded);
    Logger::AddLogCallback(Forward);
    Logger::get_logger(LogType::KESTRAVONNET).log(300, LogType::KESTRAVONNET, "before");
    return 0;
  });
  EXPECT_EQ(0, child.exitCode) << child.out << child.err;
  EXPECT_EQ("KestravonNET 300 before\n", child.out);
  EXPECT_EQ("", child.err) << "no leak report";
  // A late record that got through would show up here as a second line, "after".
  EXPECT_EQ("rootCategory|ERROR|before\n", ReadFile(dir / "root.log"));
}
