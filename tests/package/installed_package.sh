#!/usr/bin/env bash
# The installed package as a consumer meets it: installs a build into a fresh prefix, then
#  - a CMake project that asks for C++17 and links ZAXClnBase::ZAXClnBase is compiled in C++20 (the
#    usage requirement cxx_std_20 of the package raises it), builds and runs against the prefix;
#  - pkg-config names C++20 (variable cxxstd), and a compile with its flags and -std=c++17 stops on the
#    message "ZAXClnBase needs C++20 (-std=c++20)", while one with -std=c++20 builds and runs.
#
# usage: installed_package.sh <build dir> <work dir> <c++ compiler>
set -eu
build=$1
work=$2
compiler=$3
rm -rf "$work"
mkdir -p "$work/consumer"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

cat >"$work/consumer/main.cpp" <<'CPP'
#include "ZAXCleanerUtilities.h"
static_assert(__cplusplus >= 202002L, "the package's usage requirement did not raise the language mode");
int main() {
  ZAXUnicodeString name(" OR VEX ");
  return GetValidRepositoryName(name) == 0 && name == "File" ? 0 : 1;
}
CPP
cat >"$work/consumer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(ZAXPackageConsumer LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 17)  # what the consumer asks for; the package needs more
find_package(ZAXClnBase 1.0 CONFIG REQUIRED)
add_executable(consumer main.cpp)
target_link_libraries(consumer PRIVATE ZAXClnBase::ZAXClnBase)
CMAKE
echo "== CMake consumer asking for C++17"
cmake -S "$work/consumer" -B "$work/consumer/build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$work/configure.log"
cmake --build "$work/consumer/build" >"$work/build.log" || { cat "$work/build.log"; exit 1; }
"$work/consumer/build/consumer"

echo "== pkg-config"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
[ "$(pkg-config --variable=cxxstd ZAXClnBase)" = c++20 ] || { echo "pkg-config does not name C++20"; exit 1; }
# shellcheck disable=SC2046
if "$compiler" -std=c++17 "$work/consumer/main.cpp" -o "$work/pc17" $(pkg-config --cflags --libs ZAXClnBase) \
     >"$work/pc17.log" 2>&1; then
  echo "a C++17 compile against the package succeeded"
  exit 1
fi
grep -m1 error "$work/pc17.log" | grep -q -F 'ZAXClnBase needs C++20 (-std=c++20)' ||
  { echo "the first error of a C++17 consumer is not the C++20 message:"; grep -m3 error "$work/pc17.log"; exit 1; }
# shellcheck disable=SC2046
"$compiler" -std=c++20 "$work/consumer/main.cpp" -o "$work/pc20" $(pkg-config --cflags --libs ZAXClnBase) \
  -Wl,-rpath,"$prefix/lib"
"$work/pc20"
echo "installed package: OK"
