#!/usr/bin/env bash
# Runs clang-tidy (the repository's .clang-tidy) over the sources of both libraries and fails on any
# finding. Uses the compile commands of the default build, configuring it when needed.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh clang-tidy
[ -f build/default/compile_commands.json ] || cmake --preset default >/dev/null
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ls ZAXPlatformBase/ZAXPlatformBase.m/src/*.cpp ZAXDataCompatibilityInfra/ZAXClnBase.m/src/*.cpp |
  xargs -P "$(nproc)" -n 4 clang-tidy -p build/default --quiet >"$log" 2>&1 || true
if grep -q -E "(warning|error):" "$log"; then
  grep -E "(warning|error):" "$log" | sort -u
  echo "lint.sh: clang-tidy findings above" >&2
  exit 1
fi
echo "lint.sh: no clang-tidy finding"
