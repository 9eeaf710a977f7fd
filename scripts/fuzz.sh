#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz") and runs each one for a bounded time on a copy of its
# seed corpus, so that the committed corpus does not grow. Prints the executions per target and exits
# non-zero when a target crashes, leaks, breaks an invariant or runs out of memory or time.
#
#   scripts/fuzz.sh [seconds per target, default 60] [target names...]
#
# Targets run side by side, ZAX_FUZZ_JOBS at a time (default: the number of cores). A failing input
# is kept in build/fuzz/findings/<target>/; once the fault is understood, copy it into
# fuzz/regressions/<target>/ so that the unit suite replays it.
set -eu
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
jobs=${ZAX_FUZZ_JOBS:-$(nproc)}

cmake --workflow --preset fuzz >/dev/null || cmake --workflow --preset fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in build/fuzz/fuzz/*_fuzz; do
    [ -x "$exe" ] && targets+=("$(basename "$exe" _fuzz)")
  done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz.sh: no fuzz target was built" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zaxfuzz-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
findings=build/fuzz/findings

# Runs one target; its log and exit code end up in $work/<name>/.
run_target() {
  local name=$1 dir=$work/$1
  mkdir -p "$dir/corpus" "$dir/artifacts"
  if [ -d "fuzz/corpus/$name" ]; then cp -R "fuzz/corpus/$name/." "$dir/corpus/"; fi
  local rc=0
  # Each target gets its own scratch space; the targets change no file outside it.
  TMPDIR=$dir "build/fuzz/fuzz/${name}_fuzz" "$dir/corpus" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 -print_final_stats=1 -close_fd_mask=1 \
    -artifact_prefix="$dir/artifacts/" >"$dir/log" 2>&1 || rc=$?
  echo "$rc" >"$dir/rc"
}

for name in "${targets[@]}"; do
  if [ ! -x "build/fuzz/fuzz/${name}_fuzz" ]; then
    echo "fuzz.sh: no target ${name}_fuzz" >&2
    exit 1
  fi
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$name" &
done
wait

status=0
printf '\n%-20s %14s %10s  %s\n' "target" "executions" "corpus" "result"
for name in "${targets[@]}"; do
  dir=$work/$name
  rc=$(cat "$dir/rc" 2>/dev/null || echo 1)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  units=$(find "$dir/corpus" -type f | wc -l)
  result="no finding"
  if [ "$rc" != 0 ] || [ -n "$(ls -A "$dir/artifacts")" ]; then
    result="FAILED (exit $rc)"
    status=1
    mkdir -p "$findings/$name"
    cp "$dir/artifacts/"* "$findings/$name/" 2>/dev/null || true
  fi
  printf '%-20s %14s %10s  %s\n' "$name" "${execs:-?}" "$units" "$result"
done

if [ "$status" != 0 ]; then
  for name in "${targets[@]}"; do
    dir=$work/$name
    if [ "$(cat "$dir/rc" 2>/dev/null || echo 1)" != 0 ]; then
      echo
      echo "==== $name: end of the fuzzer's log"
      grep -v '^#[0-9]' "$dir/log" | tail -40
    fi
  done
  echo
  echo "fuzz.sh: failing inputs kept in $findings/; after the fix, copy them to fuzz/regressions/<target>/"
fi
exit "$status"
