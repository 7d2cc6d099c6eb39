/*
 * Checks how a configuration line is expanded from the environment and how the log file it names
 * is made ready. Each test feeds short lines to a function and compares the text, flag or
 * exception that comes back. The first three tests cover expansion, the next one the split at the
 * equals sign, and the last two call PrepareLogFile on a real temporary directory. Variables are
 * set through ScopedEnv objects that must outlive the calls that read them.
 */
#include "PropertyExpansion.h"

#include "LoggingTestSupport.h"

#include <gtest/gtest.h>
#include <log4cpp/Configurator.hh>

#include <stdexcept>

using namespace CPPLogger::Detail;
using namespace KestravonTest;
namespace fs = std::filesystem;

TEST(PropertyExpansion, ReplacesEveryReferenceOnce) {
  ScopedEnv a("KESTRAVON_TEST_A", "alpha");
  ScopedEnv b("KESTRAVON_TEST_B", "$(KESTRAVON_TEST_A)");
  ScopedEnv empty("KESTRAVON_TEST_EMPTY", "");
  struct Case {
    // True once at least one reference was replaced, even if an unclosed one is left behind, as in
    // "x=alpha $(".
    const char* line;
    const char* text;
    bool expanded;
  };
  const Case cases[] = {
      {"x=plain", "x=plain", false},
      {"x=$(KESTRAVON_TEST_A)/f.log", "x=alpha/f.log", true},
      {"$(KESTRAVON_TEST_A)$(KESTRAVON_TEST_A)", "alphaalpha", true},
      {"x=$(KESTRAVON_TEST_B)", "x=$(KESTRAVON_TEST_A)", true},  // a value is not expanded again
      {"x=$(KESTRAVON_TEST_EMPTY)/f.log", "x=/f.log", true},
      {"x=$(KESTRAVON_TEST_A", "x=$(KESTRAVON_TEST_A", false},  // no ")": the expansion stops
      {"x=$(KESTRAVON_TEST_A) $(", "x=alpha $(", true},
      {"x=) $(KESTRAVON_TEST_A)", "x=) alpha", true},
  };
  for (const Case& c : cases) {
    const ExpandedLine result = ExpandLine(c.line);
    EXPECT_EQ(c.text, result.text) << c.line;
    EXPECT_EQ(c.expanded, result.expanded) << c.line;
  }
}

TEST(PropertyExpansion, ReferencesThatCannotBeReadFail) {
  // nullopt leaves the variable unset, so the lookup itself has to fail.
  ScopedEnv missing("KESTRAVON_TEST_MISSING", std::nullopt);
  ScopedEnv a("KESTRAVON_TEST_A", "alpha");
  struct Case {
    const char* line;
    const char* message;
  };
  // One good reference does not rescue a line with a bad one, and a name holding "=" fails with a
  // message of its own.
  const Case cases[] = {
      {"x=$(KESTRAVON_TEST_MISSING)", "Environment variable not found."},
      {"x=$(KESTRAVON_TEST_A)/$(KESTRAVON_TEST_MISSING)", "Environment variable not found."},
      {"x=$()", "Environment variable not found."},
      {"x=$(KESTRAVON_TEST_A=alpha)", "Error translating environment variable."},
  };
  for (const Case& c : cases) {
    try {
      ExpandLine(c.line);
      // Reached when nothing was thrown; the failure is not fatal, so the remaining cases still
      // run.
      ADD_FAILURE() << c.line;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(c.message, std::string(e.what())) << c.line;
    }
  }
}

TEST(PropertyExpansion, AnExpansionPastTheCapIsAConfigurationFailure) {
  ScopedEnv a("KESTRAVON_TEST_A", std::string(40, 'x'));
  // The line has 38 characters and expands to 40 + 40 = 80, so the cap measures the result: 80
  // passes and 79 throws.
  const std::string line = "$(KESTRAVON_TEST_A)$(KESTRAVON_TEST_A)";
  EXPECT_EQ(80u, ExpandLine(line, 80).text.size());
  EXPECT_THROW(ExpandLine(line, 79), log4cpp::ConfigureFailure);
}

TEST(PropertyExpansion, TheValueIsTheTrimmedTextAfterTheLastEquals) {
  EXPECT_EQ("b", PropertyValue("a=b"));
  // The value starts after the second "=", and the blanks, tab and carriage return around it go
  // while the inner space stays.
  EXPECT_EQ("c d", PropertyValue("a = b=  c d \t\r"));
  EXPECT_EQ("", PropertyValue("a=  "));
  // Without "=" there is no value at all, which callers can tell from an empty one.
  EXPECT_EQ(std::nullopt, PropertyValue("no assignment"));
  EXPECT_EQ("a.b\\c=/x/y/z.log", WithPortableSeparators("a.b\\c=\\x\\y/z.log")) << "only the value changes";
  EXPECT_EQ("a\\b", WithPortableSeparators("a\\b"));
}

TEST(LogFilePreparation, CreatesOneDirectoryLevelAndProbesExistingFiles) {
  TempDir dir;
  // Makes the temporary directory current, so a stray plain.log would land where the check below
  // looks for it.
  ScopedCurrentDirectory cwd(dir.path());
  fs::create_directory(dir / "existing");
  fs::create_directory(dir / "dir.log");
  // The content shows whether probing truncates or rewrites an existing file.
  WriteFile(dir / "rw.log", "kept\n");
  const std::string root = dir.path().string();
  struct Case {
    std::string line;
    bool usable;
    const char* createdDirectory;  // relative to the temporary directory, or null
  };
  const Case cases[] = {
      {"f=" + root + "/new/app.log", true, "new"},
      {"f = " + root + "\\win\\app.log ", true, "win"},  // both separators count
      {"f=" + root + "/existing/app.log", true, "existing"},
      {"f=" + root + "/rw.log", true, nullptr},
      {"f=" + root + "/absent.log", true, nullptr},  // probing never creates the file
      {"f=" + root + "/dir.log", false, nullptr},    // exists, but cannot be opened for reading and writing
      {"f=plain.log", true, nullptr},                // no separator: a file in the current directory
      {root + "/noequals/x.log", true, nullptr},     // assigns nothing, names no file
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.usable, PrepareLogFile(c.line)) << c.line;
    if (c.createdDirectory) {
      EXPECT_TRUE(fs::is_directory(dir / c.createdDirectory)) << c.line;
    }
  }
  EXPECT_FALSE(fs::exists(dir / "absent.log"));
  EXPECT_FALSE(fs::exists(dir / "plain.log"));
  // Taking the whole line for a path would have created this directory.
  EXPECT_FALSE(fs::exists(dir / "noequals"));
  EXPECT_EQ("kept\n", ReadFile(dir / "rw.log"));
}

TEST(LogFilePreparation, ADirectoryThatCannotBeCreatedIsAConfigurationFailure) {
  TempDir dir;
  WriteFile(dir / "file.txt", "");
  const std::string root = dir.path().string();
  // Only the last directory level may be created: "missing/sub" would need two.
  const std::string lines[] = {
      "f=" + root + "/missing/sub/app.log",  // the parent does not exist
      "f=" + root + "/file.txt/app.log",     // a file stands where the directory should be
  };
  for (const std::string& line : lines) {
    try {
      PrepareLogFile(line);
      ADD_FAILURE() << line;
    } catch (const log4cpp::ConfigureFailure& e) {
      // The message has to name the step that failed.
      EXPECT_NE(std::string::npos, std::string(e.what()).find("create_directory")) << e.what();
    }
  }
  // A failed preparation must not leave the parent directory behind.
  EXPECT_FALSE(fs::exists(dir / "missing"));
}
