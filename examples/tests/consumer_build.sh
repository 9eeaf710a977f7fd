#!/usr/bin/env bash
# The consumer build: installs the libraries of a main build into a temporary prefix, configures and
# builds the examples against that prefix only (find_package(ZAXClnBase CONFIG)), and runs the batch
# tool from there on copies of the sample documents.
#
# usage: consumer_build.sh <main build dir> <examples source dir> <work dir>
set -eu
build=$1
examples=$2
work=$3

rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix

echo "== install into $prefix"
cmake --install "$build" --prefix "$prefix" > "$work/install.log"
for f in lib/libZAXClnBase.so lib/libZAXPlatformBase.so lib/cmake/ZAXClnBase/ZAXClnBaseConfig.cmake \
         lib/cmake/ZAXClnBase/ZAXClnBaseConfigVersion.cmake lib/pkgconfig/ZAXClnBase.pc \
         include/ZAXClnBase/ZAXCheckReport.h include/ZAXPlatformBase/ZAXDocument.h \
         share/ZAXClnBase/msgcatalog/GenHtmlCheckRep.msgcat; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done

echo "== configure and build the examples against the prefix only"
cmake -S "$examples" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAX_EXAMPLES_TESTS=OFF \
      -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF > "$work/configure.log"
grep -q "ZAXClnBase_DIR:PATH=$prefix/lib/cmake/ZAXClnBase" "$work/build/CMakeCache.txt" ||
  { echo "the examples did not use the installed package"; exit 1; }
cmake --build "$work/build" > "$work/build.log"
tool=$work/build/zaxbatchclean
ldd "$tool" "$work/build/libZAXExampleRules.so" | grep -E "libZAX(ClnBase|PlatformBase)" | grep -qv "$prefix" &&
  { echo "the tool loads libraries from outside the prefix"; ldd "$tool"; exit 1; }

echo "== run the installed tool on the sample documents"
mkdir -p "$work/documents"
cp "$examples"/documents/*.ZAX* "$work/documents/"
status=0
(cd "$work/documents" && env -u ZAX_MSGCATALOG_PATH "$tool" --clean --quiet . > ../run.out 2> ../run.err) || status=$?
cat "$work/run.out"
[ "$status" -eq 1 ] || { echo "exit status $status, expected 1"; cat "$work/run.err"; exit 1; }
grep -q "^total: 4 documents, 10 found, 8 fixable, 8 corrected, 2 remaining$" "$work/run.out" ||
  { echo "unexpected summary"; exit 1; }
# The installed library found its catalogues: the synthetic table's titles are catalogue texts.
grep -q "Global Results" "$work/run.out" && ! grep -q "Warning: No " "$work/run.out" ||
  { echo "message catalogues not found by the installed library"; exit 1; }

echo "== the installed library searches the installed catalogues only"
cat > "$work/search.cpp" <<'CPP'
#include <cstdio>
#include "ZAXCleanerUtilities.h"
#include "ZAXMsgCatalog.h"
int main() {
  std::puts(ZAXMsgCatalog::GetSearchPath().ConvertToChar());
  return IsRUXRunning();  // a use of the library, so that it is loaded
}
CPP
g++ -std=c++20 "$work/search.cpp" -o "$work/search" -I"$prefix/include/ZAXClnBase" -I"$prefix/include/ZAXPlatformBase" \
    -L"$prefix/lib" -lZAXClnBase -lZAXPlatformBase -Wl,-rpath,"$prefix/lib"
searched=$(env -u ZAX_MSGCATALOG_PATH "$work/search")
[ "$(readlink -f "$searched")" = "$(readlink -f "$prefix/share/ZAXClnBase/msgcatalog")" ] ||
  { echo "the installed library searches $searched"; exit 1; }

if command -v pkg-config > /dev/null; then
  echo "== pkg-config"
  cat > "$work/pc.cpp" <<'CPP'
#include <cstdio>
#include "ZAXCleanerUtilities.h"
int main() {
  ZAXUnicodeString name(" OR VEX ");
  return GetValidRepositoryName(name) == 0 && name == "File" ? 0 : 1;
}
CPP
  # shellcheck disable=SC2046
  g++ -std=c++20 "$work/pc.cpp" -o "$work/pc" $(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags --libs ZAXClnBase) \
      -Wl,-rpath,"$prefix/lib"
  "$work/pc"
fi
echo "consumer build: OK"
