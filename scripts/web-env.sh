# Sourced by the web scripts: what emscripten's tools need from the Node.js on PATH. Debian's emscripten
# finds its JavaScript modules (acorn and the rest) under /usr/share/nodejs, where a Node.js from outside
# Debian does not look, and Node 18 and later's built-in fetch breaks its loader of the .wasm file.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
case " ${NODE_OPTIONS:-} " in
  *" --no-experimental-fetch "*) ;;
  *) export NODE_OPTIONS="${NODE_OPTIONS:+$NODE_OPTIONS }--no-experimental-fetch" ;;
esac
