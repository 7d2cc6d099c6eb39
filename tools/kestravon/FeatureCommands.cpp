// features, get and set: the camera's node map by category, one value, and a
// write typed by the node's kind.

#include <KestravonNET/KestravonNET.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <iomanip>
#include <ostream>
#include <set>
#include <sstream>

#include "CameraOption.h"
#include "CameraSession.h"
#include "Commands.h"
#include "NodeText.h"
#include "Tool.h"

namespace KestravonTool {

namespace {

struct FeaturesOptions {
  std::string camera;
  std::string filter;
  std::string visibility = "guru";
  bool xml = false;
};

// The parameter is unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The feature tree as text: a category's line goes out only when something
// under it does; a node reached twice (categories may share features) is
// listed where it is met first.
class FeatureTree {
 public:
  FeatureTree(GenApi::Visibility level, std::string filter) : level_(level), filter_(Lower(std::move(filter))) {}

  // Returns the text of the node and everything below it, or an empty string if nothing there is
  // to be shown. Categories build their children's text first and add their own line only if some
  // came back. One tree object serves one listing, since the visited nodes and the count carry
  // over between calls.
  std::string Lines(const GenApi::INode& node, int depth) {
    // A hidden node is dropped before it is recorded as visited. Recording the others also ends
    // the recursion should categories refer to each other in a circle.
    if (!node.IsVisible(level_) || !visited_.insert(&node).second) return "";
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    // Categories return before the filter is looked at, so the filter tests features only: a
    // matching category name alone shows nothing.
    if (const auto* category = dynamic_cast<const GenApi::ICategory*>(&node)) {
      std::string inner;
      for (const auto& feature : category->Features()) inner += Lines(*feature, depth + 1);
      return inner.empty() ? "" : indent + node.Name() + "\n" + inner;
    }
    // Both sides are in lower case, so "pixel" finds PixelFormat. A match in either the name or
    // the display name is enough.
    if (!filter_.empty() && Lower(node.Name()).find(filter_) == std::string::npos &&
        Lower(node.DisplayName()).find(filter_) == std::string::npos)
      return "";
    ++shown_;
    std::ostringstream line;
    // The name column shrinks by what the indent takes: at depth 2 there are 4 spaces and a width
    // of 40, so the next column starts at the same place at every usual depth. The max keeps the
    // width positive from depth 22 on.
    line << indent << std::left << std::setw(std::max(1, 44 - depth * 2)) << node.Name() << ' ' << std::setw(12)
         << KindOf(node) << std::setw(3) << AccessText(node.AccessMode());
    // A read error costs only the rest of this line. If the value was written and the range then
    // fails, the value stays and the reason follows it.
    try {
      if (const auto value = ValueText(node)) line << ' ' << *value;
      const std::string range = RangeText(node);
      if (!range.empty()) line << "  " << range;
    } catch (const std::exception& error) {
      // A node that cannot be read right now is listed with the reason.
      line << " (" << error.what() << ")";
    }
    return line.str() + "\n";
  }

  size_t Shown() const { return shown_; }

 private:
  GenApi::Visibility level_;
  std::string filter_;
  std::set<const GenApi::INode*> visited_;
  size_t shown_ = 0;
};

int Features(const FeaturesOptions& options, Output& io) {
  // Checked before the session is created, so a wrong level is reported without opening a camera.
  const auto level = ParseVisibility(options.visibility);
  if (!level) throw UsageError("--visibility is beginner, expert, guru or invisible, not " + options.visibility);
  CameraSession session(options.camera);
  if (options.xml) {
    io.out << session.Camera().GetGuiXml();
    return kSuccess;
  }
  const auto root = session.NodeMap()["Root"];
  if (root == nullptr) throw ToolError("the camera's node map has no Root category");
  FeatureTree tree(*level, options.filter);
  io.out << tree.Lines(*root, 0);
  // An empty listing is explained on the error stream, which keeps the result output clean for
  // other programs; the command still succeeds.
  if (tree.Shown() == 0 && !options.filter.empty())
    io.err << "kestravon: no feature matches '" << options.filter << "'\n";
  return kSuccess;
}

struct GetOptions {
  std::string camera;
  std::string name;
};

int Get(const GetOptions& options, Output& io) {
  CameraSession session(options.camera);
  const auto node = FindNode(session.NodeMap(), options.name);
  // Tested before reading, so that the message can name the access mode. A readable node may still
  // be of a kind without a value, which the next check reports.
  if (!node->IsReadable())
    throw ToolError(options.name + " is not readable (access " + AccessText(node->AccessMode()) + ")");
  const auto value = ValueText(*node);
  if (!value) throw ToolError(options.name + " (" + KindOf(*node) + ") has no value to read");
  io.out << *value << '\n';
  return kSuccess;
}

struct SetOptions {
  std::string camera;
  std::string name;
  std::string value;
};

int Set(const SetOptions& options, Output& io) {
  CameraSession session(options.camera);
  const auto node = FindNode(session.NodeMap(), options.name);
  // Prints the text that WriteValue returns rather than the one typed by the user.
  const std::string value = WriteValue(*node, options.value);
  io.out << options.name << '=' << value << '\n';
  return kSuccess;
}

}  // namespace

Command AddFeaturesCommand(CLI::App& parent) {
  // The callback shares ownership of the options, because parsing fills them and the command reads
  // them long after this function has returned. The get and set commands do the same.
  auto options = std::make_shared<FeaturesOptions>();
  CLI::App* app =
      parent.add_subcommand("features", "Show the camera's features by category with values, access modes and ranges");
  AddCameraOption(*app, options->camera);
  app->add_option("-f,--filter", options->filter, "only features whose name contains TEXT (any case)");
  app->add_option("--visibility", options->visibility, "beginner, expert, guru (default) or invisible")
      ->check(CLI::IsMember({"beginner", "expert", "guru", "invisible"}, CLI::ignore_case));
  app->add_flag("--xml", options->xml, "print the camera's GenICam XML instead");
  return {app, [options](Output& io) { return Features(*options, io); }};
}

Command AddGetCommand(CLI::App& parent) {
  auto options = std::make_shared<GetOptions>();
  CLI::App* app = parent.add_subcommand("get", "Print the value of one feature");
  AddCameraOption(*app, options->camera);
  app->add_option("NAME", options->name, "the feature")->required();
  return {app, [options](Output& io) { return Get(*options, io); }};
}

Command AddSetCommand(CLI::App& parent) {
  auto options = std::make_shared<SetOptions>();
  CLI::App* app = parent.add_subcommand(
      "set", "Set one feature (an integer, number, true/false, entry name or text, by its kind; a command runs)");
  AddCameraOption(*app, options->camera);
  app->add_option("NAME", options->name, "the feature")->required();
  // Not required, because a command needs no value; when it is left out, an empty text is passed
  // on for any kind of node.
  app->add_option("VALUE", options->value, "the new value (ignored by a command)");
  return {app, [options](Output& io) { return Set(*options, io); }};
}

}  // namespace KestravonTool
