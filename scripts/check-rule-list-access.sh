#!/usr/bin/env bash
# Fails when a unit of the check-and-clean library calls the non-const operator[] of the rule list
# (ZAXListPtrZAXCheckRule), whose typed reference onto the list's untyped slots is a type pun: the units
# read and write positions through RuleAt and SetRuleAt (ZAXRuleListAccess.h). The compiler decides which
# operator[] a subscript calls, so each unit is compiled (syntax only) with that operator marked
# deprecated and the deprecation made an error. The list's own unit, which defines it, is left out.
#
# usage: scripts/check-rule-list-access.sh [BUILD_DIR]   (default build/default; needs compile_commands.json)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/default}
db="$build/compile_commands.json"
[ -f "$db" ] || { echo "no $db (configure the build first)"; exit 2; }

units=$(python3 - "$db" <<'PY'
import json, sys
for entry in json.load(open(sys.argv[1])):
    f = entry["file"]
    if "/ZAXClnBase.m/src/" in f and f.endswith(".cpp") and not f.endswith("/ZAXListPtrZAXCheckRule.cpp"):
        print(f)
PY
)
[ -n "$units" ] || { echo "no library unit found in $db"; exit 2; }
bad=0
count=0
for unit in $units; do
  count=$((count + 1))
  command=$(python3 - "$db" "$unit" <<'PY'
import json, shlex, sys
for entry in json.load(open(sys.argv[1])):
    if entry["file"] == sys.argv[2]:
        args = entry.get("arguments") or shlex.split(entry["command"])
        out, skip = [], False
        for a in args:
            if skip:
                skip = False
                continue
            if a in ("-o", "-MF", "-MT", "-MQ"):
                skip = True
                continue
            if a in ("-MD", "-MMD"):
                continue
            out.append(a)
        print(entry["directory"])
        print(shlex.join(out + ["-fsyntax-only", "-DZAX_CHECK_RULE_LIST_ACCESS", "-Werror=deprecated-declarations"]))
        break
PY
)
  directory=$(printf '%s\n' "$command" | head -1)
  compile=$(printf '%s\n' "$command" | tail -1)
  if ! (cd "$directory" && eval "$compile") 2> "$build/rule-list-access.log"; then
    echo "uses the non-const operator[] of the rule list (or does not compile): $unit"
    grep -E "error|deprecated" "$build/rule-list-access.log" | head -5
    bad=$((bad + 1))
  fi
done
echo "rule-list access: $count units checked, $bad use the non-const operator[]"
[ "$bad" -eq 0 ]
