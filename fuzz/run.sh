#!/usr/bin/env bash
# `make fuzz`: runs each libFuzzer target of <build> for <seconds>, seeded with the saved corpus and the
# content the project ships and generates. New crashes are kept as files in fuzz/crashes/<target>/ (ctest
# replays them, so commit each with its fix); the saved corpus fuzz/corpus/<target>/ is then minimised
# to the inputs that still add coverage, then to the smallest of them within FUZZ_CORPUS_KB (48 KB a
# target) so that it stays small.
# Usage: fuzz/run.sh <build> <seconds> [targets...]
set -uo pipefail
build=$1
seconds=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then  # every target the build made
  for exe in "$build"/fuzz/hm_fuzz_*; do
    [ -x "$exe" ] && targets+=("${exe##*/hm_fuzz_}")
  done
fi

seed() {  # seed <dir> <files...>: copies the files that exist
  local dir=$1
  shift
  for f in "$@"; do
    [ -f "$f" ] && cp "$f" "$dir/$(echo "$f" | tr '/' '_')"
  done
  return 0
}

# A hostile header may ask for any amount of memory; like the system's malloc, give it null (the
# decoders check) rather than stopping. Requests up to the limit below are still reported.
export ASAN_OPTIONS=${ASAN_OPTIONS:-allocator_may_return_null=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/fuzz/lsan.supp}

for t in "${targets[@]}"; do
  exe=$build/fuzz/hm_fuzz_$t
  if [ ! -x "$exe" ]; then
    echo "fuzz: $exe is not built" >&2
    exit 1
  fi
  corpus=$root/fuzz/corpus/$t
  crashes=$root/fuzz/crashes/$t
  work=$build/fuzz-work/$t
  seeds=$build/fuzz-seeds/$t
  rm -rf "$seeds"
  mkdir -p "$corpus" "$crashes" "$work" "$seeds"
  gen=()
  for g in "$build/content-gen" "$root/build/content-gen"; do
    [ -d "$g" ] && gen+=("$g")
  done
  case $t in
    content_json) max=4096; seed "$seeds" $(find "$root/content" "$root/tests/fixtures/assets" -name '*.json') ;;
    gltf) max=65536; seed "$seeds" "$root"/tests/fixtures/models/*.glb $(find "${gen[@]}" -name '*.glb' 2>/dev/null) ;;
    wav) max=2048; seed "$seeds" "$root"/tests/fixtures/sounds/*.wav $(find "${gen[@]}" -name '*.wav' 2>/dev/null) ;;
    ogg) max=8192; seed "$seeds" "$root"/tests/fixtures/sounds/*.ogg $(find "${gen[@]}" -name '*.ogg' 2>/dev/null) ;;
    texture) max=4096 ;;
    settings) max=16384 ;;
    replay_file) max=4096 ;;
    drags) max=2048 ;;
    sprite) max=4096; seed "$seeds" "$root"/tests/fixtures/textures/* $(find "${gen[@]}" -name '*.png' -size -4k 2>/dev/null) ;;
    animator_controller) max=16384; seed "$seeds" "$root"/content/animation/*.json ;;
    spline_path) max=4096 ;;
    services_config) max=1024; seed "$seeds" "$root/content/config/services.json" ;;
    *) echo "fuzz: no such target $t" >&2; exit 1 ;;
  esac
  echo "fuzz: $t for ${seconds}s"
  before=$(ls "$crashes" | wc -l)
  # Fork mode goes on after a crash, so one run finds more than one; each is kept in $crashes.
  "$exe" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -max_total_time="$seconds" \
    -max_len=$max -timeout=10 -rss_limit_mb=3072 -artifact_prefix="$crashes/" -print_final_stats=1 \
    "$work" "$corpus" "$seeds" 2>"$build/fuzz-$t.log"
  echo "fuzz: $t: $(grep -E '^#[0-9]+: cov' "$build/fuzz-$t.log" | tail -1)"
  echo "fuzz: $t: $(( $(ls "$crashes" | wc -l) - before )) new crash files in fuzz/crashes/$t"
  # Keep only what adds coverage, small files first.
  merged=$build/fuzz-merged/$t
  rm -rf "$merged"
  mkdir -p "$merged"
  "$exe" -merge=1 -max_len=$max -timeout=10 -rss_limit_mb=3072 "$merged" "$corpus" "$work" "$seeds" \
    >"$build/fuzz-$t-merge.log" 2>&1
  rm -rf "$corpus"
  mkdir -p "$corpus"
  budget=$(( ${FUZZ_CORPUS_KB:-48} * 1024 ))
  used=0
  while read -r size file; do
    [ $(( used + size )) -gt $budget ] && break
    cp "$file" "$corpus"/
    used=$(( used + size ))
  done < <(find "$merged" -type f -printf '%s %p\n' | sort -n)
  echo "fuzz: $t: corpus of $(ls "$corpus" | wc -l) files, $(( used / 1024 )) KB"
done
