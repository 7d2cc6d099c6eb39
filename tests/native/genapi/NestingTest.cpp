// Deeply nested evaluation (a formula node whose variable is another formula
// node, and so on) on a thread with a small stack, as camera callback threads
// have: the read gives the value or fails with a run-time error, and never
// overflows the machine stack; the large value stacks of the formulas live
// off the machine stack, so a thread's stack bounds only the nesting itself.

#include "GenApiFixture.h"

#include <pthread.h>

#include <functional>
#include <string>

namespace Kestravon::GenApi::Testing {
namespace {

// Runs body on a new thread with the given stack size and waits for it.
void OnSmallStack(size_t stackBytes, const std::function<void()>& body) {
  pthread_attr_t attributes;
  ASSERT_EQ(0, pthread_attr_init(&attributes));
  ASSERT_EQ(0, pthread_attr_setstacksize(&attributes, stackBytes));
  pthread_t thread;
  auto start = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(0, pthread_create(&thread, &attributes, start, const_cast<std::function<void()>*>(&body)));
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// A formula that needs a deep value stack and gives back its variable.
std::string DeepFormula(const char* variable = "X") {
  std::string power = "1";
  for (int k = 0; k < 40; ++k) power += " ** 1";
  return std::string(variable) + " + 0 * (" + power + ")";
}

// One link of a chain: node <name> reads <next>.
using Link = std::string (*)(const std::string& name, const std::string& next);

std::string IntSwissKnifeLink(const std::string& name, const std::string& next) {
  return "<IntSwissKnife Name=\"" + name + "\"><pVariable Name=\"X\">" + next + "</pVariable><Formula>" +
         DeepFormula() + "</Formula></IntSwissKnife>";
}
std::string SwissKnifeLink(const std::string& name, const std::string& next) {
  return "<SwissKnife Name=\"" + name + "\"><pVariable Name=\"X\">" + next + "</pVariable><Formula>" + DeepFormula() +
         "</Formula></SwissKnife>";
}
std::string ConverterLink(const std::string& name, const std::string& next) {
  return "<Converter Name=\"" + name + "\"><FormulaTo>FROM</FormulaTo><FormulaFrom>" + DeepFormula("TO") +
         "</FormulaFrom><pValue>" + next + "</pValue></Converter>";
}
std::string IntConverterLink(const std::string& name, const std::string& next) {
  return "<IntConverter Name=\"" + name + "\"><FormulaTo>FROM</FormulaTo><FormulaFrom>TO</FormulaFrom><pValue>" + next +
         "</pValue></IntConverter>";
}
std::string IntegerLink(const std::string& name, const std::string& next) {
  return "<Integer Name=\"" + name + "\"><pValue>" + next + "</pValue></Integer>";
}

struct NestingCase {
  const char* label;
  Link link;
  int length;
  bool fits;  // within the engine's nesting cap; a longer chain is refused at load
};

std::ostream& operator<<(std::ostream& os, const NestingCase& c) { return os << c.label; }

// N0 reads N1 ... reads N<length>, an Integer of value 7.
std::string Chain(const NestingCase& c) {
  std::string nodes;
  for (int i = 0; i < c.length; ++i) nodes += c.link("N" + std::to_string(i), "N" + std::to_string(i + 1));
  return nodes + "<Integer Name=\"N" + std::to_string(c.length) + "\"><Value>7</Value></Integer>";
}

class DeepNesting : public ::testing::TestWithParam<NestingCase> {};

// The text of N0, or the error code of reading it.
struct Outcome {
  bool read = false;
  std::string value;
  int32_t code = 0;
};

Outcome ReadTop(INode* top) {
  Outcome outcome;
  try {
    outcome.value = dynamic_cast<IValue*>(top)->ToString();
    outcome.read = true;
  } catch (const Kestravon::Exception& error) {
    outcome.code = Code(error.GetError());
  }
  return outcome;
}

TEST_P(DeepNesting, GivesTheValueOrARunTimeError) {
  const NestingCase& c = GetParam();
  if (!c.fits) {
    EXPECT_EQ(Code(GENICAM_ERR_PROPERTY), CodeOf([&] { Loaded refused(Chain(c)); }));
    return;
  }
  Loaded loaded(Chain(c));
  INode* top = loaded.map->GetNode("N0");
  ASSERT_NE(top, nullptr);
  // On a small stack the chain may be cut short by the stack left, never by a crash.
  Outcome small;
  OnSmallStack(256 * 1024, [&] { small = ReadTop(top); });
  if (small.read) {
    EXPECT_EQ(std::stod(small.value), 7.0);
  } else {
    EXPECT_EQ(small.code, Code(GENICAM_ERR_RUN_TIME));
  }
  EXPECT_TRUE(small.read || c.length > 100) << "a short chain fits any stack";
  // On the test's own thread a chain within the cap gives its value.
  const Outcome large = ReadTop(top);
  ASSERT_TRUE(large.read) << "failed with " << large.code;
  EXPECT_EQ(std::stod(large.value), 7.0);
}

INSTANTIATE_TEST_SUITE_P(Engine, DeepNesting,
                         ::testing::Values(NestingCase{"ShortIntSwissKnives", IntSwissKnifeLink, 40, true},
                                           NestingCase{"IntSwissKnives", IntSwissKnifeLink, 250, true},
                                           NestingCase{"IntSwissKnivesBeyondTheCap", IntSwissKnifeLink, 300, false},
                                           NestingCase{"SwissKnives", SwissKnifeLink, 250, true},
                                           NestingCase{"Converters", ConverterLink, 120, true},
                                           NestingCase{"ShortConverters", ConverterLink, 30, true},
                                           NestingCase{"ConvertersBeyondTheCap", ConverterLink, 300, false},
                                           NestingCase{"IntConvertersBeyondTheCap", IntConverterLink, 300, false},
                                           NestingCase{"Integers", IntegerLink, 250, true},
                                           NestingCase{"IntegersBeyondTheCap", IntegerLink, 300, false}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace Kestravon::GenApi::Testing
