#!/usr/bin/env bash
# Installs a build under a prefix of its own, builds the project in app/
# against the installed package (find_package(KestravonNET)) and runs it with
# no library path set: the installed libraries must find each other through
# their own run path ($ORIGIN).
# Usage: PackageTest.sh <build dir> <scratch dir> <C++ compiler> <generator> [<compile and link flags>]
set -euo pipefail
build=$1 scratch=$2 compiler=$3 generator=$4 flags=${5:-}
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$scratch"
mkdir -p "$scratch/run"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null

for library in "$scratch"/prefix/lib*/lib*.so; do
  if ! readelf -d "$library" | grep -E '(RUNPATH|RPATH)' | grep -qF '[$ORIGIN]'; then
    echo "$library: its run path is not \$ORIGIN"
    exit 1
  fi
done
if find "$scratch/prefix/include" -path '*/Detail/*' | grep -q .; then
  echo "internal headers are installed:"
  find "$scratch/prefix/include" -path '*/Detail/*'
  exit 1
fi

cmake -S "$here/app" -B "$scratch/app" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_PREFIX_PATH="$scratch/prefix" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$scratch/app"
cd "$scratch/run"
env -u LD_LIBRARY_PATH "$scratch/app/package_user"
