#pragma once
// Variables for formula tests: a fixed table of names and values, with reads
// counted, and two names whose read throws.

#include "genapi/formula/Formula.h"

#include <Kestravon/Exception.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace FormulaTest {

using Kestravon::GenApi::Formula::Definitions;
using Kestravon::GenApi::Formula::IVariableSource;
using Kestravon::GenApi::Formula::Value;

class Variables : public IVariableSource {
 public:
  struct Entry {
    std::string name;
    Value value;
  };
  // A=2 B=3 C=4 F=2.5 N=-7 BIG=INT64_MAX MIN=INT64_MIN NAN=NaN Reg.Value=10 _x=1;
  // reading BAD throws a Kestravon::Exception, reading ODD a std::runtime_error.
  static const std::vector<Entry>& Table() {
    static const std::vector<Entry> table = {
        {"A", Value::Int(2)},
        {"B", Value::Int(3)},
        {"C", Value::Int(4)},
        {"F", Value::Float(2.5)},
        {"N", Value::Int(-7)},
        {"BIG", Value::Int(std::numeric_limits<int64_t>::max())},
        {"MIN", Value::Int(std::numeric_limits<int64_t>::min())},
        {"NAN", Value::Float(std::nan(""))},
        {"Reg.Value", Value::Int(10)},
        {"_x", Value::Int(1)},
        {"BAD", Value::Int(0)},
        {"ODD", Value::Int(0)},
    };
    return table;
  }
  static Definitions Names() {
    Definitions definitions;
    for (const Entry& e : Table()) definitions.variables.push_back(e.name);
    return definitions;
  }
  static uint32_t IndexOf(const std::string& name) {
    for (uint32_t k = 0; k < Table().size(); ++k)
      if (Table()[k].name == name) return k;
    throw std::logic_error("no test variable " + name);
  }

  Value Read(uint32_t index) override {
    ++reads.at(index);
    const Entry& e = Table().at(index);
    if (e.name == "BAD")
      throw Kestravon::Exception(7, "source.cpp", "Read", "read failed", Kestravon::KESTRAVON_ERR_TIMEOUT);
    if (e.name == "ODD") throw std::runtime_error("odd failure");
    return e.value;
  }
  int ReadsOf(const std::string& name) const { return reads.at(IndexOf(name)); }

  std::vector<int> reads = std::vector<int>(Table().size(), 0);
};

}  // namespace FormulaTest
