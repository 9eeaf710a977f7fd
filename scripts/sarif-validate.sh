#!/usr/bin/env bash
# Validates the batch tool's SARIF logs with the official SARIF validator (npm package
# @microsoft/sarif-multitool), under its default rules and under the GitHub rule kind. Fails on any
# error, and on any warning whose rule id is not listed in scripts/sarif-allowed-warnings.txt (each
# listed id says there why it is accepted).
#
# usage: scripts/sarif-validate.sh [build dir, default build/default]
# Skips with a message (exit 0) when npm is not installed.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/default}
tool=$build/tool/zaxbatchclean
[ -x "$tool" ] || { echo "sarif-validate: no tool at $tool (build it first)"; exit 1; }
if ! command -v npm > /dev/null; then
  echo "sarif-validate: SKIPPED, npm is not installed (Debian package npm)"
  exit 0
fi

validator_dir=$build/sarif-validator
validator=$validator_dir/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool
if [ ! -e "$validator" ]; then
  mkdir -p "$validator_dir"
  (cd "$validator_dir" && [ -f package.json ] || echo '{"private": true}' > package.json)
  (cd "$validator_dir" && npm install --no-audit --no-fund --silent @microsoft/sarif-multitool@5.7.0)
fi
chmod u+x "$validator"  # npm does not run the package's own install script that sets this

work=$(mktemp -d "${TMPDIR:-/tmp}/sarif-validate.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/clean" "$work/check"
cp examples/documents/*.ZAX* "$work/clean/"
cp examples/documents/*.ZAX* "$work/check/"
printf 'not a sample document\n' > "$work/check/Broken.ZAXPART"
(cd "$work/clean" && "$OLDPWD/$tool" --clean --sarif "$work/clean.sarif" . > /dev/null 2>&1) || true
(cd "$work/check" && "$OLDPWD/$tool" --sarif "$work/check.sarif" . > /dev/null 2>&1) || true
logs=("$work/clean.sarif" "$work/check.sarif")
# The STEP module's logs, on the samples the build generates and on the real files when they are there.
if ls "$build"/examples/step-documents/*.stp > /dev/null 2>&1; then
  mkdir -p "$work/step"
  cp "$build"/examples/step-documents/*.stp "$work/step/"
  (cd "$work/step" && "$OLDPWD/$tool" --clean --sarif "$work/step.sarif" . > /dev/null 2>&1) || true
  logs+=("$work/step.sarif")
  if [ -d ../shared/data/step ]; then
    cp -r ../shared/data/step "$work/real"
    (cd "$work/real" && "$OLDPWD/$tool" --sarif "$work/real.sarif" . > /dev/null 2>&1) || true
    logs+=("$work/real.sarif")
  fi
fi

allowed=$(grep -v '^#' scripts/sarif-allowed-warnings.txt | awk 'NF {print $1}' | paste -sd'|' -)
status=0
for log in "${logs[@]}"; do
  [ -s "$log" ] || { echo "sarif-validate: the tool wrote no log $log"; status=1; continue; }
  for kinds in "Sarif" "Gh;Sarif"; do
    out=$("$validator" validate "$log" --rule-kind "$kinds" -o "$work/out.sarif" --log ForceOverwrite 2>&1) || true
    findings=$(echo "$out" | grep -E ': (error|warning) [A-Z]+[0-9]+' || true)
    errors=$(echo "$findings" | grep -E ': error ' || true)
    unlisted=$(echo "$findings" | grep -E ': warning ' | grep -v -E ": warning (${allowed:-NONE}):" || true)
    count=$(echo "$findings" | grep -c . || true)
    echo "sarif-validate: $(basename "$log") under rule kinds $kinds: $count findings"
    if [ -n "$errors$unlisted" ]; then
      echo "$errors"
      echo "$unlisted"
      status=1
    fi
    echo "$out" | grep -q "Analysis completed successfully" || { echo "$out"; status=1; }
  done
done
[ $status -eq 0 ] && echo "sarif-validate: OK (no error, no unlisted warning)"
exit $status
