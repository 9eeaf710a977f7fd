#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the example need, when they are missing.
#
# usage: scripts/install-deps.sh [extra-package ...]
# As root it installs what is missing with apt-get; otherwise it names what is missing and fails.
set -eu

# Open CASCADE 7.6 for the STEP rule module (libtbb-dev: its CMake targets name libtbb.so).
packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev
  libocct-data-exchange-dev libocct-modeling-algorithms-dev libocct-modeling-data-dev libocct-foundation-dev
  libocct-ocaf-dev libtbb-dev libxxhash-dev dosfstools fusefat "$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "missing Debian packages: ${missing[*]} (install them with: sudo apt-get install ${missing[*]})" >&2
  exit 1
fi
echo "installing Debian packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
