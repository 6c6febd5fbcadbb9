#!/usr/bin/env bash
# Plays the game: in a window where there is a display, otherwise the headless autoplay demo.
set -euo pipefail
build=${1:-build}
shift || true
exe="$build/hollowmere"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi
echo "play: no display here; running the game headless for 60 s of game time."
exec "$exe" --headless --seconds 60 "$@"
