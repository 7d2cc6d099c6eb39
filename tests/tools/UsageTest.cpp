// The tool's command line: help for the tool and every command, and usage
// errors with exit code 1.

#include <gtest/gtest.h>

#include "ToolRunner.h"

namespace KestravonTest {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char* const kCommands[] = {"list", "features", "get", "set", "acquire", "stats", "events", "xml-check"};

TEST(Usage, EveryCommandHasHelp) {
  const ToolRun tool = RunTool({"--help"});
  EXPECT_EQ(0, tool.exitCode);
  EXPECT_TRUE(Has(tool.out, "Exit codes: 0 success, 1 usage, 2 device or feature error.")) << tool.out;
  for (const char* command : kCommands) {
    SCOPED_TRACE(command);
    EXPECT_TRUE(Has(tool.out, std::string("  ") + command + " ")) << tool.out;
    const ToolRun help = RunTool({command, "--help"});
    EXPECT_EQ(0, help.exitCode) << help.err;
    EXPECT_TRUE(Has(help.out, std::string("Usage: kestravon ") + command)) << help.out;
    EXPECT_TRUE(help.err.empty()) << help.err;
  }
}

TEST(Usage, BadCommandLinesExitWithOne) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"no-such-command"},
      {"xml-check"},
      {"xml-check", "a.xml", "--no-such-option"},
      {"xml-check", "a.xml", "b.xml"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.empty() ? "(nothing)" : arguments[0] + " ... " + arguments.back());
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(1, run.exitCode);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_TRUE(Has(run.err, "kestravon: ")) << run.err;
  }
}

}  // namespace
}  // namespace KestravonTest
