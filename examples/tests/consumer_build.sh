#!/usr/bin/env bash
# The consumer build: installs a main build into a temporary prefix (libraries, headers with the
# plug-in interface, the batch tool and the sample module), runs the installed tool with no setting on
# copies of the sample documents (it must find its installed module), then configures and builds the
# examples against that prefix only (find_package(ZAXClnBase CONFIG)), as another team's module would
# be built, and runs the installed tool with that module (--module-path), which must take precedence.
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
         include/ZAXClnBase/ZAXCheckReport.h include/ZAXClnBase/ZAXRuleModule.h \
         include/ZAXPlatformBase/ZAXDocument.h share/ZAXClnBase/msgcatalog/GenHtmlCheckRep.msgcat \
         bin/zaxbatchclean lib/zaxbatchclean/modules/ZAXSampleRuleModule.so; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
tool=$prefix/bin/zaxbatchclean
ldd "$tool" "$prefix/lib/zaxbatchclean/modules/ZAXSampleRuleModule.so" | grep -E "libZAX" | grep -v "$prefix" &&
  { echo "the installed tool or module loads libraries from outside the prefix"; exit 1; }

# Runs the installed tool with --clean on fresh copies of the samples in $work/$1, with the other
# arguments; checks the exit status, the summary and that the installed catalogues were found.
run_samples() {
  local dir=$work/$1
  shift
  mkdir -p "$dir"
  cp "$examples"/documents/*.ZAX* "$dir/"
  local status=0
  (cd "$dir" && env -u ZAX_MSGCATALOG_PATH -u ZAX_MODULE_PATH "$tool" "$@" --clean --verbose . > run.out 2> run.err) ||
    status=$?
  cat "$dir/run.out"
  [ "$status" -eq 1 ] || { echo "exit status $status, expected 1"; cat "$dir/run.err"; exit 1; }
  grep -q "^total: 4 documents, 10 found, 8 fixable, 8 corrected, 2 remaining$" "$dir/run.out" ||
    { echo "unexpected summary"; exit 1; }
  # The installed library found its catalogues: the synthetic table's titles are catalogue texts.
  grep -q "Global Results" "$dir/run.out" && ! grep -q "Warning: No " "$dir/run.out" ||
    { echo "message catalogues not found by the installed library"; exit 1; }
}

echo "== run the installed tool with its installed module"
config=$(cd "$work" && env -u ZAX_MODULE_PATH "$tool" --print-config)
echo "$config" | grep -qx "module sample 1.0.0: $prefix/lib/zaxbatchclean/modules/ZAXSampleRuleModule.so (extensions:.*)" ||
  { echo "the installed tool did not find its installed module"; echo "$config"; exit 1; }
run_samples installed

echo "== configure and build the examples against the prefix only"
cmake -S "$examples" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAX_EXAMPLES_TESTS=OFF \
      -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF > "$work/configure.log"
grep -q "ZAXClnBase_DIR:PATH=$prefix/lib/cmake/ZAXClnBase" "$work/build/CMakeCache.txt" ||
  { echo "the examples did not use the installed package"; exit 1; }
cmake --build "$work/build" > "$work/build.log"
module=$work/build/modules/ZAXSampleRuleModule.so
ldd "$module" "$work/build/libZAXExampleRules.so" | grep -E "libZAX(ClnBase|PlatformBase)" | grep -qv "$prefix" &&
  { echo "the consumer-built module loads libraries from outside the prefix"; ldd "$module"; exit 1; }

echo "== run the installed tool with the consumer-built module"
config=$(cd "$work" && "$tool" --module-path "$work/build/modules" --print-config)
echo "$config" | grep -qx "module sample 1.0.0: $module (extensions:.*)" ||
  { echo "--module-path did not take precedence over the installed module"; echo "$config"; exit 1; }
run_samples consumer --module-path "$work/build/modules"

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
