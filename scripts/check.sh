#!/usr/bin/env bash
# The house rules, checked:
#   layers   every #include goes the right way between the layers (scripts/layers.py)
#   format   every C++ file is as the root .clang-format has it
#   headers  every public header compiles on its own
# Usage: scripts/check.sh [layers] [format] [headers]   (all three without arguments)
# Fails when any check fails. CXX names the compiler of the header check
# (default c++), CLANG_FORMAT the formatter (default clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."

checks=("$@")
[ ${#checks[@]} -gt 0 ] || checks=(layers format headers)

# The installed include folders: what an application sees.
public_roots=(native/include logging/include runtime/include DarOzaZuv/include KestravonNET/include)

check_layers() {
  python3 scripts/layers.py
}

check_format() {
  local formatter=${CLANG_FORMAT:-clang-format} drifted
  drifted=$(git ls-files --cached --others --exclude-standard -z -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.c' |
    xargs -0 -r -n 50 -P "$(nproc)" "$formatter" --dry-run 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: .*/\1/p' |
    sort -u)
  if [ -n "$drifted" ]; then
    echo "$drifted" | sed 's/$/: not formatted (clang-format -i)/'
    echo "format: files above drift from .clang-format"
    return 1
  fi
  echo "format: every file is formatted"
}

# Compiles one header alone: a translation unit holding nothing but its include.
compile_header() {
  local header=$1 name
  name=${header#*/include/}
  if ! head -n 1 "$header" | grep -qx '#pragma once'; then
    echo "$header: does not start with #pragma once"
    return 1
  fi
  # shellcheck disable=SC2086
  if ! output=$(echo "#include <$name>" | ${CXX:-c++} -std=c++20 -fsyntax-only -Wall -Wextra -Werror -x c++ \
    "${include_flags[@]}" $extra_flags - 2>&1); then
    echo "$header: does not compile on its own"
    echo "$output" | head -n 20
    return 1
  fi
}

check_headers() {
  include_flags=()
  for root in "${public_roots[@]}"; do include_flags+=(-I "$root"); done
  # The logging service's headers include log4cpp's.
  extra_flags=$(pkg-config --cflags log4cpp 2>/dev/null || true)
  export -f compile_header
  export extra_flags
  local list failed=0
  list=$(find "${public_roots[@]}" -name '*.h' | sort)
  # Arrays do not cross into the workers: hand the include flags over as text.
  if ! echo "$list" | INCLUDE_FLAGS="${include_flags[*]}" xargs -r -P "$(nproc)" -I{} \
    bash -c 'include_flags=($INCLUDE_FLAGS); compile_header "$1"' _ {}; then
    failed=1
  fi
  if [ $failed -ne 0 ]; then
    echo "headers: public headers above do not compile on their own"
    return 1
  fi
  echo "headers: every public header compiles on its own"
}

status=0
for check in "${checks[@]}"; do
  case $check in
    layers | format | headers) "check_$check" || status=1 ;;
    *)
      echo "check: unknown check '$check' (layers, format, headers)" >&2
      exit 2
      ;;
  esac
done
exit $status
