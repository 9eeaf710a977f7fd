#!/usr/bin/env bash
# Runs every GoogleTest program of a build tree as one process three ways: whole, shuffled, and
# repeated three times, besides CTest's one process per test. A program passes only if its tests do
# not depend on the order they run in or on running in a fresh process.
#
# The programs, their working folders and their environment (ENVIRONMENT and the "set:" entries of
# ENVIRONMENT_MODIFICATION) are those CTest knows for their tests, so that a stale executable left in
# the build tree is not run and every program sees what it sees under CTest.
#
# usage: scripts/run-unit-programs.sh [BUILD_DIR]   (default build/default)
set -u
cd "$(dirname "$0")/.."
build=${1:-build/default}
case $build in /*) ;; *) build=$PWD/$build ;; esac
[ -f "$build/CTestTestfile.cmake" ] || { echo "no CTest tree in $build (build it first)"; exit 2; }

# One line per program: <program> <working folder> <VAR=value>... (values without blanks).
programs=$( (cd "$build" && ctest --show-only=json-v1) | python3 -c '
import json, sys
seen = {}
for test in json.load(sys.stdin)["tests"]:
    command = test.get("command") or []
    if len(command) < 2 or not any(a.startswith("--gtest_filter=") for a in command[1:]):
        continue
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    env = list(props.get("ENVIRONMENT", []))
    for change in props.get("ENVIRONMENT_MODIFICATION", []):
        name, _, rest = change.partition("=")
        op, _, value = rest.partition(":")
        if op == "set":
            env.append(name + "=" + value)
    seen.setdefault(command[0], (props.get("WORKING_DIRECTORY", "."), env))
for program, (folder, env) in seen.items():
    print(" ".join([program, folder] + env))
')
[ -n "$programs" ] || { echo "no GoogleTest program known to CTest in $build"; exit 2; }

passed=0
failed=0
while read -r program folder env; do
  for mode in "" "--gtest_shuffle" "--gtest_repeat=3"; do
    log=$(mktemp)
    # shellcheck disable=SC2086  # the environment entries are words on purpose
    # Bounded: a program that hangs fails instead of stalling CI.
    if (cd "$folder" && env $env timeout 600 "$program" $mode) >"$log" 2>&1; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
      echo "FAILED: $(basename "$program") ${mode:-(whole)}"
      grep -E '^\[  FAILED  \]|Note: Randomizing tests. orders with a seed of' "$log" | head -20
    fi
    rm -f "$log"
  done
done <<<"$programs"
echo "unit-programs: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
