#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests, the fuzz targets and the benchmarks need
# (clang and its libFuzzer runtime: `make test` builds one fuzz target too). The argument `fuzz`
# is still taken and adds nothing. Installs nothing when everything is already there.
set -euo pipefail

packages=(
  g++ make cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6printsupport6 libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libarchive-dev zlib1g-dev
  fonts-dejavu-core
  xvfb xauth openbox xdotool scrot
  poppler-utils
  python3
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
