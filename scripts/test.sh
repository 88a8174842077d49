#!/usr/bin/env bash
# Builds ORNEX with every test program and runs all tests (under a virtual display).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir=${ORNEX_BUILD_DIR:-build}
jobs=$(nproc)
export CCACHE_BASEDIR="$(dirname "$PWD")" CCACHE_NOHASHDIR=1

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" -j "$jobs"

# The state reader, and the VST3 component as a host restores a project, under AddressSanitizer
# and UndefinedBehaviorSanitizer, fed random and mutated states for a bounded time (a finding
# fails the run).
fuzz_log="$build_dir/fuzz-state.log"
if ORNEX_BUILD_DIR="$build_dir" bash scripts/fuzz-state.sh "${ORNEX_FUZZ_SECONDS:-60}" > "$fuzz_log" 2>&1; then
    echo "State fuzzers: clean, $(grep -o 'number_of_executed_units: *[0-9]*' "$fuzz_log" | grep -o '[0-9]*$' | paste -sd' ') inputs (the reader; the host's path) (log: $fuzz_log)"
else
    cat "$fuzz_log"
    echo "State fuzzers: FAILED (log: $fuzz_log)"
    exit 1
fi

xvfb-run -a -s "-screen 0 1920x1200x24" \
    ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$jobs"
