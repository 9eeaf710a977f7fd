#!/usr/bin/env bash
# Runs the unit suite of the default build under Valgrind's memcheck and fails on any memory error or
# definite leak. Each test runs as its own process, as under CTest (tests set environment variables
# and process-wide state), ZAX_MEMCHECK_JOBS at a time (default: the number of cores). Death tests
# are skipped: their child processes are not memcheck's to judge.
#
#   scripts/memcheck.sh [gtest filter, default "*"]
#
# Run it after the default build's tests pass: a failing test counts as a failure here too.
set -eu
cd "$(dirname "$0")/.."

filter=${1:-*}
jobs=${ZAX_MEMCHECK_JOBS:-$(nproc)}
# ZAX_MEMCHECK_BUILD names another, already configured, build directory (a developer's own).
build=${ZAX_MEMCHECK_BUILD:-build/default}

if [ "$build" = build/default ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default >/dev/null
else
  cmake --build "$build" >/dev/null
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zaxmemcheck.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp" "$work/logs"

# One line "<executable> <test name>" per test, from each executable's own listing.
list=$work/tests
: >"$list"
for exe in "$build"/tests/*_test; do
  [ -x "$exe" ] || continue
  "$exe" --gtest_list_tests --gtest_filter="$filter:-*DeathTest*" | awk -v exe="$exe" '
    /^[^ ]/ { suite = $1; next }
    /^  /   { print exe, suite $1 }' >>"$list"
done
count=$(wc -l <"$list")
if [ "$count" -eq 0 ]; then
  echo "memcheck.sh: no test matches \"$filter\" in $build/tests" >&2
  exit 1
fi
echo "memcheck.sh: $count tests under memcheck, $jobs at a time"

# Runs one test; a failure leaves its log in $work/logs/failed.<n>.
export ZAX_TEST_TMPDIR=$work/tmp
# The build tree's catalogues are reached only through ZAX_MSGCATALOG_PATH, as under CTest.
ZAX_MSGCATALOG_PATH="$(cd "$build" && pwd)/staged-data/ZAXClnBase/msgcatalog"
export ZAX_MSGCATALOG_PATH
run_one() {
  local exe=$1 name=$2 log
  log=$(mktemp "$work/logs/run.XXXXXX")
  if (cd "$(dirname "$exe")" && valgrind --quiet --error-exitcode=99 --leak-check=full \
        --errors-for-leak-kinds=definite --show-leak-kinds=definite --num-callers=30 \
        "$(pwd)/$(basename "$exe")" --gtest_filter="$name" --gtest_death_test_style=threadsafe) >"$log" 2>&1; then
    rm -f "$log"
  else
    echo "FAILED $name ($(basename "$exe"))"
    mv "$log" "$log.failed"
  fi
}
export -f run_one
export work

start=$(date +%s)
xargs -P "$jobs" -L 1 bash -c 'run_one "$0" "$1"' <"$list"
failed=$(find "$work/logs" -name '*.failed' | wc -l)
echo "memcheck.sh: $count tests, $failed failed, $(( $(date +%s) - start )) s"
if [ "$failed" -ne 0 ]; then
  for log in "$work"/logs/*.failed; do
    echo
    echo "==== $log"
    grep -E '==[0-9]+==|Failure|FAILED|Expected|Which is' "$log" | head -60
  done
  exit 1
fi
