#!/usr/bin/env bash
# Long random play with the invariant checks on:
#   scripts/fuzz-play.sh SEEDS KEYS
# SEEDS is a number, a range A-B or a comma list of both. For each seed the
# game runs headless on a private copy of lib/: the prefix script
# tests/fuzz/play_prefix.keys makes a character, then {random:KEYS:SEED}.
# Status 0, or 3 (the script ran out), is success; status 5 (an invariant
# failed), a sanitizer report or any other status fails the seed.
# QUELMIRE_BIN picks the program (default build/asan/quelmire, else
# build/quelmire); QUELMIRE_PLAY_TIMEOUT the seconds per seed (default 60);
# QUELMIRE_PLAY_JOBS how many seeds run at once (default 1).
# QUELMIRE_PLAY_ARENA=PICTURE starts each seed instead on a level drawn for
# scenario_save (tests/fuzz/play_arena.txt has monsters all around), so the
# random keys meet monsters at once; the prefix then only passes the news.
set -uo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 2 ]; then
  echo "usage: scripts/fuzz-play.sh SEEDS KEYS" >&2
  exit 2
fi
seeds_arg=$1 keys=$2
bin=${QUELMIRE_BIN:-}
if [ -z "$bin" ]; then
  if [ -x build/asan/quelmire ]; then bin=build/asan/quelmire; else bin=build/quelmire; fi
fi
bin=$(realpath "$bin")
limit=${QUELMIRE_PLAY_TIMEOUT:-60}
arena=${QUELMIRE_PLAY_ARENA:-}
[ -n "$arena" ] && arena=$(realpath "$arena")
# Each line says which start its seed had.
set_name=town
[ -n "$arena" ] && set_name=arena
jobs=${QUELMIRE_PLAY_JOBS:-1}

seeds=()
IFS=',' read -ra parts <<<"$seeds_arg"
for part in "${parts[@]}"; do
  if [[ $part =~ ^([0-9]+)-([0-9]+)$ ]]; then
    for ((s = BASH_REMATCH[1]; s <= BASH_REMATCH[2]; s++)); do seeds+=("$s"); done
  elif [[ $part =~ ^[0-9]+$ ]]; then
    seeds+=("$part")
  else
    echo "fuzz-play: bad seed list '$seeds_arg'" >&2
    exit 2
  fi
done
[[ $keys =~ ^[0-9]+$ ]] || { echo "fuzz-play: bad key count '$keys'" >&2; exit 2; }

root=$(mktemp -d "${TMPDIR:-/tmp}/quelmire-play-XXXXXX")
trap 'rm -rf "$root"' EXIT

# One seed; prints a line and returns non-zero when it fails.
play_one() {
  local seed=$1 dir="$root/$1"
  mkdir -p "$dir/lib"
  local sub
  for sub in lib/*/; do
    sub=$(basename "$sub")
    case $sub in
      data|apex|save|bone|user) mkdir -p "$dir/lib/$sub" ;;
      *) cp -r "lib/$sub" "$dir/lib/$sub" ;;
    esac
  done
  local args=(-n)
  if [ -n "$arena" ]; then
    if ! ( cd "$dir" && QUELMIRE_MACHINE=headless QUELMIRE_CLOCK=1700000000 Quelmire_PATH="$dir/lib/" \
        "$(dirname "$bin")/scenario_save" "$arena" Arena >/dev/null 2>"$dir/stderr.txt" ); then
      echo "seed $seed ($set_name): FAILED (scenario_save refused $arena)"
      sed 's/^/  | /' "$dir/stderr.txt"
      return 1
    fi
    args=(-uArena)
    printf ' {wait:10} {wait:10}{random:%s:%s}\n' "$keys" "$seed" >"$dir/keys.txt"
  else
    { cat tests/fuzz/play_prefix.keys; printf '{random:%s:%s}\n' "$keys" "$seed"; } >"$dir/keys.txt"
  fi
  ( cd "$dir" &&
    env QUELMIRE_MACHINE=headless QUELMIRE_CLOCK=1700000000 QUELMIRE_CHECK=1 \
      QUELMIRE_KEYS="$dir/keys.txt" QUELMIRE_SCREEN="$dir/screen.txt" Quelmire_PATH="$dir/lib/" \
      ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
      timeout -k 5 "$limit" "$bin" "${args[@]}" </dev/null >"$dir/stdout.txt" 2>"$dir/stderr.txt" )
  local status=$?
  if { [ $status -eq 0 ] || [ $status -eq 3 ]; } && ! grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:" "$dir/stderr.txt"; then
    echo "seed $seed ($set_name): ok (status $status)"
    rm -rf "$dir"
    return 0
  fi
  local why="status $status"
  [ $status -eq 124 ] && why="no end within ${limit}s"
  local last
  last=$(grep -o "invariant failed: .*" "$dir/stderr.txt" | tail -1)
  echo "seed $seed ($set_name): FAILED ($why) ${last:+- $last}"
  mkdir -p build/fuzz-play
  rm -rf "build/fuzz-play/$set_name-seed-$seed"
  cp -r "$dir" "build/fuzz-play/$set_name-seed-$seed"
  echo "  replay: ${arena:+QUELMIRE_PLAY_ARENA=$arena }scripts/fuzz-play.sh $seed $keys   (keys, screen and errors in build/fuzz-play/$set_name-seed-$seed)"
  tail -n 15 "$dir/stderr.txt" | sed 's/^/  | /'
  return 1
}

failed=0
running=0
for seed in "${seeds[@]}"; do
  play_one "$seed" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit $failed
