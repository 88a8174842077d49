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

xvfb-run -a -s "-screen 0 1920x1200x24" \
    ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$jobs"
