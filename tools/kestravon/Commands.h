#pragma once
// The commands of the tool. Each Add function declares its command, with its
// options, on the parent and returns what runs it once the line is parsed.

#include <functional>
#include <iosfwd>
#include <vector>

namespace CLI {
class App;
}

namespace KestravonTool {

struct Output {
  std::ostream& out;  // results: lists, values, the summary
  std::ostream& err;  // progress, warnings and errors
};

struct Command {
  CLI::App* app = nullptr;
  std::function<int(Output&)> run;
};

Command AddListCommand(CLI::App& parent);
Command AddFeaturesCommand(CLI::App& parent);
Command AddGetCommand(CLI::App& parent);
Command AddSetCommand(CLI::App& parent);
Command AddAcquireCommand(CLI::App& parent);
Command AddStatsCommand(CLI::App& parent);
Command AddEventsCommand(CLI::App& parent);
Command AddXmlCheckCommand(CLI::App& parent);

// The commands in the order of the help text.
inline std::vector<Command (*)(CLI::App&)> AllCommands() {
  return {AddListCommand,    AddFeaturesCommand, AddGetCommand,    AddSetCommand,
          AddAcquireCommand, AddStatsCommand,    AddEventsCommand, AddXmlCheckCommand};
}

}  // namespace KestravonTool
