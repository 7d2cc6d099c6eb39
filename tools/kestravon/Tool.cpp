/*
 * Builds one CLI11 app from all command factories, parses the arguments, then runs the callback of
 * the subcommand that was parsed. Parse errors and exceptions from the callback are turned into a
 * message on err and an exit code here, so commands simply throw.
 */
#include "Tool.h"

#include <KestravonNET/KestravonNET.h>

#include <CLI/CLI.hpp>

#include <ostream>

#include "Commands.h"

namespace KestravonTool {

namespace {

constexpr const char* kDescription =
    "kestravon: find cameras, browse and set their features, acquire, convert and save images.";

constexpr const char* kFooter = R"(
Cameras are addressed with --camera ID: a serial number, a device user ID, or
the index that `kestravon list` shows (serial numbers win over user IDs, user
IDs over indexes); without it, the first camera. Settings are NAME=VALUE pairs,
applied in the order given, after the command's own options in theirs.
Without hardware, the virtual cameras answer (KESTRAVON_PRODUCERS, default
"virtual"; KESTRAVON_VIRTUAL_CAMERAS chooses them).

Exit codes: 0 success, 1 usage, 2 device or feature error.
Run `kestravon COMMAND --help` for the options of a command.)";

// Hands the code back so that a catch block can report and return in one statement.
int Report(std::ostream& err, const std::string& what, int code) {
  err << "kestravon: " << what << '\n';
  return code;
}

// The message and the code; a native message that ends with its code in
// brackets keeps it there instead.
std::string WithCode(const std::string& message, int32_t code) {
  // With code -5, "Failed [-5]" becomes "Failed (error code -5)", and so does a plain "Failed".
  // The size test comes first because the subtraction is unsigned and would wrap for a message
  // shorter than the suffix.
  const std::string bracketed = " [" + std::to_string(code) + "]";
  if (message.size() >= bracketed.size() &&
      message.compare(message.size() - bracketed.size(), bracketed.size(), bracketed) == 0)
    return message.substr(0, message.size() - bracketed.size()) + " (error code " + std::to_string(code) + ")";
  return message + " (error code " + std::to_string(code) + ")";
}

}  // namespace

int Run(int argc, char** argv, std::ostream& out, std::ostream& err) {
  CLI::App app(kDescription, "kestravon");
  app.footer(kFooter);
  app.require_subcommand(1);
  app.fallthrough(false);
  // Filled before parsing, since each factory registers its subcommand on app; the callbacks also
  // hold the option storage the parser writes to.
  std::vector<Command> commands;
  for (const auto add : AllCommands()) commands.push_back(add(app));

  // CallForHelp derives from ParseError, so it has to be caught first, or asking for help would
  // end as a usage error.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // The help of the command asked for, or of the tool.
    out << app.help();
    return kSuccess;
  } catch (const CLI::ParseError& error) {
    err << "kestravon: " << error.what() << '\n';
    err << "Run `kestravon --help` for usage.\n";
    return kUsage;
  }

  Output output{out, err};
  for (const Command& command : commands) {
    if (!command.app->parsed()) continue;
    // UsageError and ToolError are runtime_errors, so their handlers must precede the one for
    // std::exception; otherwise bad arguments would return 2 instead of 1.
    try {
      return command.run(output);
    } catch (const UsageError& error) {
      return Report(err, error.what(), kUsage);
    } catch (const ToolError& error) {
      return Report(err, error.what(), kDeviceError);
    } catch (const KestravonNET::KestravonException& error) {
      return Report(err, WithCode(error.Message(), static_cast<int32_t>(error.ErrorCode())), kDeviceError);
    } catch (const KestravonNET::Runtime::Exception& error) {
      return Report(err, error.TypeName() + ": " + error.Message(), kDeviceError);
    } catch (const Kestravon::Exception& error) {
      return Report(err, WithCode(error.what(), static_cast<int32_t>(error.GetError())), kDeviceError);
    } catch (const std::exception& error) {
      // A file system error of the tool's own (a folder it cannot create).
      return Report(err, error.what(), kDeviceError);
    }
  }
  // A fallback: require_subcommand(1) makes the parse fail when no command is named.
  return kUsage;
}

}  // namespace KestravonTool
