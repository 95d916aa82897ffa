#!/usr/bin/env bash
# Runs the fuzz targets of tests/fuzz (built with -DKETH_FUZZ=ON) on their seed corpora and
# dictionaries, one after another, and fails when any of them finds a fault.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: scripts/fuzz.sh [--build DIR] [--seconds N | --runs N] [--fork N] [--keep DIR] [TARGET...]

Runs each fuzz target (all of them when none is named, e.g. message_text mail_run) on a
scratch copy of its seed corpus tests/fuzz/corpus/TARGET with its dictionary, and stops
with status 1 at the first target that finds a fault. The input that shows the fault is
left in DIR/findings (see docs/fuzzing.md for turning it into a regression case).

  --build DIR    the build folder configured with -DKETH_FUZZ=ON (default: build-fuzz)
  --seconds N    run each target for N seconds (default: 7)
  --runs N       run each target for N executions instead
  --fork N       N fuzzing processes per target (libFuzzer's -fork), for long runs
  --keep DIR     grow the corpora in DIR/TARGET (kept between calls) instead of a
                 scratch folder that is removed afterwards
  --help         this text

Exit status: 0 no finding, 1 a target found a fault, 2 wrong use or a missing build.
EOF
}

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds=7
runs=""
fork=""
keep=""
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --help | -h) usage; exit 0 ;;
    --build) build=$(cd "${2:?--build needs a folder}" && pwd); shift 2 ;;
    --seconds) seconds="${2:?--seconds needs a number}"; shift 2 ;;
    --runs) runs="${2:?--runs needs a number}"; shift 2 ;;
    --fork) fork="${2:?--fork needs a number}"; shift 2 ;;
    --keep) mkdir -p "${2:?--keep needs a folder}"; keep=$(cd "$2" && pwd); shift 2 ;;
    -*) echo "fuzz.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/tests/fuzz/fuzz_*.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("${name#fuzz_}")
  done
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/keth-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
findings="$build/findings"
mkdir -p "$findings"

for target in "${targets[@]}"; do
  program="$build/fuzz_$target"
  seeds="$root/tests/fuzz/corpus/$target"
  if [ ! -x "$program" ] || [ ! -d "$seeds" ]; then
    echo "fuzz.sh: no target $target (build $program with -DKETH_FUZZ=ON; seeds in $seeds)" >&2
    exit 2
  fi
  corpus="${keep:-$scratch}/$target"
  mkdir -p "$corpus"
  # One allocation above 512 MB is a finding (the readers cap theirs well below); the whole
  # process may grow to 4 GB, as AddressSanitizer keeps freed memory for a while.
  options=(-artifact_prefix="$findings/$target-" -print_final_stats=1 -malloc_limit_mb=512
           -rss_limit_mb=4096)
  if [ -n "$runs" ]; then options+=(-runs="$runs"); else options+=(-max_total_time="$seconds"); fi
  if [ -n "$fork" ]; then options+=(-fork="$fork" -ignore_crashes=0); fi
  dict="$root/tests/fuzz/$target.dict"
  if [ -f "$dict" ]; then options+=(-dict="$dict"); fi
  if [ -n "$runs" ]; then length="$runs runs"; else length="$seconds s"; fi
  echo "== $target: $length${fork:+, $fork processes}"
  log="$scratch/$target.log"
  if ! "$program" "${options[@]}" "$corpus" "$seeds" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz.sh: $target found a fault; its input is in $findings" >&2
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)|^Done |^#[0-9]+.*DONE' "$log" || tail -n 3 "$log"
done
echo "fuzz.sh: no finding in ${#targets[@]} targets"
