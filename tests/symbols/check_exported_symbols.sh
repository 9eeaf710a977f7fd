#!/usr/bin/env bash
# Fails when a shared library exports a symbol outside its published API.
#
# usage: check_exported_symbols.sh LIBRARY ALLOWLIST
# ALLOWLIST holds one extended regular expression per line (blank lines and '#' comments ignored);
# every demangled, defined dynamic symbol of LIBRARY must match one of them. Symbols of an internal
# namespace or of an anonymous namespace fail whatever the list says.
set -u
lib=$1
allow=$2
[ -f "$lib" ] || { echo "no such library: $lib"; exit 2; }
[ -f "$allow" ] || { echo "no such allowlist: $allow"; exit 2; }

patterns=$(grep -v -E '^[[:space:]]*(#|$)' "$allow")
symbols=$(nm -D --defined-only "$lib" | awk '{ $1 = ""; $2 = ""; sub(/^  /, ""); print }' | c++filt)
[ -n "$symbols" ] || { echo "no exported symbol found in $lib"; exit 2; }

# Symbols that every shared object defines, and those that sanitizer instrumentation adds.
linker='^(_init|_fini|_edata|_end|__bss_start)$|^__odr_asan\.|^__(asan|ubsan|sanitizer)_'
bad=0
count=0
while IFS= read -r sym; do
  [ -n "$sym" ] || continue
  count=$((count + 1))
  if printf '%s\n' "$sym" | grep -q -E 'zax_[a-z_]*internal|\(anonymous namespace\)'; then
    echo "internal symbol exported: $sym"
    bad=$((bad + 1))
    continue
  fi
  printf '%s\n' "$sym" | grep -q -E "$linker" && continue
  if ! printf '%s\n' "$sym" | grep -q -E -f <(printf '%s\n' "$patterns"); then
    echo "symbol outside the published API: $sym"
    bad=$((bad + 1))
  fi
done <<<"$symbols"

echo "$(basename "$lib"): $count exported symbols checked, $bad outside the API"
[ "$bad" -eq 0 ]
