#!/usr/bin/env bash
# Installs the dependencies, builds ORNEX.vst3, installs it into ~/.vst3 and renders a
# demo through the built bundle.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir=${ORNEX_BUILD_DIR:-build}
export CCACHE_BASEDIR="$(dirname "$PWD")" CCACHE_NOHASHDIR=1

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" -j "$(nproc)" --target ORNEX_VST3 ornex-host

bundle="$build_dir/ORNEX_artefacts/Release/VST3/ORNEX.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/ORNEX.vst3"
cp -r "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/ORNEX.vst3"

demo="$PWD/$build_dir/ornex-demo.wav"
"$build_dir/tools/ornex-host" render "$HOME/.vst3/ORNEX.vst3" --out "$demo" --seconds 8 --tempo 120 --play
echo "Demo written to $demo"
