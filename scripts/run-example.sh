#!/usr/bin/env bash
# The main job, end to end: builds the libraries, the batch tool and the sample rule module, copies
# the sample documents to a temporary folder and runs the tool with --clean on them, printing the
# violations of each document and the summary (add --verbose for the library's check and clean reports).
#
# usage: scripts/run-example.sh [extra zaxbatchclean options]
# Set-up free on a fresh Debian machine: missing packages are installed with apt-get when run as root.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build/example
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAX_BUILD_TESTS=OFF > /dev/null
cmake --build "$build" --target zaxbatchclean ZAXSampleRuleModule > /dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/zaxbatchclean.XXXXXX")
cp examples/documents/*.ZAX* "$work/"
echo "Sample documents copied to $work"
status=0
# The build tree's catalogues are reached through ZAX_MSGCATALOG_PATH, as in the tests.
(cd "$work" && ZAX_MSGCATALOG_PATH="$OLDPWD/$build/staged-data/ZAXClnBase/msgcatalog" \
  "$OLDPWD/$build/tool/zaxbatchclean" --clean "$@" .) || status=$?
echo "Cleaned documents and their backups (*.bak) are in $work, the report files in $work/zaxbatchclean-out/"
echo "zaxbatchclean exit status: $status (0: no violation remains, 1: some remain, 2: usage or input error)"
# The STEP module on its own samples (written by the build with Open CASCADE), when it was built.
step_status=0
if cmake --build "$build" --target zaxstep ZAXStepSamples > /dev/null 2>&1; then
  mkdir "$work/step" && cp "$build"/examples/step-documents/*.stp "$work/step/"
  echo "STEP sample documents copied to $work/step"
  (cd "$work/step" && "$OLDPWD/$build/tool/zaxbatchclean" --clean "$@" .) || step_status=$?
  echo "zaxbatchclean exit status on the STEP samples: $step_status"
fi
[ "$status" -le 1 ] && [ "$step_status" -le 1 ]
