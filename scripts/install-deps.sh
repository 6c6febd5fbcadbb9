#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, and only the missing ones.
# This is the one place that names them; running it again changes nothing.
set -euo pipefail

packages=(
  g++ cmake make pkg-config clang-format
  libbullet-dev
  libsdl2-dev
  libgles-dev libegl-dev libgl-dev libopengl-dev libgl1-mesa-dri libegl-mesa0 libegl1 libgles2
  xvfb xauth
  libopenal-dev libvorbis-dev
  libsqlite3-dev
  nlohmann-json3-dev libglm-dev libtinygltf-dev libtweeny-dev libstb-dev
  fonts-dejavu-core fonts-dejavu-extra
  libgtest-dev libgmock-dev libbenchmark-dev
  sox libsox-fmt-base
  fluidsynth timgm6mb-soundfont
)
# `make fuzz` only (install-deps.sh --fuzz): clang with libFuzzer and its sanitizer runtimes.
fuzz_packages=(clang libclang-rt-dev)
# `make web` and the web test only (install-deps.sh --web): the WebAssembly compiler, the tools that
# fetch and unpack the Debian source packages its libraries are built from (scripts/web-deps.sh), the
# browser the test drives and the DevTools client it drives it with (Debian's own python3), and the font
# subsetter that cuts the browser's fonts down to the glyphs the game can draw (scripts/web-data.sh).
web_packages=(emscripten dpkg-dev xz-utils autoconf automake libtool chromium python3-websocket fonttools)
for group in "$@"; do
  case "$group" in
    --fuzz) packages+=("${fuzz_packages[@]}") ;;
    --web) packages+=("${web_packages[@]}") ;;
    *) echo "install-deps: unknown group $group (--fuzz, --web)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
