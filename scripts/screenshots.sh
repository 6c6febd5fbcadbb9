#!/usr/bin/env bash
# Takes the README's pictures with the program itself: the bot plays the test course (or a designed
# level) with a fixed seed, and each picture is one frame of that run, drawn offscreen. The same seed,
# course and screen give the same run, so the frames below always show the same moments. They were
# picked by looking at them: a change to the course, the bot or the tuning moves the moments, so look at
# the pictures again after one.
set -euo pipefail
build=${1:-build}
out=${2:-docs/images}
exe="$build/hollowmere"
mkdir -p "$out"

# name frame [level]: the moment it shows; the test course unless a designed level's counter is given
shots=(
  "level-start 40"  # just after Play: the first enemies ahead, the kill line full
  "fight 6040"      # the fourth level: a cut forearm flies, blood in the air, two "+10"s
  "done 1420"       # the first level won: the gem multiplier with its needle
  "shop 3568"       # the bot's visit to the shop before the third level, the machete just affordable
  "contact 405 0"      # the first designed level: the first pair at arm's length, seen whole
  "win_frame 1610 0"   # the first designed level won: the lift framed, the level's money counted up
  "done_screen 1720 0" # its done screen: the counted money, the needle, the gems flying to the purse
  "trail 1060 0"       # the second pair: the bat's ribbon mid-swing, a "+10" over the kill
  "finisher 1120 0"    # the level's last kill in slow motion: the body in the air, every icon crossed
)

pids=()
for shot in "${shots[@]}"; do
  read -r name frame level <<<"$shot"
  course=(--level-file levels/test_course.json)
  [ -n "${level:-}" ] && course=(--level "$level")
  (
    data=$(mktemp -d "${TMPDIR:-/tmp}/hollowmere-shot.XXXXXX")
    trap 'rm -rf "$data"' EXIT
    "$exe" --headless --autoplay --seed 1 "${course[@]}" --screen 360x640 \
      --data-dir "$data" --frames "$frame" --screenshot "$out/$name.png" --at-frame "$frame" >/dev/null
    echo "screenshots: $out/$name.png (frame $frame)"
  ) &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
exit $failed
