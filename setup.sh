#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the house-rule checks,
# the benchmarks and the fuzz targets need. Idempotent: installs only what is
# missing. Run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  liblog4cpp5-dev
  libboost-filesystem-dev libboost-stacktrace-dev
  libpugixml-dev libcli11-dev
  zlib1g-dev libminizip-dev
  libpng-dev libjpeg62-turbo-dev libtiff-dev libopenjp2-7-dev libdeflate-dev
  libaravis-dev aravis-tools
  libopencv-dev
  clang-14 libclang-rt-14-dev
  clang-format python3
  iproute2 util-linux
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages (${missing[*]}); run this script as root" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
