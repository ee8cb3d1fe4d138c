#!/usr/bin/env bash
# Times the perft mode from the start position with hyperfine (Debian package
# hyperfine), and the reference engine's perft for scale when it is installed.
# Usage: bench/perft.sh [build directory] [depth]
set -euo pipefail
build=${1:-build}
depth=${2:-5}
engine="$build/korvalein"
[ -x "$engine" ] || { echo "no engine at $engine: build it first" >&2; exit 1; }
engine=$(realpath "$engine")
command -v hyperfine >/dev/null || { echo "hyperfine is not installed (apt-get install hyperfine)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"  # the engine writes its log into the current directory

runs=(-N "$engine perft $depth" "$engine perft $depth bughouse")
hyperfine -w 1 -r 10 "${runs[@]}"
for variant in crazyhouse bughouse; do
    echo "$variant depth $depth: $("$engine" perft "$depth" "$variant" | tail -1)"
done
if [ -x /usr/games/sjeng ]; then
    hyperfine -w 1 -r 10 "printf 'variant crazyhouse\nperft $depth\nquit\n' | /usr/games/sjeng > /dev/null"
fi
