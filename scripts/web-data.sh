#!/usr/bin/env bash
# The browser's copy of the generated content and of the fonts, made smaller for the download (web-build.sh
# runs it; the native build plays and draws its own files):
# - the WAV sound effects are encoded as Ogg Vorbis under their own names, so that content names them as
#   before: the audio loader tells the two formats apart by their first bytes, not by the name;
# - the fonts keep only the code points engine/ui/Font.cpp bakes into its atlas (read from its kRanges),
#   the only ones a label can ever draw, and drop the hinting, which stb_truetype does not read: the
#   outlines and advances of every glyph kept are the same, and so is the atlas.
# Files are made again only when their source is newer, and OUT/.stamp is touched when anything changed
# (the program's link depends on it: the data is packed into hollowmere.data then).
#
#   scripts/web-data.sh CONTENT_GEN OUT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
gen=$(realpath "$1")
out=$(realpath -m "$2")
fonts=/usr/share/fonts/truetype/dejavu
# Ogg Vorbis quality (sox -C) of the effects: short synthesised clips, mostly noise bursts and tones.
quality=${HM_WEB_SOUND_QUALITY:-3}

for tool in sox /usr/bin/pyftsubset; do
  command -v "$tool" >/dev/null || {
    echo "web-data: $tool is missing; run scripts/install-deps.sh --web" >&2
    exit 1
  }
done

changed=0
# Whether TARGET is newer than each of the sources (this script among them).
up_to_date() {
  local target=$1
  shift
  [ -f "$target" ] || return 1
  for s in "$@" "$here/web-data.sh"; do
    [ "$target" -nt "$s" ] || return 1
  done
}
# Made beside the target and moved over it, so that a failure leaves no half-written file behind.
make_file() {  # make_file TARGET COMMAND... (the command writes "$TARGET.part")
  local target=$1
  shift
  mkdir -p "$(dirname "$target")"
  "$@"
  mv "$target.part" "$target"
  changed=1
}

# The generated content, as the native build has it, but for the music generator's intermediates.
declare -A wanted=()
while IFS= read -r -d '' f; do
  f=${f#./}
  src="$gen/$f"
  dst="$out/content-gen/$f"
  wanted["$dst"]=1
  up_to_date "$dst" "$src" && continue
  case "$f" in
    *.wav) make_file "$dst" sox -R "$src" -t ogg -C "$quality" "$dst.part" ;;
    *) make_file "$dst" cp "$src" "$dst.part" ;;
  esac
done < <(cd "$gen" && find . -path ./midi -prune -o -type f -print0)
if [ -d "$out/content-gen" ]; then
  while IFS= read -r -d '' f; do
    [ -n "${wanted[$f]:-}" ] || { rm -f "$f"; changed=1; }
  done < <(find "$out/content-gen" -type f -print0)
fi

# The code points of the atlas: "constexpr Range kRanges[] = {{0x20, 0x5F}, ...};" (first, count).
font_source="$here/../engine/ui/Font.cpp"
unicodes=$(/usr/bin/python3 - "$font_source" <<'EOF'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
m = re.search(r"kRanges\[\]\s*=\s*\{(.*?)\};", text, re.S)
pairs = re.findall(r"\{\s*(0x[0-9A-Fa-f]+|\d+)\s*,\s*(0x[0-9A-Fa-f]+|\d+)\s*\}", m.group(1)) if m else []
if not pairs:
    sys.exit(f"web-data: {sys.argv[1]}: no kRanges table of {{first, count}} pairs")
print(",".join(f"{int(a, 0):X}-{int(a, 0) + int(n, 0) - 1:X}" for a, n in pairs))
EOF
)
for face in DejaVuSans DejaVuSans-Bold; do
  src="$fonts/$face.ttf"
  dst="$out/fonts/$face.ttf"
  up_to_date "$dst" "$src" "$font_source" && continue
  # (FFTM, a font editor's timestamps, is dropped with a warning.)
  make_file "$dst" /usr/bin/pyftsubset "$src" --unicodes="$unicodes" --no-hinting --layout-features= \
    --output-file="$dst.part" 2> >(grep -v "FFTM NOT subset" >&2)
done

if [ "$changed" = 1 ] || [ ! -f "$out/.stamp" ]; then
  touch "$out/.stamp"
fi
