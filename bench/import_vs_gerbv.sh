#!/usr/bin/env bash
# Import of every Gerber and drill file of the LimeSDR board against gerbv --export=png of the
# same files, measured in one run; prints the medians and the ratio (goal: ours at least 5 times
# faster).
#   ours (process)     lumora-render with the files and no image: start, import, exit;
#   ours (in process)  BM_LimeBoardIntoJob of lumora-bench, when that program is built;
#   gerbv              gerbv --export=png --window=1920x1080 --output=… with the same files.
# Settings (environment): LUMORA_BUILD (default build/release), LUMORA_SAMPLES (default the
# samples folder beside the tree), RUNS (default 5).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMORA_BUILD:-$root/build/release}
samples=${LUMORA_SAMPLES:-$root/../shared/samples}
runs=${RUNS:-5}
board=$samples/boards/limesdr-qpcie-altium
render=$build/bin/lumora-render
benchexe=$build/bin/lumora-bench

command -v gerbv >/dev/null || { echo "gerbv is not installed (apt-get install gerbv)" >&2; exit 2; }
[[ -x $render ]] || { echo "no $render: build lumora-render with the release preset" >&2; exit 2; }
shopt -s nullglob
files=("$board"/*.G* "$board"/*.TXT)
(( ${#files[@]} > 0 )) || { echo "no LimeSDR files in $board" >&2; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Median wall time in milliseconds of `runs` runs of the command.
median_ms() {
    local times=() t0 t1
    for ((k = 0; k < runs; ++k)); do
        t0=$(date +%s%N)
        "$@" >/dev/null 2>"$tmp/err" || { echo "failed: $*" >&2; cat "$tmp/err" >&2; exit 1; }
        t1=$(date +%s%N)
        times+=($(( (t1 - t0) / 1000 )))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}'
}

echo "files: ${#files[@]} ($(du -cb "${files[@]}" | tail -1 | cut -f1) bytes), runs: $runs"
# One untimed pass each, so both read the files from the page cache.
"$render" "${files[@]}" >/dev/null 2>&1 || true
gerbv --export=png --window=1920x1080 --output="$tmp/peer.png" "${files[@]}" >/dev/null 2>&1 || true

ours=$(median_ms "$render" "${files[@]}")
peer=$(median_ms gerbv --export=png --window=1920x1080 --output="$tmp/peer.png" "${files[@]}")
inproc=
if [[ -x $benchexe ]]; then
    inproc=$(LUMORA_SAMPLES=$samples QT_QPA_PLATFORM=offscreen "$benchexe" --benchmark_filter='^BM_LimeBoardIntoJob' \
                 --benchmark_format=csv 2>/dev/null | awk -F, '/BM_LimeBoardIntoJob/ {printf "%.1f", $3}')
fi

echo "gerbv --export=png:        $peer ms"
echo "lumora-render (process):   $ours ms   ratio $(awk -v a="$peer" -v b="$ours" 'BEGIN {printf "%.1f", a/b}')x"
if [[ -n $inproc ]]; then
    echo "import in process (bench): $inproc ms   ratio $(awk -v a="$peer" -v b="$inproc" 'BEGIN {printf "%.1f", a/b}')x"
fi
