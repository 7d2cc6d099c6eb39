#!/usr/bin/env bash
# Fuzzes the libFuzzer targets of fuzz/ (clang-14; setup.sh installs it):
# builds them in build/fuzz with the library instrumented too, then runs each
# target for a while, a few at a time, from its working corpus
# build/fuzz/corpus/<target>: the repository's fuzz/corpus/<target> and, for
# the description-file targets, seeds cut from the real cameras' files in
# ../shared/camera-xml (or KESTRAVON_CAMERA_XML_DIR) when they are there. New
# inputs stay in the working corpus; a finding leaves its input in
# build/fuzz/findings/<target>/ and fails the run (copy it into
# fuzz/corpus/<target>/, where ctest replays it, with the fix).
#
# Usage: scripts/fuzz.sh [--time SECONDS] [--parallel N] [--no-build] [target...]
#   --time      seconds per target (default 30: a smoke pass)
#   --parallel  targets fuzzed at once, one process each (default 4)
#   --no-build  runs the fuzzers built before (beside another run of this script)
#   targets     default: every folder of fuzz/corpus
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=30
parallel=4
build_first=1
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --time) seconds=$2; shift 2 ;;
    --parallel) parallel=$2; shift 2 ;;
    --no-build) build_first=0; shift ;;
    -*) echo "fuzz: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  for corpus in fuzz/corpus/*/; do targets+=("$(basename "$corpus")"); done
fi

build=build/fuzz
if [ $build_first -eq 1 ]; then
  # Configured once: configuring again would stamp the library anew and relink every fuzzer.
  [ -f "$build/build.ninja" ] || CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRAVON_SANITIZE=ON >/dev/null
  cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
fi

camera_xml=${KESTRAVON_CAMERA_XML_DIR:-../shared/camera-xml}
root=$(pwd)

# The options of one target, by what it reads.
options_of() {
  case $1 in
    genapi_loader | xml_tree)
      echo "-max_len=65536 -dict=$root/fuzz/genapi_loader/xml.dict" ;;
    gev_chunks | iidc_chunks | gev_events | iidc_events)
      echo "-dict=$root/fuzz/adapters/adapters.dict" ;;
  esac
}

fuzz_one() {
  local target=$1 executable corpus findings log seeds
  executable=$(find "$build/fuzz" -type f -name "$target" -perm -u+x | head -n 1)
  [ -n "$executable" ] || { echo "$target: no fuzzer built (is the compiler clang?)"; return 1; }
  corpus=$build/corpus/$target
  findings=$root/$build/findings/$target
  log=$build/logs/$target.log
  mkdir -p "$corpus" "$findings" "$build/logs"
  seeds=()
  case $target in
    genapi_loader | xml_tree) [ ! -d "$build/camera-seeds" ] || seeds=("$build/camera-seeds") ;;
  esac
  # shellcheck disable=SC2046
  if "$executable" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" $(options_of "$target") "$corpus" "fuzz/corpus/$target" "${seeds[@]}" \
    >"$log" 2>&1; then
    local runs coverage
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    coverage=$(sed -n 's/^#[0-9]*[[:space:]]*DONE.*\(cov: [0-9]*\).*\(ft: [0-9]*\).*/\1 \2/p' "$log")
    echo "$target: no finding in ${seconds} s, $runs runs, $coverage"
  else
    echo "$target: FINDING, see $log and $findings/"
    return 1
  fi
}

# Seeds from the real cameras' files, cut to the loader's longest input.
if [ -d "$camera_xml" ] && [ ! -d "$build/camera-seeds" ]; then
  python3 fuzz/genapi_loader/camera_seeds.py "$camera_xml" "$build/camera-seeds" 65536
fi

status=0
running=0
for target in "${targets[@]}"; do
  if [ $running -ge "$parallel" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  fuzz_one "$target" &
  running=$((running + 1))
done
while [ $running -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
