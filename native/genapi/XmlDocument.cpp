#include "genapi/XmlDocument.h"

#include <array>
#include <cstring>

namespace Kestravon::GenApi::Detail {

// ---- The document.

XmlNode XmlDocument::DocumentElement() const {
  if (nodes_.empty()) return {};
  for (uint32_t child = nodes_[0].HasChildren() ? 1 : kNone; child != kNone; child = nodes_[child].next)
    if (nodes_[child].Type() == XmlType::Element) return {this, child};
  return {};
}

// ---- Encodings.

namespace {

void AppendUtf8(std::string& out, uint32_t code) {
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

enum class Encoding { Utf8, Utf16Le, Utf16Be, Utf32Le, Utf32Be, Latin1 };

// The classes of the bytes the parser scans, one table lookup a byte.
enum : uint8_t {
  kBlank = 1,       // space, tab, CR, LF
  kNameStart = 2,   // letters, '_', ':', and every byte of a multi-byte character
  kNameChar = 4,    // kNameStart, digits, '-', '.'
  kCarriage = 8,    // CR: line ends are normalised
  kReference = 16,  // '&'
  kTabOrLine = 32,  // tab and LF: blanks in attribute values
};

constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> classes{};
  for (unsigned u = 0; u < 256; ++u) {
    uint8_t c = 0;
    if (u == ' ' || u == '\t' || u == '\r' || u == '\n') c |= kBlank;
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80)
      c |= kNameStart | kNameChar;
    if ((u >= '0' && u <= '9') || u == '-' || u == '.') c |= kNameChar;
    if (u == '\r') c |= kCarriage;
    if (u == '&') c |= kReference;
    if (u == '\t' || u == '\n') c |= kTabOrLine;
    classes[u] = c;
  }
  return classes;
}

constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

bool Is(char c, uint8_t classes) { return (kClasses[static_cast<unsigned char>(c)] & classes) != 0; }

bool IsBlank(char c) { return Is(c, kBlank); }

bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if ((text[i] >= 'A' && text[i] <= 'Z' ? text[i] + ('a' - 'A') : text[i]) != lower[i]) return false;
  return true;
}

bool NameStart(char c) { return Is(c, kNameStart); }
bool NameChar(char c) { return Is(c, kNameChar); }

// The encoding the XML declaration names, read as pugixml reads it: the
// first "en" in the declaration, before any "?", must begin
// encoding = "name" (or 'name'), the name made of name characters.
std::string_view DeclaredEncoding(std::string_view bytes) {
  if (bytes.size() < 6 || bytes.substr(0, 5) != "<?xml" || !IsBlank(bytes[5])) return {};
  size_t i = 6;
  while (i + 1 < bytes.size() && bytes[i] != '?' && bytes.substr(i, 2) != "en") ++i;
  if (i + 1 >= bytes.size() || bytes[i] == '?' || bytes.substr(i, 8) != "encoding") return {};
  i += 8;
  while (i < bytes.size() && IsBlank(bytes[i])) ++i;
  if (i >= bytes.size() || bytes[i] != '=') return {};
  ++i;
  while (i < bytes.size() && IsBlank(bytes[i])) ++i;
  const char delimiter = i < bytes.size() && bytes[i] == '"' ? '"' : '\'';
  if (i >= bytes.size() || bytes[i] != delimiter) return {};
  const size_t start = ++i;
  while (i < bytes.size() && NameChar(bytes[i])) ++i;
  if (i >= bytes.size() || bytes[i] != delimiter) return {};
  return bytes.substr(start, i - start);
}

// As the byte order mark, the first characters or the declaration tell.
Encoding DetectEncoding(std::string_view bytes) {
  const auto at = [&](size_t i) { return i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0xFFu; };
  const uint8_t d0 = at(0), d1 = at(1), d2 = at(2), d3 = at(3);
  if (d0 == 0 && d1 == 0 && d2 == 0xFE && d3 == 0xFF) return Encoding::Utf32Be;
  if (d0 == 0xFF && d1 == 0xFE && d2 == 0 && d3 == 0) return Encoding::Utf32Le;
  if (d0 == 0xFE && d1 == 0xFF) return Encoding::Utf16Be;
  if (d0 == 0xFF && d1 == 0xFE) return Encoding::Utf16Le;
  if (d0 == 0xEF && d1 == 0xBB && d2 == 0xBF) return Encoding::Utf8;
  if (d0 == 0 && d1 == 0 && d2 == 0 && d3 == '<') return Encoding::Utf32Be;
  if (d0 == '<' && d1 == 0 && d2 == 0 && d3 == 0) return Encoding::Utf32Le;
  if (d0 == 0 && d1 == '<') return Encoding::Utf16Be;
  if (d0 == '<' && d1 == 0) return Encoding::Utf16Le;
  const std::string_view declared = DeclaredEncoding(bytes);
  if (EqualsIgnoringCase(declared, "iso-8859-1") || EqualsIgnoringCase(declared, "latin1")) return Encoding::Latin1;
  return Encoding::Utf8;
}

std::string ToUtf8(std::string_view bytes, Encoding encoding) {
  std::string out;
  out.reserve(bytes.size());
  const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])); };
  switch (encoding) {
    case Encoding::Latin1:
      for (size_t i = 0; i < bytes.size(); ++i) AppendUtf8(out, byte(i));
      break;
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
      const bool le = encoding == Encoding::Utf16Le;
      const auto unit = [&](size_t i) { return le ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1); };
      for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        uint32_t code = unit(i);
        if (code >= 0xD800 && code < 0xDC00 && i + 3 < bytes.size()) {
          const uint32_t low = unit(i + 2);
          if (low >= 0xDC00 && low < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
          }
        }
        AppendUtf8(out, code);
      }
      break;
    }
    case Encoding::Utf32Le:
    case Encoding::Utf32Be: {
      const bool le = encoding == Encoding::Utf32Le;
      for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        AppendUtf8(out, le ? byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16 | byte(i + 3) << 24
                           : byte(i) << 24 | byte(i + 1) << 16 | byte(i + 2) << 8 | byte(i + 3));
      break;
    }
    case Encoding::Utf8:
      out.assign(bytes);
      break;
  }
  return out;
}

}  // namespace

std::string_view XmlDocument::NameAt(std::string_view bytes, size_t offset) {
  if (offset >= bytes.size()) return {};
  size_t end = offset;
  while (end < bytes.size() && NameChar(bytes[end])) ++end;
  return bytes.substr(offset, end - offset);
}

// ---- The parser.

class XmlDocument::Parser {
 public:
  explicit Parser(XmlDocument& doc) : doc_(doc), bytes_(doc.bytes_) {}

  XmlParseResult Run() {
    size_t s = 0;
    if (bytes_.substr(0, 3) == "\xEF\xBB\xBF") s = 3;
    doc_.nodes_.push_back({});
    doc_.nodes_[0].attributesAndType = static_cast<uint32_t>(XmlType::Document) << 24;
    open_.push_back({0, kNone, {}});
    const size_t end = bytes_.size();
    while (s < end && !error_) {
      if (bytes_[s] == '<') {
        s = Markup(s);
      } else {
        s = Characters(s);
      }
    }
    if (error_) return {error_, errorAt_};
    if (open_.size() > 1) return {"Start-end tags mismatch", end};
    if (!doc_.DocumentElement()) return {"No document element found", end};
    return {};
  }

 private:
  struct Open {
    uint32_t node;
    uint32_t lastChild;
    std::string_view name;
  };

  size_t Fail(const char* what, size_t at) {
    error_ = what;
    errorAt_ = at;
    return bytes_.size();
  }

  bool InElement() const { return open_.size() > 1; }
  size_t SkipBlanks(size_t s) const {
    while (s < bytes_.size() && IsBlank(bytes_[s])) ++s;
    return s;
  }
  size_t NameEnd(size_t s) const {
    while (s < bytes_.size() && NameChar(bytes_[s])) ++s;
    return s;
  }
  bool At(size_t s, std::string_view what) const { return bytes_.substr(s, what.size()) == what; }

  // Appends a node to the innermost open element; its index. Nodes without a
  // name keep their offset in its place.
  uint32_t Append(XmlType type, Text name, Text value, size_t offset) {
    const auto index = static_cast<uint32_t>(doc_.nodes_.size());
    Node node;
    node.attributesAndType = static_cast<uint32_t>(type) << 24;
    node.name = name.size != 0 ? name : Raw(offset, 0);
    node.value = value;
    doc_.nodes_.push_back(node);
    Open& parent = open_.back();
    if (parent.lastChild == kNone)
      doc_.nodes_[parent.node].attributesAndType |= kHasChildren;  // the node after it
    else
      doc_.nodes_[parent.lastChild].next = index;
    parent.lastChild = index;
    NoteDepth(open_.size() - 1);
    return index;
  }
  void NoteDepth(size_t level) {
    if (level > doc_.depth_) doc_.depth_ = static_cast<uint32_t>(level);
  }

  static Text Raw(size_t at, size_t size) { return {static_cast<uint32_t>(at), static_cast<uint32_t>(size)}; }

  enum class Kind { Text, Attribute, Cdata };
  // The text from `from` to `to` with line ends read as "\n", references
  // decoded (not in CDATA) and, in attribute values, white space read as
  // spaces: a view of the bytes where nothing changes.
  Text Decode(size_t from, size_t to, Kind kind) {
    const bool attribute = kind == Kind::Attribute, references = kind != Kind::Cdata;
    const std::string_view raw = bytes_.substr(from, to - from);
    const uint8_t special = kCarriage | (references ? kReference : 0) | (attribute ? kTabOrLine : 0);
    bool plain = true;
    for (const char c : raw)
      if (Is(c, special)) {
        plain = false;
        break;
      }
    if (plain) return Raw(from, to - from);
    std::string& store = doc_.store_;
    const size_t start = store.size();
    for (size_t i = 0; i < raw.size(); ++i) {
      const char c = raw[i];
      if (c == '\r') {
        store += attribute ? ' ' : '\n';
        if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      } else if (attribute && (c == '\n' || c == '\t')) {
        store += ' ';
      } else if (c == '&' && references) {
        i += Reference(raw.substr(i), store) - 1;
      } else {
        store += c;
      }
    }
    return {static_cast<uint32_t>(start) | kStored, static_cast<uint32_t>(store.size() - start)};
  }

  // Decodes the reference at the start of text into out; the bytes it took
  // (just the '&' when it is no reference this reading knows).
  static size_t Reference(std::string_view text, std::string& out) {
    static constexpr struct {
      std::string_view name;
      char c;
    } kNamed[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
    for (const auto& named : kNamed)
      if (text.substr(0, named.name.size()) == named.name) {
        out += named.c;
        return named.name.size();
      }
    if (text.size() > 2 && text[1] == '#') {
      const bool hex = text[2] == 'x';
      size_t i = hex ? 3 : 2;
      uint32_t code = 0;
      const size_t digits = i;
      for (; i < text.size(); ++i) {
        const char c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9')
          digit = static_cast<uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
          digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
          digit = static_cast<uint32_t>(c - 'A' + 10);
        else
          break;
        code = code > 0x10FFFF ? code : code * (hex ? 16 : 10) + digit;
      }
      if (i > digits && i < text.size() && text[i] == ';') {
        AppendUtf8(out, code);
        return i + 1;
      }
    }
    out += '&';
    return 1;
  }

  // Character data from s to the next markup.
  size_t Characters(size_t s) {
    const size_t first = SkipBlanks(s);
    // White space between tags (the most common text) ends at a '<' at once.
    size_t stop = first < bytes_.size() && bytes_[first] == '<' ? first : bytes_.find('<', first);
    if (stop == std::string_view::npos) stop = bytes_.size();
    // White space alone, and anything outside the document element, is dropped.
    if (first == stop || !InElement()) return stop;
    Open& parent = open_.back();
    const Text text = Decode(s, stop, Kind::Text);
    Node& owner = doc_.nodes_[parent.node];
    if (parent.lastChild == kNone && owner.value.size == 0 && owner.Type() == XmlType::Element) {
      owner.value = text;  // the text the element starts with
      NoteDepth(open_.size() - 1);
    } else {
      Append(XmlType::Text, {}, text, s);
    }
    return stop;
  }

  size_t Markup(size_t s) {
    // Start and end tags first: nearly all markup is one of them.
    if (s + 1 < bytes_.size()) {
      const char next = bytes_[s + 1];
      if (NameStart(next)) return StartTag(s);
      if (next == '/') return EndTag(s);
    }
    if (At(s, "<?")) return Instruction(s);
    if (At(s, "<!--")) {
      const size_t close = bytes_.find("-->", s + 4);
      if (close == std::string_view::npos) return Fail("Error parsing comment", s);
      if (InElement()) Append(XmlType::Comment, {}, Raw(s + 4, close - s - 4), s + 4);
      return close + 3;
    }
    if (At(s, "<![CDATA[")) {
      const size_t close = bytes_.find("]]>", s + 9);
      if (close == std::string_view::npos) return Fail("Error parsing CDATA section", s);
      if (InElement()) Append(XmlType::Cdata, {}, Decode(s + 9, close, Kind::Cdata), s + 9);
      return close + 3;
    }
    if (At(s, "<!DOCTYPE")) {
      if (InElement()) return Fail("Error parsing document type declaration", s);
      return DocumentType(s);
    }
    return Fail("Unrecognized tag", s);
  }

  size_t Instruction(size_t s) {
    const size_t nameEnd = NameEnd(s + 2);
    if (nameEnd == s + 2 || !NameStart(bytes_[s + 2]))
      return Fail("Error parsing document declaration/processing instruction", s);
    const size_t close = bytes_.find("?>", nameEnd);
    if (close == std::string_view::npos) return Fail("Error parsing document declaration/processing instruction", s);
    const std::string_view name = bytes_.substr(s + 2, nameEnd - s - 2);
    // The XML declaration is no node: it is skipped wherever it stands and
    // whatever it holds, as pugixml skips it when it keeps no declarations.
    // Processing instructions are kept only inside the document element.
    if (EqualsIgnoringCase(name, "xml")) return close + 2;
    if (close != nameEnd && !IsBlank(bytes_[nameEnd]))
      return Fail("Error parsing document declaration/processing instruction", s);
    if (InElement()) {
      const size_t value = SkipBlanks(nameEnd);
      Append(XmlType::Pi, Raw(s + 2, nameEnd - s - 2), Raw(value, close > value ? close - value : 0), s + 2);
    }
    return close + 2;
  }

  // Skips the document type declaration, its internal subset included, as
  // pugixml reads it: markup declarations ("<!" but not "<!-") nest up to
  // their ">", conditional sections ("<![" to "]]>", nested) are skipped, and
  // so are quoted strings, comments and processing instructions, whole; any
  // other "<" is an error. The declaration ends at the ">" outside them all.
  size_t DocumentType(size_t s) {
    const size_t end = bytes_.size();
    size_t i = s + 2;
    size_t depth = 0;
    while (i < end) {
      const char c = bytes_[i];
      if (At(i, "<![")) {
        i = ConditionalSection(i);
      } else if (At(i, "<!") && !At(i, "<!-")) {
        ++depth;
        i += 2;
      } else if (c == '"' || c == '\'') {
        i = After(bytes_.find(c, i + 1), 1);
      } else if (At(i, "<?")) {
        i = After(bytes_.find("?>", i + 2), 2);
      } else if (At(i, "<!--")) {
        i = After(bytes_.find("-->", i + 4), 3);
      } else if (c == '<') {
        break;
      } else if (c == '>') {
        if (depth == 0) return i + 1;
        --depth;
        ++i;
      } else {
        ++i;
      }
    }
    return Fail("Error parsing document type declaration", s);
  }

  // The position after a terminator of the given length found at `at`; the
  // end of the bytes when none was found.
  size_t After(size_t at, size_t length) const { return at == std::string_view::npos ? bytes_.size() : at + length; }

  // Skips "<![" ... "]]>", sections inside it included; the end of the bytes
  // when it is not closed.
  size_t ConditionalSection(size_t s) const {
    size_t depth = 0;
    for (size_t i = s + 3; i < bytes_.size();) {
      if (At(i, "<![")) {
        ++depth;
        i += 3;
      } else if (At(i, "]]>")) {
        if (depth == 0) return i + 3;
        --depth;
        i += 3;
      } else {
        ++i;
      }
    }
    return bytes_.size();
  }

  size_t StartTag(size_t s) {
    const size_t nameEnd = NameEnd(s + 1);
    const uint32_t element = Append(XmlType::Element, Raw(s + 1, nameEnd - s - 1), {}, s + 1);
    doc_.nodes_[element].firstAttribute = static_cast<uint32_t>(doc_.attrs_.size());
    size_t i = nameEnd;
    for (;;) {
      const size_t blank = i;
      i = SkipBlanks(i);
      if (i >= bytes_.size()) return Fail("Error parsing start element tag", s);
      if (bytes_[i] == '>') {
        open_.push_back({element, kNone, bytes_.substr(s + 1, nameEnd - s - 1)});
        return i + 1;
      }
      if (bytes_[i] == '/') {
        if (i + 1 < bytes_.size() && bytes_[i + 1] == '>') return i + 2;
        return Fail("Error parsing start element tag", i);
      }
      if (!NameStart(bytes_[i]) || i == blank) return Fail("Error parsing start element tag", i);
      const size_t attributeEnd = NameEnd(i);
      size_t eq = SkipBlanks(attributeEnd);
      if (eq >= bytes_.size() || bytes_[eq] != '=') return Fail("Error parsing element attribute", eq);
      const size_t quote = SkipBlanks(eq + 1);
      if (quote >= bytes_.size() || (bytes_[quote] != '"' && bytes_[quote] != '\''))
        return Fail("Error parsing element attribute", quote);
      const size_t close = bytes_.find(bytes_[quote], quote + 1);
      if (close == std::string_view::npos) return Fail("Error parsing element attribute", quote);
      Node& node = doc_.nodes_[element];
      if (node.Attributes() == kMaxAttributes) return Fail("Error parsing element attribute", i);
      const std::string_view counted = doc_.countedName_;
      if (attributeEnd - i == counted.size() && bytes_.compare(i, counted.size(), counted) == 0) ++doc_.counted_;
      doc_.attrs_.push_back({Raw(i, attributeEnd - i), Decode(quote + 1, close, Kind::Attribute)});
      ++node.attributesAndType;
      i = close + 1;
    }
  }

  size_t EndTag(size_t s) {
    const size_t nameEnd = NameEnd(s + 2);
    const std::string_view name = bytes_.substr(s + 2, nameEnd - s - 2);
    if (!InElement() || name != open_.back().name) return Fail("Start-end tags mismatch", s);
    const size_t close = SkipBlanks(nameEnd);
    if (close >= bytes_.size() || bytes_[close] != '>') return Fail("Error parsing end element tag", close);
    open_.pop_back();
    return close + 1;
  }

  XmlDocument& doc_;
  std::string_view bytes_;
  std::vector<Open> open_;
  const char* error_ = nullptr;
  size_t errorAt_ = 0;
};

XmlParseResult XmlDocument::Parse(std::string_view bytes, bool utf8) {
  nodes_.clear();
  attrs_.clear();
  store_.clear();
  converted_.clear();
  depth_ = 0;
  counted_ = 0;
  const Encoding encoding = utf8 ? Encoding::Utf8 : DetectEncoding(bytes);
  if (encoding == Encoding::Utf8) {
    bytes_ = bytes;
  } else {
    converted_ = ToUtf8(bytes, encoding);
    bytes_ = converted_;
  }
  // A NUL byte ends the document, as it ends a C string.
  bytes_ = bytes_.substr(0, bytes_.find('\0'));
  // About one node per 40 bytes and one attribute per 80 in description files.
  nodes_.reserve(bytes_.size() / 40 + 4);
  attrs_.reserve(bytes_.size() / 80 + 4);
  return Parser(*this).Run();
}

}  // namespace Kestravon::GenApi::Detail
