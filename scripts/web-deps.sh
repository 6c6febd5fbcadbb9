#!/usr/bin/env bash
# The libraries of the WebAssembly build, from Debian's own source packages at the versions the native
# build links: fetched with apt-get through a private deb-src list (the system's apt configuration is
# left as it is), unpacked by dpkg-source (which checks every file against the checksums of the signed
# .dsc), built with emscripten and installed into <web build>/prefix. A stamp naming the versions and
# this script skips all of it the next time.
#
#   scripts/web-deps.sh [WEB_BUILD_FOLDER]      (default build-web)
#
# OpenAL and WebGL 2 come with emscripten; the header-only libraries (nlohmann-json, GLM, tweeny, stb,
# tinygltf) are used from their Debian -dev packages through a folder of links, so that no other system
# header reaches the compiler.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/.."

web=$(realpath -m "${1:-build-web}")
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
deps="$web/deps"
prefix="$web/prefix"

# Source package = version, the versions Debian 12 builds its own -dev packages from.
pins=(
  "bullet=3.24+dfsg-2"
  "sqlite3=3.40.1-2+deb12u2"
  "libsdl2=2.26.5+dfsg-1"
  "libogg=1.3.5-3"
  "libvorbis=1.3.7-1"
)

stamp="$prefix/.stamp-$( (printf '%s\n' "${pins[@]}"; cat "$here/web-deps.sh") | sha256sum | cut -c1-16)"
if [ -f "$stamp" ]; then
  exit 0
fi

for tool in emcc emcmake emconfigure emmake apt-get dpkg-source tclsh; do
  command -v "$tool" >/dev/null || {
    echo "web-deps: $tool is missing; run scripts/install-deps.sh --web" >&2
    exit 1
  }
done
source "$here/web-env.sh"

rm -rf "$prefix" "$deps/src"
mkdir -p "$prefix/include" "$prefix/lib" "$deps/src" "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial" \
  "$deps/downloads" "$deps/apt/sources.list.d"

# The deb-src list: the system's own archive lines with the type changed, nothing else.
src_list="$deps/apt/sources.list"
: >"$src_list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  case "$f" in
    *.sources) sed 's/^Types:.*\bdeb\b.*/Types: deb-src/' "$f" >"$deps/apt/sources.list.d/$(basename "$f")" ;;
    *) grep -E '^deb ' "$f" | sed 's/^deb /deb-src /' >>"$src_list" || true ;;
  esac
done
apt_opts=(
  -o "Dir::Etc::SourceList=$src_list"
  -o "Dir::Etc::SourceParts=$deps/apt/sources.list.d"
  -o "Dir::State::Lists=$deps/apt/lists"
  -o "Dir::Cache=$deps/apt/cache"
  -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=root"
)
echo "web-deps: the source package lists (private, in $deps/apt)"
apt-get "${apt_opts[@]}" update -qq

cd "$deps/downloads"
for pin in "${pins[@]}"; do
  echo "web-deps: fetching $pin"
  apt-get "${apt_opts[@]}" source --download-only -qq "$pin"
done
for pin in "${pins[@]}"; do
  name=${pin%%=*}
  version=${pin#*=}
  dsc="${name}_${version#*:}.dsc"
  # Without --no-check: a file that does not match the .dsc checksums stops the script here.
  dpkg-source --no-copy -x "$dsc" "$deps/src/$name" >/dev/null
done

build_cmake() { # <source> <build> <cmake options...>
  local src=$1 bld=$2
  shift 2
  emcmake cmake -S "$src" -B "$bld" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$bld" -j "$jobs" >/dev/null
  cmake --install "$bld" >/dev/null
}

echo "web-deps: Bullet"
build_cmake "$deps/src/bullet" "$deps/build/bullet" -DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
  -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF \
  -DINSTALL_LIBS=ON -DUSE_DOUBLE_PRECISION=OFF -DCMAKE_CXX_FLAGS="-O2 -Wno-everything"
# Its install leaves out the headers everyone includes first.
cp "$deps/src/bullet/src/"btBullet*Common.h "$prefix/include/bullet/"

echo "web-deps: SQLite"
# The source tree makes its one-file form with host tools (tclsh, its own lemon); that file is built here.
mkdir -p "$deps/build/sqlite-host"
(cd "$deps/build/sqlite-host" && "$deps/src/sqlite3/configure" >/dev/null && make -j "$jobs" sqlite3.c >/dev/null)
emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$deps/build/sqlite-host/sqlite3.c" \
  -o "$deps/build/sqlite3.o"
emar rcs "$prefix/lib/libsqlite3.a" "$deps/build/sqlite3.o"
cp "$deps/build/sqlite-host/sqlite3.h" "$prefix/include/"

echo "web-deps: SDL2"
build_cmake "$deps/src/libsdl2" "$deps/build/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF

# libogg's CMake build finds no type sizes under emscripten; its autotools build does.
build_autotools() { # <source> <build> <configure options...>
  local src=$1 bld=$2
  shift 2
  mkdir -p "$bld"
  (cd "$bld" && emconfigure "$src/configure" --prefix="$prefix" --disable-shared --enable-static \
    "$@" >/dev/null && emmake make -j "$jobs" >/dev/null &&
    emmake make install >/dev/null)
}
echo "web-deps: libogg, libvorbis"
build_autotools "$deps/src/libogg" "$deps/build/libogg" CFLAGS=-O2
build_autotools "$deps/src/libvorbis" "$deps/build/libvorbis" --with-ogg="$prefix" --disable-oggtest \
  --disable-docs --disable-examples CFLAGS=-O2

# The header-only libraries: links to their Debian headers, the only system headers the build sees.
headers="$prefix/system-headers"
mkdir -p "$headers"
for h in /usr/include/nlohmann /usr/include/glm /usr/include/tweeny /usr/include/stb /usr/include/tiny_gltf.h; do
  [ -e "$h" ] || { echo "web-deps: $h is missing; run scripts/install-deps.sh" >&2; exit 1; }
  ln -sfn "$h" "$headers/$(basename "$h")"
done

rm -rf "$deps/build"
touch "$stamp"
echo "web-deps: done, in $prefix"
