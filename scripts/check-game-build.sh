#!/usr/bin/env bash
# What `make game` builds must be all the program reads: the program target alone, built in a fresh
# folder, plays a level headless (drawn offscreen, so every picture and model is loaded) and must not
# warn of anything missing. `make test` builds every target, so a generator the program forgot to
# depend on would pass there and leave a player with white pictures and magenta weapons.
set -euo pipefail
build=${1:-build-game-only}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
rm -rf "$build"
cmake -S . -B "$build" ${CMAKE_FLAGS:-} >/dev/null
cmake --build "$build" -j "$jobs" --target hollowmere >/dev/null
data=$(mktemp -d "${TMPDIR:-/tmp}/hollowmere-check.XXXXXX")
trap 'rm -rf "$data"' EXIT
# Ten seconds of the first level drawn: the start screen, Play, the walk and the first fight.
out=$(SDL_VIDEODRIVER=offscreen "$build/hollowmere" --headless --autoplay --seed 1 --level 0 \
  --data-dir "$data" --frames 600 --screenshot "$data/shot.png" --at-frame 600 2>&1)
echo "$out" | grep -q "GA | Start | 1" || { echo "check-game-build: the level did not start"; echo "$out"; exit 1; }
if echo "$out" | grep -E "(warning|error): " >&2; then
  echo "check-game-build: the program built alone reads content that was not built (above)" >&2
  exit 1
fi
echo "check-game-build: the program built alone plays with all its content"
