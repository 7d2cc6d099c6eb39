// Compile and evaluate typical formulas: an IntSwissKnife over three
// variables, a Converter's FormulaFrom, and a long formula. With Aravis
// installed its evaluator runs the same formulas in the same executable, set
// up as a swissknife read does it (variables set by name, then evaluated).
//   build/bench/formula/bench_formula --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "genapi/formula/Formula.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#ifdef FORMULA_BENCH_WITH_ARAVIS
#include <arv.h>
#endif

using namespace Kestravon::GenApi::Formula;

namespace {

const char* const kThree = "(A + B) * C";
const char* const kConverter = "TO * 0.001 + 2";
const char* const kLong =
    "(A > 0 ? (B * 256 + C) / 16 : (C << 4) | (B & 0xFF)) + ROUND(SQRT(A * A + B * B), 2) - "
    "(TO >= 1000 && C <> 0 ? TO % 7 : -TO) * 3 ** 2 + ABS(B - C) * (A = 3 || B < 0) + FLOOR(TO / 3.5)";

Definitions Names() {
  Definitions d;
  d.variables = {"A", "B", "C", "TO"};
  return d;
}

// Stands in for the node reads a SwissKnife does: one virtual call per variable.
class Source final : public IVariableSource {
 public:
  Value Read(uint32_t index) override { return Value::Int(values_[index]); }

 private:
  int64_t values_[4] = {3, 5, 7, 5000};
};

void Compile(benchmark::State& state, const char* formula, Mode mode) {
  const Definitions names = Names();
  for (auto _ : state) benchmark::DoNotOptimize(Program::Compile(formula, names, mode));
}

void Evaluate(benchmark::State& state, const char* formula, Mode mode) {
  const Program program = Program::Compile(formula, Names(), mode);
  Source source;
  for (auto _ : state) benchmark::DoNotOptimize(program.Evaluate(source));
}

BENCHMARK_CAPTURE(Compile, Three, kThree, Mode::Integer);
BENCHMARK_CAPTURE(Compile, Converter, kConverter, Mode::Float);
BENCHMARK_CAPTURE(Compile, Long, kLong, Mode::Integer);
BENCHMARK_CAPTURE(Evaluate, Three, kThree, Mode::Integer);
BENCHMARK_CAPTURE(Evaluate, Converter, kConverter, Mode::Float);
BENCHMARK_CAPTURE(Evaluate, Long, kLong, Mode::Integer);
BENCHMARK_CAPTURE(Evaluate, LongFloat, kLong, Mode::Float);

#ifdef FORMULA_BENCH_WITH_ARAVIS
void AravisCompile(benchmark::State& state, const char* formula) {
  ArvEvaluator* evaluator = arv_evaluator_new(nullptr);
  arv_evaluator_set_int64_variable(evaluator, "A", 3);
  arv_evaluator_set_int64_variable(evaluator, "B", 5);
  arv_evaluator_set_int64_variable(evaluator, "C", 7);
  arv_evaluator_set_int64_variable(evaluator, "TO", 5000);
  for (auto _ : state) {
    // Setting the text again discards the parsed form; the next evaluation parses.
    arv_evaluator_set_expression(evaluator, formula);
    benchmark::DoNotOptimize(arv_evaluator_evaluate_as_int64(evaluator, nullptr));
  }
  g_object_unref(evaluator);
}

void AravisEvaluate(benchmark::State& state, const char* formula, bool asDouble) {
  ArvEvaluator* evaluator = arv_evaluator_new(formula);
  for (auto _ : state) {
    arv_evaluator_set_int64_variable(evaluator, "A", 3);
    arv_evaluator_set_int64_variable(evaluator, "B", 5);
    arv_evaluator_set_int64_variable(evaluator, "C", 7);
    arv_evaluator_set_int64_variable(evaluator, "TO", 5000);
    if (asDouble)
      benchmark::DoNotOptimize(arv_evaluator_evaluate_as_double(evaluator, nullptr));
    else
      benchmark::DoNotOptimize(arv_evaluator_evaluate_as_int64(evaluator, nullptr));
  }
  g_object_unref(evaluator);
}

BENCHMARK_CAPTURE(AravisCompile, Three, kThree);
BENCHMARK_CAPTURE(AravisCompile, Long, kLong);
BENCHMARK_CAPTURE(AravisEvaluate, Three, kThree, false);
BENCHMARK_CAPTURE(AravisEvaluate, Converter, kConverter, true);
BENCHMARK_CAPTURE(AravisEvaluate, Long, kLong, false);
#endif

}  // namespace
