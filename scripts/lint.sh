#!/usr/bin/env bash
# Lint: clang-tidy (the repository's .clang-tidy, and tests/.clang-tidy for the tests) over every C++ unit
# of the default build, and a check that every source of the libraries and tests is listed in CMake.
#
# Strict (any finding fails): the two libraries, the tests and the catalogue generator. Among the
# findings, a function over 80 lines (readability-function-size) named in scripts/lint-long-functions.txt
# is reported as pending instead; a listed function that is no longer too long fails, so that the list
# only shrinks. ZAX_LINT_STRICT=1 ignores the list.
# Report only (printed, never failing, for now): the example module, document and tool (examples/), the
# batch tool (tool/) and the rule modules (modules/). ZAX_LINT_STRICT=1 makes them fail too.
#
# Uses the compile commands of the default build, configuring it when needed; ZAX_LINT_JOBS units at a
# time (default: the number of cores).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh clang-tidy
[ -f build/default/compile_commands.json ] || cmake --preset default >/dev/null
root=$PWD
strict=${ZAX_LINT_STRICT:-0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# ---- Every source file is listed explicitly in its CMakeLists.txt (no file(GLOB)).
for pair in ZAXPlatformBase:ZAXPlatformBase/ZAXPlatformBase.m/src \
            ZAXDataCompatibilityInfra:ZAXDataCompatibilityInfra/ZAXClnBase.m/src \
            tests:tests/platform tests:tests/clnbase bench:bench fuzz:fuzz; do
  list=${pair%%:*}/CMakeLists.txt
  dir=${pair#*:}
  for source in "$dir"/*.cpp; do
    [ -e "$source" ] || continue
    name=${source#"${pair%%:*}/"}
    grep -q -E "(^|[[:space:]/])${name##*/}([[:space:])]|$)" "$list" ||
      { echo "lint.sh: $source is not listed in $list"; status=1; }
  done
done
if grep -n -E '^[^#]*file\(GLOB' $(git ls-files '*CMakeLists.txt' '*.cmake') 2>/dev/null; then
  echo "lint.sh: file(GLOB) above; list the sources explicitly"
  status=1
fi

# ---- clang-tidy over every unit of the build, side by side.
grep '"file"' build/default/compile_commands.json | sed -E 's/.*"file": "([^"]*)".*/\1/' |
  sed "s|^$root/||" | grep -v '^/' | sort -u >"$work/units"
# Each batch writes a log of its own: parallel writers to one file can cut each other's lines.
mkdir "$work/logs"
xargs -P "${ZAX_LINT_JOBS:-$(nproc)}" -n 1 sh -c 'clang-tidy -p build/default --quiet "$@" >"$0/logs/$$" 2>&1 || true' \
  "$work" <"$work/units"
cat "$work"/logs/* >"$work/log"
# One line per finding, "<path>:<line>:<col>: warning: <text> [<check>]", paths relative to the root.
grep -E "^[^ ].*:[0-9]+:[0-9]+: (warning|error):" "$work/log" | sed "s|^$root/||" | sort -u >"$work/findings" || true

is_report_only() { case "$1" in examples/* | tool/* | modules/*) return 0 ;; esac; return 1; }
pending_list=scripts/lint-long-functions.txt
pending() {  # <path> <function>: listed as a long function being split
  [ "$strict" = 1 ] && return 1
  grep -q -x -F "$1 $2" <(grep -v -E '^[[:space:]]*(#|$)' "$pending_list")
}

: >"$work/failing"
: >"$work/reported"
: >"$work/pending"
while IFS= read -r line; do
  path=${line%%:*}
  if [[ $line == *"[readability-function-size]" ]]; then
    function=$(sed -E "s/.*function '([^']*)' exceeds.*/\1/" <<<"$line")
    if pending "$path" "$function"; then
      echo "$path $function" >>"$work/pending"
      continue
    fi
  fi
  if is_report_only "$path" && [ "$strict" != 1 ]; then
    echo "$line" >>"$work/reported"
  else
    echo "$line" >>"$work/failing"
  fi
done <"$work/findings"

# A listed function that is no longer too long (or no longer exists) is a stale entry.
if [ "$strict" != 1 ]; then
  while read -r path function; do
    grep -q -x -F "$path $function" "$work/pending" ||
      { echo "lint.sh: $path $function is no longer over 80 lines: remove it from $pending_list"; status=1; }
  done < <(grep -v -E '^[[:space:]]*(#|$)' "$pending_list")
fi

if [ -s "$work/pending" ]; then
  echo "lint.sh: functions over 80 lines still being split (reported, listed in $pending_list):"
  sed 's/^/  /' "$work/pending"
fi
if [ -s "$work/reported" ]; then
  echo "lint.sh: findings in the tool, the modules and the examples (reported only):"
  sed 's/^/  /' "$work/reported"
fi
if [ -s "$work/failing" ]; then
  cat "$work/failing"
  echo "lint.sh: clang-tidy findings above" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "lint.sh: $(wc -l <"$work/units") units, no failing finding"
exit "$status"
