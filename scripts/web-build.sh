#!/usr/bin/env bash
# `make web`: the game for a browser in <web build>/hollowmere.html (.js, .wasm, .data). The content
# generators run natively (the native build's game_content), web-data.sh makes the browser's smaller copy
# of their output and of the fonts, the libraries come from web-deps.sh, and the program is built with
# emscripten. Serve the folder and open the page (README.md).
#
#   scripts/web-build.sh [NATIVE_BUILD] [WEB_BUILD]      (defaults build, build-web)
#
# HM_WEB_BUILD_TYPE (default Release: -O3) is the program's CMake build type. MinSizeRel (-Os) builds a
# program that does not yet read scenes/game.json (clearFlags: unknown value "Sky").
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/.."
native=${1:-build}
web=${2:-build-web}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake_flags=${CMAKE_FLAGS:--DCMAKE_BUILD_TYPE=RelWithDebInfo}

# A native build folder that is there is used as it is (the web test runs inside one).
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S . -B "$native" $cmake_flags >/dev/null
fi
cmake --build "$native" -j "$jobs" --target game_content
bash "$here/web-data.sh" "$native/content-gen" "$web/data"
JOBS=$jobs bash "$here/web-deps.sh" "$web"

source "$here/web-env.sh"
emcmake cmake -S . -B "$web" -DCMAKE_BUILD_TYPE="${HM_WEB_BUILD_TYPE:-Release}" -DHM_WERROR=ON \
  -DHM_WEB_PREFIX="$(realpath "$web")/prefix" -DHM_WEB_DATA="$(realpath "$web")/data" >/dev/null
cmake --build "$web" -j "$jobs" --target hollowmere
echo "web: $web/hollowmere.html (serve the folder, e.g. python3 -m http.server -d $web, and open the page)"
