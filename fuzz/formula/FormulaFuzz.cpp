// Compiles the input as a formula in both modes over a few fixed names and
// evaluates it. Besides crashes and sanitizer reports, these are findings: an
// exception other than Kestravon::Exception, a compile error whose code is not
// GENICAM_ERR_PROPERTY or an evaluation error whose code is not
// GENICAM_ERR_RUN_TIME, a variable read twice in one evaluation, and a read of
// a variable missing from UsedVariables (which must be ascending and unique).
#include "genapi/formula/Formula.h"

#include <Kestravon/Error.h>
#include <Kestravon/Exception.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

using namespace Kestravon::GenApi::Formula;

namespace {

const Value kValues[] = {
    Value::Int(3),
    Value::Int(-2),
    Value::Int(0),
    Value::Float(2.5),
    Value::Int(std::numeric_limits<int64_t>::max()),
    Value::Int(std::numeric_limits<int64_t>::min()),
    Value::Float(std::nan("")),
    Value::Int(1000),
    Value::Float(-7.5),
};

const Definitions& Names() {
  static const Definitions names = [] {
    Definitions d;
    d.variables = {"A", "B", "C", "F", "BIG", "MIN", "NAN", "TO", "FROM"};
    d.constants = {{"K", "10"}, {"H", "-0x10"}, {"X", "1.5e3"}, {"BAD", "1 +"}};
    d.expressions = {{"S", "A + B"},    {"T", "S * C ? S : TO"}, {"L1", "L2 + 1"}, {"L2", "L1"},
                     {"D", "A / C"},    {"R", "ROUND(F, K)"},    {"P", "(A"},      {"Q", "S,"},
                     {"N", "-N2 ** 2"}, {"N2", "BIG && MIN"}};
    return d;
  }();
  return names;
}

class Source final : public IVariableSource {
 public:
  explicit Source(const Program& program) : program_(program) {}
  Value Read(uint32_t index) override {
    if (index >= std::size(kValues) || reads_[index]++ != 0) __builtin_trap();
    bool listed = false;
    for (uint32_t used : program_.UsedVariables()) listed |= used == index;
    if (!listed) __builtin_trap();
    return kValues[index];
  }

 private:
  const Program& program_;
  std::array<int, std::size(kValues)> reads_{};
};

void Run(std::string_view text, Mode mode) {
  Program program;
  try {
    program = Program::Compile(text, Names(), mode);
  } catch (const Kestravon::Exception& e) {
    if (e.GetError() != Kestravon::GENICAM_ERR_PROPERTY) __builtin_trap();
    return;
  }
  const auto& used = program.UsedVariables();
  for (size_t k = 1; k < used.size(); ++k)
    if (used[k - 1] >= used[k]) __builtin_trap();
  if (program.Text() != text || program.MemoryBytes() == 0) __builtin_trap();
  try {
    Source source(program);
    const Value value = program.Evaluate(source);
    if (value.isFloat != (mode == Mode::Float)) __builtin_trap();
  } catch (const Kestravon::Exception& e) {
    if (e.GetError() != Kestravon::GENICAM_ERR_RUN_TIME) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Run(text, Mode::Integer);
  Run(text, Mode::Float);
  return 0;
}
