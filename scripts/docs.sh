#!/usr/bin/env bash
# Builds the documentation: the API reference of the exported headers, the rule-module guide and the
# error-code catalogue reference, with Doxygen. Fails on any Doxygen warning, among them an exported
# declaration without its documentation.
#
# usage: scripts/docs.sh
# Output: build/docs/html/index.html, and the generated catalogue page and table in build/docs/generated/.
# `cmake --install` of a build configured in this tree then installs the HTML pages with the package; the
# script checks that it does.
# Set-up free on a fresh Debian machine: missing packages are installed with apt-get when run as root.
# The catalogue generator is built in build/default when that build exists, else in build/docs-gen.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh doxygen

build=build/default
if [ ! -f "$build/CMakeCache.txt" ]; then
  build=build/docs-gen
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAX_BUILD_TESTS=OFF -DZAX_BUILD_EXAMPLES=OFF \
    > /dev/null
fi
cmake --build "$build" --target ZAXCatalogueReference > /dev/null

out=$root/build/docs
generated=$out/generated
rm -rf "$out/html" "$generated"
mkdir -p "$generated"
cp "$build/docs/catalogue.md" "$generated/catalogue.md"
cp "$build/staged-data/ZAXClnBase/msgcatalog/ZAXErrorCodeCatalogue.csv" "$generated/ZAXErrorCodeCatalogue.csv"

status=0
ZAX_SOURCE_DIR=$root ZAX_DOCS_OUTPUT=$out ZAX_DOCS_GENERATED=$generated doxygen docs/Doxyfile || status=$?
if [ -s "$out/warnings.log" ]; then
  cat "$out/warnings.log" >&2
  echo "docs: Doxygen warned (see above); every exported declaration needs its documentation" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "docs: doxygen failed with status $status" >&2
  exit 1
fi

# The package installs what was just built: the reference, the guide and the catalogue pages.
installed=$(mktemp -d)
trap 'rm -rf "$installed"' EXIT
cmake --install "$build" --prefix "$installed" --component Documentation > /dev/null
for page in index.html guide.html catalogue.html; do
  [ -s "$installed/share/doc/ZAXClnBase/html/$page" ] ||
    { echo "docs: the package does not install html/$page (configure with ZAX_DOCS_HTML_DIR=$out/html)" >&2; exit 1; }
done
echo "Documentation in $out/html/index.html (catalogue table: $generated/ZAXErrorCodeCatalogue.csv),"
echo "installed with the package in <prefix>/share/doc/ZAXClnBase/html"
