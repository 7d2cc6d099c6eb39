/*
 * Enlarges a description file by appending renamed copies of its content, so that one small file
 * can yield a node map of many nodes. It first collects the node names in the body, then writes
 * each copy with a suffix on those names and on the references to them, so a copy refers to its
 * own nodes. The text is scanned tag by tag, without an XML parser.
 */
#include <Kestravon/Testing/RepeatFeatures.h>

#include <set>
#include <stdexcept>
#include <string>

namespace Kestravon::Testing {

namespace {

// The element name of the tag that starts at `at` ('<').
std::string TagName(const std::string& xml, size_t at) {
  // An end tag such as </Integer> stops at its slash at once and yields an empty name, so the
  // callers' tag tests pass over it.
  size_t end = at + 1;
  while (end < xml.size() && xml[end] != ' ' && xml[end] != '\t' && xml[end] != '\n' && xml[end] != '>' &&
         xml[end] != '/')
    ++end;
  return xml.substr(at + 1, end - at - 1);
}

// The Name attribute of the start tag at `at`, with its value's position.
bool NameAttribute(const std::string& xml, size_t at, size_t& valueBegin, size_t& valueEnd) {
  const size_t close = xml.find('>', at);
  const size_t name = xml.find(" Name=\"", at);
  // A match beyond the closing bracket belongs to a later tag.
  if (name == std::string::npos || name > close) return false;
  valueBegin = name + 7;
  valueEnd = xml.find('"', valueBegin);
  return valueEnd != std::string::npos;
}

std::set<std::string> NodeNames(const std::string& body) {
  std::set<std::string> names;
  for (size_t at = body.find('<'); at != std::string::npos; at = body.find('<', at + 1)) {
    const std::string tag = TagName(body, at);
    size_t b = 0, e = 0;
    // The Name attributes of these three tags are not collected, and Copy leaves them unchanged
    // too.
    if (tag == "EnumEntry" || tag == "pVariable" || tag == "pIndex" || !NameAttribute(body, at, b, e)) continue;
    names.insert(body.substr(b, e - b));
  }
  return names;
}

// One copy of the body with names and references renamed.
std::string Copy(const std::string& body, const std::set<std::string>& names, const std::string& suffix) {
  std::string out;
  // Everything before done is already in out. Each rename copies the text up to the end of a name,
  // adds the suffix and moves done there.
  size_t done = 0;
  for (size_t at = body.find('<'); at != std::string::npos; at = body.find('<', at + 1)) {
    const std::string tag = TagName(body, at);
    size_t b = 0, e = 0;
    if (tag != "EnumEntry" && NameAttribute(body, at, b, e) && tag != "pVariable" && tag != "pIndex" &&
        names.count(body.substr(b, e - b))) {
      out.append(body, done, e - done).append(suffix);
      done = e;
    }
    // A reference: <pX ...>Name</pX>.
    if (tag.size() > 1 && tag[0] == 'p' && tag != "pPort") {
      const size_t textBegin = body.find('>', at) + 1;
      const size_t textEnd = body.find('<', textBegin);
      if (textEnd != std::string::npos && names.count(body.substr(textBegin, textEnd - textBegin))) {
        out.append(body, done, textEnd - done).append(suffix);
        done = textEnd;
      }
    }
  }
  out.append(body, done, std::string::npos);
  return out;
}

}  // namespace

std::string RepeatFeatures(const std::string& xml, int copies) {
  const size_t root = xml.find("<RegisterDescription");
  const size_t bodyBegin = root == std::string::npos ? root : xml.find('>', root);
  const size_t bodyEnd = xml.rfind("</RegisterDescription>");
  if (bodyBegin == std::string::npos || bodyEnd == std::string::npos || bodyEnd < bodyBegin)
    throw std::runtime_error("not a description file");
  std::string body = xml.substr(bodyBegin + 1, bodyEnd - bodyBegin - 1);
  // The copies use the original's port.
  const size_t port = body.find("<Port Name=\"Device\"");
  if (port != std::string::npos) {
    const size_t portEnd = body.find("</Port>", port);
    // The 7 is the length of the end tag </Port>. Only body loses the port; the output below
    // starts from xml and keeps it.
    body.erase(port, portEnd == std::string::npos ? std::string::npos : portEnd + 7 - port);
  }
  const std::set<std::string> names = NodeNames(body);
  // Starts with the file up to its closing root tag, so the copies land inside the root. With 2
  // copies, Gain is joined by Gain_1 and Gain_2; with 0, the result equals the input.
  std::string out = xml.substr(0, bodyEnd);
  for (int k = 1; k <= copies; ++k) {
    // Suffix built by appending: "_" + string trips a false -Wrestrict of g++ 12.
    std::string suffix(1, '_');
    suffix.append(std::to_string(k));
    out += Copy(body, names, suffix);
  }
  out += xml.substr(bodyEnd);
  return out;
}

}  // namespace Kestravon::Testing
