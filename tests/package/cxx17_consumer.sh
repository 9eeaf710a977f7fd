#!/usr/bin/env bash
# A consumer compiling below C++20 is told so first: every exported header of both libraries, compiled
# alone with -std=c++17, stops (with -Wfatal-errors, at the first error) on the message of the platform's
# export header. The same headers, all together, compile with -std=c++20 and -std=c++2b, so the guard
# refuses exactly the older modes.
#
# usage: cxx17_consumer.sh <c++ compiler> <exported header folder>...
set -u
compiler=$1
shift
message='ZAXClnBase needs C++20 (-std=c++20)'
includes=()
for dir in "$@"; do includes+=("-I$dir"); done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
count=0
all=$work/all.cpp
: >"$all"
for dir in "$@"; do
  for header in "$dir"/*.h; do
    name=$(basename "$header")
    count=$((count + 1))
    echo "#include \"$name\"" >>"$all"
    printf '#include "%s"\nint main() { return 0; }\n' "$name" >"$work/one.cpp"
    if "$compiler" -std=c++17 -fsyntax-only -Wfatal-errors "${includes[@]}" "$work/one.cpp" >"$work/out" 2>&1; then
      echo "FAIL: $name compiles with -std=c++17"
      failures=$((failures + 1))
    elif ! grep -m1 'error' "$work/out" | grep -q -F "$message"; then
      echo "FAIL: $name: the first error under -std=c++17 is not the C++20 message:"
      grep -m3 'error' "$work/out"
      failures=$((failures + 1))
    fi
  done
done
[ "$count" -gt 0 ] || { echo "FAIL: no exported header found in $*"; exit 1; }
echo "int main() { return 0; }" >>"$all"
for standard in c++20 c++2b; do
  if ! "$compiler" -std=$standard -fsyntax-only "${includes[@]}" "$all" >"$work/out" 2>&1; then
    echo "FAIL: the exported headers do not compile together with -std=$standard:"
    head -20 "$work/out"
    failures=$((failures + 1))
  fi
done
echo "$count exported headers: $failures failures"
[ "$failures" -eq 0 ]
