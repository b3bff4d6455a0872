#!/usr/bin/env bash
# Builds the benchmark build (Release, -DVIDRAX_BENCH=ON) of this tree and,
# with --base, of an earlier commit beside it, then runs every benchmark with
# the earlier build as a compared side, pinned to the same cores, the sides
# taking turns round by round, the machine's load printed beside each figure.
#
#   tests/bench/run_benchmarks.sh [--base <commit>] [--rounds N] [--cores LIST]
#                                 [--only NAMES] [--no-build]
#
#   --base     a commit to compare with (built in build/bench-base); without
#              it, only this tree is timed
#   --rounds   rounds per benchmark (default 5; the figures are medians)
#   --cores    the cores every run is pinned to (default 0-3)
#   --only     a comma-separated subset of: conversion, conversion-load,
#              conversion-long, synccheck, batch, batch-parallel, analysis, analysis-large,
#              guistall, startup (analysis-large writes about 6.5 GB of media)
#   --no-build use the builds as they are
#
# The report goes to the console and to build/bench/results-<time>.txt.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
base=""
rounds=5
cores=0-3
only="conversion,conversion-load,conversion-long,synccheck,batch,batch-parallel,analysis,analysis-large,guistall,startup"
build=1
while [ $# -gt 0 ]; do
    case "$1" in
        --base) base=$2; shift 2 ;;
        --rounds) rounds=$2; shift 2 ;;
        --cores) cores=$2; shift 2 ;;
        --only) only=$2; shift 2 ;;
        --no-build) build=0; shift ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done

bench="$root/build/bench"
base_tree="$root/build/bench-base"
jobs=$(( $(nproc) > 4 ? 4 : $(nproc) ))
# Builds keep off the last cores of a larger machine (VIDRAX_BUILD_CORES).
build_cores=${VIDRAX_BUILD_CORES:-0-$(( $(nproc) > 6 ? 5 : $(nproc) - 1 ))}

configure_and_build() {
    local source=$1 folder=$2; shift 2
    taskset -c "$build_cores" cmake -S "$source" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DVIDRAX_BENCH=ON > /dev/null
    taskset -c "$build_cores" cmake --build "$folder" -j "$jobs" --target "$@"
}

if [ "$build" = 1 ]; then
    configure_and_build "$root" "$bench" Vidrax bench_conversion bench_synccheck bench_batch bench_analysis bench_guistall bench_startup
    if [ -n "$base" ]; then
        rm -rf "$base_tree/src"
        mkdir -p "$base_tree/src"
        git -C "$root" archive "$base" | tar -x -C "$base_tree/src"
        # The compared build's program, and its benchmarks that time code in process.
        configure_and_build "$base_tree/src" "$base_tree/build" Vidrax bench_analysis bench_startup
    fi
fi

results="$bench/results-$(date +%Y%m%d-%H%M%S).txt"
# The 30-minute input of the analysis is made once and shared by both builds.
export VIDRAX_TEST_MEDIA="$bench/media"
mkdir -p "$VIDRAX_TEST_MEDIA"

compare() {
    # The compared build's program or benchmark of the same name, if any.
    local file=$1
    if [ -n "$base" ] && [ -x "$base_tree/build/$file" ]; then
        echo "--compare $base_tree/build/$file"
    fi
}

run() {
    local name=$1; shift
    case ",$only," in *",$name,"*) ;; *) return 0 ;; esac
    {
        echo "=== $name: $*"
        echo "uptime before: $(uptime)"
    } | tee -a "$results"
    # shellcheck disable=SC2046
    taskset -c "$cores" "$@" 2>&1 | tee -a "$results"
    echo "uptime after: $(uptime)" | tee -a "$results"
}

{
    echo "benchmarks of $(git -C "$root" rev-parse --short HEAD)${base:+ against $base}, $rounds rounds, cores $cores"
    echo "machine: $(nproc) cores, $(uptime)"
} | tee "$results"

# shellcheck disable=SC2046
run conversion "$bench/bench/bench_conversion" "$rounds" 20 $(compare bin/Vidrax)
# Two busy loops on the same cores beside every side.
# shellcheck disable=SC2046
run conversion-load "$bench/bench/bench_conversion" "$rounds" 20 --load 2 $(compare bin/Vidrax)
# shellcheck disable=SC2046
run conversion-long "$bench/bench/bench_conversion" "$rounds" 120 --size 1920x1080 $(compare bin/Vidrax)
run synccheck "$bench/bench/bench_synccheck" "$rounds" 20
# shellcheck disable=SC2046
run batch "$bench/bench/bench_batch" "$rounds" $(compare bin/Vidrax)
# shellcheck disable=SC2046
run batch-parallel "$bench/bench/bench_batch" "$rounds" --parallel 4 $(compare bin/Vidrax)
# shellcheck disable=SC2046
run analysis "$bench/bench/bench_analysis" "$rounds" $(compare bench/bench_analysis)
run analysis-large "$bench/bench/bench_analysis" "$rounds" --large
run guistall "$bench/bench/bench_guistall"
# shellcheck disable=SC2046
run startup "$bench/bench/bench_startup" "$rounds" $(compare bench/bench_startup)

echo "report: $results"
