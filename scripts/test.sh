#!/usr/bin/env bash
# Installs what is missing, then builds everything and runs every test through
# ctest, twice: under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer (build/test), and under ThreadSanitizer (build/tsan). The
# ThreadSanitizer pass leaves out the two tests that only compile (every
# public header alone, the installed package) and the tests over Aravis,
# whose threads hand frames and events over through GLib's locks and queues:
# GLib is not instrumented, so ThreadSanitizer cannot see those hand-overs and
# would report each of them. The first pass runs all three.
# Usage: scripts/test.sh [--asan | --tsan]   (both passes without an argument)
# KESTRAVON_TEST_BUILD_DIR and KESTRAVON_TSAN_BUILD_DIR name the build folders.
set -euo pipefail
cd "$(dirname "$0")/.."

passes=(asan tsan)
case ${1:-} in
  "") ;;
  --asan) passes=(asan) ;;
  --tsan) passes=(tsan) ;;
  *)
    echo "test: unknown argument '$1' (--asan, --tsan or none)" >&2
    exit 2
    ;;
esac

bash ./setup.sh
jobs=$(nproc)

run_pass() {
  local pass=$1 build option
  local ctest_args=(--output-on-failure -j "$jobs")
  if [ "$pass" = asan ]; then
    build=${KESTRAVON_TEST_BUILD_DIR:-build/test}
    option=-DKESTRAVON_SANITIZE=ON
  else
    build=${KESTRAVON_TSAN_BUILD_DIR:-build/tsan}
    option=-DKESTRAVON_SANITIZE_THREAD=ON
    ctest_args+=(-E '^(public_headers_compile_alone|installed_package|aravis_tests)$')
  fi
  echo "test: $pass pass in $build"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$option"
  cmake --build "$build" -j "$jobs"
  ctest --test-dir "$build" "${ctest_args[@]}"
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# A report fails the test that made it (the process exits with 66).
export TSAN_OPTIONS=${TSAN_OPTIONS:-second_deadlock_stack=1}
for pass in "${passes[@]}"; do run_pass "$pass"; done
