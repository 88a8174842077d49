#!/usr/bin/env bash
# Builds the two state fuzzers with clang under AddressSanitizer and UndefinedBehaviorSanitizer in
# a build folder of its own (only the shared code, the fuzzers and the benchmarks, which are built
# here only so that clang keeps building them, never run), then runs each fuzzer for the given
# number of seconds (default 60): the plug-in's state reader alone, and the VST3 component as a
# host restores a project, wrapper trailer included. Seeds: the reference blobs in tests/fixtures,
# plus the blobs the state tests write when their test program has been built in the normal
# build folder; the host fuzzer adds the wrapper's trailer to each.
# A finding is written to the build folder as crash-* and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build_dir=${ORNEX_FUZZ_BUILD_DIR:-build-fuzz}
tests_build_dir=${ORNEX_BUILD_DIR:-build}
corpus="$build_dir/state-corpus"
export CCACHE_BASEDIR="$(dirname "$PWD")" CCACHE_NOHASHDIR=1

# -O1 with line tables: quick to compile on a CI machine, with stack traces that name lines.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DORNEX_BUILD_TESTS=OFF -DORNEX_BUILD_BENCH=ON -DORNEX_BUILD_FUZZERS=ON
cmake --build "$build_dir" -j "$(nproc)" --target ornex_state_fuzzer ornex_host_state_fuzzer ornex_benchmarks

mkdir -p "$corpus"
cp tests/fixtures/state-*.bin "$corpus"/
state_tests="$tests_build_dir/tests/ornex_state_tests"
if [ -x "$state_tests" ]; then
    HOME="$(mktemp -d)" ORNEX_STATE_CORPUS="$PWD/$corpus" "$state_tests" --gtest_filter='StateSeeds.*' >/dev/null
fi

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
host_corpus="$(cd "$build_dir" && pwd)/host-state-corpus"
mkdir -p "$host_corpus"
cp "$corpus"/state-*.bin "$host_corpus"/

cd "$build_dir"
fuzz() {
    "./tests/fuzz/$1" -max_total_time="$seconds" -max_len=4096 -timeout=20 -rss_limit_mb=4096 \
        -print_final_stats=1 "$2"
}
fuzz ornex_state_fuzzer state-corpus
ORNEX_HOST_STATE_CORPUS="$host_corpus" fuzz ornex_host_state_fuzzer "$host_corpus"
