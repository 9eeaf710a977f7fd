#!/usr/bin/env bash
# Runs every unit-test program of a build tree as one process three ways: whole, shuffled, and
# repeated three times, besides CTest's one process per test. A program passes only if its tests do
# not depend on the order they run in or on running in a fresh process.
#
# usage: scripts/run-unit-programs.sh [BUILD_DIR]   (default build/default)
set -u
cd "$(dirname "$0")/.."
build=${1:-build/default}
case $build in /*) ;; *) build=$PWD/$build ;; esac
tests="$build/tests"
[ -d "$tests" ] || { echo "no test folder in $build (build it first)"; exit 2; }
export ZAX_TEST_TMPDIR="$tests/tmp"
export TEST_TMPDIR="$build/examples/tests/tmp"  # the examples' and the tool's tests
export ZAX_MSGCATALOG_PATH="$build/share/ZAXClnBase/msgcatalog"
mkdir -p "$ZAX_TEST_TMPDIR" "$TEST_TMPDIR"

passed=0
failed=0
for program in "$tests"/*_test "$build"/examples/tests/*_test "$build"/tool/tests/*_test "$build"/docs/*_test; do
  [ -x "$program" ] || continue
  for mode in "" "--gtest_shuffle" "--gtest_repeat=3"; do
    log=$(mktemp)
    # Bounded: a program that hangs fails instead of stalling CI.
    if timeout 300 "$program" $mode >"$log" 2>&1; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
      echo "FAILED: $(basename "$program") ${mode:-(whole)}"
      grep -E '^\[  FAILED  \]|Note: Randomizing tests. orders with a seed of' "$log" | head -20
    fi
    rm -f "$log"
  done
done
echo "unit-programs: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
