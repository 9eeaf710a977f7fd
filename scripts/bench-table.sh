#!/usr/bin/env bash
# Builds the benchmarks (preset "bench"), runs every build/bench/bench/*_bench, and prints one
# markdown table: each figure, its baseline, the ratio, the goal set for it and whether it is met.
# A benchmark that is missing, fails to build or prints no figure shows as "not available".
#
#   scripts/bench-table.sh            # build, run, print the table
#   ZAX_BENCH_BUILD=build/<dir> ...   # use another, already configured, build directory
set -eu
cd "$(dirname "$0")/.."

build=${ZAX_BENCH_BUILD:-build/bench}
# Run order: the writer benchmark last, since the gigabytes it allocates and the report files it
# writes leave the kernel busy (page reclaim, writeback) for a while after it ends.
benches=(hashdic registration catalogue batch_check clean_driver step_check check_writers)

if [ "$build" = build/bench ]; then
  cmake --workflow --preset bench >/dev/null 2>&1 || {
    # Something else of the tree does not build: build what we can, one benchmark at a time.
    echo "bench-table.sh: the bench preset did not build completely; building each benchmark alone" >&2
    cmake --preset bench >/dev/null
    for b in "${benches[@]}"; do cmake --build "$build" --target "${b}_bench" >/dev/null 2>&1 || true; done
    cmake --build "$build" --target sample_scaling_bench >/dev/null 2>&1 || true
  }
else
  for b in "${benches[@]}"; do cmake --build "$build" --target "${b}_bench" >/dev/null 2>&1 || true; done
  cmake --build "$build" --target sample_scaling_bench >/dev/null 2>&1 || true
fi

out=$(mktemp -d "${TMPDIR:-/tmp}/zaxbench.XXXXXX")
trap 'rm -rf "$out"' EXIT
for name in "${benches[@]}"; do
  exe=$build/bench/${name}_bench
  [ -x "$exe" ] || continue
  sync
  echo "bench-table.sh: running $name" >&2
  "$exe" --benchmark_out="$out/$name.json" --benchmark_out_format=json >"$out/$name.txt" 2>"$out/$name.err" ||
    echo "bench-table.sh: $name failed (exit $?)" >&2
done

# The sample module's scaling (a plain program of the examples, not a Google Benchmark).
if [ -x "$build/examples/sample_scaling_bench" ]; then
  sync
  echo "bench-table.sh: running sample_scaling" >&2
  "$build/examples/sample_scaling_bench" >"$out/sample_scaling.txt" 2>"$out/sample_scaling.err" ||
    echo "bench-table.sh: sample_scaling failed (exit $?)" >&2
fi

python3 - "$out" <<'EOF'
import json, os, re, sys

out = sys.argv[1]

def text(name):
    path = os.path.join(out, name + ".txt")
    return open(path).read() if os.path.exists(path) else ""

def bench_json(name):
    try:
        return json.load(open(os.path.join(out, name + ".json"))).get("benchmarks", [])
    except (OSError, ValueError):
        return []

def find(name, pattern):
    m = re.search(pattern, text(name))
    return [float(g) for g in m.groups()] if m else None

rows = []  # figure, measured, baseline, ratio, goal, met (None: no goal)

def row(figure, measured, baseline, ratio, goal, met):
    rows.append((figure, measured, baseline, ratio, goal, met))

def missing(figure, goal):
    rows.append((figure, "not available", "", "", goal, None))

def at_most(limit):
    return lambda r: r <= limit

# Platform hash dictionary: one row per case, from the benchmark's own counters.
cases = [b for b in bench_json("hashdic") if b.get("name", "").startswith("Locate/") and "ratio" in b]
for b in cases:
    case = b["name"].split("/min_time")[0]
    row("hashdic %s (ns/lookup)" % case, "%.2f" % b["ours_ns"], "%.2f std::unordered_map::find" % b["std_ns"],
        "%.2f" % b["ratio"], "<= 0.35", b["ratio"] <= 0.35)
if not cases:
    missing("hashdic Locate", "<= 0.35")

f = find("registration", r"registration: ([\d.]+) ns/pair, baseline ([\d.]+) ns/pair, ratio ([\d.]+)")
if f:
    row("AddRuleAndObject, 10^6 pairs (ns/pair)", "%.1f" % f[0], "%.1f baseline loop" % f[1], "%.2f" % f[2],
        "<= 1.5", f[2] <= 1.5)
else:
    missing("AddRuleAndObject", "<= 1.5")

f = find("catalogue", r"Catalogue construction ([\d.]+) us, copy ([\d.]+) us, ratio construct/copy ([\d.]+)")
if f:
    row("Catalogue construction (us)", "%.2f" % f[0], "%.2f copy" % f[1], "%.2f" % f[2], "<= 2", f[2] <= 2)
    row("Catalogue construction, absolute (us)", "%.2f" % f[0], "50 us", "%.2f" % (f[0] / 50), "<= 50 us",
        f[0] <= 50)
else:
    missing("Catalogue construction", "<= 2 x copy, <= 50 us")

for kind in ("hits", "misses"):
    f = find("catalogue", r"IsActive %s ([\d.]+) ns, inlined unordered_map::find on a held string ([\d.]+) ns, "
                          r"ratio ([\d.]+)" % kind)
    if f:
        row("IsActive %s (ns/lookup)" % kind, "%.2f" % f[0], "%.2f inlined unordered_map::find" % f[1],
            "%.2f" % f[2], "<= 1.0", f[2] <= 1.0)
    else:
        missing("IsActive %s" % kind, "<= 1.0")

f = find("catalogue", r'BuildListOfErrors\("File"\) ([\d.]+) us')
if f:
    row('BuildListOfErrors("File") (us)', "%.2f" % f[0], "", "", "figure only", None)
else:
    missing('BuildListOfErrors("File")', "figure only")

f = find("batch_check", r"batch check: ([\d.]+) us/document, load and parse alone ([\d.]+) us/document, ratio ([\d.]+)")
if f:
    row("Batch check only, per document (us)", "%.1f" % f[0], "%.1f load and parse alone" % f[1], "%.2f" % f[2],
        "<= 2.5", f[2] <= 2.5)
else:
    missing("Batch check per document", "<= 2.5")

found = False
for kind in ("text+html", "text", "html", "textfile"):
    f = find("check_writers", r"\n\s*%s\s+10\^4:\s+([\d.]+)\s+10\^5:\s+([\d.]+)\s+10\^6:\s+([\d.]+)\s+ratio ([\d.]+)" % re.escape(kind))
    if f:
        found = True
        row("WriteAfterCheck %s, 10^6 errors (ns/error)" % kind, "%.1f" % f[2], "%.1f at 10^4" % f[0],
            "%.2f" % f[3], "<= 1.2", f[3] <= 1.2)
if not found:
    missing("WriteAfterCheck per error", "<= 1.2")

found = False
for kind in ("text+html", "text", "html"):
    f = find("check_writers", r"\n\s*%s\s+speed ([\d.]+) MB/s, memcpy ([\d.]+) MB/s, ratio ([\d.]+); heap ([\d.]+) bytes per error for ([\d.]+) bytes of output, ratio ([\d.]+)" % re.escape(kind))
    if f:
        found = True
        row("WriteAfterCheck %s, 10^6 errors, output (MB/s)" % kind, "%.1f" % f[0], "%.1f memcpy" % f[1],
            "%.3f" % f[2], ">= 0.10", f[2] >= 0.10)
        row("WriteAfterCheck %s, 10^6 errors, heap (bytes/error)" % kind, "%.1f" % f[3],
            "%.1f bytes of output" % f[4], "%.2f" % f[5], "<= 2", f[5] <= 2)
if not found:
    missing("WriteAfterCheck speed and heap", ">= 0.10, <= 2")

f = find("check_writers", r"text report, inside the append: ([\d.]+) ms, one fwrite: ([\d.]+) ms, ratio ([\d.]+)")
if f:
    row("Report file append, 10^6 errors, inside the append (ms)", "%.1f" % f[0], "%.1f one fwrite" % f[1],
        "%.2f" % f[2], "<= 1.5", f[2] <= 1.5)
else:
    missing("Report file append", "<= 1.5")

small = find("clean_driver", r"LaunchClean\s+10000 pairs:\s+([\d.]+) ns per pair")
middle = find("clean_driver", r"LaunchClean\s+100000 pairs:\s+([\d.]+) ns per pair")
large = find("clean_driver", r"LaunchClean\s+1000000 pairs:\s+([\d.]+) ns per pair")
f = find("clean_driver", r"per-pair\(10\^6\) / per-pair\(10\^4\) = ([\d.]+)")
if f and small and large:
    row("LaunchClean, 10^6 pairs (ns/pair)", "%.1f" % large[0], "%.1f at 10^4" % small[0], "%.2f" % f[0],
        "<= 1.2", f[0] <= 1.2)
else:
    missing("LaunchClean per pair", "<= 1.2")
f = find("clean_driver", r"exchange pass alone / whole LaunchClean at 10\^5 pairs = ([\d.]+)x")
if f and middle:
    launch_ms = middle[0] * 1e5 / 1e6
    passes = [b["real_time"] for b in bench_json("clean_driver") if b.get("name", "").startswith("BM_ExchangePass/")
              and b.get("time_unit") == "ms"]
    baseline = "%.1f exchange pass" % passes[0] if passes else "exchange pass"
    row("LaunchClean, 10^5 pairs, best run (ms)", "%.2f" % launch_ms, baseline, "%.1fx faster" % f[0], ">= 1000x",
        f[0] >= 1000)
else:
    missing("LaunchClean vs exchange pass", ">= 1000x")

f = find("sample_scaling", r"5000 objects ([\d.]+) ms .*, 50000 objects ([\d.]+) ms .*, ratio ([\d.]+)")
if f:
    row("Sample module load+check+clean+save layout, 50,000 objects (ms)", "%.1f" % f[1], "%.1f at 5,000" % f[0],
        "%.2f" % f[2], "<= 10", f[2] <= 10)
else:
    missing("Sample module scaling 50,000 vs 5,000 objects", "<= 10")

f = find("step_check", r"STEP check: worst ratio ([\d.]+)")
g = find("step_check", r"STEP check time per face, \d+ faces against \d+ faces: ([\d.]+)")
if f:
    row("STEP check (read, rules, report) vs read + BRepCheck_Analyzer, worst file", "see step_check_bench",
        "STEPControl_Reader + BRepCheck_Analyzer", "%.2f" % f[0], "<= 1.5", f[0] <= 1.5)
else:
    missing("STEP check vs read + BRepCheck_Analyzer", "<= 1.5")
if g:
    row("STEP check time per face, 10^5 vs 10^4 faces", "%.3f" % g[0], "10^4 faces", "%.2f" % g[0], "<= 1.3",
        g[0] <= 1.3)
else:
    missing("STEP check time per face 10^5 vs 10^4", "<= 1.3")

print("| figure | measured | baseline | ratio | goal | met |")
print("|---|---|---|---|---|---|")
for figure, measured, baseline, ratio, goal, met in rows:
    verdict = "" if met is None else ("yes" if met else "**no**")
    print("| %s | %s | %s | %s | %s | %s |" % (figure, measured, baseline, ratio, goal, verdict))
EOF
