// Our engine and Aravis's on the description files real cameras ship, over the
// same pattern memory (CameraFiles.h): every feature both engines have must
// read alike (kind, access mode, value, range, unit, representation,
// enumeration entries, category features, register address and length,
// texts). A difference is allowed only where a row below explains it: where
// Aravis departs from the standard, or where the two engines answer an input
// the standard leaves open (memory that makes no sense, a formula that
// overflows) each in its own defined way. Every row must still occur.
#include "CameraFiles.h"
#include "FeatureView.h"
#include "NativeMemoryPort.h"
#include "PatternDevice.h"

#include <Kestravon/Exception.h>
#include <Kestravon/GenApi/GenApi.h>

#include <arv.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Kestravon::Testing {
namespace {

using namespace Kestravon::GenApi;

// What a row may look at: the difference, both engines' views of the
// feature, our node map and the file.
struct Context {
  // The two views are valid for one difference only: for a feature that one engine lacks,
  // CompareFile passes an empty view from its own stack. A row must not keep any of these
  // references.
  const CameraFile& file;
  NodeMap& ours;
  const FeatureView& oursView;
  const FeatureView& aravisView;
};

// The mark in front is what counts, so an empty text is an empty value here and not a failed read.
bool Failed(const std::string& text) { return !text.empty() && text[0] == '!'; }
bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The whole text has to be a number: "12" and "1e-3" give a value, while "12 mm", "none", an empty
// text and a failed read give nothing.
std::optional<double> Number(const std::string& text) {
  if (text.empty() || Failed(text)) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0') return std::nullopt;
  return value;
}

// Equal, or numbers that differ in the last digits only.
bool SameNumber(const std::string& a, const std::string& b) {
  // Equal texts match first, so two texts that are no numbers can still be the same.
  if (a == b) return true;
  const auto x = Number(a), y = Number(b);
  // The tolerance is relative to the larger magnitude: 1000 and 1000.0000000005 differ by 5e-10,
  // which is within 1e-9. Near zero it shrinks as well, so 0 and 1e-300 are different numbers.
  return x && y && std::fabs(*x - *y) <= 1e-12 * std::max(std::fabs(*x), std::fabs(*y));
}

// A field the view does not have comes back empty, so a row may ask for a field that only some
// kinds of feature carry, and Number then finds no number in it.
std::string Field(const FeatureView& view, const char* field) {
  const auto it = view.find(field);
  return it == view.end() ? std::string() : it->second;
}

// Property lists are separated by tabs. "A\tB" and "A\tB\t" both give A and B, because nothing is
// added for an empty rest; an empty text gives no parts.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t tab = text.find('\t'); tab != std::string::npos; tab = text.find('\t', start)) {
    parts.push_back(text.substr(start, tab - start));
    start = tab + 1;
  }
  if (start < text.size()) parts.push_back(text.substr(start));
  return parts;
}

// A property the node does not have becomes an empty text, which the callers take as "not there".
// The attribute is fetched because the call wants it and is then dropped.
std::string Property(INode& node, const char* name) {
  GenICam::gcstring value, attribute;
  return node.GetProperty(name, value, attribute) ? value.str() : std::string();
}

// The line breaks keep the formulas apart for the operator search: a text ending in * followed by
// one starting with * would otherwise look like the power operator. A node without any formula
// gives line breaks alone.
std::string FormulasOf(INode& node) {
  return Property(node, "Formula") + "\n" + Property(node, "FormulaFrom") + "\n" + Property(node, "FormulaTo") + "\n" +
         Property(node, "Expression");
}

// The feature and every node it reads, directly or not (values, ranges,
// predicates, addresses, formula variables).
std::vector<INode*> Reached(NodeMap& map, const std::string& feature) {
  // Breadth first, with the growing list as its own queue. The feature itself comes first, and an
  // unknown feature gives an empty list.
  std::vector<INode*> order;
  std::set<INode*> seen;
  if (INode* start = map.GetNode(feature.c_str())) order.push_back(start), seen.insert(start);
  // This loop goes by index because push_back may move the elements while it runs. The set lets
  // each node in once, so nodes that are reached twice, or that refer to each other in a circle,
  // do not keep it going.
  for (size_t i = 0; i < order.size(); ++i) {
    NodeList_t children;
    order[i]->GetChildren(children, ctReadingChildren);
    for (INode* child : children)
      if (seen.insert(child).second) order.push_back(child);
  }
  return order;
}

// A mode that cannot be determined becomes the undefined one, which Unreadable counts as not
// readable and AccessText writes as "?". A row can therefore look at broken nodes without ending
// the test.
EAccessMode AccessOf(INode& node) {
  try {
    return node.GetAccessMode();
  } catch (const Kestravon::Exception&) {
    return _UndefinedAccesMode;
  }
}

// Write-only counts as unreadable too, since a formula or predicate needs the value.
bool Unreadable(EAccessMode mode) { return mode != RO && mode != RW; }

// How little a mode allows: RW, then RO and WO, then NA, then NI.
int Restriction(const std::string& mode) {
  // Any other text, such as a failed read, ranks -1, below RW. If our own read of the mode failed,
  // ours is thus never taken for the more restrictive side.
  return mode == "RW" ? 0 : mode == "RO" || mode == "WO" ? 1 : mode == "NA" ? 2 : mode == "NI" ? 3 : -1;
}

std::string AccessText(EAccessMode mode) {
  // The mode is the index, so the texts must stay in the order of the enumerators from NI to RW.
  // The range check keeps the undefined mode out of the array.
  static const char* const kTexts[] = {"NI", "NA", "WO", "RO", "RW"};
  return mode >= NI && mode <= RW ? kTexts[mode] : "?";
}

// A formula the feature reads, with one of the operators (a list ended by an
// empty one; null for any formula), has a variable that satisfies the test.
template <class Test>
bool ReadsFormulaWithVariable(const Context& c, const std::string& feature, const char* operators, Test test) {
  // The feature's own formulas are searched as well as those of the nodes below it, so a row also
  // explains a difference that a plain feature inherits from a formula further down.
  for (INode* node : Reached(c.ours, feature)) {
    const std::string formulas = FormulasOf(*node);
    // With no operators given, any character other than the joining line breaks shows that the
    // node has a formula.
    bool uses = operators == nullptr && formulas.find_first_not_of('\n') != std::string::npos;
    // Each step skips one operator and its terminator. In "<<\0>>\0" the pointer goes from << to
    // >> and then to the literal's own closing zero, the empty entry that ends the list. A list
    // without the last \0 would work too, but an empty operator in the middle would cut it short.
    for (const char* op = operators; op != nullptr && *op; op += std::strlen(op) + 1) uses = uses || Has(formulas, op);
    if (!uses) continue;
    for (const std::string& name : Split(Property(*node, "pVariable")))
      if (INode* variable = c.ours.GetNode(name.c_str()); variable != nullptr && test(*variable)) return true;
  }
  return false;
}

// A node that is no integer or cannot be read counts as 0. The rows on shifts and powers test for
// counts outside 0 to 63 and for values above 7, so 0 never makes them apply.
int64_t IntegerOf(INode& node) {
  try {
    if (auto* integer = dynamic_cast<IInteger*>(&node)) return integer->GetValue();
  } catch (const Kestravon::Exception&) {
  }
  return 0;
}

// The test is a plain function pointer, so a row's lambda cannot capture anything and must take
// all it needs from its two arguments. CompareFile credits a difference to the first row that
// applies, which makes the order of the table matter: a broad row placed early takes differences
// away from later ones, and a row left without any fails the test.
struct Departure {
  const char* reason;
  bool (*applies)(const Difference& d, const Context& c);
};

// Counted by row, so that every row is seen to occur.
const Departure kDepartures[] = {
    {"Aravis puts a node without a NameSpace attribute in the standard name space; the attribute's default is "
     "Custom",
     [](const Difference& d, const Context&) {
       return d.field == "namespace" && d.ours == "Custom" && d.aravis == "Standard";
     }},
    {"Aravis has no representation where the element is absent; a number's default representation is PureNumber",
     [](const Difference& d, const Context&) { return d.field == "representation" && d.aravis == "undefined"; }},
    {"Aravis fails to read the minimum, maximum or increment of a number that has no Min, Max or Inc element "
     "(a register, a formula); they are the full range of its type and, for an integer, 1",
     [](const Difference& d, const Context&) {
       // These rows recognise Aravis's failure by the wording of its message, so a changed wording
       // in the library shows up as unexplained differences.
       return (d.field == "min" || d.field == "max" || d.field == "inc") &&
              (Has(d.aravis, "<Min> node not found") || Has(d.aravis, "<Max> node not found") ||
               Has(d.aravis, "<Inc> node not found"));
     }},
    {"Aravis gives a Float without an increment the smallest normal double as increment; it has none",
     [](const Difference& d, const Context&) {
       // Comparing texts is enough, as both views print a double with the same 17 digits.
       return d.field == "inc" && d.ours == "none" && d.aravis == "2.2250738585072014e-308";
     }},
    {"Aravis passes on an increment that is not positive; Inc must be positive, so reading it is an error",
     [](const Difference& d, const Context&) { return d.field == "inc" && Has(d.ours, "is not positive"); }},
    {"Aravis gives a port node without an AccessMode element read-only; a port node has the access mode of the "
     "port connected to it, read-write here",
     [](const Difference& d, const Context& c) {
       return d.field == "access" && Field(c.oursView, "kind") == "Port" && d.ours == "RW" && d.aravis == "RO";
     }},
    {"Aravis reads a chunk port only from the chunk data of an attached buffer, and an event port not at all; "
     "ours reads the port connected to it (the pattern memory here)",
     [](const Difference& d, const Context&) {
       return Has(d.aravis, "Buffer not found") || Has(d.aravis, "Events not implemented");
     }},
    {"Aravis reads the value of a node that is not implemented or not available; the standard makes that an "
     "access error",
     [](const Difference& d, const Context&) {
       return Has(d.ours, "Node is not readable (access mode NI)") ||
              Has(d.ours, "Node is not readable (access mode NA)");
     }},
    {"Aravis takes a node's access mode from its own elements only; a node whose value comes from another "
     "(pValue, a converter's value node) is no more accessible than that node: not implemented, not available "
     "or locked there means the same here",
     [](const Difference& d, const Context& c) {
       // Only a stricter mode on our side is explained. Ours NA against RO goes on (2 against 1),
       // while RO against WO does not, as both rank 1.
       if (d.field != "access" || Restriction(d.ours) <= Restriction(d.aravis)) return false;
       const std::vector<INode*> reached = Reached(c.ours, d.feature);
       // Index 0 is the feature itself, whose mode is the one being explained; starting there
       // would make the row apply to every stricter mode.
       for (size_t i = 1; i < reached.size(); ++i)
         if (d.ours == AccessText(AccessOf(*reached[i]))) return true;
       return false;
     }},
    {"Aravis offers an enumeration entry whose predicate node is itself not implemented or not available; such "
     "a predicate cannot be read, so the entry is not available",
     [](const Difference& d, const Context& c) {
       if (d.field != "symbolics") return false;
       auto* enumeration = dynamic_cast<IEnumeration*>(c.ours.GetNode(d.feature.c_str()));
       if (enumeration == nullptr) return false;
       NodeList_t entries;
       enumeration->GetEntries(entries);
       for (INode* entry : entries) {
         NodeList_t predicates;
         // What an entry reads is taken as its predicates. One unreadable node under any entry is
         // enough, since the difference covers the whole list of symbolics and does not tell which
         // entry is missing.
         entry->GetChildren(predicates, ctReadingChildren);
         for (INode* predicate : predicates)
           if (Unreadable(AccessOf(*predicate))) return true;
       }
       return false;
     }},
    {"Aravis evaluates a formula that reads a Boolean node to 0; the variable's value is the Boolean's",
     [](const Difference& d, const Context& c) {
       // The null pointer stands for any formula, whatever its operators.
       return ReadsFormulaWithVariable(c, d.feature, nullptr,
                                       [](INode& variable) { return dynamic_cast<IBoolean*>(&variable) != nullptr; });
     }},
    {"Aravis evaluates a formula whose variable cannot be read to 0 without an error; ours reads the variable, "
     "as every node reads what it is computed from",
     [](const Difference& d, const Context& c) {
       return d.aravis == "0" && ReadsFormulaWithVariable(c, d.feature, "+\0-\0*\0/\0", [](INode& variable) {
                return Unreadable(AccessOf(variable));
              });
     }},
    {"Where the value node's minimum exceeds its maximum (memory that makes no sense), Aravis orders the "
     "converted ends; ours maps each end as the file's Slope says",
     [](const Difference& d, const Context& c) {
       if (d.field != "min" && d.field != "max") return false;
       const char* other = d.field == "min" ? "max" : "min";
       // The ends must match crosswise. If a value node runs from 10 down to 5 and the converter
       // doubles it, ours has minimum 20 and maximum 10, Aravis 10 and 20: our minimum equals its
       // maximum, and its minimum our maximum.
       return SameNumber(d.ours, Field(c.aravisView, other)) && SameNumber(d.aravis, Field(c.oursView, other));
     }},
    {"Aravis takes a shift count modulo 64, as the processor does with C's undefined shift; a shift by 64 or "
     "more moves every bit out",
     [](const Difference& d, const Context& c) {
       return ReadsFormulaWithVariable(c, d.feature, "<<\0>>\0", [](INode& variable) {
         const int64_t count = IntegerOf(variable);
         // Modulo 64, a count of 65 shifts by 1 and a count of -1 by 63, so negative counts belong
         // here as well. The test looks at every variable of the formula, not just at the one used
         // as the count.
         return count < 0 || count >= 64;
       });
     }},
    {"Aravis computes an integer power beyond 64 bits in floating point and saturates; an integer formula wraps "
     "around in 64 bits like its other operations",
     [](const Difference& d, const Context& c) {
       return ReadsFormulaWithVariable(c, d.feature, "**\0", [](INode& variable) { return IntegerOf(variable) > 7; });
     }},
    {"Aravis gives an IntConverter the whole 64-bit range; its range is the image of its value node's range",
     [](const Difference& d, const Context& c) {
       // A converter is told from other integers by its FormulaFrom. The two texts are the
       // smallest and the largest 64-bit integer, and each is accepted for its own end only.
       INode* node = c.ours.GetNode(d.feature.c_str());
       return node != nullptr && dynamic_cast<IInteger*>(node) != nullptr && !Property(*node, "FormulaFrom").empty() &&
              ((d.field == "min" && d.aravis == "-9223372036854775808") ||
               (d.field == "max" && d.aravis == "9223372036854775807"));
     }},
    {"Aravis reads an enumeration whose value matches no entry as an empty text; that value is out of range",
     [](const Difference& d, const Context&) {
       // Ours is the failed read with its message, Aravis's a successful read of an empty text.
       return d.field == "value" && Has(d.ours, "matches no entry") && d.aravis.empty();
     }},
    {"Aravis reads every value other than OnValue as false; a value that is neither OnValue nor OffValue is no "
     "Boolean value, and we refuse the read (and so the predicates and entries that read it)",
     [](const Difference& d, const Context&) { return Has(d.ours, "is neither OnValue"); }},
    {"Aravis takes any register length; a length that is not positive is no register, and one beyond 16 MiB is "
     "beyond our limit (Kestravon/Limits.h)",
     [](const Difference& d, const Context&) {
       return Has(d.ours, "is not allowed for Register") || Has(d.ours, "is not allowed for StringReg");
     }},
    {"Aravis's formulas round differently in the last digits; ours give the correctly rounded double",
     [](const Difference& d, const Context&) { return SameNumber(d.ours, d.aravis); }},
    {"Aravis multiplies the integers of a float formula in 64 bits, where TO * TIMEBASE overflows at the end of "
     "the value node's range; a float formula computes in double precision",
     [](const Difference& d, const Context& c) {
       // Bound to one file and two features by name, so the same overflow in another file is
       // reported as unexplained and needs a look of its own.
       return c.file.name == "Basler-acA1300-30gm.xml" && (d.field == "min" || d.field == "max") &&
              (d.feature == "TimerDelayTimebaseAbs_CtrlValueFao" ||
               d.feature == "TimerDurationTimebaseAbs_CtrlValueFao");
     }},
    {"Aravis gives a struct entry none of its StructReg's elements; the entries share the StructReg's elements "
     "(its Visibility, texts) where they have none of their own",
     [](const Difference& d, const Context& c) {
       // Searches the raw bytes of the file, so Name has to be the first attribute, after a single
       // space. The closing quote keeps a feature from matching an entry whose name merely begins
       // like it.
       return (d.field == "visibility" || d.field == "tooltip" || d.field == "description") &&
              Has(c.file.bytes, ("<StructEntry Name=\"" + d.feature + "\"").c_str());
     }},
    {"Aravis gives a String of its own value no length limit; ours takes texts up to 16 MiB",
     [](const Difference& d, const Context&) {
       // The texts are 16 * 1024 * 1024 and the largest 64-bit integer.
       return d.field == "maxlength" && d.ours == "16777216" && d.aravis == "9223372036854775807";
     }},
};

// The counters take their number from the table and share its index, so a new row needs no change
// here.
struct Tally {
  size_t files = 0, features = 0;
  std::vector<size_t> rows = std::vector<size_t>(std::size(kDepartures));
  std::string unexplained;
};

void CompareFile(const CameraFile& file, Tally& tally) {
  // The device and the description are references owned by this function and are released at its
  // end on both paths.
  ArvDevice* device = NewPatternDevice();
  ArvGc* genicam = arv_gc_new(device, file.bytes.data(), file.bytes.size());
  // A null pointer and a description without a root element both count as not loaded. Such a file
  // is printed and left out of the tally, but does not fail the test by itself.
  if (genicam == nullptr || arv_dom_document_get_document_element(ARV_DOM_DOCUMENT(genicam)) == nullptr) {
    std::printf("[ camera-xml ] %s: Aravis does not load it\n", file.name.c_str());
  } else {
    // Both engines check ranges and access modes; Aravis reads the memory anew each time.
    arv_gc_set_range_check_policy(genicam, ARV_RANGE_CHECK_POLICY_ENABLE);
    // With the check off, Aravis would not refuse what the access mode forbids, and its failures
    // could not be set beside ours.
    arv_gc_set_access_check_policy(genicam, ARV_ACCESS_CHECK_POLICY_ENABLE);
    arv_gc_set_register_cache_policy(genicam, ARV_REGISTER_CACHE_POLICY_DISABLE);
    NodeMap ours;
    ours.LoadXMLFromBuffer(file.bytes.data(), file.bytes.size());
    Kestravon::GenApi::Testing::MemoryPort memory{Kestravon::GenApi::Testing::MemoryPort::WholeAddressSpace{}};
    NodeList_t nodes;
    // Every port node gets the same memory, chunk and event ports included. This has to happen
    // before ReadOurs, since registers are read through their port.
    ours.GetNodes(nodes);
    for (INode* node : nodes)
      if (dynamic_cast<IPort*>(node) != nullptr) ours.Connect(&memory, node->GetName());
    // Both engines are read in full before anything is compared. The rows go back to our node map
    // afterwards for children, modes and values, so the map and its memory must live until the
    // loop ends.
    const Snapshot oursRead = ReadOurs(ours), aravisRead = ReadAravis(genicam);
    for (const Difference& d : Compare(oursRead, aravisRead)) {
      // A feature only one engine has counts as a difference too.
      const auto o = oursRead.find(d.feature), a = aravisRead.find(d.feature);
      // Stands in for the view of an engine that lacks the feature; it has to outlive the context,
      // which holds a reference to it.
      const FeatureView none;
      const Context context{file, ours, o != oursRead.end() ? o->second : none,
                            a != aravisRead.end() ? a->second : none};
      // The search stops at the first row that applies, so each difference is counted once.
      bool explained = false;
      for (size_t i = 0; i < std::size(kDepartures) && !explained; ++i)
        if (kDepartures[i].applies(d, context)) ++tally.rows[i], explained = true;
      if (!explained)
        tally.unexplained += "  " + file.name + ": " + d.feature + "." + d.field + ": ours \"" + d.ours +
                             "\", Aravis \"" + d.aravis + "\"\n";
    }
    ++tally.files;
    // Counts the features of our engine; those that only Aravis has show up as differences
    // instead.
    tally.features += oursRead.size();
  }
  // g_object_unref does not take a null pointer, so a description that was never created is passed
  // over.
  if (genicam != nullptr) g_object_unref(genicam);
  g_object_unref(device);
}

TEST(CameraFilesBesideAravis, EveryFeatureReadsAlikeButForTheListedDepartures) {
  const auto files = CameraFiles();
  // Without files there is nothing to compare, and the check that every row occurs could not hold.
  if (files.empty()) GTEST_SKIP() << "no camera description files in " << CameraXmlFolder();
  Tally tally;
  for (const auto& file : files) CompareFile(file, tally);
  std::printf("[ camera-xml ] %zu files, %zu features compared with Aravis, from %s\n", tally.files, tally.features,
              CameraXmlFolder().c_str());
  // Keeps the test from passing when there are files but Aravis loaded none of them.
  EXPECT_GT(tally.files, 0u);
  // The message is cut at 20000 characters, as one new departure can repeat over many features and
  // files.
  EXPECT_TRUE(tally.unexplained.empty()) << tally.unexplained.substr(0, 20000);
  // A row that no longer occurs fails, so the table cannot collect stale excuses. It also means
  // that the folder must hold files that show every row, among them the one file a row asks for by
  // name.
  for (size_t i = 0; i < std::size(kDepartures); ++i)
    EXPECT_GT(tally.rows[i], 0u) << "no longer differs: " << kDepartures[i].reason;
}

}  // namespace
}  // namespace Kestravon::Testing
