// Evaluation must not touch the heap. The sanitizer's allocator reports every
// allocation to hooks, so the check runs in the sanitized build (the one CI runs).
#include "FormulaFixture.h"

#include "genapi/formula/Formula.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with this macro, while Clang may do so through
// __has_feature. The second test is nested because a preprocessor without __has_feature could not
// parse it in the same condition.
#define FORMULA_TEST_HAS_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FORMULA_TEST_HAS_ALLOCATION_HOOKS 1
#endif
#endif

#ifdef FORMULA_TEST_HAS_ALLOCATION_HOOKS
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif

using namespace Kestravon::GenApi::Formula;
using FormulaTest::Variables;

namespace {

// Limits the count to the evaluation loop. Both variables are atomic because the hook runs on
// whichever thread allocates.
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};

}  // namespace

TEST(FormulaEvaluation, AllocatesNothingOnTheHeap) {
#ifndef FORMULA_TEST_HAS_ALLOCATION_HOOKS
  GTEST_SKIP() << "allocation hooks need the sanitized build";
#else
  // Static, so a repeated run of the test in one process does not install the hooks again.
  static const int installed = __sanitizer_install_malloc_and_free_hooks(
      [](const volatile void*, size_t) {
        if (counting) ++allocations;
      },
      [](const volatile void*) {});
  ASSERT_NE(0, installed);
  Definitions names = Variables::Names();
  names.expressions = {{"SUM", "A + B"}};
  std::string deep = "2";
  for (int k = 0; k < 300; ++k) deep += " ** 1";
  std::string cached = "0";
  // Reading BAD or ODD throws, which would end the evaluation loop early.
  for (const auto& e : Variables::Table())
    if (e.name != "BAD" && e.name != "ODD") cached += " + " + e.name + " * " + e.name;
  const char* formulas[] = {"(A + B) * C", "F * 0.001 + 2", "SUM > 4 ? ROUND(SQRT(C), 1) : -A",
                            "A && B || C", deep.c_str(),    cached.c_str()};
  std::vector<Program> programs;
  // All compiling is done before counting starts, since building programs and growing this vector
  // may allocate.
  for (const char* f : formulas)
    for (Mode mode : {Mode::Integer, Mode::Float}) programs.push_back(Program::Compile(f, names, mode));
  Variables variables;
  counting = true;
  for (const Program& p : programs) p.Evaluate(variables);
  // Counting stops before the assertion, whose own reporting may allocate.
  counting = false;
  EXPECT_EQ(0, allocations.load());
#endif
}
