#!/usr/bin/env bash
# Plays the game: in a window where one can be opened, otherwise the headless autoplay demo of three
# levels in a fresh, throw-away data folder, ending with its summary. Arguments after the build folder go
# to the program in either case (later flags win, so `--levels 1` shortens the demo).
set -euo pipefail
build=${1:-build}
shift || true
exe="$build/hollowmere"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && "$exe" --probe-window >/dev/null 2>&1; then
  exec "$exe" "$@"
fi
data=$(mktemp -d "${TMPDIR:-/tmp}/hollowmere-play.XXXXXX")
trap 'rm -rf "$data"' EXIT
echo "play: no window can be opened here; the bot plays three levels headless (data in $data)."
"$exe" --headless --autoplay --levels 3 --data-dir "$data" "$@"
