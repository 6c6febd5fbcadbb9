#!/usr/bin/env bash
# ctest's web test: run.sh NATIVE_BUILD WEB_BUILD SCREENSHOT. Exit 77 (skipped) without the tools.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for tool in emcc chromium /usr/bin/python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "web test: skipped: $tool is not installed (scripts/install-deps.sh --web)"
    exit 77
  fi
done
if ! /usr/bin/python3 -c "import websocket" 2>/dev/null; then
  echo "web test: skipped: python3-websocket is not installed (scripts/install-deps.sh --web)"
  exit 77
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
start=$(date +%s)
if ! bash "$here/../../scripts/web-build.sh" "$1" "$2" >"$log" 2>&1; then
  tail -40 "$log"
  echo "web test: the browser build failed"
  exit 1
fi
echo "web test: browser build up to date in $(($(date +%s) - start)) s"
exec /usr/bin/python3 "$here/web_test.py" "$2" "$3"
