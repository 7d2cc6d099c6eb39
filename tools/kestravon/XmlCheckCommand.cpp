// xml-check FILE [--strict]: loads a GenICam description (plain or zipped)
// into a node map and reports its nodes by kind and the load time, or the
// error; --strict refuses any deviation from the schema and lists each one.

#include <KestravonNET/KestravonNET.h>

#include <CLI/CLI.hpp>

#include <chrono>
#include <fstream>
#include <iomanip>
#include <map>
#include <memory>
#include <ostream>

#include "Commands.h"
#include "NodeText.h"
#include "Tool.h"

namespace KestravonTool {

namespace {

struct XmlCheckOptions {
  std::string file;
  bool strict = false;
};

// Looks at the content, not the file extension: a zip archive's first entry starts with the bytes
// P, K, 3, 4. A file that is missing or shorter than four bytes yields false, so the plain XML
// loader gets it and its error is what the user sees.
bool IsZip(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char magic[4] = {};
  file.read(magic, sizeof magic);
  return file.gcount() == 4 && magic[0] == 'P' && magic[1] == 'K' && magic[2] == 3 && magic[3] == 4;
}

void ListDeviations(std::ostream& out, const std::vector<GenApi::LoadDeviation>& deviations) {
  // Each message names its node, element and line.
  for (const GenApi::LoadDeviation& d : deviations) out << "  " << d.Message << '\n';
}

int CheckXml(const XmlCheckOptions& options, Output& io) {
  const auto map = std::make_shared<GenApi::NodeMap>();
  // Set before loading, because the load itself decides whether deviations are refused.
  map->StrictLoading(options.strict);
  // Checked before the clock starts, so that opening the file here does not count towards the load
  // time.
  const bool zipped = IsZip(options.file);
  const auto start = std::chrono::steady_clock::now();
  try {
    if (zipped)
      map->LoadXMLFromZIPFile(options.file);
    else
      map->LoadXMLFromFile(options.file);
  } catch (const KestravonNET::KestravonException& error) {
    const auto& deviations = map->LoadDeviations();
    // Just a strict load with recorded deviations gets the listing below. Any other failure, such
    // as a load without --strict, is rethrown unchanged for Run to report.
    if (!options.strict || deviations.empty()) throw;
    // The engine's message lists the same deviations; say it once.
    io.err << options.file << ": " << deviations.size() << " deviations from the schema:\n";
    ListDeviations(io.err, deviations);
    // The list is already on err; Run adds this as the closing line and returns exit code 2.
    throw ToolError(options.file + ": refused by the strict load (error code " +
                    std::to_string(static_cast<int32_t>(error.ErrorCode())) + ")");
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

  // A new kind starts at zero, and the map sorts by name: nodes of kinds Integer, Float, Integer
  // print as Float 1, then Integer 2.
  std::map<std::string, int> kinds;
  for (const auto& node : map->Values()) ++kinds[KindOf(*node)];
  io.out << "file        " << options.file << (zipped ? " (zipped)" : "") << '\n';
  io.out << "model       " << map->ModelName() << " by " << map->VendorName() << " (schema "
         << map->SchemaVersion().ToString() << ", namespace " << map->StandardNameSpace() << ")\n";
  io.out << "loaded in   " << std::fixed << std::setprecision(1) << ms << " ms\n";
  io.out << "nodes       " << map->Count() << '\n';
  // The width applies to the next item only, so it is set again for each kind; the count follows
  // unpadded.
  for (const auto& [kind, count] : kinds) io.out << "  " << std::left << std::setw(12) << kind << count << '\n';
  // Deviations that did not stop the load are listed on the normal output and leave the exit code
  // at success.
  const auto& deviations = map->LoadDeviations();
  if (deviations.empty()) {
    io.out << "deviations  none\n";
  } else {
    io.out << "deviations  " << deviations.size() << " (loaded tolerantly; --strict refuses them)\n";
    ListDeviations(io.out, deviations);
  }
  return kSuccess;
}

}  // namespace

Command AddXmlCheckCommand(CLI::App& parent) {
  // Shared with the returned callback, because the parser fills the fields only after this
  // function has returned.
  auto options = std::make_shared<XmlCheckOptions>();
  CLI::App* app =
      parent.add_subcommand("xml-check", "Load a GenICam description file (XML or zipped XML) and report on it");
  app->add_option("FILE", options->file, "the description file")->required();
  app->add_flag("--strict", options->strict, "refuse every deviation from the schema, listing each with its line");
  return {app, [options](Output& io) { return CheckXml(*options, io); }};
}

}  // namespace KestravonTool
